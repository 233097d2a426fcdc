#pragma once
// The package code's own failure: a string-table message or a ready text, shown to the user
// by Report with the "Exception: " prefix. Thrown by value, caught by reference.

#include <string>

#include "platform/ReportableError.h"

class PackException : public platform::ReportableError {
public:
    PackException();

    // A non-empty text becomes the message; an empty one changes nothing.
    void SetText(std::string text);
    void SetInvalidAddress();

    // Shows "Exception: " and the message in an error box unless silent, then forgets the
    // reason, so the same record reports "Undefined error." next time.
    void Report() override;

    // The message without the prefix: the string of the id, or the text when the id is 0.
    std::string GetMessage() const;

    int GetMessageId() const noexcept { return m_messageId; }
    const std::string& GetText() const noexcept { return m_text; }
    bool IsSilent() const noexcept { return m_silent; }
    void SetSilent(bool silent) noexcept { m_silent = silent; }

private:
    int m_messageId;
    std::string m_text;
    bool m_silent = false;
};
