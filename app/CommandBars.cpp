#include "app/CommandBars.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>

#include <algorithm>

#include "app/CommandIds.h"
#include "app/FrameCommands.h"
#include "app/layout/ToolbarResources.h"
#include "core/util/CUtilFormat.h"
#include "platform/WindowMessages.h"

namespace app {
namespace {

// The menu bar is worked from the keyboard as on Windows: Alt alone enters it, whatever the
// look the desktop gives the rest of the program.
class MenuKeyStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* MenuKeys()
{
    // One for the program's life: a widget does not own the style it is given.
    static QStyle* const style = new MenuKeyStyle; // NOLINT(cppcoreguidelines-owning-memory)
    return style;
}

constexpr int kListSeparatorWidth = 6;

} // namespace

int CommandOf(const QAction* action)
{
    return action ? action->property(cmd::kCommandProperty).toInt() : 0;
}

std::vector<QAction*> CommandActionsOf(std::vector<QMenu*> menus)
{
    std::vector<QAction*> actions;
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            if (action->menu())
                menus.push_back(action->menu());
            else if (action->property(cmd::kCommandProperty).isValid())
                actions.push_back(action);
        }
    }
    return actions;
}

// ---- Toolbars ----

CommandToolBar::CommandToolBar(const QString& title, bool textBeside, QWidget* parent)
    : QToolBar(title, parent), m_textBeside(textBeside)
{
    setToolButtonStyle(textBeside ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

bool CommandToolBar::LoadBar(int resourceId, const CommandSink& run)
{
    const ToolbarResource* resource = FindToolbarResource(resourceId);
    if (!resource)
        return false;
    clear();
    m_buttons.clear();
    const auto commands = static_cast<int>(
        std::count_if(resource->buttons.begin(), resource->buttons.end(), [](int id) { return id != 0; }));
    if (!m_images.Create(resource->imageWidth, resource->imageHeight, commands, 1) ||
        !m_images.LoadAlphaBitmap(resourceId))
        return false;
    setIconSize(QSize(resource->imageWidth, resource->imageHeight));
    int image = 0;
    for (const int command : resource->buttons) {
        if (command == 0) {
            if (m_textBeside) {
                auto* gap = new QWidget;
                gap->setFixedWidth(kListSeparatorWidth);
                addWidget(gap);
            } else {
                addSeparator();
            }
            continue;
        }
        const std::string text = CUtil::LoadString(command);
        const CommandText parts = SplitCommandString(text);
        QAction* button = addAction(m_images.Icon(image++),
                                    QString::fromStdString(m_textBeside ? ListToolbarLabel(text) : parts.label));
        button->setProperty(cmd::kCommandProperty, command);
        button->setStatusTip(QString::fromStdString(parts.prompt));
        button->setToolTip(QString::fromStdString(parts.label.empty() ? parts.prompt : parts.label));
        // A command with a check mark (the frame switches) shows it as a pressed button.
        button->setCheckable(CommandChecked(command, CommandContext{}).has_value());
        connect(button, &QAction::triggered, this, [run, command] {
            if (run)
                run(command);
        });
        m_buttons.push_back(button);
    }
    return true;
}

QAction* CommandToolBar::FindButton(int command) const
{
    const auto found = std::find_if(m_buttons.begin(), m_buttons.end(),
                                    [command](const QAction* button) { return CommandOf(button) == command; });
    return found == m_buttons.end() ? nullptr : *found;
}

CAlphaToolBar::CAlphaToolBar(QWidget* parent) : CommandToolBar(QStringLiteral("Standard"), false, parent)
{
    setObjectName(QStringLiteral("MainToolBar"));
}

CListToolBar::CListToolBar(QWidget* parent) : CommandToolBar(QStringLiteral("Frames"), true, parent)
{
    setObjectName(QStringLiteral("ListToolBar"));
}

// ---- The menu bar ----

CMenuBar::CMenuBar(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar"));
    setStyle(MenuKeys());
    // The native bar of some desktops would take the menus out of the window.
    setNativeMenuBar(false);
    m_images.Create(16, 16, 0, 1);
}

void CMenuBar::SetMenu(const std::vector<QMenu*>& menus)
{
    clear();
    for (QMenu* menu : menus)
        addMenu(menu);
    ApplyImages(menus);
}

bool CMenuBar::LoadMenuImages(int toolbarId)
{
    const ToolbarResource* resource = FindToolbarResource(toolbarId);
    if (!resource)
        return false;
    if (!m_images.LoadAlphaBitmap(toolbarId))
        return false;
    // A strip holds an image per button, so the n-th id is the n-th image.
    for (const int command : resource->buttons)
        if (command != 0)
            m_commandIds.push_back(command);
    return true;
}

int CMenuBar::ImageIndex(int command) const
{
    const auto found = std::find(m_commandIds.begin(), m_commandIds.end(), command);
    return found == m_commandIds.end() ? -1 : static_cast<int>(found - m_commandIds.begin());
}

void CMenuBar::ApplyImages(const std::vector<QMenu*>& menus)
{
    for (QAction* action : CommandActionsOf(menus)) {
        const int image = ImageIndex(CommandOf(action));
        if (image >= 0 && image < m_images.Count())
            action->setIcon(m_images.Icon(image));
    }
}

void CMenuBar::TrackMenu(int index)
{
    const QList<QAction*> buttons = actions();
    if (buttons.isEmpty())
        return;
    const int count = static_cast<int>(buttons.size());
    const int wrapped = index < 0 ? count - 1 : (index >= count ? 0 : index);
    setActiveAction(buttons[wrapped]);
}

void CMenuBar::OnKeyMenu()
{
    // Qt's bar enters and leaves its keyboard mode on Alt alone, and offers no other way in:
    // the bar is handed the press and release of an Alt alone, so both keys share one path and
    // one behaviour. The press carries the modifiers held before it, as the system reports a
    // lone Alt: none.
    QWidget* target = window();
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

bool CMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    // The base watches the window for Alt; the window sees every key no pane took.
    if (watched == window() && event->type() == QEvent::KeyPress && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            OnKeyMenu();
            return true;
        }
    }
    return QMenuBar::eventFilter(watched, event);
}

platform::LRESULT CMenuBar::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_MENUBAR_TRACK)
        return 0;
    TrackMenu(platform::UnpackIndex(message.LParam()));
    return 1;
}

} // namespace app
