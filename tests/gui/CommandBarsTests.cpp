// The bars at the top of the main window: the derived hot and disabled images, the command
// strings' prompts and labels, the two toolbars, and the menu bar worked from the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <set>
#include <string>
#include <vector>

#include "app/layout/AlphaImageList.h"
#include "app/CommandBars.h"
#include "app/CommandIds.h"
#include "app/layout/TabResources.h"
#include "app/layout/ToolbarResources.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestBytes.h"

namespace {

using app::CAlphaImageList;
namespace cmd = app::cmd;

// ---- The derived images ----

TEST(AlphaImages, TheDerivedLevelsFollowTheFormulasTruncated)
{
    // The root comes to about 177.68, so 177 shows that the fraction is cut off and not rounded.
    EXPECT_EQ(app::DisabledLevel(10, 200, 30), 177); // 255 x sqrt((2.99 + 117.4 + 3.42) / 255)
    struct Grey {
        int r, g, b, grey;
    };
    // A pure colour leaves only its own weight under the root: red gives 255 x sqrt(0.299) = 139.4
    // and blue 255 x sqrt(0.114) = 86.1, both cut to whole levels. White and black stay as they
    // are.
    for (const Grey c : {Grey{255, 0, 0, 139}, Grey{0, 0, 255, 86}, Grey{255, 255, 255, 255}, Grey{0, 0, 0, 0}})
        EXPECT_EQ(app::DisabledLevel(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                     static_cast<std::uint8_t>(c.b)),
                  c.grey)
            << c.r << "," << c.g << "," << c.b;
    // Both ends of the scale stay fixed and the values between come out darker, so that 1 already
    // falls to 0.
    const std::pair<int, int> hot[] = {{0, 0}, {1, 0}, {64, 36}, {128, 97}, {200, 181}, {255, 255}};
    for (const auto& [value, level] : hot)
        EXPECT_EQ(app::HotLevel(static_cast<std::uint8_t>(value)), level) << value;
    // The two calls stand on either side of the change from 24 to 32 bits.
    EXPECT_EQ(app::ColourDepthFor(5), 24);
    EXPECT_EQ(app::ColourDepthFor(6), 32);
}

// Two 2 x 1 images side by side: a green, a half-transparent red, the mask grey, a blue.
QImage FixtureStrip()
{
    // This format stores colours not multiplied by their alpha, so the half-transparent red keeps
    // its full 255.
    QImage strip(4, 1, QImage::Format_ARGB32);
    strip.setPixel(0, 0, qRgba(10, 200, 30, 255));
    strip.setPixel(1, 0, qRgba(255, 0, 0, 128));
    // This is the mask colour of a 24-bit list. A 32-bit list has to treat the same pixel as plain
    // grey.
    strip.setPixel(2, 0, qRgba(192, 192, 192, 255));
    strip.setPixel(3, 0, qRgba(0, 0, 255, 255));
    return strip;
}

// Reads row 0, which is enough as the fixture's images are one pixel high. The list is
// dereferenced unchecked, so the kind must be valid, the strip loaded and the image index in
// range.
QRgb Pixel(const CAlphaImageList& list, int kind, int image, int x)
{
    return (*list.GetImageList(kind))[static_cast<std::size_t>(image)].pixel(x, 0);
}

TEST(AlphaImages, A32BitStripKeepsItsAlphaInEveryLook)
{
    CAlphaImageList list;
    // The strip is four pixels wide and an image two, so loading cuts it into images 0 and 1.
    ASSERT_TRUE(list.Create(2, 1, 2, 1, 32));
    ASSERT_TRUE(list.LoadAlphaBitmap(FixtureStrip()));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Pixel(list, CAlphaImageList::Normal, 0, 0), qRgba(10, 200, 30, 255));
    EXPECT_EQ(Pixel(list, CAlphaImageList::Disabled, 0, 0), qRgba(177, 177, 177, 255));
    EXPECT_EQ(Pixel(list, CAlphaImageList::Hot, 0, 0),
              qRgba(app::HotLevel(10), app::HotLevel(200), app::HotLevel(30), 255));
    // The level comes from the colour alone: red gives 139 whatever its alpha, and the 128 is
    // carried over.
    EXPECT_EQ(Pixel(list, CAlphaImageList::Disabled, 0, 1), qRgba(139, 139, 139, 128)) << "alpha unchanged";
    EXPECT_EQ(Pixel(list, CAlphaImageList::Normal, 1, 0), qRgba(192, 192, 192, 255)) << "no mask with alpha";
    EXPECT_EQ(Pixel(list, CAlphaImageList::Hot, 1, 1), qRgba(0, 0, 255, 255));
}

