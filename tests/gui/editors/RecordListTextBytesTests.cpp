// A text in a record list is bytes: labels, strings and names held in Latin-1, edited with
// clicks and keys through the partner's "Apply" and through the list's own cell editor. What
// is saved is read back with an index walk of the test's own.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/widgets/NameText.h"
#include "tests/gui/editors/RecordListFixture.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using decodertest::Bytes;

constexpr std::uint32_t kTPRP = 0x54505250, kTRCN = 0x5452434E, kSTR = 0x53545223, kNREF = 0x4E524546,
                        kCATS = 0x43415453;
constexpr std::uint32_t kOtherType = 0x12345678;
constexpr std::uint32_t kGroup = 0x7F00D002, kInstance = 0x1000;

// One text cell of a type, and the item whose cell holds the given bytes.
struct Case {
    const char* name;
    std::uint32_t type;
    int row;
    int column;
    std::string text;
    std::function<Bytes(const std::string&)> item;
};

std::vector<Case> Cases()
{
    using namespace decodertest;
    const auto str = [](const std::string& value, const std::string& description) {
        return MakeStr(0xFFFD, {{1, value, description}});
    };
    return {
        {"TPRP parameter label", kTPRP, 0, 1, "Caf\xE9 label",
         [](const std::string& t) { return MakeTprp(1, 1, {t, "l0"}); }},
        {"TPRP local label", kTPRP, 0, 2, "Caf\xE9 local",
         [](const std::string& t) { return MakeTprp(1, 1, {"p0", t}); }},
        {"STR string", kSTR, 0, 1, "Caf\xE9 label", [=](const std::string& t) { return str(t, "note"); }},
        {"STR description", kSTR, 0, 2, "Caf\xE9 note", [=](const std::string& t) { return str("value", t); }},
        {"STR string of two lines", kSTR, 0, 1, "Caf\xE9\r\nline two",
         [=](const std::string& t) { return str(t, ""); }},
        {"TRCN label", kTRCN, 0, 3, "Caf\xE9 label",
         [](const std::string& t) {
             Bytes b = TrcnHeader(1);
             return PutBytes(b, TrcnRecord(1, 0, t, 7, 0, 100));
         }},
        {"NREF name", kNREF, 0, 1, "Caf\xE9 name", [](const std::string& t) { return Bytes(t.begin(), t.end()); }},
        {"CATS text", kCATS, 0, 1, "Caf\xE9 text",
         [](const std::string& t) {
             Bytes b = NameField("Catalog");
             PutText(b, t);
             return Put8(b, 0);
         }},
    };
}

Bytes StoredItem(const Bytes& file, std::uint32_t type)
{
    for (const testsupport::CorpusEntry& e : testsupport::ReadCorpusIndex(file))
        if (e.type == type && e.group == kGroup && e.instance == kInstance &&
            std::uint64_t{e.offset} + e.size <= file.size())
            return Bytes(file.begin() + e.offset, file.begin() + e.offset + e.size);
    return {};
}

