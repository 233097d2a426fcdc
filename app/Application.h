#pragma once
// Brings the program up and down: the settings made whole, the modules and the game data
// loaded, the seams of the libraries wired, the main window built and shown; at exit the same
// in reverse.

#include <QLocale>
#include <QString>

#include <memory>

#include "app/RecentFiles.h"

class QTranslator;

namespace platform {
class MessageTarget;
}

namespace app {

class MainWindow;

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // False ends the program.
    bool InitInstance();
    int ExitInstance();

    MainWindow* GetMainWindow() const { return m_mainWindow.get(); }
    RecentFileList& RecentFiles() { return m_recentFiles; }

    // On a Korean system, the program's texts in Korean when "MorvekKOR.dll" (a Qt translation
    // file) lies in the folder; true when it was loaded. Nothing ships one: its absence is no
    // error.
    bool LoadLanguageLibrary(QLocale::Language systemLanguage, const QString& folder);

private:
    bool LoadSettings();
    bool CreateFrames();

    RecentFileList m_recentFiles;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::shared_ptr<platform::MessageTarget> m_appTarget;
    std::shared_ptr<platform::MessageTarget> m_frameTarget;
    bool m_started = false;
    bool m_recentFilesLoaded = false;
};

} // namespace app