TEST(AlphaImages, A24BitListReadsAnyStripWithoutAlphaAndMasksTheGrey)
{
    CAlphaImageList list;
    ASSERT_TRUE(list.Create(2, 1, 2, 1, 24));
    ASSERT_TRUE(list.LoadAlphaBitmap(FixtureStrip()));
    // Without an alpha channel the half-transparent red becomes fully opaque.
    EXPECT_EQ(Pixel(list, CAlphaImageList::Normal, 0, 1), qRgba(255, 0, 0, 255)) << "read as 24-bit";
    EXPECT_EQ(Pixel(list, CAlphaImageList::Disabled, 0, 1), qRgba(139, 139, 139, 255));
    // The mask has to be found on the source colour. Greying turns 192 into 255 x sqrt(192 / 255)
    // = 221, which no longer equals the mask colour.
    for (const int kind : {CAlphaImageList::Normal, CAlphaImageList::Hot, CAlphaImageList::Disabled})
        EXPECT_EQ(qAlpha(Pixel(list, kind, 1, 0)), 0) << "the mask colour is transparent in look " << kind;
    // The blue beside the mask pixel stays opaque, so the mask works by pixel and not by image.
    EXPECT_EQ(qAlpha(Pixel(list, CAlphaImageList::Disabled, 1, 1)), 255);
}

TEST(AlphaImages, ListsAnswerOnlyOnceCreatedAndOnlyForTheirKinds)
{
    CAlphaImageList list;
    // Both calls come before Create: loading is refused, and asking for a look gives null, not an
    // empty list.
    EXPECT_FALSE(list.LoadAlphaBitmap(FixtureStrip())) << "not created";
    EXPECT_EQ(list.GetImageList(CAlphaImageList::Normal), nullptr);
    ASSERT_TRUE(list.Create(2, 1, 0, 1, 32));
    EXPECT_FALSE(list.LoadAlphaBitmap(QImage())) << "no image";
    ASSERT_TRUE(list.LoadAlphaBitmap(FixtureStrip()));
    // The three looks are the only kinds. A number on either side of them gives null, so callers
    // must check before they dereference.
    EXPECT_EQ(list.GetImageList(3), nullptr);
    EXPECT_EQ(list.GetImageList(-1), nullptr);
    QImage canvas(4, 4, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Clearing it also makes sure that the colour read back
    // comes from the drawn image alone.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // Image 0 is drawn with its corner at x 1, y 2, so the pixel read there below is its green
    // one, greyed to 177.
    EXPECT_TRUE(list.Draw(CAlphaImageList::Disabled, 0, 1, 2, painter));
    // The strip gave images 0 and 1, so index 2 is one past the end.
    EXPECT_FALSE(list.Draw(CAlphaImageList::Normal, 2, 0, 0, painter));
    EXPECT_FALSE(list.Draw(5, 0, 0, 0, painter));
    // Painting has to be finished before the canvas is read.
    painter.end();
    EXPECT_EQ(canvas.pixel(1, 2), qRgba(177, 177, 177, 255));
    // The refused Create is called on a list that holds two images, and it empties the list all
    // the same: a failure does not leave the old images in place.
    EXPECT_FALSE(list.Create(0, 16, 1, 1)) << "no image fits";
    EXPECT_EQ(list.Count(), 0) << "a new list starts empty";
}

TEST(AlphaImages, TabIconsTakeTheDerivedLooks)
{
    // Icons are drawn through QPixmap, which needs a running GUI application.
    testsupport::EnsureApplication();
    const std::vector<app::TabInfo> tabs = app::LoadTabs(106);
    ASSERT_FALSE(tabs.empty());
    // Both pictures are brought to the same unmultiplied format, so their pixel values can be
    // compared directly.
    const QImage normal = tabs[0].icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled =
        tabs[0].icon.pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb pixel = normal.pixel(x, y);
            // Partly transparent pixels are left out, since a pixmap may store colours multiplied
            // by alpha and their values then come back rounded.
            if (qAlpha(pixel) != 255)
                continue;
            ++opaque;
            const int grey = app::DisabledLevel(static_cast<std::uint8_t>(qRed(pixel)),
                                                static_cast<std::uint8_t>(qGreen(pixel)),
                                                static_cast<std::uint8_t>(qBlue(pixel)));
            ASSERT_EQ(disabled.pixel(x, y), qRgba(grey, grey, grey, 255)) << x << "," << y;
        }
    // Without one opaque pixel the loop above would compare nothing and still pass.
    EXPECT_GT(opaque, 0);
}

