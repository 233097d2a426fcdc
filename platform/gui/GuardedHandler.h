#pragma once
// The net under every handler of the GUI thread: an exception never leaves a slot or an event
// handler. Whatever a handler lets escape is shown in an error box and swallowed, so the program
// goes on with its next event. The shutdown switch lives here too: once the program has begun to
// close, nothing may wait for the GUI thread any more.

#include <QApplication>

#include <functional>

namespace platform {

class GuardedApplication : public QApplication {
public:
    // argc and argv must outlive the application, as QApplication keeps them.
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs handler code that Qt does not call through notify (a message handler, a queued call) under
// the same net. True when the handler ran without an exception.
bool RunGuardedHandler(const std::function<void()>& handler);

// Says that the program closes: calls that would wait for the GUI thread (a Send or a question
// from a worker) return at once from now on, those already waiting included. It is the switch
// the thread launcher keeps, so every question of the program declines from then on.
void BeginGuiShutdown();
bool IsGuiShuttingDown() noexcept;

} // namespace platform
