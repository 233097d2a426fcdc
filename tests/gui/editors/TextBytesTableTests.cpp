// Every text a modder edits is bytes: Latin-1, bare CRs, CR LFs, LFs, the three mixed, zeros
// inside, and texts longer than Qt's line editors hold by default (32,767 characters). For each
// editor of a text - the BHAV label page's editor and grid, the record lists' text box and
// cells, the GLOB name, an item's name in the title and in the item list - a text left as shown
// and saved leaves the file as it was, and a text typed at its end or in its middle changes
// only the typed bytes. Driven with clicks and keys; each file is read back with the tests' own
// index walk.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/bhav/PluginBHAVTPRP.h"
#include "app/editors/RecordListPanes.h"
#include "app/editors/SingleResourcePanes.h"
#include "app/widgets/NameText.h"
#include "app/widgets/TextLineEdit.h"
#include "app/layout/FrameWidgets.h"
#include "tests/gui/bhav/BhavPages.h"
#include "tests/gui/editors/RecordListFixture.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using decodertest::Bytes;
using testsupport::Settle;

constexpr std::uint32_t kBHAV = 0x42484156, kTPRP = 0x54505250, kTRCN = 0x5452434E, kSTR = 0x53545223,
                        kNREF = 0x4E524546, kCATS = 0x43415453, kGLOB = 0x474C4F42, kTTAs = 0x54544173,
                        kCTSS = 0x43545353;
constexpr std::uint32_t kOtherType = 0x12345678;
constexpr std::uint32_t kGroup = 0x7F00D003, kInstance = 0x1000;

// Each text starts with one ASCII character, after which "the middle" is typed, and ends with
// a Latin-1 byte, so that nothing typed at the end can be taken for a stored character.
struct Text {
    const char* name;
    std::string bytes;
};

// The texts longer than this are longer than Qt's line editors hold by default.
constexpr std::size_t kLongestShort = 253;

// Words, as a long text holds them: a line of one unbroken word costs Qt's line breaking time
// that grows with the square of its length.
std::string Long(std::size_t characters)
{
    std::string text = "a";
    while (text.size() < characters - 1)
        text += text.size() % 8 == 7 ? ' ' : 'b';
    return text + "\xE9";
}

const std::vector<Text>& Texts()
{
    static const std::vector<Text> texts = {
        {"Latin-1", "a Caf\xE9"},
        {"bare CR", "a\rb\xE9"},
        {"CR LF", "a\r\nb\xE9"},
        {"LF", "a\nb\xE9"},
        {"mixed", "a\r\nb\nc\rd\xE9"},
        {"NUL inside", std::string("a\0b\xE9", 4)},
        {"bytes after a NUL", std::string("a\0LEFTOVER-BYTES\xE9", 17)},
        {"a label all but full", Long(kLongestShort)},
        {"32767 characters", Long(32767)},
        {"32768 characters", Long(32768)},
        {"40000 characters", Long(40000)},
        {"65536 characters", Long(65536)},
    };
    return texts;
}

enum class Pane { LabelEditor, LabelGrid, ListBox, ListCell, GlobName, Title, NameCell };

// The most bytes a field takes: a label or a GLOB name has a length byte, an item's name field
// 64 bytes with its zero.
constexpr std::size_t kLabelBytes = 255, kNameBytes = 63, kAnyLength = SIZE_MAX;
// A CATS or NREF text is edited in the list while it is shown whole, up to 65,536 bytes: the
// table's typing at the end of one that long makes it longer than that.
constexpr std::size_t kShownAndTyped = 0x10000 + 4;

struct Editor {
    const char* name;
    Pane pane;
    std::uint32_t type;
    int row;    // of the record list, or of the label grid (its title row is 0)
    int column;
    // The text shown ends at its first zero, as its reader takes it: the bytes from there on are
    // no part of it and stay behind whatever is typed.
    bool endsAtZero;
    // Zero-ended texts (STR#) hold no zero inside.
    bool holdsZero;
    std::function<Bytes(const std::string&)> item;
    // The longest text the item can hold, or the pane edit: a longer one is not in its table,
    // and a text typed longer is refused aloud, with nothing written.
    std::size_t most = kLabelBytes;
    // A name's field: its bytes keep their places, and the typed name and its zero go over them.
    bool field = false;
    // Each key typed is stored as it comes (the GLOB name): the keys that fit are taken.
    bool perKey = false;
    // Whether the texts longer than Qt's line editors hold are in its table: for each line
    // editor of a decoder of long texts (the multi-line box never had that limit).
    bool longTexts = false;
};