// ---- Command strings ----

TEST(CommandStrings, ThePromptIsBeforeTheFirstBreakAndTheLabelAfterIt)
{
    // label and listLabel differ only for a string without a break, where the list toolbar falls
    // back to the whole text so that its button is not blank.
    struct Case {
        const char* text;
        const char* prompt;
        const char* label;
        const char* listLabel;
    };
    // Only the first break splits: "a\nb\nc" gives the prompt "a" and the label "b\nc" with its
    // own break kept. A leading break gives an empty prompt.
    for (const Case c : {Case{"Edit Packages\nEditor", "Edit Packages", "Editor", "Editor"},
                         Case{"No break", "No break", "", "No break"}, Case{"a\nb\nc", "a", "b\nc", "b\nc"},
                         Case{"\nOnly label", "", "Only label", "Only label"}}) {
        const app::CommandText split = app::SplitCommandString(c.text);
        EXPECT_EQ(split.prompt, c.prompt) << c.text;
        EXPECT_EQ(split.label, c.label) << c.text;
        EXPECT_EQ(app::ListToolbarLabel(c.text), c.listLabel) << c.text;
    }
    EXPECT_EQ(app::LoadCommandText(146).label, "Editor");
    EXPECT_EQ(app::LoadCommandText(146).prompt, "Edit Packages");
}

TEST(CommandStrings, EveryButtonAndMenuCommandHasAPromptAndALabel)
{
    for (const int bar : {app::kMainToolbar, app::kListToolbar}) {
        const app::ToolbarResource* resource = app::FindToolbarResource(bar);
        ASSERT_NE(resource, nullptr);
        for (const int command : resource->buttons) {
            // A 0 among the buttons is no command and has no text to load.
            if (command == 0)
                continue;
            const app::CommandText text = app::LoadCommandText(command);
            EXPECT_FALSE(text.prompt.empty()) << command;
            EXPECT_FALSE(text.label.empty()) << command;
        }
    }
}

// ---- The bars in the window ----

class CommandBarsTest : public testsupport::MainWindowTest {
protected:
    // Finds the menu's action. The toolbar buttons are looked up separately through FindButton, so
    // a test can check the two against each other.
    QAction* Command(int id) const { return window->FindCommand(app::MainWindow::FRAME_EDITOR, id); }
    // Runs the loop until it falls idle, as the program does between the user's actions.
    static void Idle()
    {
        // A real loop is run for 20 ms, so it handles what is pending and then waits. Command
        // states are refreshed in that idle moment, and a test that skips it may read old ones.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The key tests need an active window to get Alt and the popups working. A failed assertion
    // here returns only from this helper, and the test itself goes on.
    void ShowActive()
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // Some tests end with a menu open, and a failed assertion can leave one too. Closing a
        // submenu brings up the popup beneath it, hence the loop, which runs before the base class
        // takes its turn.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        MainWindowTest::TearDown();
    }
};

