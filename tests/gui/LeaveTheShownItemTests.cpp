// Nothing typed for the shown item is dropped without a question. The panes are the window's own
// (the editor frame's list of views), shown with an item of every type of every decoder the
// program has; in each pane that takes typing, one line editor, one text box and one cell are
// typed into, and the item is left by one way out: a folder click, another row, File "Open", a
// recent file, "New", "Close", Exit, "Save As", or Item "Delete" then "Empty Trashcan". The
// question comes in a real modal box, once; Yes writes what was typed, No drops it, Cancel stays
// on the item with the typing kept, and Save then writes it. A box takes typing only where its
// cell can be stored, whatever column its row was chosen by, and none with no cell chosen. Every
// file is read back with the tests' own index walk.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cstdint>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/ChildFrame.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/PluginBHAVTPRP.h"
#include "app/editors/RecordListPanes.h"
#include "app/editors/SingleResourcePanes.h"
#include "app/browser/ItemInfoPanes.h"
#include "core/util/CUtilName.h"
#include "app/CommandIds.h"
#include "app/layout/FrameWidgets.h"
#include "app/widgets/TextLineEdit.h"
#include "resources/Decoders.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/RealBoxes.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/PaneWalk.h"
#include "tests/support/TestBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::PackageView;
using testsupport::Settle;

constexpr std::uint32_t kGroup = 0x7F00E004;
constexpr std::uint32_t kBHAV = 0x42484156, kTPRP = 0x54505250;
const std::string kQuestion = "Would you like to save the change?";

enum class Way { FolderClick, AnotherRow, FileOpen, RecentFile, New, Close, Exit, SaveAs, DeleteThenEmptyTrash };
const char* Name(Way way)
{
    switch (way) {
    case Way::FolderClick: return "a folder click";
    case Way::AnotherRow: return "another row";
    case Way::FileOpen: return "File Open";
    case Way::RecentFile: return "a recent file";
    case Way::New: return "File New";
    case Way::Close: return "File Close";
    case Way::Exit: return "Exit";
    case Way::SaveAs: return "File Save As";
    case Way::DeleteThenEmptyTrash: return "Item Delete, then Empty Trashcan";
    }
    return "";
}
const Way kWays[] = {Way::FolderClick, Way::AnotherRow, Way::FileOpen, Way::RecentFile, Way::New,
                     Way::Close,       Way::Exit,       Way::SaveAs,   Way::DeleteThenEmptyTrash};

// Item "Delete" keeps the shown item's change, to be saved once it is restored; emptying the
// trash can with it there asks this instead.
const std::string kEmptyTrashQuestion =
    "The item shown is in the trash can, with a change that was not saved: emptying the trash can drops that "
    "change.\r\n\r\nEmpty the trash can? No keeps both: restore the item (Item \"Restore\") to save its change.";

enum class Answer { Yes, No, Cancel };
const char* Name(Answer answer)
{
    return answer == Answer::Yes ? "Yes" : answer == Answer::No ? "No" : "Cancel";
}
QMessageBox::StandardButton Button(Answer answer)
{
    return answer == Answer::Yes ? QMessageBox::Yes : answer == Answer::No ? QMessageBox::No : QMessageBox::Cancel;
}

// Where typing goes in a pane: a line editor, a text box, or a cell of a view.
enum class Kind { Line, Box, Cell };

struct ShownItem {
    std::uint32_t type;
    std::uint32_t instance;
};

// An item shown, and the pane and widget typed into.
struct Editor {
    std::uint32_t type;
    std::uint32_t instance;
    QWidget* pane;
    QWidget* widget;
    Kind kind;
    std::string where;
    // The pane's other line editors, tried in turn when one refuses the typing (a number field
    // with rules of its own says why on the status line and changes nothing).
    std::vector<QWidget*> others = {};
};

using Keyed = std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, Bytes>;
Keyed StoredByKey(const std::string& path)
{
    const PackageView view(path);
    Keyed stored;
    for (const auto& e : view.entries)
        stored[{e.type, e.group, e.instance}] = view.Stored(e);
    return stored;
}

// Where a widget stands in the window, by the names of the widgets that hold it.
std::string PathOf(const QWidget* widget, const QWidget* window)
{
    std::string path = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        path += "#" + widget->objectName().toStdString();
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            path = w->objectName().toStdString() + "/" + path;
    return path;
}

// The panes of the converter and the calculator are tools of their own: they edit no item.
bool EditsNoItem(const QWidget* pane)
{
    static const std::set<QString> tools = {QStringLiteral("Convertor"), QStringLiteral("CalcCtrlForm"),
                                            QStringLiteral("CalcForm"), QStringLiteral("LogViewer")};
    return tools.count(pane->objectName()) != 0;
}

class LeaveTheShownItemTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        // The editors learn their partner lists as the program's start does.
        app::PostInitialLayoutState();
        ShowWindow();
        // An item of every type of every decoder, twice (another row to go to), and the labels
        // of the first tree.
        std::uint32_t instance = 0x1000;
        for (const decoders::DecoderKind& kind : decoders::DecoderKinds()) {
            Bytes kindItem;
            for (const std::uint32_t type : kind.types)
                if (kindItem.empty())
                    kindItem = testsupport::PaneItemOf(type);
            for (const std::uint32_t type : kind.types) {
                const Bytes own = testsupport::PaneItemOf(type);
                builder.Add(type, kGroup, instance, own.empty() ? kindItem : own);
                builder.Add(type, kGroup, instance + 1, own.empty() ? kindItem : own);
                shown.push_back({type, instance});
                if (type == kBHAV)
                    builder.Add(kTPRP, kGroup, instance, decodertest::MakeTprp(2, 2, {"p0", "p1", "l0", "l1"}, "Labels"));
                instance += 0x10;
            }
        }
        path = Path("leave.package");
        other = Path("other.package");
        copy = Path("copy.package");
        ASSERT_TRUE(testsupport::PackageBuilder().Add(kBHAV, kGroup, 0x9000, testsupport::PaneItemOf(kBHAV)).WriteTo(other));
    }
    void TearDown() override
    {
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }

    void Fresh()
    {
        std::filesystem::remove(copy);
        ASSERT_TRUE(builder.WriteTo(path));
        pristine = StoredByKey(path);
        if (!window->isVisible())
            window->show();
        QApplication::setActiveWindow(window.get());
        // Whatever a case left pending is dropped before the package is read again, in the
        // editor frame: No to saving it, Yes to dropping it with an item in the trash can.
        testsupport::RealBoxes boxes(QStringLiteral("LeaveTheShownItem-fresh"));
        boxes.Answer(kQuestion, QMessageBox::No);
        boxes.Answer("The item is in the trash can", QMessageBox::Yes);
        window->RunCommand(app::cmd::VIEW_EDITOR);
        Load(path);
    }

    // Every tab strip that holds the widget shows the page it is on.
    void ShowPageOf(QWidget* widget)
    {
        std::vector<app::TabWindow*> strips;
        for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
            if (auto* strip = qobject_cast<app::TabWindow*>(w))
                strips.insert(strips.begin(), strip);
        for (app::TabWindow* strip : strips)
            for (int page = 0; page < strip->TabCount(); ++page) {
                QWidget* shownPage = strip->ShownPage();
                if (shownPage && (shownPage == widget || shownPage->isAncestorOf(widget)))
                    break;
                strip->SelectTab(page);
                Settle();
            }
    }

    static bool Typable(const QLineEdit* edit)
    {
        return !edit->isReadOnly() && !app::IsMarkedNotAStoredText(edit);
    }
    static QModelIndex EditableCell(QAbstractItemView* view, int preferredRow)
    {
        QAbstractItemModel* model = view->model();
        if (!model || view->editTriggers() == QAbstractItemView::NoEditTriggers || qobject_cast<QHeaderView*>(view))
            return {};
        for (const bool preferred : {true, false})
            for (int row = 0; row < model->rowCount(); ++row) {
                if (preferred && row != preferredRow)
                    continue;
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex cell = model->index(row, column);
                    if (model->flags(cell) & Qt::ItemIsEditable)
                        return cell;
                }
            }
        return {};
    }

    // The editors of the item's panes: for each pane of the editor frame that is shown with the
    // item, its first line editor, text box and cell that take typing.
    std::vector<Editor> FindEditors(const ShownItem& item)
    {
        std::vector<Editor> found;
        for (QWidget* pane : window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->Views()) {
            if (EditsNoItem(pane) || pane == static_cast<QWidget*>(tree))
                continue;
            std::vector<std::pair<QWidget*, Kind>> candidates;
            if (!pane->isVisibleTo(window.get()))
                continue;
            // A partner box takes typing only once a cell of its view is chosen, which each case
            // does before it types.
            const bool partner =
                dynamic_cast<app::RecordPartnerPane*>(pane) || dynamic_cast<app::PluginBHAVTPRPEdit*>(pane);
            auto shownNow = [this](const QWidget* w) { return w->isVisibleTo(window.get()) && w->isEnabled(); };
            std::vector<QWidget*> lines;
            for (QLineEdit* edit : pane->findChildren<QLineEdit*>())
                if (shownNow(edit) && (partner || Typable(edit)) &&
                    !qobject_cast<QAbstractItemView*>(edit->parentWidget() ? edit->parentWidget()->parentWidget() : nullptr))
                    lines.push_back(edit);
            if (!lines.empty())
                candidates.push_back({lines.front(), Kind::Line});
            for (QPlainTextEdit* box : pane->findChildren<QPlainTextEdit*>())
                if (shownNow(box) &&
                    (!box->isReadOnly() || (partner && box->objectName() != QStringLiteral("Description")))) {
                    candidates.push_back({box, Kind::Box});
                    break;
                }
            const QList<QAbstractItemView*> children = pane->findChildren<QAbstractItemView*>();
            std::vector<QAbstractItemView*> views(children.begin(), children.end());
            if (auto* self = qobject_cast<QAbstractItemView*>(pane))
                views.insert(views.begin(), self);
            for (QAbstractItemView* view : views)
                if (shownNow(view) && EditableCell(view, 0).isValid()) {
                    candidates.push_back({view, Kind::Cell});
                    break;
                }
            for (const auto& [widget, kind] : candidates)
                if (seen.insert(widget).second) {
                    found.push_back({item.type, item.instance, pane, widget, kind, PathOf(widget, window.get())});
                    if (kind == Kind::Line)
                        found.back().others.assign(lines.begin() + 1, lines.end());
                }
        }
        return found;
    }

    // The other views' first editable cells are clicked, so that a text box shows a cell.
    void ChooseCells(const Editor& editor) { ChooseCells(editor.pane->window(), editor.widget); }
    void ChooseCells(QWidget* root, const QWidget* except)
    {
        for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
            if (view == static_cast<QAbstractItemView*>(list) || !view->isVisible() || view == except)
                continue;
            const QModelIndex cell = EditableCell(view, -1);
            if (cell.isValid()) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
                Settle();
            }
        }
    }

    // A line editor's typing is in the item, or is the change its pane holds for it: a field
    // that refused it (and said why) changed nothing.
    bool TakenIntoTheItem(const Editor& editor) const
    {
        const auto* pending = dynamic_cast<const PendingChange*>(editor.pane);
        if (pending && pending->HasPendingChange())
            return true;
        const PackItemTemp& item = window->CurrentItem();
        const PackItem* row = window->Package().GetItemAt(item.GetRow());
        return row && (!std::ranges::equal(item.GetData(), row->GetData()) || item.GetName() != row->GetName() ||
                       item.GetGroup() != row->GetGroup() || item.GetInstance() != row->GetInstance());
    }

    // What the editor shows.
    QString TextOf(const Editor& editor) const
    {
        switch (editor.kind) {
        case Kind::Line: return static_cast<QLineEdit*>(editor.widget)->text();
        case Kind::Box: return static_cast<QPlainTextEdit*>(editor.widget)->toPlainText();
        case Kind::Cell: {
            auto* view = static_cast<QAbstractItemView*>(editor.widget);
            QWidget* open = view->indexWidget(view->currentIndex());
            if (auto* line = qobject_cast<QLineEdit*>(open))
                return line->text();
            return view->currentIndex().data(Qt::EditRole).toString();
        }
        }
        return {};
    }

    // The editor of the cell typed into (the shown item's row, in the item list) opened, as a
    // double click opens it.
    QLineEdit* OpenCellEditor(const Editor& editor)
    {
        auto* view = static_cast<QAbstractItemView*>(editor.widget);
        const int currentRow = view == static_cast<QAbstractItemView*>(list) ? window->CurrentItem().GetRow() : -1;
        const QModelIndex cell = EditableCell(view, currentRow);
        view->setFocus();
        view->setCurrentIndex(cell);
        view->edit(cell);
        Settle();
        return qobject_cast<QLineEdit*>(view->indexWidget(cell));
    }

    // The last character of a line replaced with a digit it does not hold (numbers stay numbers
    // and in range); a box gets a letter at its end. A cell's editor is left open.
    void Type(const Editor& editor)
    {
        // A text that starts with a number ("0x0000 "Sleep"": a tree's id and name) has the
        // number's last digit replaced; any other its last character.
        auto replaceLast = [](QLineEdit* line) {
            const QString text = line->text();
            int end = static_cast<int>(text.size());
            if (text.startsWith(QStringLiteral("0x"))) {
                end = 2;
                while (end < text.size() && std::isxdigit(text[end].toLatin1()))
                    ++end;
            }
            line->setCursorPosition(end);
            if (end > 0)
                QTest::keyClick(line, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClicks(line, end > 0 && text[end - 1] == QLatin1Char('1') ? QStringLiteral("2") : QStringLiteral("1"));
        };
        switch (editor.kind) {
        case Kind::Line: {
            auto* line = static_cast<QLineEdit*>(editor.widget);
            QTest::mouseClick(line, Qt::LeftButton);
            replaceLast(line);
            break;
        }
        case Kind::Box: {
            auto* box = static_cast<QPlainTextEdit*>(editor.widget);
            QTest::mouseClick(box->viewport(), Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(box, QStringLiteral("K"));
            break;
        }
        case Kind::Cell: {
            if (QLineEdit* line = OpenCellEditor(editor))
                replaceLast(line);
            break;
        }
        }
        Settle();
    }

    // The file written anew and the item shown, and typed into: a line editor that refuses the
    // typing hands the editor over to the pane's next one. What the editor showed before, and the
    // text typed, empty when the pane took none.
    QString FreshAndTyped(Editor& editor, QString& before)
    {
        for (;;) {
            Fresh();
            if (HasFatalFailure())
                return {};
            ShowListedItem(kGroup, editor.type, editor.instance);
            ShowPageOf(editor.widget);
            ChooseCells(editor);
            before = TextOf(editor);
            Type(editor);
            const QString typed = TextOf(editor);
            if (typed != before && (editor.kind != Kind::Line || TakenIntoTheItem(editor)))
                return typed;
            if (editor.kind != Kind::Line || editor.others.empty())
                return {};
            editor.widget = editor.others.front();
            editor.others.erase(editor.others.begin());
            editor.where = PathOf(editor.widget, window.get());
        }
    }

    void Leave(Way way, testsupport::RealBoxes& boxes, Answer answer, std::uint32_t instance)
    {
        using app::MainWindow;
        switch (way) {
        case Way::FolderClick: {
            QTreeWidgetItem* node = GroupNode(kGroup);
            ASSERT_NE(node, nullptr);
            tree->scrollToItem(node);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(node).center());
            break;
        }
        case Way::AnotherRow: {
            int row = -1;
            for (int r = 0; r < window->Package().GetRowCount(); ++r)
                if (window->Package().GetItemAt(r)->GetInstance() == instance + 1)
                    row = r;
            ASSERT_GE(row, 0);
            list->scrollTo(list->Model().index(row, 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(list->Model().index(row, 1)).center());
            break;
        }
        case Way::FileOpen:
            if (answer != Answer::Cancel)
                boxes.ChooseFile(other);
            window->FindCommand(MainWindow::FRAME_EDITOR, app::cmd::FILE_OPEN)->trigger();
            break;
        case Way::RecentFile:
            recent.Add(other);
            recent.Open(0);
            break;
        case Way::New: window->FindCommand(MainWindow::FRAME_EDITOR, app::cmd::FILE_NEW)->trigger(); break;
        case Way::Close: window->FindCommand(MainWindow::FRAME_EDITOR, app::cmd::FILE_CLOSE)->trigger(); break;
        case Way::Exit: window->close(); break;
        case Way::SaveAs:
            boxes.ChooseFile(copy);
            window->FindCommand(MainWindow::FRAME_EDITOR, app::cmd::FILE_SAVE_AS)->trigger();
            break;
        case Way::DeleteThenEmptyTrash:
            window->FindCommand(MainWindow::FRAME_EDITOR, app::cmd::ITEM_DELETE)->trigger();
            Settle();
            WaitForTask();
            window->FindCommand(MainWindow::FRAME_EDITOR, app::cmd::ITEM_EMPTY_TRASH)->trigger();
            break;
        }
        Settle();
        WaitForTask();
        QTest::qWait(30);
        Settle();
        WaitForTask();
    }

    // The keys that changed from what the file held first.
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> Changed()
    {
        const Keyed now = StoredByKey(path);
        std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> changed;
        for (const auto& [key, bytes] : now)
            if (!pristine.count(key) || pristine.at(key) != bytes)
                changed.insert(key);
        for (const auto& [key, bytes] : pristine)
            if (!now.count(key))
                changed.insert(key);
        return changed;
    }

    // Only the shown item's entry, or its labels, changed; a key typed over goes, and the new
    // one comes.
    void ExpectWrittenForTheItem(const Editor& editor)
    {
        const auto changed = Changed();
        EXPECT_FALSE(changed.empty()) << "nothing was written";
        const Keyed now = StoredByKey(path);
        EXPECT_EQ(now.size(), pristine.size());
        for (const auto& key : changed) {
            const bool own = key == std::make_tuple(editor.type, kGroup, editor.instance) ||
                             key == std::make_tuple(kTPRP, kGroup, editor.instance);
            EXPECT_TRUE(own || !pristine.count(key))
                << "another entry changed: " << std::hex << std::get<0>(key) << " " << std::get<2>(key);
        }
    }

    // Item "Delete" wrote the item's removal and kept its change; emptying the trash can asks
    // first: Yes drops the change with the item, No (or the box closed) keeps both.
    void ExpectTrashEmptiedOnlyWhenAsked(const Editor& editor, testsupport::RealBoxes& boxes, Answer answer)
    {
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kEmptyTrashQuestion});
        const auto key = std::make_tuple(editor.type, kGroup, editor.instance);
        EXPECT_EQ(Changed(), (std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{key}));
        EXPECT_FALSE(StoredByKey(path).count(key)) << "Delete did not remove the item";
        if (answer == Answer::Yes) {
            EXPECT_FALSE(window->CurrentItem().HasData()) << "the item shown stayed after the trash can was emptied";
        } else {
            EXPECT_TRUE(window->CurrentItem().HasChangeNotWritten()) << "the change was dropped unasked";
            // Asked again, Yes empties it.
            boxes.Click(QMessageBox::Yes);
            window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::ITEM_EMPTY_TRASH)->trigger();
            Settle();
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>(2, kEmptyTrashQuestion));
            EXPECT_FALSE(window->CurrentItem().HasData());
        }
        ExpectNothingLeftPending();
    }

    // The editors, found on the panes each item shows.
    std::vector<Editor> AllEditors()
    {
        std::vector<Editor> editors;
        for (const ShownItem& item : shown) {
            ShowListedItem(kGroup, item.type, item.instance);
            // The pages the item is shown on, each tab the user can choose among them: the page of
            // the type is the program's choice.
            for (app::TabWindow* strip : window->findChildren<app::TabWindow*>()) {
                if (strip == window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(platform::IDW_PLUGIN_TABS) ||
                    !strip->IsStripShown() || !strip->isVisibleTo(window.get()))
                    continue;
                const int page = strip->CurrentPage();
                for (int p = 0; p < strip->TabCount(); ++p) {
                    strip->SelectTab(p);
                    Settle();
                    for (Editor& e : FindEditors(item))
                        editors.push_back(e);
                }
                strip->SelectTab(page);
                Settle();
            }
            for (Editor& e : FindEditors(item))
                editors.push_back(e);
        }
        std::cout << editors.size() << " editors found\n";
        for (const Editor& e : editors)
            std::cout << "  " << std::hex << e.type << std::dec << " " << e.where << "\n";
        return editors;
    }

    // A later way out asks nothing: nothing is left pending.
    void ExpectNothingLeftPending()
    {
        testsupport::RealBoxes boxes(QStringLiteral("LeaveTheShownItem-after"));
        window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::FILE_CLOSE)->trigger();
        Settle();
        WaitForTask();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{}) << "something was still pending";
    }

    testsupport::PackageBuilder builder;
    std::vector<ShownItem> shown;
    std::set<const QWidget*> seen;
    std::string path, other, copy;
    Keyed pristine;
};

