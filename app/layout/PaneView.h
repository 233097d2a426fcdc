#pragma once
// A pane of the two frames: a widget that the layout builds once and registers under its id.
// Messages posted or sent to that id arrive here, on the GUI thread.

#include "platform/Message.h"

namespace app {

class PaneView {
public:
    virtual ~PaneView() = default;
    virtual platform::LRESULT HandleMessage(platform::Message& message) = 0;
};

} // namespace app
