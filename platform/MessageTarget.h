#pragma once
// Anything that can be registered as a window: a pane, a bar, the main frame, a dialog.
// Post queues the message for the target's own thread and may be called from any thread;
// Send delivers it synchronously and returns the handler's result.

#include "platform/Message.h"

namespace platform {

class MessageTarget {
public:
    virtual ~MessageTarget() = default;

    // False until the target's window is created and after it is destroyed.
    virtual bool Exists() const = 0;

    // Queues the message; false when it could not be queued (the message is then dropped
    // with its payload).
    virtual bool Post(Message message) = 0;

    // Delivers the message and returns the handler's result; 0 when it cannot be delivered.
    virtual LRESULT Send(Message& message) = 0;
};

} // namespace platform