TEST_F(LeaveTheShownItemTest, EveryPaneAsksOnceAtEveryWayOutAndEachAnswerDoesWhatItSays)
{
    ASSERT_NO_FATAL_FAILURE(Fresh());
    std::vector<Editor> editors = AllEditors();
    ASSERT_GE(editors.size(), 8u);

    int cases = 0;
    for (std::size_t e = 0; e < editors.size(); ++e) {
        Editor& editor = editors[e];
        for (const Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
            // 4 is prime to the number of ways: over the editors every way meets every answer.
            const Way way = kWays[(e * 4 + static_cast<std::size_t>(answer)) % std::size(kWays)];
            SCOPED_TRACE(editor.where + " (type " + QString::number(editor.type, 16).toStdString() + "), " +
                         Name(way) + ", " + Name(answer));
            QString before;
            const QString typed = FreshAndTyped(editor, before);
            ASSERT_FALSE(HasFatalFailure());
            if (typed.isEmpty())
                break; // the pane took no typing
            SCOPED_TRACE("typed into " + editor.where);
            ++cases;
            testsupport::RealBoxes boxes(QStringLiteral("LeaveTheShownItem"));
            boxes.Click(Button(answer));
            Leave(way, boxes, answer, editor.instance);
            if (way == Way::DeleteThenEmptyTrash) {
                ExpectTrashEmptiedOnlyWhenAsked(editor, boxes, answer);
                continue;
            }
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kQuestion});
            EXPECT_TRUE(boxes.AllAnswered());
            if (way == Way::SaveAs) {
                // The question comes before the copy: the copy holds what Yes wrote, or the file
                // as No left it; Cancel makes none.
                if (answer == Answer::Cancel) {
                    EXPECT_FALSE(std::filesystem::exists(copy)) << "Cancel copied";
                } else {
                    EXPECT_EQ(StoredByKey(copy), StoredByKey(path)) << "the copy is not the file as answered";
                    EXPECT_EQ(window->Package().GetPath(), copy) << "the window does not show the copy";
                }
            }
            switch (answer) {
            case Answer::Yes:
                ExpectWrittenForTheItem(editor);
                ExpectNothingLeftPending();
                break;
            case Answer::No:
                EXPECT_TRUE(Changed().empty()) << "No wrote";
                ExpectNothingLeftPending();
                break;
            case Answer::Cancel:
                EXPECT_TRUE(Changed().empty()) << "Cancel wrote";
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(window->CurrentItem().GetInstance(), editor.instance);
                EXPECT_EQ(window->CurrentItem().GetType(), editor.type);
                // A cell's editor was ended as Enter ends it: the cell shows what it took.
                if (editor.kind == Kind::Cell)
                    EXPECT_NE(TextOf(editor), before) << "the typing was not kept";
                else
                    EXPECT_EQ(TextOf(editor), typed) << "the typing was not kept";
                {
                    // Save writes what is pending, whatever pane holds it.
                    testsupport::RealBoxes saveBoxes(QStringLiteral("LeaveTheShownItem-save"));
                    QApplication::setActiveWindow(window.get());
                    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
                    Settle();
                    WaitForTask();
                    EXPECT_EQ(saveBoxes.Texts(), std::vector<std::string>{});
                }
                ExpectWrittenForTheItem(editor);
                ExpectNothingLeftPending();
                break;
            }
        }
    }
    std::cout << cases << " cases\n";
    EXPECT_GE(cases, 24);
}

