#pragma once
// A window message: its number, two numeric parameters and, for messages that carry more
// than numbers, an owned payload. The payload belongs to the message: whoever handles the
// message may take it over; when nobody does, it is freed with the message.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace platform {

// Pointer-sized, as the parameters of Windows messages are.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

class MessagePayload {
public:
    virtual ~MessagePayload() = default;
};

// The payload of the messages that carry a text (a status line, a path, a cell text).
class TextPayload final : public MessagePayload {
public:
    explicit TextPayload(std::string text) : m_text(std::move(text)) {}
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

class Message {
public:
    explicit Message(unsigned id, WPARAM wParam = 0, LPARAM lParam = 0,
                     std::unique_ptr<MessagePayload> payload = nullptr)
        : m_id(id), m_wParam(wParam), m_lParam(lParam), m_payload(std::move(payload)) {}

    Message(Message&&) noexcept = default;
    Message& operator=(Message&&) noexcept = default;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    unsigned Id() const noexcept { return m_id; }
    WPARAM WParam() const noexcept { return m_wParam; }
    LPARAM LParam() const noexcept { return m_lParam; }
    bool HasPayload() const noexcept { return m_payload != nullptr; }

    // Hands the payload over when it is of type T; otherwise it stays and null is returned.
    template <typename T>
    std::unique_ptr<T> TakePayload()
    {
        if (auto* typed = dynamic_cast<T*>(m_payload.get())) {
            m_payload.release();
            return std::unique_ptr<T>(typed);
        }
        return nullptr;
    }

private:
    unsigned m_id;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::unique_ptr<MessagePayload> m_payload;
};

} // namespace platform
