/*
 * Holds one reason at a time, a nonzero id winning over the text: SetText zeroes the id so that
 * its text shows, while SetInvalidAddress leaves an earlier text stored but hidden. Report resets
 * both, even when silent.
 */
#include "core/util/PackException.h"

#include "core/util/CUtilFormat.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"

PackException::PackException() : m_messageId(IDS_UNDEFINED_ERROR) {}

void PackException::SetText(std::string text)
{
    if (text.empty())
        return;
    m_text = std::move(text);
    m_messageId = 0;
}

void PackException::SetInvalidAddress()
{
    m_messageId = IDS_INVALID_ADDRESS;
}

std::string PackException::GetMessage() const
{
    return m_messageId != 0 ? CUtil::LoadString(m_messageId) : m_text;
}

void PackException::Report()
{
    if (!m_silent)
        platform::ShowMessageBox(CUtil::FormatText("%s%s", CUtil::LoadString(IDS_EXCEPTION), GetMessage()),
                                 platform::MB_ICONERROR);
    m_messageId = IDS_UNDEFINED_ERROR;
    m_text.clear();
}
