// Every text a modder edits is bytes: Latin-1, bare CRs, CR LFs, LFs, the three mixed, and
// zeros inside. For each editor of a text - the BHAV label page's editor and grid, the record
// lists' text box and cells, the GLOB name - a text left as shown and saved leaves the file as
// it was, and a text typed at its end or in its middle changes only the typed bytes. Driven with
// clicks and keys; each file is read back with the tests' own index walk.
#include <gtest/gtest.h>

#include <QApplication>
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
                        kNREF = 0x4E524546, kCATS = 0x43415453, kGLOB = 0x474C4F42;
constexpr std::uint32_t kOtherType = 0x12345678;
constexpr std::uint32_t kGroup = 0x7F00D003, kInstance = 0x1000;

// Each text starts with one ASCII character, after which "the middle" is typed, and ends with
// a Latin-1 byte, so that nothing typed at the end can be taken for a stored character.
struct Text {
    const char* name;
    std::string bytes;
};

const std::vector<Text>& Texts()
{
    static const std::vector<Text> texts = {
        {"Latin-1", "a Caf\xE9"},
        {"bare CR", "a\rb\xE9"},
        {"CR LF", "a\r\nb\xE9"},
        {"LF", "a\nb\xE9"},
        {"mixed", "a\r\nb\nc\rd\xE9"},
        {"NUL inside", std::string("a\0b\xE9", 4)},
    };
    return texts;
}

enum class Pane { LabelEditor, LabelGrid, ListBox, ListCell, GlobName };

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

std::vector<Editor> Editors()
{
    std::vector<Editor> editors = {
        {"LabelEditor", Pane::LabelEditor, kTPRP, 1, 1, false, true, Tprp},
        {"LabelGrid", Pane::LabelGrid, kTPRP, 1, 1, false, true, Tprp},
        {"GlobName", Pane::GlobName, kGLOB, 0, 0, true, true, Glob},
    };
    struct Listed {
        const char* name;
        std::uint32_t type;
        int column;
        bool endsAtZero;
        bool holdsZero;
        Bytes (*item)(const std::string&);
    };
    const Listed listed[] = {{"Str", kSTR, 1, false, false, Str},   {"Tprp", kTPRP, 1, false, true, Tprp},
                             {"Trcn", kTRCN, 3, false, true, Trcn}, {"Cats", kCATS, 1, true, true, Cats},
                             {"Nref", kNREF, 1, true, true, Nref}};
    for (const Listed& l : listed) {
        editors.push_back({l.name, Pane::ListBox, l.type, 0, l.column, l.endsAtZero, l.holdsZero, l.item});
        editors.push_back({l.name, Pane::ListCell, l.type, 0, l.column, l.endsAtZero, l.holdsZero, l.item});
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
            Bytes tree = testsupport::BhavTree("Labelled", {0x0002, 0x0002});
            tree[69] = 1; // one argument, one local
            tree[70] = 1;
            builder.Add(kBHAV, kGroup, kInstance, tree);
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
            TypeInCell(OpenEditor(strings->List()->viewport(), CellCentre(e.row, e.column)), where, typed);
            break;
        case Pane::GlobName:
            QTest::mouseClick(glob->NameEdit(), Qt::LeftButton);
            Place(glob->NameEdit(), where, false);
            Type(glob->NameEdit(), typed);
            if (where == Where::Untouched)
                QTest::keyClick(glob->NameEdit(), Qt::Key_Return);
            break;
        }
        Settle();
        if (OnLabelPage())
            QTest::mouseClick(labelEditor->Button(app::PluginBHAVTPRPEdit::IDC_SAVE), Qt::LeftButton);
        else
            window->RunCommand(app::cmd::ITEM_SAVE);
        Settle();
        EXPECT_FALSE(window->CurrentItem().IsDirty());
    }

    // The file as it was but for the text's item, which holds these bytes.
    void ExpectItem(const Bytes& before, const std::string& text, const char* how)
    {
        const testsupport::PackageView file(path);
        const testsupport::PackageView was(before);
        EXPECT_EQ(Walked(file, GetParam().type), GetParam().item(text)) << how;
        EXPECT_EQ(Walked(file, kOtherType), testsupport::Count(40)) << how;
        EXPECT_EQ(Walked(file, kBHAV), Walked(was, kBHAV)) << how;
        EXPECT_EQ(file.entries.size(), was.entries.size()) << how;
    }

    app::PluginBHAVTPRPList* labels = nullptr;
    app::PluginBHAVTPRPEdit* labelEditor = nullptr;
    app::PluginGlobForm* glob = nullptr;
    std::string path;
    testsupport::ScriptedInteraction port;
};

// Typing at the end of a text holding a bare CR, or both CR LF and a bare LF, once rewrote its
// breaks and wrote the bytes after the first as UTF-8; an untouched Apply of a text with a zero
// inside, or a name typed, lost the bytes after the zero.
TEST_P(TextBytesTableTest, OnlyTheTypedBytesChange)
{
    const Editor& e = GetParam();
    int n = 0;
    for (const Text& t : Texts()) {
        if (!e.holdsZero && t.bytes.find('\0') != std::string::npos)
            continue;
        SCOPED_TRACE(t.name);
        Open(t.bytes, n++);
        const Bytes original = testsupport::ReadWholeFile(path);

        Edit(Where::Untouched, {});
        EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "left as shown";

        // Where the text shown ends: at its first zero for a text read up to it.
        std::string text = t.bytes;
        const std::size_t end = e.endsAtZero ? std::min(text.find('\0'), text.size()) : text.size();
        Edit(Where::AtEnd, QStringLiteral(u" 2\u00E9"));
        text.insert(end, " 2\xC3\xA9");
        ExpectItem(original, text, "typed at the end");

        Edit(Where::InMiddle, QStringLiteral("Q"));
        text.insert(1, "Q");
        ExpectItem(original, text, "typed in the middle");
        EXPECT_TRUE(port.Boxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, TextBytesTableTest, testing::ValuesIn(Editors()),
                         [](const testing::TestParamInfo<Editor>& info) { return NameOf(info.param); });

} // namespace
