/*
 * Turns a fault code and address into a readable text and delivers it either into a caller's
 * buffer or in a message box. Both ways out go through BuildExceptionText, which looks the code up
 * in a fixed table with CodeName. Both ignore its false result, because the text is filled in even
 * then and a code without a name is still reported.
 */
#include "core/util/CSeException.h"

#include <algorithm>
#include <cstring>

#include "core/util/CUtilFormat.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

struct CodeNameRow {
    std::uint32_t code;
    std::string_view name;
};

constexpr CodeNameRow kCodeNames[] = {
    {0x80000001u, "GUARD_PAGE"},
    {0x80000002u, "DATATYPE_MISALIGNMENT"},
    {0x80000003u, "BREAKPOINT"},
    {0x80000004u, "SINGLE_STEP"},
    {0xC0000005u, "ACCESS_VIOLATION"},
    {0xC0000006u, "IN_PAGE_ERROR"},
    {0xC0000008u, "INVALID_HANDLE"},
    {0xC000001Du, "ILLEGAL_INSTRUCTION"},
    {0xC0000025u, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026u, "INVALID_DISPOSITION"},
    {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008Du, "FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "FLT_INEXACT_RESULT"},
    {0xC0000090u, "FLT_INVALID_OPERATION"},
    {0xC0000091u, "FLT_OVERFLOW"},
    {0xC0000092u, "FLT_STACK_CHECK"},
    {0xC0000093u, "FLT_UNDERFLOW"},
    {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "INT_OVERFLOW"},
    {0xC0000096u, "PRIV_INSTRUCTION"},
    {0xC00000FDu, "STACK_OVERFLOW"},
};

} // namespace

std::string_view CSeException::CodeName(std::uint32_t code) noexcept
{
    const auto* row = std::find_if(std::begin(kCodeNames), std::end(kCodeNames),
                                   [code](const CodeNameRow& r) { return r.code == code; });
    // The empty view is the not-found answer BuildExceptionText tests for, so a row must not have
    // an empty name.
    return row != std::end(kCodeNames) ? row->name : std::string_view();
}

bool CSeException::BuildExceptionText(std::string& text) const
{
    const std::string_view name = CodeName(m_code);
    if (name.empty()) {
        text = CUtil::LoadString(IDS_UNKNOWN_EXCEPTION);
        return false;
    }
    // Both numbers have a minimum of eight hex digits, so a longer address is printed whole: code
    // 0xC0000005 shows as ACCESS_VIOLATION (0xc0000005), address 0x10 as 0x00000010.
    text = CUtil::FormatText("%s%s (0x%.8x)\r\n\r\n%s0x%.8llx.", CUtil::LoadString(IDS_EXCEPTION), name, m_code,
                             CUtil::LoadString(IDS_ADDRESS), m_faultAddress);
    return true;
}

bool CSeException::GetErrorMessage(std::span<char> buffer, unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    std::string text;
    BuildExceptionText(text);
    // Strictly less leaves room for the terminator: a text of 10 bytes needs a buffer of 11.
    if (text.size() < buffer.size()) {
        std::memcpy(buffer.data(), text.data(), text.size());
        buffer[text.size()] = '\0';
        return true;
    }
    if (!buffer.empty())
        buffer[0] = '\0';
    return false;
}

int CSeException::ReportError(unsigned boxType, unsigned /*helpId*/) const
{
    std::string text;
    BuildExceptionText(text);
    return platform::ShowMessageBox(text, boxType);
}
