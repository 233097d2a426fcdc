// The cost of bringing the main window up: both frames with every pane of both layouts, shown
// offscreen, and torn down again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "platform/Profile.h"

namespace {

QApplication& OffscreenApplication()
{
    static int argc = 1;
    static char name[] = "morvek_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
    }
    return *qApp;
}

void BM_StartMainFrame(benchmark::State& state)
{
    OffscreenApplication();
    QTemporaryDir profile;
    platform::SetProfileFolder(profile.path().toStdString());
    app::RecentFileList recent;
    for (auto _ : state) {
        auto window = std::make_unique<app::MainWindow>(recent);
        window->show();
        QCoreApplication::processEvents();
        window.reset();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StartMainFrame)->Unit(benchmark::kMillisecond);

} // namespace
