#pragma once
// A registered window made of a QObject on the GUI thread. Posted messages travel as events to a
// small receiver of the target's own and are handled on the GUI thread in the order they were
// posted; a Send from another thread runs the handler there and waits for its result. Whatever
// the handler throws is reported and ends only that message.

#include <QPointer>

#include <functional>
#include <memory>

#include "platform/MessageTarget.h"

namespace platform {

class QtWindowTarget final : public MessageTarget {
public:
    using Handler = std::function<LRESULT(Message&)>;

    // Made on window's thread; the target exists while window lives.
    QtWindowTarget(QObject* window, Handler handler);
    ~QtWindowTarget() override;
    QtWindowTarget(const QtWindowTarget&) = delete;
    QtWindowTarget& operator=(const QtWindowTarget&) = delete;

    bool Exists() const override;

    // Callable from any thread. A message still queued when the window or this target goes is
    // dropped with its payload.
    bool Post(Message message) override;

    // On the window's thread the handler is called at once; from another thread the call waits
    // for the window's thread, except while the program shuts down, when it returns 0 at once.
    LRESULT Send(Message& message) override;

private:
    class Receiver;

    std::unique_ptr<Receiver> m_receiver;
};

} // namespace platform
