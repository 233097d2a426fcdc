#pragma once
// A registered window whose text others read, as the item-name field is read for the heading
// of a saved list.

#include <string>

class WindowTextSource {
public:
    virtual ~WindowTextSource() = default;
    virtual std::string WindowText() const = 0;
};