// A box takes typing only where what it types into can be stored: its cell chosen by each column
// of each view beside it, and no cell chosen at all. Typing taken is asked about at the way out
// and Yes writes it; a box that takes none leaves nothing to ask about and nothing written.
TEST_F(LeaveTheShownItemTest, ABoxTakesTypingOnlyWhereYesCanStoreItByEveryWayOfChoosingItsCell)
{
    ASSERT_NO_FATAL_FAILURE(Fresh());
    // The boxes that show a cell of a view beside them (the partners of the record lists, the
    // grids and the labels), and the instruction's fields, which show the chosen instruction.
    std::vector<Editor> boxes;
    for (const Editor& e : AllEditors())
        if ((e.kind != Kind::Cell && (dynamic_cast<app::RecordPartnerPane*>(e.pane) ||
                                      dynamic_cast<app::PluginBHAVTPRPEdit*>(e.pane))) ||
            (e.kind == Kind::Line && dynamic_cast<app::ItemEdit*>(e.pane)))
            boxes.push_back(e);
    ASSERT_GE(boxes.size(), 5u);

    // A choice: a view and the column of its first row clicked, or none (view null).
    struct Choice {
        QAbstractItemView* view;
        int column;
    };
    int taken = 0, refused = 0;
    for (const Editor& editor : boxes) {
        ASSERT_NO_FATAL_FAILURE(Fresh());
        ShowListedItem(kGroup, editor.type, editor.instance);
        ShowPageOf(editor.widget);
        std::vector<Choice> choices = {{nullptr, -1}};
        for (QAbstractItemView* view : editor.pane->window()->findChildren<QAbstractItemView*>())
            if (view != static_cast<QAbstractItemView*>(list) && view != static_cast<QAbstractItemView*>(tree) &&
                view->isVisible() && !qobject_cast<QHeaderView*>(view) && view->model() &&
                view->model()->rowCount() > 0)
                for (int column = 0; column < view->model()->columnCount(); ++column)
                    choices.push_back({view, column});
        for (const Choice& choice : choices) {
            SCOPED_TRACE(editor.where + " (type " + QString::number(editor.type, 16).toStdString() + "), " +
                         (choice.view ? PathOf(choice.view, window.get()) + " column " + std::to_string(choice.column)
                                      : std::string("no cell chosen")));
            ASSERT_NO_FATAL_FAILURE(Fresh());
            ShowListedItem(kGroup, editor.type, editor.instance);
            ShowPageOf(editor.widget);
            if (choice.view) {
                QAbstractItemView* view = choice.view;
                const int row = std::min(1, view->model()->rowCount() - 1);
                const QModelIndex cell = view->model()->index(row, choice.column);
                view->scrollTo(cell);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
                Settle();
            }
            const QString before = TextOf(editor);
            Type(editor);
            // A number field that refuses what was typed says why and changes nothing.
            const bool tookTyping = TextOf(editor) != before && (editor.kind != Kind::Line || TakenIntoTheItem(editor));
            // Every other choice that took typing applies it first, as the user's Apply does: the
            // change is then the item's own, asked about and written the same way.
            if (tookTyping && (taken % 2) == 1)
                for (QPushButton* apply : editor.pane->findChildren<QPushButton*>())
                    if (apply->text() == QStringLiteral("Apply") && apply->isVisible() && apply->isEnabled()) {
                        apply->click();
                        Settle();
                        break;
                    }
            testsupport::RealBoxes asked(QStringLiteral("LeaveTheShownItem-choose"));
            asked.Click(QMessageBox::Yes);
            Leave(Way::FolderClick, asked, Answer::Yes, editor.instance);
            if (tookTyping) {
                ++taken;
                EXPECT_EQ(asked.Texts(), std::vector<std::string>{kQuestion});
                ExpectWrittenForTheItem(editor);
            } else {
                ++refused;
                EXPECT_EQ(asked.Texts(), std::vector<std::string>{}) << "asked about typing the box did not take";
                EXPECT_TRUE(Changed().empty()) << "wrote for typing the box did not take";
            }
            ExpectNothingLeftPending();
        }
    }
    std::cout << taken << " choices took typing, " << refused << " took none\n";
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}