class RecordListTextBytesTest : public testsupport::RecordListTest {
protected:
    void SetUp() override
    {
        RecordListTest::SetUp();
        cellEdit = editor->findChild<QPlainTextEdit*>(QStringLiteral("CellText"));
        ASSERT_NE(cellEdit, nullptr);
    }
    // A package of the case's item and another item, loaded with the case's item shown.
    void Open(const Case& c, int n)
    {
        path = Path("texts" + std::to_string(n) + ".package");
        ASSERT_TRUE(testsupport::PackageBuilder()
                        .IndexMinorVersion(2)
                        .Add(kOtherType, kGroup, kInstance, testsupport::Count(40))
                        .Add(c.type, kGroup, kInstance, c.item(c.text))
                        .WriteTo(path));
        original = testsupport::ReadWholeFile(path);
        Load(path);
        ShowListedItem(kGroup, c.type, kInstance);
        ASSERT_EQ(strings->CurrentType(), c.type);
    }
    // Key by key, each with its text, as a keyboard with an é key sends them.
    static void Type(QWidget* field, const QString& text)
    {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    void Apply()
    {
        QTest::mouseClick(editor->ApplyButton(), Qt::LeftButton);
        testsupport::Settle();
    }
    // The list's own editor of the cell, opened with a double click as a user would.
    QLineEdit* OpenCellEditor(int row, int column)
    {
        QTest::mouseDClick(strings->List()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(row, column));
        testsupport::Settle();
        for (QLineEdit* edit : strings->List()->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    void SaveItem()
    {
        window->RunCommand(app::cmd::ITEM_SAVE);
        testsupport::Settle();
        ASSERT_FALSE(window->CurrentItem().IsDirty());
    }

    QPlainTextEdit* cellEdit = nullptr;
    std::string path;
    Bytes original;
    testsupport::ScriptedInteraction port;
};

// An edit that ends on the text shown once wrote the text's UTF-8 reading back: every Latin-1
// byte became EF BF BD. Neither "Apply" on the text as shown or after a letter typed and taken
// out again, nor the list's editor left with Enter, changes a byte of the file.
TEST_F(RecordListTextBytesTest, AnEditThatEndsOnTheShownTextKeepsTheStoredBytes)
{
    std::vector<Case> cases = Cases();
    cases.push_back({"STR string with both kinds of line break", kSTR, 0, 1, "Caf\xE9\nline\r\nthree",
                     [](const std::string& t) { return decodertest::MakeStr(0xFFFD, {{1, t, ""}}); }});
    // Apply on the text as shown once wrote the record anew, with a closing zero it lacked.
    cases.push_back({"CATS text without its closing zero", kCATS, 0, 1, "Caf\xE9 text", [](const std::string& t) {
                         Bytes b = decodertest::NameField("Catalog");
                         return decodertest::PutText(b, t);
                     }});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c, n++);
        ClickCell(c.row, c.column);
        QString shown = app::NameText(c.text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(cellEdit->toPlainText(), shown);

        Apply();
        SaveItem();
        EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "Apply on the text as shown";

        ClickCell(c.row, c.column);
        QTest::mouseClick(cellEdit->viewport(), Qt::LeftButton);
        QTest::keyClick(cellEdit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(cellEdit, QStringLiteral("s"));
        QTest::keyClick(cellEdit, Qt::Key_Backspace);
        Apply();
        SaveItem();
        EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "Apply after a letter typed and taken out";

        QLineEdit* field = OpenCellEditor(c.row, c.column);
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_Return);
        testsupport::Settle();
        SaveItem();
        EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "the list's editor left with Enter";
        EXPECT_TRUE(port.Boxes().empty());
    }
}

// What the user types is written as UTF-8 after the stored bytes, which stay as they were;
// the other item of the file stays as it was.
TEST_F(RecordListTextBytesTest, AnEditWritesWhatWasTypedAndKeepsTheBytesItLeft)
{
    int n = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Open(c, n++);
        ClickCell(c.row, c.column);
        QTest::mouseClick(cellEdit->viewport(), Qt::LeftButton);
        QTest::keyClick(cellEdit, Qt::Key_End, Qt::ControlModifier);
        Type(cellEdit, QStringLiteral(u" 2\u00E9"));
        Apply();
        SaveItem();
        const std::string applied = c.text + " 2\xC3\xA9";
        Bytes file = testsupport::ReadWholeFile(path);
        EXPECT_EQ(StoredItem(file, c.type), c.item(applied)) << "typed in the partner";
        EXPECT_EQ(StoredItem(file, kOtherType), testsupport::Count(40));
        EXPECT_EQ(strings->CellText(c.row, c.column), applied);

        QLineEdit* field = OpenCellEditor(c.row, c.column);
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_End);
        Type(field, QStringLiteral("3"));
        QTest::keyClick(field, Qt::Key_Return);
        testsupport::Settle();
        SaveItem();
        file = testsupport::ReadWholeFile(path);
        EXPECT_EQ(StoredItem(file, c.type), c.item(applied + "3")) << "typed in the list's editor";
        EXPECT_EQ(StoredItem(file, kOtherType), testsupport::Count(40));
        EXPECT_TRUE(port.Boxes().empty());
    }
}

} // namespace
