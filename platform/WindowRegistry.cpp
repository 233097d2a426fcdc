/*
 * Keeps a process-wide map from 16-bit ids to weakly held message targets, and offers free
 * functions that deliver messages to them. A caller registers a target, looks it up by id, and
 * passes the shared reference it gets to a post or send function. Those functions check the target
 * again before building a message. Text travels as a payload owned by the message, which the
 * receiver takes out.
 */
#include "platform/WindowRegistry.h"

#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"

namespace platform {

WindowRegistry& WindowRegistry::Instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::Register(std::uint32_t id, const std::shared_ptr<MessageTarget>& window)
{
    // Ids that differ only above bit 15 share one entry: 0x1E900 and 0xE900 both give key 0xE900,
    // and 0x10000 gives 0 and is ignored.
    const auto key = static_cast<std::uint16_t>(id & 0xFFFFu);
    if (key == 0)
        return;
    std::lock_guard lock(m_mutex);
    m_windows[key] = window;
}

std::shared_ptr<MessageTarget> WindowRegistry::Find(std::uint32_t id) const
{
    const auto key = static_cast<std::uint16_t>(id & 0xFFFFu);
    if (key == 0)
        return nullptr;
    // Declared outside the locked block so that Exists(), and a destructor run by dropping the
    // last reference, execute with m_mutex released; the mutex is not recursive, so re-entering
    // the registry under it would deadlock.
    std::shared_ptr<MessageTarget> window;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_windows.find(key);
        if (it != m_windows.end())
            window = it->second.lock();
    }
    return window && window->Exists() ? window : nullptr;
}

} // namespace platform

namespace CUtil {

void RegisterWnd(std::uint32_t id, const WindowPtr& window)
{
    platform::WindowRegistry::Instance().Register(id, window);
}

WindowPtr GetWnd(std::uint32_t id)
{
    return platform::WindowRegistry::Instance().Find(id);
}

namespace {
bool Deliverable(const WindowPtr& window)
{
    return window && window->Exists();
}
} // namespace

platform::LRESULT PostMessageToWnd(const WindowPtr& window, unsigned message, platform::WPARAM wParam,
                                   platform::LPARAM lParam)
{
    if (!Deliverable(window))
        return 0;
    // The 1 only says that the target accepted the message; the handler's own result comes back
    // through SendMessageToWnd.
    return window->Post(platform::Message(message, wParam, lParam)) ? 1 : 0;
}

platform::LRESULT PostMessageToWnd(const WindowPtr& window, unsigned message, platform::MessageParams params)
{
    return PostMessageToWnd(window, message, params.wParam, params.lParam);
}

platform::LRESULT SendMessageToWnd(const WindowPtr& window, unsigned message, platform::WPARAM wParam,
                                   platform::LPARAM lParam)
{
    if (!Deliverable(window))
        return 0;
    platform::Message sent(message, wParam, lParam);
    return window->Send(sent);
}

bool PostMessageText(const WindowPtr& window, unsigned message, platform::WPARAM wParam, const std::string& text)
{
    if (!Deliverable(window))
        return false;
    return window->Post(platform::Message(message, wParam, 0, std::make_unique<platform::TextPayload>(text)));
}

platform::LRESULT SendMessageText(const WindowPtr& window, unsigned message, platform::WPARAM wParam,
                                  const std::string& text)
{
    if (!Deliverable(window))
        return 0;
    platform::Message sent(message, wParam, 0, std::make_unique<platform::TextPayload>(text));
    return window->Send(sent);
}

bool PostText(const WindowPtr& window, unsigned message, const std::string& text)
{
    return PostMessageText(window, message, 0, text);
}

bool PostStatusText(const std::string& text)
{
    return PostStatusText(0, text);
}

bool PostStatusText(platform::WPARAM pane, const std::string& text)
{
    // Without a registered main frame GetWnd gives null, so this returns false.
    return PostMessageText(GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_STATUS_TEXT, pane, text);
}

std::string TakeMessageText(platform::Message& message)
{
    auto payload = message.TakePayload<platform::TextPayload>();
    // Sent empty text and a missing payload look the same to the caller.
    return payload ? payload->Take() : std::string();
}

} // namespace CUtil