// The item's name is typed only where its type stores one, for every type of every decoder: the
// name box and the list's name cell take typing exactly there, Yes (Ctrl+S) writes what they
// took into the name field, and a type without a name leaves nothing to ask about.
TEST_F(LeaveTheShownItemTest, TheNameTakesTypingOnlyForATypeThatStoresOne)
{
    ASSERT_NO_FATAL_FAILURE(Fresh());
    auto* title = window->findChild<app::ItemViewTitle*>();
    ASSERT_NE(title, nullptr);
    int named = 0, unnamed = 0;
    for (const ShownItem& item : shown) {
        SCOPED_TRACE("type " + QString::number(item.type, 16).toStdString());
        ASSERT_NO_FATAL_FAILURE(Fresh());
        ShowListedItem(kGroup, item.type, item.instance);
        const bool storesAName = CUtil::HasResourceFileName(item.type);
        EXPECT_EQ(title->NameEdit()->isReadOnly(), !storesAName);
        const int row = window->CurrentItem().GetRow();
        EXPECT_EQ((list->Model().flags(list->Model().index(row, 0)) & Qt::ItemIsEditable) != 0, storesAName);
        const std::string before = title->NameEdit()->text().toStdString();
        TypeIntoName(QStringLiteral("Q"));
        EXPECT_EQ(window->CurrentItem().HasChangeNotWritten(), storesAName);
        if (!storesAName) {
            ++unnamed;
            EXPECT_EQ(title->NameEdit()->text().toStdString(), before);
            continue;
        }
        ++named;
        QApplication::setActiveWindow(window.get());
        QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
        Settle();
        const Bytes stored = StoredByKey(path).at({item.type, kGroup, item.instance});
        const std::string name = before + "Q";
        ASSERT_GT(stored.size(), name.size());
        EXPECT_EQ(std::string(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(name.size())), name);
    }
    EXPECT_GT(named, 0);
    EXPECT_GT(unnamed, 0);
}

