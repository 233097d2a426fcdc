#pragma once
// Installs itself as the message-box handler for its lifetime and records every box shown.

#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace testsupport {

struct ShownBox {
    std::string text;
    unsigned type = 0;
    bool operator==(const ShownBox&) const = default;
};

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = platform::IDOK);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<ShownBox> Boxes() const;

private:
    mutable std::mutex m_mutex;
    std::vector<ShownBox> m_boxes;
    platform::MessageBoxHandler m_previous;
};

} // namespace testsupport