TEST_F(CommandBarsTest, TheToolbarsHoldTheirCommandsInOrderWithImagesPromptsAndTooltips)
{
    app::CAlphaToolBar* main = window->MainToolBar();
    app::CListToolBar* frames = window->ListToolBar();
    ASSERT_TRUE(main && frames);
    std::vector<int> commands;
    // CommandButtons leaves the separators out: ten commands here, while the two separators are
    // counted from the bar's full action list below.
    for (const QAction* button : main->CommandButtons())
        commands.push_back(app::CommandOf(button));
    EXPECT_EQ(commands, (std::vector<int>{795, 142, 143, 139, 141, 137, 140, 57607, 57664, 138}));
    const QList<QAction*> all = main->actions();
    const auto separators =
        std::count_if(all.begin(), all.end(), [](const QAction* action) { return action->isSeparator(); });
    EXPECT_EQ(separators, 2);
    EXPECT_EQ(main->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QAction* open = main->FindButton(cmd::FILE_OPEN);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->toolTip(), "Open");
    EXPECT_EQ(open->statusTip(), "Open a package");
    EXPECT_FALSE(open->icon().isNull());

    ASSERT_EQ(frames->CommandButtons().size(), 2u);
    EXPECT_EQ(frames->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(frames->CommandButtons()[0]->text(), "Editor");
    EXPECT_EQ(frames->CommandButtons()[1]->text(), "Tool");
    EXPECT_EQ(frames->CommandButtons()[0]->statusTip(), "Edit Packages");

    // The bars must be found by id, as the track message further down is sent to the menu bar
    // through this same registry.
    for (const std::uint16_t id : {platform::IDW_MENU_BAR, platform::IDW_LIST_TOOLBAR, platform::IDW_ALPHA_IMAGE_LIST})
        EXPECT_NE(CUtil::GetWnd(id), nullptr) << id;
}

TEST_F(CommandBarsTest, AMenuItemShowsTheImageOfItsCommandsFirstButton)
{
    app::CMenuBar* bar = window->MenuBar();
    ASSERT_NE(bar, nullptr);
    // Images are numbered along the main toolbar first, separators not counted: 795 has image 0
    // and 142 image 1. Its ten buttons take 0 to 9, so 146, the first on the list toolbar, has
    // image 10.
    EXPECT_EQ(bar->ImageIndex(142), 1);
    EXPECT_EQ(bar->ImageIndex(146), 10);
    EXPECT_EQ(bar->ImageIndex(733), -1) << "Append is on no toolbar";
    const QImage shown = Command(cmd::FILE_OPEN)->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // The whole image is compared, so the icon must be the list's own picture and not a scaled or
    // recoloured one.
    EXPECT_EQ(shown, (*bar->Images().GetImageList(CAlphaImageList::Normal))[1]);
    EXPECT_FALSE(Command(cmd::VIEW_EDITOR)->icon().isNull());
    EXPECT_TRUE(Command(cmd::FILE_APPEND)->icon().isNull());
    const QImage disabled =
        Command(cmd::FILE_OPEN)->icon().pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(disabled, (*bar->Images().GetImageList(CAlphaImageList::Disabled))[1]) << "not Qt's own greying";
}

TEST_F(CommandBarsTest, PromptsOfMenuItemsAndButtonsGoToTheFirstStatusPane)
{
    // showStatusText sends the window the same status-tip event that hovering over the item would.
    Command(cmd::FILE_SAVE_AS)->showStatusText(window.get());
    EXPECT_EQ(window->PaneText(0), "Save the package under a new name");
    window->MainToolBar()->FindButton(cmd::ITEM_DELETE)->showStatusText(window.get());
    EXPECT_EQ(window->PaneText(0), "Move the selected items to the trash can");
    // An empty tip is what Qt sends when the pointer leaves an item. The pane must then go back to
    // "Ready", not turn blank.
    QStatusTipEvent leave(QString{});
    QCoreApplication::sendEvent(window.get(), &leave);
    EXPECT_EQ(window->PaneText(0), "Ready");
}

TEST_F(CommandBarsTest, CommandStatesFollowThePackageAndTheBasketWithoutAMenuOpening)
{
    const std::string path = Path("bars.package");
    ASSERT_TRUE(testsupport::PackageBuilder().Add(0x42434F4E, 0x7F000001, 1, testsupport::Count(8)).WriteTo(path));
    // The expected states follow two facts: putting needs an open package, flushing needs a filled
    // basket, and getting needs both.
    struct State {
        const char* name;
        bool put, get, flush;
    };
    auto check = [&](const State& state) {
        SCOPED_TRACE(state.name);
        // The states change when the program falls idle, so each check waits for that before it
        // reads them.
        Idle();
        EXPECT_EQ(Command(cmd::BASKET_PUT)->isEnabled(), state.put);
        EXPECT_EQ(Command(cmd::BASKET_GET)->isEnabled(), state.get);
        EXPECT_EQ(Command(cmd::BASKET_FLUSH)->isEnabled(), state.flush);
        EXPECT_FALSE(Command(cmd::FILE_PRINT)->isEnabled());
        EXPECT_FALSE(window->MainToolBar()->FindButton(cmd::FILE_PRINT)->isEnabled());
        // These stay enabled even with no package open, so their handlers can be called in that
        // state.
        for (const int always : {cmd::FILE_NEW, cmd::FILE_OPEN, cmd::ITEM_SAVE, cmd::ITEM_DELETE, cmd::FILE_CLOSE})
            EXPECT_TRUE(window->MainToolBar()->FindButton(always)->isEnabled()) << always;
        EXPECT_TRUE(window->ListToolBar()->FindButton(cmd::VIEW_EDITOR)->isChecked());
        EXPECT_FALSE(window->ListToolBar()->FindButton(cmd::VIEW_TOOL)->isChecked());
    };
    check({"no package", false, false, false});
    Load(path);
    check({"a package", true, false, false});
    // The two ids go to ListType in the reverse of the order in which the builder's Add takes
    // them.
    ListType(0x7F000001, 0x42434F4E);
    // The put command works on the selection, so a row has to be selected first.
    SelectRow(0);
    window->RunCommand(cmd::BASKET_PUT);
    check({"a selection put in the basket", true, true, true});
    // Closing leaves the basket's content alone. Getting is off only because no package is left to
    // receive it.
    window->ClosePackage();
    check({"closed, the basket kept", false, false, true});
    // A change that no command made is seen once the program falls idle.
    window->Basket().Flush();
    check({"the basket emptied", false, false, false});

    // Triggering one list button has to change the frame and move the check mark, so exactly one
    // of the two buttons is checked.
    window->ListToolBar()->FindButton(cmd::VIEW_TOOL)->trigger();
    Idle();
    EXPECT_EQ(window->CurrentFrame(), app::MainWindow::FRAME_TOOL);
    EXPECT_TRUE(window->ListToolBar()->FindButton(cmd::VIEW_TOOL)->isChecked());
    EXPECT_FALSE(window->ListToolBar()->FindButton(cmd::VIEW_EDITOR)->isChecked());
}

// Every item a menu's popup reaches with Down (and Right into its submenus), from its first.
std::set<QAction*> ReachedByKeys(QMenu* popup, int depth = 0)
{
    std::set<QAction*> reached;
    // Down wraps round at the end of a menu, so meeting the first item again means that the walk
    // is complete.
    QAction* first = nullptr;
    // The bound of 64 steps ends the walk even if Down never comes back to the first item.
    for (int step = 0; step < 64; ++step) {
        QTest::keyClick(popup, Qt::Key_Down);
        QAction* active = popup->activeAction();
        if (!active || active == first)
            break;
        if (!first)
            first = active;
        // An item that opens a submenu is not recorded itself; its inner items are. From depth 2
        // on it is recorded like a plain item, which bounds the recursion.
        if (active->menu() && depth < 2) {
            QTest::keyClick(popup, Qt::Key_Right);
            // If Right opened nothing, the active popup is still this one or none, and the item is
            // passed over without recursing.
            if (QMenu* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget()); sub && sub != popup) {
                const auto inner = ReachedByKeys(sub, depth + 1);
                reached.insert(inner.begin(), inner.end());
                // Esc closes just the submenu, so the next Down goes on in this popup.
                QTest::keyClick(sub, Qt::Key_Escape);
            }
        } else {
            reached.insert(active);
        }
    }
    return reached;
}

