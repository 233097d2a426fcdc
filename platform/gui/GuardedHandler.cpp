#include "platform/gui/GuardedHandler.h"

#include <QtGlobal>

#include <exception>
#include <new>
#include <string>

#include "platform/MessageBox.h"
#include "platform/ReportableError.h"
#include "platform/ThreadLauncher.h"
#include "platform/gui/GuiThreadCall.h"

namespace platform {
namespace {

// True while this thread shows the report of an escaped exception. The report box runs an event
// loop of its own, so a handler that fails on every event (a fast timer) would otherwise stack
// one box on the next without end; and a report that throws must not be reported by itself.
thread_local bool t_reporting = false;

void Report(const std::function<void()>& tellUser, const char* text)
{
    if (t_reporting) {
        qWarning("Exception while another one was being reported: %s", text);
        return;
    }
    t_reporting = true;
    try {
        tellUser();
    } catch (...) {
        qWarning("The report of an exception failed: %s", text);
    }
    t_reporting = false;
}

void ReportText(const std::string& text)
{
    Report([&text] { ShowMessageBox(text, MB_ICONERROR); }, text.c_str());
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunGuardedHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

bool RunGuardedHandler(const std::function<void()>& handler)
{
    // The order of the thread launcher's net: the program's own errors tell their own text.
    try {
        handler();
        return true;
    } catch (ReportableError& e) {
        Report([&e] { e.Report(); }, "a reportable error");
    } catch (const std::bad_alloc&) {
        ReportText("Out of memory.");
    } catch (const std::exception& e) {
        ReportText(e.what());
    } catch (...) {
        ReportText("Unknown exception.");
    }
    return false;
}

void BeginGuiShutdown()
{
    ThreadLauncher::Instance().SetShuttingDown(true);
    ReleaseWaitingCalls();
}

bool IsGuiShuttingDown() noexcept
{
    return IsShuttingDown();
}

} // namespace platform
