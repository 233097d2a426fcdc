#pragma once
// A window for tests: it records what is posted to it, in order, and answers Send with a
// handler of the test's choosing. Exists() can be switched to stand for a window that is not
// created yet or already destroyed.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageTarget.h"

namespace testsupport {

struct PostedMessage {
    unsigned id = 0;
    platform::WPARAM wParam = 0;
    platform::LPARAM lParam = 0;
    std::string text; // taken over from the payload, when the test asks for texts
};

class RecordingTarget : public platform::MessageTarget {
public:
    // takeTexts: take each posted text over, as a receiver that handles the message does;
    // otherwise the payload is left to the message, as one that does not handle it.
    explicit RecordingTarget(bool takeTexts = true) : m_takeTexts(takeTexts) {}

    bool Exists() const override { return m_exists.load(); }
    void SetExists(bool exists) { m_exists.store(exists); }

    bool Post(platform::Message message) override;
    platform::LRESULT Send(platform::Message& message) override;

    void OnSend(std::function<platform::LRESULT(platform::Message&)> handler);
    std::vector<PostedMessage> Posted() const;
    // The wParams of the messages posted with this id, in order.
    std::vector<platform::WPARAM> PostedParams(unsigned id) const;
    // The texts of the messages posted with this id, in order.
    std::vector<std::string> PostedTexts(unsigned id) const;

private:
    template <typename Field>
    auto Collect(unsigned id, Field PostedMessage::*field) const -> std::vector<Field>;

    bool m_takeTexts;
    std::atomic<bool> m_exists{true};
    mutable std::mutex m_mutex;
    std::vector<PostedMessage> m_posted;
    std::function<platform::LRESULT(platform::Message&)> m_sendHandler;
};

} // namespace testsupport