Bytes Str(const std::string& text)
{
    return decodertest::MakeStr(0xFFFD, {{1, text, "note"}});
}
Bytes Tprp(const std::string& text)
{
    return decodertest::MakeTprp(1, 1, {text, "l0"}, "Labelled");
}
Bytes Trcn(const std::string& text)
{
    Bytes b = decodertest::TrcnHeader(1);
    return decodertest::PutBytes(b, decodertest::TrcnRecord(1, 0, text, 7, 0, 100));
}
Bytes Cats(const std::string& text)
{
    Bytes b = decodertest::NameField("Catalog");
    decodertest::PutText(b, text);
    return decodertest::Put8(b, 0);
}
Bytes Nref(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
Bytes Glob(const std::string& text)
{
    Bytes b = decodertest::NameField("Globals");
    decodertest::Put8(b, static_cast<std::uint8_t>(text.size()));
    return decodertest::PutText(b, text);
}
// The bytes after the group's name are no part of it.
Bytes GlobAfterName(const std::string& text)
{
    Bytes b = Glob(text);
    return decodertest::PutBytes(b, {0xDE, 0xAD, 0xBE, 0xEF});
}
// A tree whose 64-byte name field starts with the text, the rest of its bytes 0xEE.
Bytes Named(const std::string& text)
{
    Bytes b = testsupport::BhavTree("", {0x0002});
    std::fill(b.begin(), b.begin() + 64, 0xEE);
    std::copy(text.begin(), text.end(), b.begin());
    b[text.size()] = 0;
    return b;
}

std::vector<Editor> Editors()
{
    std::vector<Editor> editors = {
        {"LabelEditor", Pane::LabelEditor, kTPRP, 1, 1, false, true, Tprp},
        {"LabelGrid", Pane::LabelGrid, kTPRP, 1, 1, false, true, Tprp},
        {"GlobName", Pane::GlobName, kGLOB, 0, 0, true, true, Glob, kLabelBytes, false, true},
        {"GlobNameBeforeOtherBytes", Pane::GlobName, kGLOB, 0, 0, true, true, GlobAfterName, kLabelBytes, false, true},
        {"Title", Pane::Title, kBHAV, 0, 0, true, true, Named, kNameBytes, true},
        {"NameCell", Pane::NameCell, kBHAV, 0, 0, true, true, Named, kNameBytes, true},
    };
    struct Listed {
        const char* name;
        std::uint32_t type;
        int column;
        bool endsAtZero;
        bool holdsZero;
        Bytes (*item)(const std::string&);
        std::size_t most;
        // TTAs and CTSS are read and shown by STR#'s own decoder and list: one of the three
        // takes the long texts, which cost the most time.
        bool longTexts;
    };
    const Listed listed[] = {{"Str", kSTR, 1, false, false, Str, kAnyLength, true},
                             {"Ttas", kTTAs, 1, false, false, Str, kAnyLength, false},
                             {"Ctss", kCTSS, 1, false, false, Str, kAnyLength, false},
                             {"Tprp", kTPRP, 1, false, true, Tprp, kLabelBytes, false},
                             {"Trcn", kTRCN, 3, false, true, Trcn, kLabelBytes, false},
                             {"Cats", kCATS, 1, true, true, Cats, kShownAndTyped, true},
                             {"Nref", kNREF, 1, true, true, Nref, kShownAndTyped, true}};
    for (const Listed& l : listed) {
        editors.push_back({l.name, Pane::ListBox, l.type, 0, l.column, l.endsAtZero, l.holdsZero, l.item, l.most});
        editors.push_back({l.name, Pane::ListCell, l.type, 0, l.column, l.endsAtZero, l.holdsZero, l.item, l.most,
                           false, false, l.longTexts});
    }
    return editors;
}

std::string NameOf(const Editor& e)
{
    switch (e.pane) {
    case Pane::ListBox: return std::string(e.name) + "ListBox";
    case Pane::ListCell: return std::string(e.name) + "ListCell";
    default: return e.name;
    }
}

void PrintTo(const Editor& e, std::ostream* out)
{
    *out << NameOf(e);
}

// The item of that key in the file, found by the tests' own walk of its index.
Bytes Walked(const testsupport::PackageView& file, std::uint32_t type)
{
    for (const testsupport::CorpusEntry& e : file.entries)
        if (e.type == type && e.group == kGroup && e.instance == kInstance)
            return file.Stored(e);
    return {};
}

enum class Where { Untouched, AtEnd, InMiddle };

class TextBytesTableTest : public testsupport::RecordListTest, public testing::WithParamInterface<Editor> {
protected:
    void SetUp() override
    {
        RecordListTest::SetUp();
        labels = window->findChild<app::PluginBHAVTPRPList*>();
        labelEditor = window->findChild<app::PluginBHAVTPRPEdit*>();
        glob = window->findChild<app::PluginGlobForm*>();
        ASSERT_TRUE(labels && labelEditor && glob);
    }

    bool OnLabelPage() const { return GetParam().pane == Pane::LabelEditor || GetParam().pane == Pane::LabelGrid; }

    // A package of the text's item, another item, and for the label page the tree the labels
    // name; loaded, with the editor's page shown.
    void Open(const std::string& text, int n)
    {
        const Editor& e = GetParam();
        path = Path("text-bytes" + std::to_string(n) + ".package");
        testsupport::PackageBuilder builder;
        builder.IndexMinorVersion(2).Add(kOtherType, kGroup, kInstance, testsupport::Count(40));
        if (OnLabelPage()) {
            Bytes treeBytes = testsupport::BhavTree("Labelled", {0x0002, 0x0002});
            treeBytes[69] = 1; // one argument, one local
            treeBytes[70] = 1;
            builder.Add(kBHAV, kGroup, kInstance, treeBytes);
        }
        builder.Add(e.type, kGroup, kInstance, e.item(text));
        ASSERT_TRUE(builder.WriteTo(path));
        Load(path);
        if (OnLabelPage()) {
            ShowListedItem(kGroup, kBHAV, kInstance);
            testsupport::ShowBhavPage(*window, 2);
        } else {
            ShowListedItem(kGroup, e.type, kInstance);
        }
        Settle();
    }

    // Key by key, each with its text, as a keyboard with an é key sends them.
    static void Type(QWidget* field, const QString& text)
    {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    // The caret put where the text is typed: a multi-line box moves over its lines with Ctrl.
    static void Place(QWidget* field, Where where, bool lines)
    {
        const Qt::KeyboardModifiers over = lines ? Qt::ControlModifier : Qt::NoModifier;
        if (where == Where::AtEnd) {
            QTest::keyClick(field, Qt::Key_End, over);
        } else if (where == Where::InMiddle) {
            QTest::keyClick(field, Qt::Key_Home, over);
            QTest::keyClick(field, Qt::Key_Right);
        }
    }
    // The view's own editor of the cell, opened with a double click as the mouse gives it:
    // press, release, press, double click, release.
    static QLineEdit* OpenEditor(QWidget* viewport, QPoint at)
    {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        for (QLineEdit* edit : viewport->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    QPoint LabelCell(int row, int column) const
    {
        return labels->Grid()->visualRect(labels->Grid()->Model().index(row, column)).center();
    }

    // A multi-line box clicked into and typed into at the place.
    static void TypeInBox(QPlainTextEdit* field, Where where, const QString& typed)
    {
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        Place(field, where, true);
        Type(field, typed);
    }
    // A cell's own editor typed into at the place and left with Enter.
    static void TypeInCell(QLineEdit* field, Where where, const QString& typed)
    {
        ASSERT_NE(field, nullptr);
        Place(field, where, false);
        Type(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        Settle();
    }

    // The editor's text left as shown, or typed into at the place, then stored and saved as the
    // pane has it: the label page with its "Save", the others with Item "Save".
    void Edit(Where where, const QString& typed)
    {
        const Editor& e = GetParam();
        switch (e.pane) {
        case Pane::LabelEditor:
            QTest::mouseClick(labels->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, LabelCell(e.row, e.column));
            Settle();
            TypeInBox(labelEditor->CellEdit(), where, typed);
            break;
        case Pane::LabelGrid:
            TypeInCell(OpenEditor(labels->Grid()->viewport(), LabelCell(e.row, e.column)), where, typed);
            break;
        case Pane::ListBox:
            ClickCell(e.row, e.column);
            TypeInBox(editor->findChild<QPlainTextEdit*>(QStringLiteral("CellText")), where, typed);
            QTest::mouseClick(editor->ApplyButton(), Qt::LeftButton);
            break;
        case Pane::ListCell:
            // A text longer than the list shows opens no editor: the list said so when it showed it.
            if (QLineEdit* field = OpenEditor(strings->List()->viewport(), CellCentre(e.row, e.column)))
                TypeInCell(field, where, typed);
            else
                toldOnOpen = window->PaneText(0).toStdString();
            break;
        case Pane::GlobName:
        case Pane::Title: {
            QLineEdit* name = e.pane == Pane::Title ? window->findChild<QLineEdit*>(QStringLiteral("ItemNameEdit"))
                                                    : glob->NameEdit();
            QTest::mouseClick(name, Qt::LeftButton);
            Place(name, where, false);
            Type(name, typed);
            if (where == Where::Untouched)
                QTest::keyClick(name, Qt::Key_Return);
            break;
        }
        case Pane::NameCell: {
            // The list's own editor of the Name cell, opened with F2 on the item's row.
            const QModelIndex cell = list->model()->index(list->currentIndex().row(), 0);
            list->setCurrentIndex(cell);
            QTest::keyClick(list, Qt::Key_F2);
            Settle();
            QLineEdit* field = nullptr;
            for (QLineEdit* edit : list->viewport()->findChildren<QLineEdit*>())
                if (edit->isVisible())
                    field = edit;
            TypeInCell(field, where, typed);
            break;
        }
        }
        Settle();
        if (OnLabelPage())
            QTest::mouseClick(labelEditor->Button(app::PluginBHAVTPRPEdit::IDC_SAVE), Qt::LeftButton);
        else
            window->RunCommand(app::cmd::ITEM_SAVE);
        Settle();
        EXPECT_FALSE(window->CurrentItem().IsDirty());
    }

    // The file as it was but for the text's item, which holds these bytes: the text, or for a
    // name's field its bytes as they were with the typed name and its zero over them.
    void ExpectItem(const Bytes& before, const std::string& text, const char* how)
    {
        const testsupport::PackageView file(path);
        const testsupport::PackageView was(before);
        Bytes expected = GetParam().item(text);
        if (GetParam().field) {
            expected = Walked(was, GetParam().type);
            const std::string name = text.substr(0, text.find('\0'));
            std::copy(name.begin(), name.end(), expected.begin());
            expected[name.size()] = 0;
        }
        const Bytes stored = Walked(file, GetParam().type);
        EXPECT_TRUE(stored == expected) << how << ": " << stored.size() << " bytes stored, " << expected.size()
                                        << " expected";
        EXPECT_EQ(Walked(file, kOtherType), testsupport::Count(40)) << how;
        if (GetParam().type != kBHAV) {
            EXPECT_EQ(Walked(file, kBHAV), Walked(was, kBHAV)) << how;
        }
        EXPECT_EQ(file.entries.size(), was.entries.size()) << how;
    }

    // A text too long for its field: the user was told why, in a box or on the status line.
    void ExpectTold(const char* how)
    {
        const std::vector<testsupport::ShownBox> shown = port.Boxes();
        const std::string told =
            !shown.empty() ? shown.back().text : !toldOnOpen.empty() ? toldOnOpen : window->PaneText(0).toStdString();
        EXPECT_TRUE(told == app::kLabelTooLongText || told.starts_with("The group name does not fit") ||
                    told.starts_with("The text is longer than this list shows"))
            << how << ": " << told;
    }

    // What the status line said when a cell opened no editor.
    std::string toldOnOpen;
    app::PluginBHAVTPRPList* labels = nullptr;
    app::PluginBHAVTPRPEdit* labelEditor = nullptr;
    app::PluginGlobForm* glob = nullptr;
    std::string path;
    testsupport::ScriptedInteraction port;
};

// Typing at the end of a text holding a bare CR, or both CR LF and a bare LF, once rewrote its
// breaks and wrote the bytes after the first as UTF-8; an untouched Apply of a text with a zero
// inside, or a name typed, lost the bytes after the zero; a cell's editor cut a text of more
// than 32,767 characters, and Enter stored it cut; a rename zero-filled the name's field.
TEST_P(TextBytesTableTest, OnlyTheTypedBytesChange)
{
    const Editor& e = GetParam();
    int n = 0;
    for (const Text& t : Texts()) {
        if (!e.holdsZero && t.bytes.find('\0') != std::string::npos)
            continue;
        if (t.bytes.size() > e.most || (t.bytes.size() > kLongestShort && !e.longTexts))
            continue;
        // A name is one line.
        if (e.field && t.bytes.find_first_of("\r\n") != std::string::npos)
            continue;
        SCOPED_TRACE(t.name);
        Open(t.bytes, n++);
        const Bytes original = testsupport::ReadWholeFile(path);
        const std::size_t boxes = port.Boxes().size();

        Edit(Where::Untouched, {});
        EXPECT_TRUE(testsupport::ReadWholeFile(path) == original) << "left as shown";

        // Where the text shown ends: at its first zero for a text read up to it.
        std::string text = t.bytes;
        const std::size_t end = e.endsAtZero ? std::min(text.find('\0'), text.size()) : text.size();
        bool refused = false;
        // What the field takes of the typing: all of it, or nothing and the user is told; a
        // field that stores each key as it comes takes the keys that fit.
        const auto typeAndCheck = [&](Where where, const QString& typed, std::size_t at, const char* how) {
            // A text typed longer than the list shows is told of when the item is shown.
            if (e.most == kShownAndTyped && text.size() > kShownAndTyped - 4) {
                ShowListedItem(kGroup, e.type, kInstance);
                Settle();
            }
            toldOnOpen.clear();
            Edit(where, typed);
            std::string taken;
            for (const QChar key : typed) {
                const std::string bytes = QString(key).toStdString();
                if (text.size() + taken.size() + bytes.size() > e.most)
                    break;
                taken += bytes;
            }
            const std::string all = typed.toStdString();
            if (!e.perKey && taken != all)
                taken.clear();
            text.insert(at, taken);
            ExpectItem(original, text, how);
            if (taken != all) {
                refused = true;
                ExpectTold(how);
            }
        };
        typeAndCheck(Where::AtEnd, QStringLiteral(u" 2\u00E9"), end, "typed at the end");
        typeAndCheck(Where::InMiddle, QStringLiteral("Q"), 1, "typed in the middle");
        if (!refused) {
            EXPECT_TRUE(port.Boxes().size() == boxes) << "nothing refused, nothing told";
        }
    }
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/text-bytes-" + QString::fromStdString(NameOf(e)) + ".png"));
}

// Every view of the window whose cells can be edited makes editors that hold a text whole,
// however long: Qt's own stop at 32,767 characters, and a commit took the rest as deleted.
class TextEditorsTest : public testsupport::RecordListTest {};

TEST_F(TextEditorsTest, EveryCellEditorOfTheWindowHoldsTheWholeText)
{
    const QString text = QString(65536, QLatin1Char('t'));
    QStandardItemModel texts;
    texts.appendRow(new QStandardItem(text));
    int views = 0;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        // A header or a combo box's list of choices edits nothing.
        if (view->editTriggers() == QAbstractItemView::NoEditTriggers || qobject_cast<QHeaderView*>(view) ||
            qobject_cast<QComboBox*>(view->parentWidget() ? view->parentWidget()->parentWidget() : nullptr))
            continue;
        ++views;
        SCOPED_TRACE(view->objectName().toStdString() + " " + view->metaObject()->className());
        QAbstractItemDelegate* delegate = view->itemDelegate();
        EXPECT_NE(qobject_cast<app::TextCellDelegate*>(delegate), nullptr);
        QStyleOptionViewItem option;
        option.initFrom(view);
        QWidget* cellEditor = delegate->createEditor(view->viewport(), option, texts.index(0, 0));
        ASSERT_NE(cellEditor, nullptr);
        delegate->setEditorData(cellEditor, texts.index(0, 0));
        auto* line = qobject_cast<QLineEdit*>(cellEditor);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text().size(), text.size());
        delete cellEditor;
    }
    EXPECT_GE(views, 6); // the item list, the record lists, the label grid, the tree's and the OBJf's grids
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, TextBytesTableTest, testing::ValuesIn(Editors()),
                         [](const testing::TestParamInfo<Editor>& paramInfo) { return NameOf(paramInfo.param); });

} // namespace