TEST_F(CommandBarsTest, EveryEnabledMenuCommandIsReachedFromTheKeyboard)
{
    ShowActive();
    // Which commands are enabled is settled at idle, and the check below asks only for the enabled
    // ones.
    Idle();
    app::CMenuBar* bar = window->MenuBar();
    const QList<QAction*> menus = bar->actions();
    ASSERT_FALSE(menus.isEmpty());
    for (QAction* menu : menus) {
        const QString title = menu->text();
        const int amp = static_cast<int>(title.indexOf('&'));
        ASSERT_GE(amp, 0) << title.toStdString() << " has no mnemonic";
        // The letter after the ampersand is the mnemonic: "&File" gives F. Qt's key codes for
        // letters are those of the capitals, so the letter is raised before the cast.
        const QChar key = title.at(amp + 1).toUpper();
        QTest::keyClick(window.get(), static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr) << title.toStdString();
        ASSERT_EQ(popup, menu->menu()) << title.toStdString();
        const std::set<QAction*> reached = ReachedByKeys(popup);
        for (QAction* action : app::CommandActionsOf({menu->menu()})) {
            // Disabled and hidden commands are not demanded, so an item such as Print cannot fail
            // the test.
            if (action->isEnabled() && action->isVisible()) {
                EXPECT_TRUE(reached.count(action)) << title.toStdString() << " > " << action->text().toStdString();
            }
        }
        // Each Esc may close only one level, so it is repeated until no popup is left; the next
        // Alt key would otherwise meet an open menu.
        while (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    }
}

TEST_F(CommandBarsTest, LeftAndRightWrapRoundTheMenusAndEscClosesOneLevelAtATime)
{
    ShowActive();
    app::CMenuBar* bar = window->MenuBar();
    const QList<QAction*> menus = bar->actions();
    ASSERT_GE(menus.size(), 2);

    // Alt alone enters the bar on its first menu, no popup opened.
    QTest::keyClick(window.get(), Qt::Key_Alt);
    EXPECT_EQ(bar->activeAction(), menus.front());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // With no popup open, a single Esc leaves the bar altogether.
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);

    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(file, menus.front()->menu());
    QTest::keyClick(file, Qt::Key_Left);
    EXPECT_EQ(QApplication::activePopupWidget(), menus.back()->menu()) << "Left on the first opens the last";
    // The key goes to the popup now active, the last menu; the file popup is no longer the one
    // open.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::activePopupWidget(), menus.front()->menu()) << "Right on the last opens the first";

    // Into File > Save List, then Esc twice.
    QMenu* saveList = nullptr;
    // The loop keeps the last submenu it finds.
    for (QAction* action : file->actions())
        if (action->menu())
            saveList = action->menu();
    ASSERT_NE(saveList, nullptr);
    // Made active directly, so that Right opens it without counting Down steps that a new menu
    // item would change.
    file->setActiveAction(saveList->menuAction());
    QTest::keyClick(file, Qt::Key_Right);
    ASSERT_EQ(QApplication::activePopupWidget(), saveList);
    QTest::keyClick(saveList, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), file) << "Esc closes only the submenu";
    QTest::keyClick(file, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(bar->activeAction(), menus.front()) << "the menu closes, the bar stays on its button";
}

