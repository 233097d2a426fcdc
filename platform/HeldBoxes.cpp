#include "platform/HeldBoxes.h"

#include <algorithm>

namespace platform {
namespace {
thread_local HeldBoxes* t_current = nullptr;
} // namespace

HeldBoxes::HeldBoxes() : m_outer(t_current)
{
    t_current = this;
}

HeldBoxes::~HeldBoxes()
{
    t_current = m_outer;
}

HeldBoxes* HeldBoxes::Current()
{
    return t_current;
}

void HeldBoxes::Hold(const std::string& text, unsigned type)
{
    m_boxes.push_back({text, type});
}

std::vector<std::string> HeldBoxes::DistinctTexts() const
{
    std::vector<std::string> texts;
    for (const Box& box : m_boxes)
        if (std::find(texts.begin(), texts.end(), box.text) == texts.end())
            texts.push_back(box.text);
    return texts;
}

} // namespace platform
