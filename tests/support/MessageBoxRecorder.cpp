#include "tests/support/MessageBoxRecorder.h"

namespace testsupport {

MessageBoxRecorder::MessageBoxRecorder(int answer)
{
    m_previous = platform::SetMessageBoxHandler([this, answer](const std::string& text, unsigned type) {
        std::lock_guard lock(m_mutex);
        m_boxes.push_back({text, type});
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    platform::SetMessageBoxHandler(std::move(m_previous));
}

std::vector<ShownBox> MessageBoxRecorder::Boxes() const
{
    std::lock_guard lock(m_mutex);
    return m_boxes;
}

} // namespace testsupport
