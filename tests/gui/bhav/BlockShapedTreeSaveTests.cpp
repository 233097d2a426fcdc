// A tree whose name field begins with the tree's own length and 0x10 0xFB, as a compressed
// block does, edited in the BHAV editor and saved with the keyboard: the file holds the edit,
// a strict reader of its own reads every item back as the editor held it, and the program's
// reader reads the file whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/bhav/ItemEdit.h"
#include "app/bhav/LabelFile.h"
#include "core/writing/PackItemTemp.h"
#include "bhavtext/BhavDescriber.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "resources/BhavDescription.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StrictReadBack.h"
#include "tests/support/TestBytes.h"
#include "tools/PackFileHelper.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using app::ItemEdit;
constexpr std::uint32_t kBHAV = 0x42484156, kGroup = 0x7F00C002;

// A tree of two instructions whose first six bytes are its length, 0x10 and 0xFB.
Bytes BlockShapedTree()
{
    return testsupport::ShapedLikeABlock(testsupport::BhavTree("xxxxxxTree", {0x0002, 0x0002}));
}

class BlockShapedTreeSaveTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        editor = window->findChild<ItemEdit*>();
        ASSERT_NE(editor, nullptr);
        bhavtext::InstallBhavDescriber();
        // The CLST kept in step by every write, as the program installs it at its start.
        InstallClstRebuilder();
        CUtil::RegisterWnd(platform::IDW_PLUGIN_BHAV_FORM, grid);
        window->resize(1400, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        testsupport::Settle();
    }
    void TearDown() override
    {
        SetBhavDescriber({});
        PackFile::SetClstRebuilder({});
        PackFile::SetClstUpdater({});
        CUtil::RegisterWnd(platform::IDW_PLUGIN_BHAV_FORM, nullptr);
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }

    ItemEdit* editor = nullptr;
    std::shared_ptr<testsupport::RecordingTarget> grid = std::make_shared<testsupport::RecordingTarget>();
    testsupport::ScriptedInteraction port;
};

TEST_F(BlockShapedTreeSaveTest, SavingTheEditedTreeWritesTheEditAndAFileReadWhole)
{
    const Bytes treeBytes = BlockShapedTree();
    const Bytes other = testsupport::Count(40, 3);
    const std::string path = Path("shaped.package");
    ASSERT_TRUE(testsupport::PackageBuilder()
                    .IndexMinorVersion(2)
                    .AddCompressed(kBHAV, kGroup, 0x1001, treeBytes)
                    .Add(0x4F424A44, kGroup, 0x41A7, other)
                    .WriteTo(path));
    Load(path);
    ShowListedItem(kGroup, kBHAV, 0x1001);
    ASSERT_EQ(Bytes(window->CurrentItem().GetData().begin(), window->CurrentItem().GetData().end()), treeBytes);

    // The argument count typed over, then Ctrl+S.
    QLineEdit* arguments = editor->Edit(ItemEdit::IDC_ARG);
    QTest::mouseClick(arguments, Qt::LeftButton);
    QTest::keyClick(arguments, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(arguments, QStringLiteral("03"));
    testsupport::Settle();
    Bytes edited = treeBytes;
    edited[69] = 0x03;
    ASSERT_EQ(Bytes(window->CurrentItem().GetData().begin(), window->CurrentItem().GetData().end()), edited);
    ASSERT_TRUE(window->CurrentItem().IsDirty());
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    testsupport::Settle();
    EXPECT_FALSE(window->CurrentItem().IsDirty());

    // The write made the package a directory of what it stores compressed.
    std::vector<testsupport::ReadBackItem> items;
    for (const auto& item : testsupport::ReadBackAll(testsupport::PackageView(path)))
        if (item.entry.type != clst::kType)
            items.push_back(item);
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(testsupport::ClstFileView(path)));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].entry.instance, 0x1001u);
    EXPECT_TRUE(items[0].compressed) << "stored plain, the reader would take it for a block";
    EXPECT_EQ(items[0].bytes, std::optional<Bytes>(edited));
    EXPECT_EQ(items[1].bytes, std::optional<Bytes>(other));

    PackFile reader;
    reader.DisableProgress();
    ASSERT_TRUE(reader.OpenPackage(path, false));
    ASSERT_EQ(reader.LoadAllItems(0, 0, 0, 0, false), 3);
    EXPECT_TRUE(reader.IsLoadComplete());
    EXPECT_EQ(Bytes(reader.GetItemAt(0)->GetData().begin(), reader.GetItemAt(0)->GetData().end()), edited);

    // Saved again: the item names its entry as the file now stores it.
    QTest::mouseClick(arguments, Qt::LeftButton);
    QTest::keyClick(arguments, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(arguments, QStringLiteral("04"));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    testsupport::Settle();
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    edited[69] = 0x04;
    const auto again = testsupport::ReadBackAll(testsupport::PackageView(path));
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].bytes, std::optional<Bytes>(edited));
    EXPECT_TRUE(port.Boxes().empty());
}

// The label page's save and "Make Label" write a label through the same writer: one whose
// bytes begin so is stored as the page held it, over the tree's old label or beside the tree.
TEST_F(BlockShapedTreeSaveTest, TheLabelWritersStoreSuchALabelAsItIsHeld)
{
    const Bytes treeBytes = testsupport::BhavTree("Tree", {0x0002});
    const Bytes label = testsupport::ShapedLikeABlock(decodertest::MakeTprp(2, 1, {"a", "b", "c"}, "xxxxxxLabels"));
    const struct {
        const char* name;
        bool oldLabel;
        app::LabelWrite mode;
    } cases[] = {{"over the old label", true, app::LabelWrite::ReplaceOrAppend},
                 {"a new label beside the tree", false, app::LabelWrite::AppendOnly}};
    for (const auto& c : cases) {
        testsupport::PackageBuilder builder;
        builder.IndexMinorVersion(2).Add(kBHAV, kGroup, 0x1001, treeBytes);
        if (c.oldLabel)
            builder.Add(0x54505250, kGroup, 0x1001, decodertest::MakeTprp(2, 1, {"x", "y", "z"}));
        const std::string path = Path(std::string(c.name) + ".package");
        ASSERT_TRUE(builder.WriteTo(path));
        PackItem written;
        written.SetFromEntry({0x54505250, kGroup, 0x1001, 0, 0, 0});
        written.SetData(label, static_cast<std::uint32_t>(label.size()));
        written.SetFileName(path);
        PackItemTemp current;
        EXPECT_TRUE(app::WriteLabelItem({&current, {}}, written, c.mode)) << c.name;

        std::vector<testsupport::ReadBackItem> items;
        for (const auto& item : testsupport::ReadBackAll(testsupport::PackageView(path)))
            if (item.entry.type != clst::kType)
                items.push_back(item);
        ASSERT_EQ(items.size(), 2u) << c.name;
        EXPECT_EQ(items[0].bytes, std::optional<Bytes>(treeBytes)) << c.name;
        EXPECT_EQ(items[1].bytes, std::optional<Bytes>(label)) << c.name;
        EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(testsupport::ClstFileView(path))) << c.name;
    }
    EXPECT_TRUE(port.Boxes().empty());
}

} // namespace
