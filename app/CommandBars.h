#pragma once
// The bars at the top of the main window: the menu bar, whose popup items show the toolbars'
// images; the list-style toolbar (108), its buttons an image with their label beside it; and
// the main toolbar (101), images alone. Every button and item carries its command id; the
// buttons run their command through the main frame and prompt in its status bar.

#include <QMenuBar>
#include <QToolBar>

#include <functional>
#include <vector>

#include "app/layout/AlphaImageList.h"
#include "platform/Message.h"

class QMenu;

namespace app {

// The command id an action carries; 0 for none.
int CommandOf(const QAction* action);
// The actions with a command id in the menus and all their submenus.
std::vector<QAction*> CommandActionsOf(std::vector<QMenu*> menus);

// Runs a command of a bar's button.
using CommandSink = std::function<void(int command)>;

// A toolbar made from a toolbar resource: a button per command id, a separator per 0.
class CommandToolBar : public QToolBar {
    Q_OBJECT
public:
    // False when there is no such resource or its images are missing.
    bool LoadBar(int resourceId, const CommandSink& run);
    const CAlphaImageList& Images() const { return m_images; }
    // The buttons' actions in button order (separators left out).
    const std::vector<QAction*>& CommandButtons() const { return m_buttons; }
    QAction* FindButton(int command) const;

protected:
    // textBeside: the list style, the label right of the image; otherwise the image alone.
    CommandToolBar(const QString& title, bool textBeside, QWidget* parent);

private:
    bool m_textBeside;
    CAlphaImageList m_images;
    std::vector<QAction*> m_buttons;
};

// The main toolbar (101).
class CAlphaToolBar : public CommandToolBar {
    Q_OBJECT
public:
    explicit CAlphaToolBar(QWidget* parent = nullptr);
};

// The list-style text toolbar (108).
class CListToolBar : public CommandToolBar {
    Q_OBJECT
public:
    explicit CListToolBar(QWidget* parent = nullptr);
};

// The menu bar: a button per menu of the active frame. Alt alone (or F10) highlights the first
// menu, Left and Right wrap round the menus, Esc closes a submenu before its menu and a menu
// before leaving the bar.
class CMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit CMenuBar(QWidget* parent = nullptr);

    // Shows these menus, in order; the images of their items are put in place.
    void SetMenu(const std::vector<QMenu*>& menus);
    // Appends the commands of a toolbar resource and its images: an item whose command is on
    // a toolbar shows that button's image, the first toolbar loaded winning.
    bool LoadMenuImages(int toolbarId);
    // The image of a command's items; -1 for none.
    int ImageIndex(int command) const;
    const CAlphaImageList& Images() const { return m_images; }
    // Opens the menu at index, wrapping below 0 to the last and past the last to the first.
    void TrackMenu(int index);
    // The key-menu command of Alt alone and of F10: outside the bar's keyboard mode it enters
    // it on the first menu (no popup opened); inside, it leaves it.
    void OnKeyMenu();

    platform::LRESULT HandleMessage(platform::Message& message);

protected:
    // F10 anywhere in the window, as no pane takes it, is the key-menu command.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyImages(const std::vector<QMenu*>& menus);

    CAlphaImageList m_images;
    std::vector<int> m_commandIds;
};

} // namespace app
