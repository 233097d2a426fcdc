#pragma once
// The main window: the two frames ("Editor" and "Tool") as pages of one stack, each with its
// own menu, and the status bar. It holds the package the user works on and answers the
// messages sent to the main frame.

#include <QMainWindow>

#include <memory>
#include <vector>

#include "core/PackFile.h"
#include "platform/Message.h"

class QMenu;
class QStackedWidget;

namespace app {

class RecentFileList;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum Frame { FRAME_EDITOR = 0, FRAME_TOOL = 1 };

    explicit MainWindow(RecentFileList& recentFiles);
    ~MainWindow() override;

    PackFile& Package() { return m_package; }
    QStackedWidget* Frames() const { return m_frames; }
    void ShowFrame(Frame frame);
    Frame CurrentFrame() const;
    // The top-level menus of a frame, in menu-bar order.
    const std::vector<QMenu*>& FrameMenus(Frame frame) const { return m_menus[frame]; }
    // The action of a command in the frame's menus; null when it has none.
    QAction* FindCommand(Frame frame, int id) const;

    platform::LRESULT HandleMessage(platform::Message& message);

private:
    QMenu* AddMenu(Frame frame, const QString& title);
    QAction* AddCommand(QMenu* menu, int id, const QString& text);
    void BuildEditorMenus();
    void BuildToolMenus();
    void AddViewAndHelp(Frame frame);
    void FillRecentFiles(QMenu* menu);
    void ShowAbout();

    PackFile m_package;
    RecentFileList& m_recentFiles;
    QStackedWidget* m_frames;
    std::vector<QMenu*> m_menus[2];
};

} // namespace app
