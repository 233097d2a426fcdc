#pragma once
// Message boxes as the rest of the program asks for them: a text and a box type built from
// the flags below, answering with the button that closed the box. Where the box really
// appears is decided by whoever installs a handler (the GUI, a test); with none installed
// the text goes to the standard error stream so that no error is ever lost.

#include <functional>
#include <string>

namespace platform {

// Box types and answers keep the values the program's design was written with, because
// callers combine and compare them as numbers.
inline constexpr unsigned MB_OK = 0x00000000u;
inline constexpr unsigned MB_OKCANCEL = 0x00000001u;
inline constexpr unsigned MB_YESNOCANCEL = 0x00000003u;
inline constexpr unsigned MB_YESNO = 0x00000004u;
inline constexpr unsigned MB_ICONERROR = 0x00000010u;
inline constexpr unsigned MB_ICONQUESTION = 0x00000020u;
inline constexpr unsigned MB_ICONWARNING = 0x00000030u;
inline constexpr unsigned MB_ICONINFORMATION = 0x00000040u;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

using MessageBoxHandler = std::function<int(const std::string& text, unsigned type)>;

// Shows the text; returns the answer (IDOK when nobody can answer).
int ShowMessageBox(const std::string& text, unsigned type);

// Installs the handler that shows boxes from now on and returns the one it replaces.
// An empty handler restores the standard-error fallback.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
