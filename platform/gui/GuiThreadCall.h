#pragma once
// A call from any thread that must run on the thread of a QObject (the GUI thread: widgets and
// window handlers live there) and whose caller waits for it. The wait never outlasts the program's
// shutdown: a call that has not started yet when the program begins to close is given up, so a
// worker asking something then cannot hold the exit up while the GUI thread waits for it.

#include <QObject>

#include <functional>

namespace platform {

// Runs work under the guarded handler on context's thread and returns when it has run: at once
// when called on that thread, else queued there and waited for. False when it did not run: the
// program shuts down, or context was destroyed before it got to the work. Once the work has
// started, the caller waits for its end even if the shutdown begins meanwhile, as the work may
// use the caller's own objects.
bool CallOnThreadOf(QObject* context, const std::function<void()>& work);

// Makes platform::RunDialog run its dialogs on context's thread (the GUI thread): at once
// there, waited for from any other thread, IDCANCEL when the call is given up at shutdown.
void InstallGuiDialogRunner(QObject* context);

// Wakes the callers that wait, so that they see the shutdown at once.
void ReleaseWaitingCalls();

} // namespace platform
