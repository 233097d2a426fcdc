#pragma once
// A processor fault (access violation, division by zero, ...) described as an exception
// object, with the names of the fault codes the program knows.

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "platform/MessageBox.h"
#include "platform/ReportableError.h"

class CSeException : public std::exception, public platform::ReportableError {
public:
    CSeException(std::uint32_t code, std::uint64_t faultAddress) noexcept
        : m_code(code), m_faultAddress(faultAddress) {}

    std::uint32_t GetSeCode() const noexcept { return m_code; }
    std::uint64_t GetFaultAddress() const noexcept { return m_faultAddress; }

    // The fault's text; "Unknown exception." and false for a code without a name.
    bool BuildExceptionText(std::string& text) const;

    // Copies the text, terminated, when it fits with its terminator; otherwise leaves the
    // buffer empty and returns false. The help context, when asked for, is 0.
    bool GetErrorMessage(std::span<char> buffer, unsigned* helpContext = nullptr) const;

    // Shows the text in a message box of the given type; returns the box's answer.
    int ReportError(unsigned boxType = platform::MB_OK, unsigned helpId = 0) const;
    // In an error box, as a guarded block reports it.
    void Report() override { ReportError(platform::MB_ICONERROR, 0); }

    const char* what() const noexcept override { return "CSeException"; }

    // The name of a known fault code, or an empty view.
    static std::string_view CodeName(std::uint32_t code) noexcept;

private:
    std::uint32_t m_code;
    std::uint64_t m_faultAddress;
};

// Called first thing in the threads that want processor faults reported as CSeException.
// It installs nothing here: on Linux a fault arrives as a signal, and no code can safely
// turn a signal raised in the middle of arbitrary code into a C++ exception that unwinds the
// interrupted frames. The program is made bounds-safe instead, so there is nothing to catch.
inline void TranslateStructuredException() noexcept {}
