#pragma once
// One action that meets the same refusal for each of many rows tells the user once: while a
// HeldBoxes lives on a thread, the boxes that only tell (OK alone) shown from that thread are
// kept instead of shown, and the action shows one box of its own at the end. Questions still
// reach the user, since their answers steer the action. Scopes nest: the inner one holds.

#include <string>
#include <vector>

namespace platform {

class HeldBoxes {
public:
    struct Box {
        std::string text;
        unsigned type = 0;
        bool operator==(const Box&) const = default;
    };

    HeldBoxes();
    ~HeldBoxes();
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;

    const std::vector<Box>& Boxes() const { return m_boxes; }
    // The texts held, each once, in the order first shown.
    std::vector<std::string> DistinctTexts() const;

    // The scope of the calling thread that holds a telling box, if any.
    static HeldBoxes* Current();
    void Hold(const std::string& text, unsigned type);

private:
    std::vector<Box> m_boxes;
    HeldBoxes* m_outer;
};

} // namespace platform
