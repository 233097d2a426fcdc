// The main frame's command rules: enabled and checked states, the steps of a drop, the
// decoder that splits an item, and the Editor frame's keys.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/FrameCommands.h"
#include "core/package/PackItem.h"
#include "resources/PackNodeTPRP.h"
#include "tests/resources/DecoderTestSupport.h"

namespace {

using namespace app;

// Put follows the valid flag alone, Flush follows the basket count alone, and Get needs both. The
// four rows are every pairing of the flag with an empty or filled basket, so a rule that drops one
// of its conditions fails in at least one row.
TEST(FrameCommandsTest, TheBasketAndPrintRulesAndEveryOtherCommandAlwaysEnabled)
{
    struct Case {
        bool valid;
        std::size_t basket;
        bool put, get, flush;
    } cases[] = {
        {false, 0, false, false, false},
        {true, 0, true, false, false},
        {true, 3, true, true, true},
        {false, 3, false, false, true},
    };
    for (const Case& c : cases) {
        // Only the first two fields vary between rows. The third, held at true here, is the one
        // the checked states below turn on.
        const CommandContext context{c.valid, c.basket, true};
        EXPECT_EQ(CommandEnabled(cmd::BASKET_PUT, context), c.put) << c.valid << c.basket;
        EXPECT_EQ(CommandEnabled(cmd::BASKET_GET, context), c.get) << c.valid << c.basket;
        EXPECT_EQ(CommandEnabled(cmd::BASKET_FLUSH, context), c.flush) << c.valid << c.basket;
        EXPECT_FALSE(CommandEnabled(cmd::FILE_PRINT, context));
        for (const int always : {cmd::FILE_OPEN, cmd::ITEM_SAVE, cmd::ITEM_DELETE, cmd::FILE_CLOSE, cmd::TOOL_OPTION})
            EXPECT_TRUE(CommandEnabled(always, context)) << always;
    }
    // The two view commands act as a pair: the context's third value checks exactly one of them,
    // the editor for true and the tool for false.
    EXPECT_EQ(CommandChecked(cmd::VIEW_EDITOR, {true, 0, true}), true);
    EXPECT_EQ(CommandChecked(cmd::VIEW_TOOL, {true, 0, true}), false);
    EXPECT_EQ(CommandChecked(cmd::VIEW_EDITOR, {true, 0, false}), false);
    EXPECT_EQ(CommandChecked(cmd::VIEW_TOOL, {true, 0, false}), true);
    // A command that is not one of the views stays unchecked, even with a default context.
    EXPECT_FALSE(CommandChecked(cmd::ITEM_SAVE, {}));
}

TEST(FrameCommandsTest, ADropAddsItemsInOrderAndEndsAtTheFirstPackage)
{
    // Steps follow the order of the paths, and the first package ends the plan: in the second row,
    // item.xml comes after one.package and gets no step. Extensions match in any case, yet the
    // path is passed on as it was spelled. Only the end of the path counts, so "/a.package/dir" is
    // passed over although a folder in it ends in .package.
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::vector<DropStep> steps;
    } cases[] = {
        {"an item, then a package",
         {"/a/item.simpe.xml", "/a/b.package"},
         {{DropAction::AddItem, "/a/item.simpe.xml"}, {DropAction::OpenPackage, "/a/b.package"}}},
        {"two packages: only the first",
         {"/a/one.package", "/a/two.package", "/a/item.xml"},
         {{DropAction::OpenPackage, "/a/one.package"}}},
        {"capitals", {"/a/B.PACKAGE", "/a/C.XML"}, {{DropAction::OpenPackage, "/a/B.PACKAGE"}}},
        {"other files are passed over",
         {"/a/readme.txt", "/a/noext", "/a.package/dir", "/a/i.Xml"},
         {{DropAction::AddItem, "/a/i.Xml"}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanDrop(c.paths), c.steps) << c.name;
}

TEST(FrameCommandsTest, EachSplittableTypeHasItsDecoder)
{
    // Several types may share one decoder, as the first three STR rows do. A type with no decoder,
    // zero included, must give None and not some default decoder.
    struct Case {
        std::uint32_t type;
        SplitDecoder decoder;
    } cases[] = {
        {0x42484156, SplitDecoder::BHAV}, {0x53545223, SplitDecoder::STR},  {0x43545353, SplitDecoder::STR},
        {0x54544173, SplitDecoder::STR},  {0x42434F4E, SplitDecoder::BCON}, {0x4E524546, SplitDecoder::NREF},
        {0x50544250, SplitDecoder::NREF}, {0x5452434E, SplitDecoder::TRCN}, {0x54505250, SplitDecoder::TPRP},
        {0x43415453, SplitDecoder::CATS}, {0x46574156, SplitDecoder::CATS}, {0x4C158081, SplitDecoder::CPF},
        {0x0C560F39, SplitDecoder::CPF},  {0xAC598EAC, SplitDecoder::CPF},  {0xEBCF3E27, SplitDecoder::CPF},
        {0x474C4F42, SplitDecoder::GLOB}, {0x4F424A66, SplitDecoder::OBJf}, {0x4F424A44, SplitDecoder::OBJD},
        // TTAB, XML, CLST, an image: not splittable.
        {0x54544142, SplitDecoder::None}, {0x00000000, SplitDecoder::None}, {0xE86B1EEF, SplitDecoder::None},
        {0x856DDBAC, SplitDecoder::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitDecoderFor(c.type), c.decoder) << std::hex << c.type;
}

// Split saves pieces, not labels: a TPRP's decoder reads no more labels than a tree names, so
// one whose few kilobytes decode to millions of labels is split in the time and memory of its
// bytes. The labels past them are in its body all the same.
TEST(FrameCommandsTest, TheSplitDecoderOfATprpReadsNoMoreLabelsThanATreeNames)
{
    // Two labels for the first list and 300 for the second, matching the counts given to MakeTprp
    // below. The 300 must stay above kMostTreeLabels, or nothing would be cut.
    std::vector<std::string> labels = {"p0", "p1"};
    for (int i = 0; i < 300; ++i)
        labels.push_back("local " + std::to_string(i));
    const decodertest::Bytes data = decodertest::MakeTprp(2, 300, labels);
    const std::unique_ptr<PackNode> node = NewSplitDecoder(SplitDecoderFor(0x54505250));
    auto item = decodertest::ItemWith(0x54505250, data);
    node->LoadNode(item.get());
    // The cast is to a reference, so a decoder of the wrong class throws and fails the test here.
    auto& tprp = dynamic_cast<PackNodeTPRP&>(*node);
    EXPECT_TRUE(tprp.IsCut());
    // The limit bites on the second list only: the first keeps both its labels, while the second
    // stops at kMostTreeLabels instead of 300.
    EXPECT_EQ(tprp.GetRecordCount(0), 2);
    EXPECT_EQ(tprp.GetRecordCount(1), static_cast<int>(tprp::kMostTreeLabels));
    decodertest::Bytes pieces;
    // Header, body and footer are joined in the order they have in the item, so the result can be
    // compared with the input byte for byte.
    for (const int piece : {PackNode::PIECE_HEADER, PackNode::PIECE_BODY, PackNode::PIECE_FOOTER}) {
        const auto bytes = node->GetPieceData(piece);
        pieces.insert(pieces.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(pieces, data);
}

// Split saves pieces: it reads no record of any type, and the pieces are the item's bytes.
TEST(FrameCommandsTest, SplitCutsThePiecesAndReadsNoRecord)
{
    std::vector<std::string> labels = {"p0", "p1"};
    for (int i = 0; i < 300; ++i)
        labels.push_back("local " + std::to_string(i));
    // A BCON built by hand: the name field, a count of 3, then the three values, each 16 bits
    // wide.
    decodertest::Bytes bcon = decodertest::NameField("Tuning");
    decodertest::Put16(bcon, 3);
    for (const int value : {1, 2, 3})
        decodertest::Put16(bcon, static_cast<std::uint16_t>(value));
    struct Case {
        std::uint32_t type;
        decodertest::Bytes data;
    };
    const Case cases[] = {
        {0x54505250, decodertest::MakeTprp(2, 300, labels)},
        {0x53545223, decodertest::MakeStr(0xFFFD, {{1, "one"}, {3, "trois"}})},
        {0x42434F4E, bcon},
    };
    for (const Case& c : cases) {
        auto item = decodertest::ItemWith(c.type, c.data);
        // One call both picks the decoder and loads the item, where the test above did the two
        // steps itself and got records up to the limit.
        const std::unique_ptr<PackNode> node = LoadSplitPieces(c.type, *item);
        // A fatal check, since the node is dereferenced right below.
        ASSERT_NE(node, nullptr) << std::hex << c.type;
        // Every list must be empty, even for items that hold labels, strings or values. The
        // comparison of pieces below then shows that the bytes were still taken whole.
        for (int list = 0; list < node->GetListCount(); ++list)
            EXPECT_EQ(node->GetRecordCount(list), 0) << std::hex << c.type;
        decodertest::Bytes pieces;
        for (const int piece : {PackNode::PIECE_HEADER, PackNode::PIECE_BODY, PackNode::PIECE_FOOTER}) {
            const auto bytes = node->GetPieceData(piece);
            pieces.insert(pieces.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(pieces, c.data) << std::hex << c.type;
    }
    // A type that maps to SplitDecoder::None gives a null node, so callers must test the result
    // before using it.
    auto other = decodertest::ItemWith(0xE86B1EEF, decodertest::Bytes(20, 0));
    EXPECT_EQ(LoadSplitPieces(0xE86B1EEF, *other), nullptr) << "a CLST is not split";
}

TEST(FrameCommandsTest, TheEditorKeysBindEachKeyOnceAndNotCtrlN)
{
    std::set<std::string> keys;
    // insert reports false in its second member when the text is already in the set, which is how
    // a repeat is caught. Keys are compared as text, so two spellings of one key would count as
    // two.
    for (const KeyBinding& key : EditorAccelerators())
        EXPECT_TRUE(keys.insert(key.keys).second) << key.keys << " is bound twice";
    // The exact count makes a binding added or removed show up here, so this number changes along
    // with the table.
    EXPECT_EQ(keys.size(), 11u);
    EXPECT_EQ(keys.count("Ctrl+N"), 0u);
}

} // namespace
