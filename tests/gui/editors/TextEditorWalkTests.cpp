// Every editor of a stored text that the window has holds the whole text: Qt's line editors stop
// at 32,767 characters, and what they never took in is read as deleted when they are stored. The
// editors are found, not listed: for every type of every decoder the program has, an item of that
// type is opened and selected in the main window, its pages shown, and every line editor and every
// view whose cells can be edited is walked, on hidden pages and in the Tool frame too. A line
// editor passes when it holds the whole text (the owner made it), when it has a limit of its own
// that really refuses a text past Qt's (a validator of numbers or counted characters, a maximum
// length set below Qt's), or when the program marked it as no stored text. A validator is judged
// by what it refuses, not by being there: one that only changes what is typed, or takes anything,
// leaves the editor cutting the text at Qt's limit.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QValidator>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <ostream>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/layout/FrameWidgets.h"
#include "app/widgets/TextLineEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "resources/Decoders.h"
#include "tests/gui/editors/RecordListFixture.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PaneWalk.h"

namespace {

using testsupport::Settle;

constexpr std::uint32_t kGroup = 0x7F00D003;
// Qt's own limit of a line editor.
constexpr int kQtLineLimit = 32767;

enum class Verdict { Whole, OwnLimit, NotAStoredText, ReadOnly, CutsTheText };

void PrintTo(Verdict verdict, std::ostream* out)
{
    constexpr const char* kNames[] = {"holds the whole text", "has a limit of its own", "is marked no stored text",
                                      "is read-only", "cuts the text"};
    *out << kNames[static_cast<int>(verdict)];
}

// Whether the editor's validator refuses, as typed by the user, each of a few texts longer than
// Qt's limit: letters, hexadecimal digits and decimal digits, so that a validator of one kind of
// character is not taken for a limit because the probe was of another kind. The program's counted
// fields refuse only what the user grows past the count (a text the program sets stays whole), so
// the editor is taken as modified while it is asked.
bool ValidatorRefusesPastQtLimit(QLineEdit* edit)
{
    const QValidator* validator = edit->validator();
    if (!validator)
        return false;
    const bool wasModified = edit->isModified();
    edit->setModified(true);
    const qsizetype length = std::max<qsizetype>(kQtLineLimit, edit->text().size()) + 1;
    bool refusesAll = true;
    for (const char fill : {'t', 'F', '9'}) {
        QString probe(length, QLatin1Char(fill));
        int position = static_cast<int>(probe.size());
        if (validator->validate(probe, position) != QValidator::Invalid)
            refusesAll = false;
    }
    edit->setModified(wasModified);
    return refusesAll;
}

Verdict Judge(QLineEdit* edit)
{
    if (edit->isReadOnly())
        return Verdict::ReadOnly;
    if (edit->maxLength() > kQtLineLimit)
        return Verdict::Whole;
    if (app::IsMarkedNotAStoredText(edit))
        return Verdict::NotAStoredText;
    // A length set below Qt's own on purpose, or a number field (a spin box's too) or a counted
    // one, refuses what does not fit it.
    if (edit->maxLength() < kQtLineLimit || ValidatorRefusesPastQtLimit(edit))
        return Verdict::OwnLimit;
    return Verdict::CutsTheText;
}

// Where a widget stands in the window, by the names of the widgets that hold it.
std::string PathOf(const QWidget* widget, const QWidget* window)
{
    std::string path = widget->metaObject()->className();
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            path = w->objectName().toStdString() + "/" + path;
    return path;
}

// A header or a combo box's list of choices edits nothing.
bool EditsCells(const QAbstractItemView* view)
{
    return view->editTriggers() != QAbstractItemView::NoEditTriggers && !qobject_cast<const QHeaderView*>(view) &&
           !qobject_cast<const QComboBox*>(view->parentWidget() ? view->parentWidget()->parentWidget() : nullptr);
}

// One item to open: the type, and the decoder kind that reads it.
struct Shown {
    const char* kind;
    std::uint32_t type;
    std::uint32_t instance;
};

struct Counts {
    int lines = 0, whole = 0, ownLimit = 0, notStored = 0, readOnly = 0, views = 0, cells = 0;
};

class TextEditorWalkTest : public testsupport::RecordListTest {
protected:
    // Every page of the editor frame's tab strips shown once, so that a page filled when shown is
    // filled; then the strips are left as they were.
    void ShowEveryPage()
    {
        for (app::TabWindow* tabs : window->findChildren<app::TabWindow*>()) {
            const int shown = tabs->CurrentPage();
            for (int page = 0; page < tabs->TabCount(); ++page) {
                tabs->SelectTab(page);
                Settle();
            }
            tabs->SelectTab(shown);
            Settle();
        }
    }

