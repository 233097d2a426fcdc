#include "platform/gui/QtWindowTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>

#include "platform/gui/GuardedHandler.h"
#include "platform/gui/GuiThreadCall.h"

namespace platform {
namespace {

QEvent::Type MessageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A posted message on its way; the event owns it, so a message whose event is never delivered
// (its receiver deleted first) is freed with the event.
class MessageEvent final : public QEvent {
public:
    explicit MessageEvent(Message message) : QEvent(MessageEventType()), m_message(std::move(message)) {}
    Message& Carried() { return m_message; }

private:
    Message m_message;
};

} // namespace

// Lives on the window's thread and holds everything a queued message needs, so that it may
// outlive its target until the events already queued for it are gone.
class QtWindowTarget::Receiver final : public QObject {
public:
    Receiver(QObject* window, Handler handler) : m_window(window), m_handler(std::move(handler)) {}

    bool WindowExists() const { return !m_window.isNull(); }

    // After this, messages still queued are dropped: the handler may use what its target's owner
    // has already destroyed.
    void Detach() { m_detached.store(true); }

    LRESULT Handle(Message& message)
    {
        LRESULT result = 0;
        if (!m_detached.load() && WindowExists())
            RunGuardedHandler([&] { result = m_handler(message); });
        return result;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != MessageEventType())
            return QObject::event(event);
        Handle(static_cast<MessageEvent*>(event)->Carried());
        return true;
    }

private:
    QPointer<QObject> m_window;
    Handler m_handler;
    std::atomic<bool> m_detached{false};
};

QtWindowTarget::QtWindowTarget(QObject* window, Handler handler)
    : m_receiver(std::make_unique<Receiver>(window, std::move(handler)))
{
    if (window)
        m_receiver->moveToThread(window->thread());
}

QtWindowTarget::~QtWindowTarget()
{
    m_receiver->Detach();
    // A QObject is deleted on its own thread: there no event for it can be on its way.
    if (m_receiver->thread() != QThread::currentThread())
        m_receiver.release()->deleteLater();
}

bool QtWindowTarget::Exists() const
{
    return m_receiver->WindowExists();
}

bool QtWindowTarget::Post(Message message)
{
    if (!Exists())
        return false;
    QCoreApplication::postEvent(m_receiver.get(), new MessageEvent(std::move(message)));
    return true;
}

LRESULT QtWindowTarget::Send(Message& message)
{
    if (!Exists())
        return 0;
    LRESULT result = 0;
    CallOnThreadOf(m_receiver.get(), [&] { result = m_receiver->Handle(message); });
    return result;
}

} // namespace platform
