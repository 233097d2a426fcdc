#pragma once
// The program-wide window registry: panes, bars, frames and dialogs find each other by a
// 16-bit id and talk by messages. It is read from every thread, so it is guarded, and it
// hands out shared references: a window destroyed on one thread is never called through a
// dangling pointer on another. It holds its windows weakly, so a destroyed window is never
// found.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

namespace platform {

class WindowRegistry {
public:
    static WindowRegistry& Instance();

    void Register(std::uint32_t id, const std::shared_ptr<MessageTarget>& window);
    std::shared_ptr<MessageTarget> Find(std::uint32_t id) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint16_t, std::weak_ptr<MessageTarget>> m_windows;
};

} // namespace platform

namespace CUtil {

using WindowPtr = std::shared_ptr<platform::MessageTarget>;

// Stores the window under the id's low 16 bits, replacing an earlier one; id 0 is ignored.
// Registering none makes later look-ups of the id give none.
void RegisterWnd(std::uint32_t id, const WindowPtr& window);

// The window, or none when the id was never registered, was registered with none, or its
// window does not exist (not created yet, or destroyed).
WindowPtr GetWnd(std::uint32_t id);

// Post or send when the window exists; otherwise nothing happens and the result is 0.
platform::LRESULT PostMessageToWnd(const WindowPtr& window, unsigned message, platform::WPARAM wParam = 0,
                                   platform::LPARAM lParam = 0);
platform::LRESULT SendMessageToWnd(const WindowPtr& window, unsigned message, platform::WPARAM wParam = 0,
                                   platform::LPARAM lParam = 0);
// The same with parameters made by a message's pack function.
platform::LRESULT PostMessageToWnd(const WindowPtr& window, unsigned message, platform::MessageParams params);

// Posts the message to the window when the scope ends, however it ends (an exception
// included): the end notice a window waits for from a worker's run.
class PostAtScopeEnd {
public:
    PostAtScopeEnd(WindowPtr window, unsigned message, platform::MessageParams params = {})
        : m_window(std::move(window)), m_message(message), m_params(params)
    {
    }
    ~PostAtScopeEnd() { PostMessageToWnd(m_window, m_message, m_params); }
    PostAtScopeEnd(const PostAtScopeEnd&) = delete;
    PostAtScopeEnd& operator=(const PostAtScopeEnd&) = delete;

private:
    WindowPtr m_window;
    unsigned m_message;
    platform::MessageParams m_params;
};

// Posts the message with its own copy of the text. When the message cannot be posted, the
// copy is freed at once.
bool PostMessageText(const WindowPtr& window, unsigned message, platform::WPARAM wParam, const std::string& text);
bool PostText(const WindowPtr& window, unsigned message, const std::string& text);
// Sends the message with its own copy of the text: the window has handled it on return.
platform::LRESULT SendMessageText(const WindowPtr& window, unsigned message, platform::WPARAM wParam,
                                  const std::string& text);

// Shows the text in the first pane of the main frame's status bar (UWM_STATUS_TEXT).
bool PostStatusText(const std::string& text);
// The same in pane 0 to 3.
bool PostStatusText(platform::WPARAM pane, const std::string& text);

// The receiver's side: takes the text over from the message (empty when it carries none).
std::string TakeMessageText(platform::Message& message);

} // namespace CUtil
