/*
 * Stores posted messages and a replaceable Send handler behind one mutex, so a test can read them
 * while other threads post. Post appends a record, Send runs the handler in the caller's thread,
 * and the getters return copies.
 */
#include "tests/support/RecordingTarget.h"

#include "platform/WindowRegistry.h"

namespace testsupport {

bool RecordingTarget::Post(platform::Message message)
{
    PostedMessage posted{message.Id(), message.WParam(), message.LParam(), {}};
    if (m_takeTexts)
        posted.text = CUtil::TakeMessageText(message);
    std::lock_guard lock(m_mutex);
    m_posted.push_back(std::move(posted));
    // Reports success whatever Exists() says.
    return true;
}

platform::LRESULT RecordingTarget::Send(platform::Message& message)
{
    std::function<platform::LRESULT(platform::Message&)> handler;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that it runs without the lock: a handler that posts back to this target would
        // otherwise deadlock. With no handler set, Send answers 0.
        handler = m_sendHandler;
    }
    return handler ? handler(message) : 0;
}

void RecordingTarget::OnSend(std::function<platform::LRESULT(platform::Message&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_sendHandler = std::move(handler);
}

std::vector<PostedMessage> RecordingTarget::Posted() const
{
    std::lock_guard lock(m_mutex);
    return m_posted;
}

template <typename Field>
auto RecordingTarget::Collect(unsigned id, Field PostedMessage::*field) const -> std::vector<Field>
{
    std::lock_guard lock(m_mutex);
    std::vector<Field> values;
    for (const PostedMessage& posted : m_posted)
        if (posted.id == id)
            values.push_back(posted.*field);
    return values;
}

std::vector<std::string> RecordingTarget::PostedTexts(unsigned id) const
{
    return Collect(id, &PostedMessage::text);
}

std::vector<platform::WPARAM> RecordingTarget::PostedParams(unsigned id) const
{
    return Collect(id, &PostedMessage::wParam);
}

} // namespace testsupport
