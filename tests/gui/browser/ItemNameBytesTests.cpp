// A name is bytes: renames of an item through the item list and the title pane, driven with
// clicks and keys, on a package built here whose tree is named in Latin-1. What is saved is read
// back with an index walk of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/browser/ItemInfoPanes.h"
#include "app/widgets/NameText.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kGroup = 0x7F00C001;
constexpr std::uint32_t kNamed = 0x1001, kOther = 0x1002;
const std::string kLatin1 = "Caf\xE9 tree";

// The tree with its name field holding these bytes.
Bytes TreeNamed(const std::string& name)
{
    Bytes tree = testsupport::BhavTree("x", {0x0002, 0x0002});
    std::fill(tree.begin(), tree.begin() + 64, std::uint8_t{0});
    std::copy(name.begin(), name.end(), tree.begin());
    return tree;
}

// The file's item of that instance, found by a walk of the file's own index.
Bytes Stored(const Bytes& file, std::uint32_t instance)
{
    for (const testsupport::CorpusEntry& e : testsupport::ReadCorpusIndex(file))
        if (e.type == kBHAV && e.group == kGroup && e.instance == instance && std::uint64_t{e.offset} + e.size <= file.size())
            return Bytes(file.begin() + e.offset, file.begin() + e.offset + e.size);
    return {};
}

class ItemNameBytesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        title = window->findChild<app::ItemViewTitle*>();
        ASSERT_NE(title, nullptr);
        ShowWindow();
        path = Path("names.package");
        ASSERT_TRUE(testsupport::PackageBuilder()
                        .IndexMinorVersion(2)
                        .Add(kBHAV, kGroup, kNamed, TreeNamed(kLatin1))
                        .Add(kBHAV, kGroup, kOther, TreeNamed("Other"))
                        .WriteTo(path));
        original = testsupport::ReadWholeFile(path);
        Load(path);
        ShowListedItem(kGroup, kBHAV, kNamed);
        ASSERT_EQ(window->CurrentItem().GetName(), kLatin1);
    }
    void TearDown() override
    {
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }
    // The editor of the name, while one is open in the list.
    QLineEdit* NameEditor() const
    {
        for (QLineEdit* edit : list->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    // A click on the selected row's name opens its editor, as for a user.
    QLineEdit* StartRename()
    {
        const QRect name = list->visualRect(list->Model().index(window->CurrentItem().GetRow(), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        // The list waits a double click's time before it opens the editor.
        QElapsedTimer waited;
        waited.start();
        while (!NameEditor() && waited.elapsed() < 3000)
            QTest::qWait(20);
        return NameEditor();
    }
    void Enter(QWidget* field)
    {
        QTest::keyClick(field, Qt::Key_Return);
        testsupport::Settle();
    }
    void SaveItem()
    {
        window->RunCommand(app::cmd::ITEM_SAVE);
        testsupport::Settle();
        ASSERT_FALSE(window->CurrentItem().IsDirty());
    }
    // The file as it was with the tree's name field holding these bytes, and nothing else changed.
    Bytes OriginalNamed(const std::string& name) const
    {
        Bytes expected = original;
        const Bytes stored = Stored(original, kNamed);
        const auto at = std::search(expected.begin(), expected.end(), stored.begin(), stored.end());
        const Bytes renamed = TreeNamed(name);
        std::copy(renamed.begin(), renamed.end(), at);
        return expected;
    }

    app::ItemViewTitle* title = nullptr;
    std::string path;
    Bytes original;
    testsupport::ScriptedInteraction port;
};

// The rename a click on the selected row starts, left with Enter and nothing typed, once wrote
// the name back as its UTF-8 reading: every Latin-1 byte became EF BF BD.
TEST_F(ItemNameBytesTest, ARenameLeftWithoutTypingKeepsTheNamesBytes)
{
    EXPECT_EQ(list->Model().data(list->Model().index(window->CurrentItem().GetRow(), 0), Qt::DisplayRole).toString(),
              QStringLiteral(u"Caf\uFFFD tree"));
    QLineEdit* field = StartRename();
    ASSERT_NE(field, nullptr);
    Enter(field);
    ASSERT_EQ(NameEditor(), nullptr);
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    EXPECT_EQ(window->CurrentItem().GetName(), kLatin1);
    window->RunCommand(app::cmd::ITEM_SAVE);
    testsupport::Settle();
    ShowListedItem(kGroup, kBHAV, kOther);
    EXPECT_TRUE(port.Boxes().empty()) << "an untouched item is not offered for saving";
    EXPECT_EQ(testsupport::ReadWholeFile(path), original);
}

// A damaged tree whose bytes end inside its name field: the name typed is stored whole, with
// its zero, and no byte it held is lost, in the title pane and in the list's editor alike.
TEST_F(ItemNameBytesTest, ANameTypedOnATreeWhoseBytesEndInsideItsNameIsStoredWhole)
{
    for (const bool inTheList : {false, true}) {
        SCOPED_TRACE(inTheList ? "the list's editor" : "the title pane");
        const std::string shortPath = Path(inTheList ? "short-list.package" : "short-title.package");
        ASSERT_TRUE(testsupport::PackageBuilder()
                        .IndexMinorVersion(2)
                        .Add(kBHAV, kGroup, 0x2001, Bytes{'O', 'p'})
                        .Add(kBHAV, kGroup, 0x2002, Bytes{'O'})
                        .WriteTo(shortPath));
        Load(shortPath);
        for (const std::uint32_t instance : {0x2001u, 0x2002u}) {
            ShowListedItem(kGroup, kBHAV, instance);
            if (inTheList) {
                QLineEdit* field = StartRename();
                ASSERT_NE(field, nullptr);
                QTest::keyClick(field, Qt::Key_End);
                QTest::keyClicks(field, QStringLiteral("9"));
                Enter(field);
            } else {
                TypeIntoName(QStringLiteral("9"));
            }
            SaveItem();
        }
        const Bytes file = testsupport::ReadWholeFile(shortPath);
        EXPECT_EQ(Stored(file, 0x2001), (Bytes{'O', 'p', '9', 0}));
        EXPECT_EQ(Stored(file, 0x2002), (Bytes{'O', '9', 0}));
        EXPECT_TRUE(port.Boxes().empty());
    }
}

// What the user types is written; what the edit left keeps its stored bytes, in the title
// pane and in the list's editor alike. Every other byte of the file stays as it was.
TEST_F(ItemNameBytesTest, ARenameWritesWhatWasTypedAndKeepsTheBytesItLeft)
{
    QLineEdit* edit = title->NameEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("s"));
    EXPECT_EQ(window->CurrentItem().GetName(), kLatin1 + "s");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(window->CurrentItem().GetName(), kLatin1);
    SaveItem();
    EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "a letter typed and taken out again";

    struct Step {
        const char* how;
        std::vector<Qt::Key> keys; // before the text
        QString typed;
        std::string name;
    };
    const Step steps[] = {
        {"typed at the end", {Qt::Key_End}, QStringLiteral(" 2"), kLatin1 + " 2"},
        {"the first word typed over", {Qt::Key_Home, Qt::Key_Delete, Qt::Key_Delete, Qt::Key_Delete},
         QStringLiteral("Th"), "Th\xE9 tree 2"},
        {"the whole name typed over", {}, QStringLiteral(u"Caf\u00E9"), "Caf\xC3\xA9"},
    };
    for (const Step& step : steps) {
        QLineEdit* field = StartRename();
        ASSERT_NE(field, nullptr) << step.how;
        for (const Qt::Key key : step.keys)
            QTest::keyClick(field, key);
        // Key by key, each with its text, as a keyboard with an é key sends them.
        for (const QChar character : step.typed)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
        Enter(field);
        EXPECT_TRUE(window->CurrentItem().IsDirty()) << step.how;
        EXPECT_EQ(window->CurrentItem().GetName(), step.name) << step.how;
        EXPECT_EQ(edit->text(), app::NameText(step.name)) << step.how;
        SaveItem();
        EXPECT_EQ(testsupport::ReadWholeFile(path), OriginalNamed(step.name)) << step.how;
    }
}

} // namespace
