#pragma once
#include <string>
// Box types and answers of message boxes. They keep the values of the Windows API, because callers combine and compare them as numbers.

namespace platform {

inline constexpr unsigned MB_OK = 0x00000000u;
inline constexpr unsigned MB_OKCANCEL = 0x00000001u;
inline constexpr unsigned MB_YESNOCANCEL = 0x00000003u;
inline constexpr unsigned MB_YESNO = 0x00000004u;
inline constexpr unsigned MB_BUTTONS_MASK = 0x0000000Fu;
inline constexpr unsigned MB_ICONERROR = 0x00000010u;
inline constexpr unsigned MB_ICONQUESTION = 0x00000020u;
inline constexpr unsigned MB_ICONWARNING = 0x00000030u;
inline constexpr unsigned MB_ICONINFORMATION = 0x00000040u;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A box whose only button is OK tells; any other asks.
constexpr bool IsQuestion(unsigned type) { return (type & MB_BUTTONS_MASK) != MB_OK; }

// The answer that declines: Cancel where there is one, else No.
constexpr int DecliningAnswer(unsigned type)
{
    switch (type & MB_BUTTONS_MASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

// Shows the text through the current user-interaction port; returns the answer.
int ShowMessageBox(const std::string& text, unsigned type);

} // namespace platform