// An OBJD too short to hold its GUIDs, shown after one that holds them: the GUID boxes show
// nothing of the one before and take no typing, since nothing would store it.
TEST_F(LeaveTheShownItemTest, TheGuidBoxesOfAnObjdTooShortForThemShowNoneAndTakeNoTyping)
{
    constexpr std::uint32_t kOBJD = 0x4F424A44;
    const std::string objds = Path("objds.package");
    ASSERT_TRUE(testsupport::PackageBuilder()
                    .Add(kOBJD, kGroup, 0x10, testsupport::PaneItemOf(kOBJD))
                    .Add(kOBJD, kGroup, 0x11, Bytes(70, 0x41))
                    .WriteTo(objds));
    Load(objds);
    auto* guids = window->findChild<app::PluginOBJD*>();
    ASSERT_NE(guids, nullptr);
    ShowListedItem(kGroup, kOBJD, 0x10);
    bool shownAny = false;
    for (int i = 0; i < app::PluginOBJD::kGuidCount; ++i)
        shownAny = shownAny || !guids->GuidEdit(i)->text().isEmpty();
    EXPECT_TRUE(shownAny);
    ShowListedItem(kGroup, kOBJD, 0x11);
    for (int i = 0; i < app::PluginOBJD::kGuidCount; ++i) {
        EXPECT_TRUE(guids->GuidEdit(i)->text().isEmpty()) << i;
        EXPECT_TRUE(guids->GuidEdit(i)->isReadOnly()) << i;
    }
    EXPECT_FALSE(window->CurrentItem().HasChangeNotWritten());
}