    void Check(QLineEdit* edit, const std::string& where, Counts& counts)
    {
        ++counts.lines;
        switch (Judge(edit)) {
        case Verdict::Whole: ++counts.whole; break;
        case Verdict::OwnLimit: ++counts.ownLimit; break;
        case Verdict::NotAStoredText: ++counts.notStored; break;
        case Verdict::ReadOnly: ++counts.readOnly; break;
        case Verdict::CutsTheText:
            if (told.insert(edit).second)
                ADD_FAILURE() << PathOf(edit, window.get())
                              << " edits a text without holding it whole, a limit of its own that refuses a text "
                                 "past Qt's, or a mark that it is no stored text ("
                              << where << ")";
            break;
        }
    }

    // The editor the view's own delegate makes for its first editable cell of each column, filled
    // as the view fills it; a view with no editable cell now is asked for an editor of a text
    // longer than Qt's limit, which must come back whole.
    void CheckView(QAbstractItemView* view, const std::string& where, Counts& counts)
    {
        ++counts.views;
        QAbstractItemModel* model = view->model();
        QStyleOptionViewItem option;
        option.initFrom(view);
        bool anyCell = false;
        for (int column = 0; model && column < model->columnCount(); ++column)
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex cell = model->index(row, column);
                if (!(model->flags(cell) & Qt::ItemIsEditable))
                    continue;
                anyCell = true;
                ++counts.cells;
                QAbstractItemDelegate* delegate = view->itemDelegateForIndex(cell);
                QWidget* cellEditor = delegate->createEditor(view->viewport(), option, cell);
                if (cellEditor) {
                    delegate->setEditorData(cellEditor, cell);
                    QList<QLineEdit*> lines = cellEditor->findChildren<QLineEdit*>();
                    if (auto* line = qobject_cast<QLineEdit*>(cellEditor))
                        lines.push_back(line);
                    for (QLineEdit* line : lines)
                        if (Judge(line) == Verdict::CutsTheText && toldViews.insert({view, column}).second)
                            ADD_FAILURE() << PathOf(view, window.get()) << " column " << column
                                          << ": its cells' editor holds no more than Qt's limit (" << where << ")";
                    delete cellEditor;
                }
                break;
            }
        if (anyCell)
            return;
        const QString text(kQtLineLimit + 1000, QLatin1Char('t'));
        QStandardItemModel texts;
        texts.appendRow(new QStandardItem(text));
        QWidget* textEditor = view->itemDelegate()->createEditor(view->viewport(), option, texts.index(0, 0));
        view->itemDelegate()->setEditorData(textEditor, texts.index(0, 0));
        const auto* line = qobject_cast<QLineEdit*>(textEditor);
        if (line && line->text().size() != text.size() && toldViews.insert({view, -1}).second)
            ADD_FAILURE() << PathOf(view, window.get()) << ": its cells' editor holds no more than Qt's limit ("
                          << where << ")";
        delete textEditor;
    }

    Counts Walk(const std::string& where)
    {
        Counts counts;
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            Check(edit, where, counts);
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
            if (EditsCells(view))
                CheckView(view, where, counts);
        return counts;
    }

    // The fields and views already named, so that each is named once, at the first item it was
    // met with.
    std::set<const QLineEdit*> told;
    std::set<std::pair<const QAbstractItemView*, int>> toldViews;
};