// F10 is the key-menu command as Alt alone is: it enters the bar's keyboard mode on the first
// menu without opening it, from the window or from a pane that has the focus, and leaves it.
TEST_F(CommandBarsTest, F10EntersAndLeavesTheMenuBarAsAltAloneDoes)
{
    ShowActive();
    app::CMenuBar* bar = window->MenuBar();
    const QList<QAction*> menus = bar->actions();
    ASSERT_FALSE(menus.isEmpty());

    QTest::keyClick(window.get(), Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), menus.front());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(bar->hasFocus()) << "the keys now work the bar";
    // The bar took the focus, so the second F10 is sent to the focus widget, as a real key press
    // would be, and not to the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), nullptr) << "F10 again leaves";

    // The list gets the focus before F10 so that the end of the test can show where the focus
    // returns.
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), menus.front()) << "from the item list too";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), menus[1]) << "the keys move over the menus as after Alt";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_TRUE(list->hasFocus()) << "the pane gets the keys back";

    // Shift+F10 is no key-menu command.
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(bar->activeAction(), nullptr);
}

TEST_F(CommandBarsTest, TheTrackMessageOpensAMenuWrappingRoundTheBar)
{
    ShowActive();
    const QList<QAction*> menus = window->MenuBar()->actions();
    // With n menus the valid indexes are 0 to n - 1. The index -1 wraps to n - 1, and n, sent
    // below, wraps to 0.
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_MENU_BAR), platform::UWM_MENUBAR_TRACK,
                            platform::PackIndex(-1).wParam, platform::PackIndex(-1).lParam);
    EXPECT_EQ(QApplication::activePopupWidget(), menus.back()->menu());
    // Closed first, so the popup found after the second message is one that this message opened.
    QApplication::activePopupWidget()->close();
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_MENU_BAR), platform::UWM_MENUBAR_TRACK,
                            platform::PackIndex(static_cast<int>(menus.size())).wParam,
                            platform::PackIndex(static_cast<int>(menus.size())).lParam);
    EXPECT_EQ(QApplication::activePopupWidget(), menus.front()->menu());
}

TEST_F(CommandBarsTest, PicturesOfTheBarsAndAnOpenMenu)
{
    ShowActive();
    // A fixed size keeps the pictures comparable from run to run, and the idle wait lets the new
    // layout settle before the grab.
    window->resize(1000, 700);
    Idle();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/main-frame-bars.png"));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // Two steps down put the highlight on an item, so the picture shows an active entry as well.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    Idle();
    EXPECT_TRUE(popup->grab().save(artifacts + "/file-menu-open.png"));
}

} // namespace