// A value retyped as it was (its last character typed again over itself, in the first line
// editor, text box and cell of every decoder's pane that takes typing, a cell's editor ended by
// Enter) changes no byte, and leaves nothing to ask about.
TEST_F(LeaveTheShownItemTest, AValueRetypedAsItWasLeavesNoQuestionInAnyPane)
{
    ASSERT_NO_FATAL_FAILURE(Fresh());
    std::map<Kind, int> retyped;
    for (const Editor& editor : AllEditors()) {
        SCOPED_TRACE(editor.where + " (type " + QString::number(editor.type, 16).toStdString() + ")");
        ASSERT_NO_FATAL_FAILURE(Fresh());
        ShowListedItem(kGroup, editor.type, editor.instance);
        ShowPageOf(editor.widget);
        ChooseCells(editor);
        const auto retypeLast = [](QLineEdit* line) {
            const QString text = line->text();
            if (text.isEmpty() || line->isReadOnly())
                return false;
            line->setCursorPosition(static_cast<int>(text.size()));
            QTest::keyClick(line, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClicks(line, QString(text.back()));
            EXPECT_EQ(line->text(), text);
            return true;
        };
        bool done = false;
        switch (editor.kind) {
        case Kind::Line: {
            auto* line = static_cast<QLineEdit*>(editor.widget);
            QTest::mouseClick(line, Qt::LeftButton);
            done = retypeLast(line);
            break;
        }
        case Kind::Box: {
            auto* box = static_cast<QPlainTextEdit*>(editor.widget);
            const QString text = box->toPlainText();
            if (text.isEmpty() || box->isReadOnly())
                break;
            QTest::mouseClick(box->viewport(), Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClicks(box, QString(text.back()));
            EXPECT_EQ(box->toPlainText(), text);
            done = true;
            break;
        }
        case Kind::Cell: {
            QLineEdit* line = OpenCellEditor(editor);
            if (line && (done = retypeLast(line)))
                QTest::keyClick(line, Qt::Key_Return);
            break;
        }
        }
        Settle();
        if (!done)
            continue;
        ++retyped[editor.kind];
        EXPECT_FALSE(window->CurrentItem().HasChangeNotWritten()) << "asked about a value retyped as it was";
        // Nothing is left for the next item either way.
        testsupport::RealBoxes asked(QStringLiteral("LeaveTheShownItem-retyped"));
        asked.Click(QMessageBox::No);
        Leave(Way::FolderClick, asked, Answer::No, editor.instance);
        EXPECT_EQ(asked.Texts(), std::vector<std::string>{});
        EXPECT_TRUE(Changed().empty());
    }
    EXPECT_GE(retyped[Kind::Line], 4) << "fewer line editors took the retyping than the panes hold";
    EXPECT_GE(retyped[Kind::Box], 2) << "fewer text boxes took the retyping than the panes hold";
    EXPECT_GE(retyped[Kind::Cell], 3) << "fewer cells took the retyping than the panes hold";
}

// Every command of the program's command table, run with typing left in every pane that takes
// it (the first line editor, text box and cell of each, the list's rename editor among them).
// A command that leaves the item asks once, and the answer, which turns over the cases, does
// what it says: Yes writes the typing for the item, No drops it and the file keeps the item's
// bytes, Cancel keeps it shown and pending. A command that asks nothing keeps the typing shown
// and pending, or writes it. Every other box, chooser and dialog is closed as a user who changes
// their mind closes it. The file is read back after every command.
TEST_F(LeaveTheShownItemTest, EveryCommandMeetsTheTypingLeftInEveryPane)
{
    ASSERT_NO_FATAL_FAILURE(Fresh());
    std::vector<Editor> editors = AllEditors();
    ASSERT_GE(editors.size(), 8u);
    const std::map<int, QAction*> commands = EveryCommand();
    ASSERT_GT(commands.size(), 40u);
    int ran = 0, asked = 0;
    std::size_t turn = 0;
    for (Editor& editor : editors) {
        bool tookTyping = true;
        for (const auto& [id, action] : commands) {
            if (!tookTyping)
                break;
            QString before;
            const QString typed = FreshAndTyped(editor, before);
            ASSERT_FALSE(HasFatalFailure());
            tookTyping = !typed.isEmpty();
            if (!tookTyping)
                break;
            window->UpdateCommandStates();
            if (action && !action->isEnabled())
                continue;
            const Answer answer = static_cast<Answer>(turn++ % 3);
            SCOPED_TRACE((action ? action->text().toStdString() : std::string("a key")) + " (" + std::to_string(id) +
                         "), typed into " + editor.where + " (type " + QString::number(editor.type, 16).toStdString() +
                         "), the question answered " + Name(answer));
            ++ran;
            std::vector<std::string> texts;
            {
                testsupport::RealBoxes boxes(QStringLiteral("EveryCommandMeetsTheTyping"));
                boxes.Answer(kQuestion, Button(answer));
                boxes.CloseOtherDialogs();
                if (action)
                    action->trigger();
                else
                    window->RunCommand(id);
                WaitForCommand();
                texts = boxes.Texts();
            }
            const auto questions = std::ranges::count(texts, kQuestion);
            EXPECT_LE(questions, 1) << "asked more than once";
            const auto key = std::make_tuple(editor.type, kGroup, editor.instance);
            const auto labels = std::make_tuple(kTPRP, kGroup, editor.instance);
            // Written: the file, read back, holds the item (or its labels) with other bytes, or
            // the item moved to the group or instance typed (its key gone, one of its type come);
            // an item deleted holds none of the typing, a copy inserted beside it neither.
            const Keyed stored = StoredByKey(path);
            bool moved = false;
            for (const auto& [found, bytes] : stored)
                moved = moved || (!stored.count(key) && !pristine.count(found) && std::get<0>(found) == editor.type);
            const bool written = moved || (stored.count(key) && stored.at(key) != pristine.at(key)) ||
                                 (stored.count(labels) && pristine.count(labels) && stored.at(labels) != pristine.at(labels));
            const auto* pane = dynamic_cast<const PendingChange*>(editor.pane);
            const bool pending = window->CurrentItem().HasChangeNotWritten() || (pane && pane->HasPendingChange());
            // The list's rename is kept as the name shown, whichever row the list has current
            // after the command (a copy inserted, the trash emptied); a cell elsewhere shows
            // what its editor took when it ended.
            const bool renamed = editor.widget == static_cast<QWidget*>(list);
            const QString now = renamed ? window->findChild<app::ItemViewTitle*>()->NameEdit()->text() : TextOf(editor);
            const bool kept = pending && (editor.kind == Kind::Cell && !renamed ? now != before : now == typed);
            std::string told;
            for (const std::string& text : texts)
                told += text + "\n";
            if (questions == 0) {
                EXPECT_TRUE(kept || written) << "the typing was dropped unasked; told:\n" << told;
                continue;
            }
            ++asked;
            switch (answer) {
            case Answer::Yes: EXPECT_TRUE(written) << "Yes did not write the typing; told:\n" << told; break;
            case Answer::No:
                EXPECT_FALSE(written) << "No wrote";
                EXPECT_FALSE(kept) << "No kept the typing";
                break;
            case Answer::Cancel:
                EXPECT_FALSE(written) << "Cancel wrote";
                EXPECT_TRUE(kept) << "Cancel did not keep the typing";
                break;
            }
        }
    }
    std::cout << ran << " commands run, " << asked << " asked\n";
    EXPECT_GT(ran, 8 * 40);
    EXPECT_GT(asked, 0);
}

} // namespace