// An editor of a stored text that has a validator is not yet limited by it: a validator passes
// the editor only when it refuses a text past Qt's limit, whatever its characters, so a field
// whose validator takes such a text still cuts the stored text at Qt's limit and is named.
TEST(TextEditorJudgement, AValidatorIsALimitOnlyWhenItRefusesATextPastQtsLimit)
{
    testsupport::EnsureApplication();
    struct Case {
        const char* field;
        std::function<void(QLineEdit*)> make;
        Verdict expected;
    };
    const Case cases[] = {
        {"a validator of any text",
         [](QLineEdit* e) { e->setValidator(new QRegularExpressionValidator(QRegularExpression(".*"), e)); },
         Verdict::CutsTheText},
        {"a validator of hexadecimal digits, any number of them",
         [](QLineEdit* e) { e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]*"), e)); },
         Verdict::CutsTheText},
        {"the program's capitals of any number of characters, which only change what is typed",
         [](QLineEdit* e) { CUtil::LimitTyping(e, -1, true); }, Verdict::CutsTheText},
        {"the program's typing limit of 64 characters", [](QLineEdit* e) { CUtil::LimitTyping(e, 64, false); },
         Verdict::OwnLimit},
        {"a validator of numbers", [](QLineEdit* e) { e->setValidator(new QIntValidator(e)); }, Verdict::OwnLimit},
        {"a maximum length of the field's 64 bytes", [](QLineEdit* e) { e->setMaxLength(64); }, Verdict::OwnLimit},
        {"an editor holding the whole text, with a validator of any text",
         [](QLineEdit* e) {
             app::HoldWholeText(e);
             e->setValidator(new QRegularExpressionValidator(QRegularExpression(".*"), e));
         },
         Verdict::Whole},
    };
    const QString stored(kQtLineLimit + 1000, QLatin1Char('s'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QWidget page;
        auto* edit = new QLineEdit(&page);
        c.make(edit);
        edit->setText(QStringLiteral("name"));
        EXPECT_EQ(Judge(edit), c.expected);
        EXPECT_FALSE(edit->isModified()) << "judging an editor leaves it as the user left it";
        if (c.expected == Verdict::CutsTheText) {
            edit->setText(stored);
            EXPECT_EQ(edit->text().size(), kQtLineLimit) << "the editor named cuts the stored text";
        }
    }
}

TEST_F(TextEditorWalkTest, EveryEditorOfEveryDecodersPagesHoldsTheWholeTextOrSaysWhyNot)
{
    // An item of every type of every decoder: the pane walk's item of that type, or of another
    // type the same decoder reads.
    std::vector<Shown> shown;
    testsupport::PackageBuilder builder;
    std::uint32_t instance = 0x1000;
    for (const decoders::DecoderKind& kind : decoders::DecoderKinds()) {
        std::vector<std::uint8_t> kindItem;
        for (const std::uint32_t type : kind.types)
            if (kindItem.empty())
                kindItem = testsupport::PaneItemOf(type);
        ASSERT_FALSE(kindItem.empty()) << kind.name << " has no item in the pane walk's package to be shown with";
        for (const std::uint32_t type : kind.types) {
            const std::vector<std::uint8_t> own = testsupport::PaneItemOf(type);
            builder.Add(type, kGroup, instance, own.empty() ? kindItem : own);
            shown.push_back({kind.name, type, instance++});
        }
    }
    const std::string path = Path("every-page.package");
    ASSERT_TRUE(builder.WriteTo(path));
    Load(path);
    // Before any item: the Tool frame, the converter and the panes as they start.
    const Counts atStart = Walk("no item shown");
    std::cout << "no item shown: " << atStart.lines << " line editors, " << atStart.views << " views\n";
    int views = 0;
    for (const Shown& s : shown) {
        const std::string where = std::string(s.kind) + " item of type " + QString::number(s.type, 16).toStdString();
        SCOPED_TRACE(where);
        ShowListedItem(kGroup, s.type, s.instance);
        ShowEveryPage();
        const Counts c = Walk(where);
        views = std::max(views, c.views);
        std::cout << where << ": " << c.lines << " line editors (" << c.whole << " whole, " << c.ownLimit
                  << " with a limit of their own, " << c.notStored << " marked no stored text, " << c.readOnly
                  << " read-only), " << c.views << " views with " << c.cells << " editable columns\n";
    }
    // The item list, the record lists, the label grid, the tree's and the OBJf's grids.
    EXPECT_GE(views, 6);
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/text-editor-walk.png"));
}

} // namespace
