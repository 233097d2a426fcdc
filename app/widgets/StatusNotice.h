#pragma once
// A pane's notice on the status line about what its item shows only in part.

#include <string>

namespace app {

// Posted when an item shows something the pane cannot show whole (a count its bytes do not
// back, more labels than a tree names), taken back ("Ready") when the pane's next item has
// nothing to say, so that the line does not speak of an item no longer shown.
class CountClaimNotice {
public:
    // text: what to say, empty when the item is shown whole.
    void Show(const std::string& text);

private:
    bool m_told = false;
};

} // namespace app
