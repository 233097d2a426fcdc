/*
 * Checks the decoders of TPRP and TRCN label resources on small inputs assembled byte by byte with
 * the shared builder helpers. A test loads the bytes into a node or starts from the template,
 * edits labels by index, and compares the rebuilt or stored bytes with ones built for the expected
 * state. An edit changes the node and marks the item dirty, but the item's data follows only with
 * StoreNode. In a TPRP the header's parameter count also fixes the footer's length, so count,
 * labels and footer have to change together. Both formats keep a label's length in one byte, which
 * limits it to 255 bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/package/PackItem.h"
#include "core/util/ResourceTypes.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"
#include "platform/MessageBox.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/resources/DecoderTestSupport.h"

namespace {

using namespace decodertest;

std::vector<std::string> LabelsOf(const PackNodeTPRP& node, bool isParam)
{
    std::vector<std::string> labels;
    // The node keeps parameters in list 0 and locals in list 1. Asking for the record count, not
    // the header count, gives the labels really held, and the two can differ.
    for (int i = 0; i < node.GetRecordCount(isParam ? 0 : 1); ++i)
        labels.push_back(node.GetLabel(isParam, i));
    return labels;
}

using Strings = std::vector<std::string>;

TEST(PackNodeTPRP, TheTemplateGrowsItsFooterWithTheFirstParameterOnly)
{
    PackNodeTPRP node;
    PackItem item;
    ASSERT_TRUE(node.CreateItemFromTemplate(item, 0x7F000001, 0x1002));
    EXPECT_EQ(item.GetType(), restype::TPRP);
    EXPECT_EQ(item.GetInstance(), 0x1002u);
    EXPECT_EQ(Stored(item), MakeTprp(0, 0, {}, ""));
    EXPECT_TRUE(node.HasContent());
    // 84 + 0 + 12 = 96 bytes, the least a TPRP can have.
    EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_HEADER), 84u);
    EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_BODY), 0u);
    EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_FOOTER), 12u);
    EXPECT_EQ(node.GetListCount(), 2);
    EXPECT_EQ(node.GetRecordCount(0) + node.GetRecordCount(1), 0);

    // Index 0 is one past the end of the empty list, so this appends and raises the count in the
    // header.
    ASSERT_TRUE(node.SetLabel(0, true, "age"));
    EXPECT_EQ(node.GetParamCount(), 1u);
    const auto footer = node.GetPieceData(PackNode::PIECE_FOOTER);
    // The new byte 1 sits after the first DWORD and pushes the other eight bytes back, so the
    // footer grows from 12 to 13 bytes.
    EXPECT_EQ(Bytes(footer.begin(), footer.end()), (Bytes{0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(item.IsDirty());

    ASSERT_TRUE(node.SetLabel(0, false, "count"));
    EXPECT_EQ(node.GetParamCount(), 1u) << "a local changes neither the parameter count";
    EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_FOOTER), 13u) << "nor the footer";
    EXPECT_EQ(node.GetLocalCount(), 1u);
    ASSERT_TRUE(node.StoreNode(true, false));
    // The body has the parameters first and the locals after them; only the counts in the header
    // tell where one kind ends.
    EXPECT_EQ(Stored(item), MakeTprp(1, 1, {"age", "count"}, ""));

    // A store, reload and delete of the parameter brings the empty footer back.
    node.LoadNode(&item);
    EXPECT_EQ(LabelsOf(node, true), Strings{"age"});
    ASSERT_TRUE(node.DeleteLabel(0, true));
    EXPECT_FALSE(node.DeleteLabel(3, true)) << "a missing label";
    EXPECT_EQ(node.GetParamCount(), 0u);
    node.StoreNode(true, false);
    // The local is now the first label of the body. With the parameter count back at 0 it still
    // reads as a local.
    EXPECT_EQ(Stored(item), MakeTprp(0, 1, {"count"}, ""));
}

TEST(PackNodeTPRP, ALabelIsNotAddedPastTheLargestCountTheHeaderHolds)
{
    testsupport::ScriptedInteraction boxes;
    // The header claims 0xFFFFFFFF locals while the body holds one. The data is still accepted,
    // because only the parameter count affects where the footer starts.
    const Bytes data = MakeTprp(1, 0xFFFFFFFF, {"age", "who"});
    PackNodeTPRP node;
    auto item = ItemWith(restype::TPRP, data);
    node.LoadNode(item.get());
    ASSERT_TRUE(node.HasContent());
    // Index 1 is past the one local held, so this would append, and the count plus one would be 0.
    EXPECT_FALSE(node.SetLabel(1, false, "extra"));
    EXPECT_EQ(node.GetLocalCount(), 0xFFFFFFFFu) << "the count does not wrap round";
    EXPECT_EQ(LabelsOf(node, false), Strings{"who"});
    EXPECT_EQ(node.RebuildNodeBytes(), data);
    EXPECT_EQ(Stored(*item), data);
    EXPECT_FALSE(item->IsDirty());
    // The user is told exactly once, and the refusal shows up as an error box as well as in the
    // return value.
    EXPECT_EQ(boxes.Boxes(), (std::vector<testsupport::ShownBox>{
                                 {"The label cannot be added: the label resource already counts the most locals its "
                                  "header can hold (0xFFFFFFFF). Nothing was changed.",
                                  platform::MB_ICONERROR}}));
    // A label it has is still renamed.
    EXPECT_TRUE(node.SetLabel(0, false, "whom"));
    EXPECT_EQ(LabelsOf(node, false), Strings{"whom"});
}

TEST(PackNodeTPRP, LabelsFillTheParametersUpToTheirCountAndTheRestAreLocals)
{
    struct Case {
        std::uint32_t params;
        std::uint32_t locals;
        Strings labels;
        Strings expectParams;
        Strings expectLocals;
    };
    // The counts need not match the labels present. Labels beyond both counts become further
    // locals, missing ones are simply not there, and an empty label still uses up its place, so
    // the one after it stays a local.
    const Case cases[] = {
        {2, 1, {"a", "b", "c"}, {"a", "b"}, {"c"}},
        {0, 2, {"a", "b"}, {}, {"a", "b"}},
        {1, 1, {"a", "b", "extra"}, {"a"}, {"b", "extra"}},
        {4, 0, {"a", "b"}, {"a", "b"}, {}},
        {1, 1, {"", "local"}, {""}, {"local"}},
    };
    for (const auto& c : cases) {
        const Bytes data = MakeTprp(c.params, c.locals, c.labels);
        PackNodeTPRP node;
        auto item = ItemWith(restype::TPRP, data);
        node.LoadNode(item.get());
        const std::string name = std::to_string(c.params) + " parameters, " + std::to_string(c.labels.size()) + " labels";
        EXPECT_EQ(LabelsOf(node, true), c.expectParams) << name;
        EXPECT_EQ(LabelsOf(node, false), c.expectLocals) << name;
        // These totals come from the header counts alone: the third case reports 2 although three
        // labels are held, and the fourth reports 4 although there are two.
        EXPECT_EQ(node.GetLabelCount(), c.params + c.locals) << name;
        EXPECT_EQ(node.GetMaxLabelCount(), std::max(c.params, c.locals)) << name;
        EXPECT_EQ(node.RebuildNodeBytes(), data) << name;
    }
}

// Labels past what a tree names (255 of a list) are left unparsed when the decoder is bound:
// its records stay few however many the bytes hold, and the bytes are written back whole.
TEST(PackNodeTPRP, ABoundDecoderKeepsWhatATreeNamesAndWritesTheRestBackAsItWas)
{
    auto labels = [](const std::string& prefix, std::uint32_t count) {
        Strings made;
        for (std::uint32_t i = 0; i < count; ++i)
            made.push_back(prefix + std::to_string(i));
        return made;
    };
    struct Case {
        std::uint32_t params;
        std::uint32_t locals;
        // The held numbers are the records expected in the node, while params and locals are what
        // the data contains.
        std::size_t heldParams;
        std::size_t heldLocals;
        bool cut;
    };
    const Case cases[] = {
        {2, 255, 2, 255, false},  // as many as a tree names: all of them
        {2, 300, 2, 255, true},   // locals past 255
        {300, 3, 255, 0, true},   // parameters past 255: the locals after them are not reached
        {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.params) + " parameters, " + std::to_string(c.locals) + " locals";
        // Parameters go first, as in the body, so the held parameters are the first entries of
        // "all".
        Strings all = labels("p", c.params);
        const Strings locals = labels("l", c.locals);
        all.insert(all.end(), locals.begin(), locals.end());
        const Bytes data = MakeTprp(c.params, c.locals, all);
        PackNodeTPRP node;
        auto item = ItemWith(restype::TPRP, data);
        node.LoadNode(item.get());
        ASSERT_TRUE(node.HasContent()) << name;
        EXPECT_EQ(node.IsCut(), c.cut) << name;
        EXPECT_EQ(LabelsOf(node, true), Strings(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.heldParams)))
            << name;
        EXPECT_EQ(LabelsOf(node, false), Strings(locals.begin(), locals.begin() + static_cast<std::ptrdiff_t>(c.heldLocals)))
            << name;
        EXPECT_EQ(node.RebuildNodeBytes(), data) << name;

        // A label held is replaced in place; one past them would land before the labels left
        // unparsed, so none is appended to a cut item.
        if (c.heldParams > 0) {
            // The new text may have another length, yet the unparsed labels must still follow the
            // held ones unchanged.
            ASSERT_TRUE(node.SetLabel(0, true, "first")) << name;
            all[0] = "first";
            EXPECT_EQ(node.RebuildNodeBytes(), MakeTprp(c.params, c.locals, all)) << name;
        }
        // The index is one past the last held local, so this is an append. The empty resource
        // accepts it as its first local, while the case cut within its parameters refuses it even
        // though it holds no locals.
        EXPECT_EQ(node.SetLabel(static_cast<int>(c.heldLocals), false, "new"), !c.cut) << name;
    }
}

TEST(PackNodeTPRP, AFinalEmptyLabelIsReadAndALoneLengthByteIsKept)
{
    // The body ends in the length byte 0 of an empty local label.
    const Bytes data = MakeTprp(1, 2, {"age", "who", ""});
    PackNodeTPRP node;
    auto item = ItemWith(restype::TPRP, data);
    node.LoadNode(item.get());
    EXPECT_EQ(LabelsOf(node, false), (Strings{"who", ""}));
    // The zero length byte belongs to the empty label, so nothing is left over. Dropping it would
    // lose a label and leave one byte in the tail.
    EXPECT_TRUE(node.GetUnparsedTail().empty());
    EXPECT_EQ(node.RebuildNodeBytes(), data);

    // A length byte whose text is missing is no label, and its byte is written back.
    Bytes cut = TprpHeader(1, 2);
    PutBytes(cut, TprpLabels({"age", "who"}));
    // A length of 4 with the body ending right behind it. The next bytes are the footer's and must
    // not be taken for the label's text.
    Put8(cut, 4);
    PutBytes(cut, TprpFooter(1));
    auto cutItem = ItemWith(restype::TPRP, cut);
    // The same node is loaded a second time, and the labels of the first item must be gone.
    node.LoadNode(cutItem.get());
    EXPECT_EQ(LabelsOf(node, false), Strings{"who"});
    EXPECT_EQ(node.RebuildNodeBytes(), cut);
}

TEST(PackNodeTPRP, ACountWhoseFooterDoesNotFitTheDataIsRefused)
{
    const Bytes labels = TprpLabels({"a", "b"}); // 4 body bytes
    struct Case {
        std::uint32_t params;
        bool accepted;
    };
    // The body and the footer share 4 + 12 bytes: 4 parameters fit exactly.
    const Case cases[] = {
        {4, true},
        {5, false},
        {0xFFFFFFF4, false}, // 32-bit count + 12 wraps to 0: the whole data would be the body
        {0xFFFFFFF5, false}, // wraps to 1
        {0xFFFFFFFF, false},
    };
    for (const auto& c : cases) {
        Bytes data = TprpHeader(c.params, 0);
        PutBytes(data, labels);
        // The footer appended is always the fixed 12 bytes, whatever count the header claims, so a
        // larger count has to take its bytes from the labels.
        PutBytes(data, TprpFooter(0));
        PackNodeTPRP node;
        auto item = ItemWith(restype::TPRP, data);
        node.LoadNode(item.get());
        EXPECT_EQ(node.HasContent(), c.accepted) << std::hex << c.params;
        // With a count of 4 the footer claims 4 + 12 = 16 bytes, all that follows the header. The
        // body is then empty, and the label bytes are carried as part of the footer.
        if (c.accepted)
            EXPECT_EQ(node.RebuildNodeBytes(), data);
        else
            EXPECT_FALSE(node.StoreNode(true, false)) << "nothing is written for refused data";
        EXPECT_EQ(Stored(*item), data);
    }

    Bytes wrongMagic = MakeTprp(0, 0, {});
    // Offset 64 is where the magic starts, so changing one byte there is enough for a refusal.
    wrongMagic[64] = 'X';
    Bytes tooShort = MakeTprp(0, 0, {});
    // 95 bytes, one fewer than the header and the smallest footer need together.
    tooShort.pop_back();
    for (const Bytes& data : {wrongMagic, tooShort}) {
        PackNodeTPRP node;
        auto item = ItemWith(restype::TPRP, data);
        node.LoadNode(item.get());
        EXPECT_FALSE(node.HasContent());
    }
}

TEST(PackNodeTPRP, ALabelIsCutTo255BytesOnACharacterBoundary)
{
    PackNodeTPRP node;
    PackItem item;
    node.CreateItemFromTemplate(item, 1, 2);
    const std::string ascii(300, 'x');
    std::string accented;
    for (int i = 0; i < 150; ++i)
        accented += "\xC3\xA9"; // é: 300 bytes, a character boundary at every even byte
    ASSERT_TRUE(node.SetLabel(0, false, ascii));
    ASSERT_TRUE(node.SetLabel(1, false, accented));
    // One length byte and 255 bytes of text.
    EXPECT_EQ(node.GetRecordData(1, 0).size(), 256u);
    EXPECT_EQ(node.GetRecordData(1, 0)[0], 255);
    EXPECT_EQ(node.GetLabel(false, 0), ascii.substr(0, 255));
    // Byte 255 would be the first half of an é, so the cut falls back to 254, which is 127 whole
    // characters.
    EXPECT_EQ(node.GetRecordData(1, 1)[0], 254);
    EXPECT_EQ(node.GetLabel(false, 1), accented.substr(0, 254));

    EXPECT_TRUE(node.SetLabel(0, false, "short")) << "replacing keeps the count";
    EXPECT_EQ(node.GetLocalCount(), 2u);
    EXPECT_EQ(node.GetLabel(false, 0), "short");
    // A missing label reads as an empty string, just as an empty one does, so the text alone does
    // not tell whether a label exists.
    EXPECT_EQ(node.GetLabel(true, 0), "") << "a missing label";
    EXPECT_EQ(node.GetLabel(false, -1), "");
}

// ---- TRCN ----

TEST(PackNodeTRCN, ARecordIsFifteenBytesAndItsLabelAndItsValuesFollowTheLength)
{
    Bytes data = TrcnHeader(2);
    // 0xFFF6 and 0x7FFF have the top bit set and clear, and their two bytes differ, so a swapped
    // byte order would show in the checks below.
    PutBytes(data, TrcnRecord(1, 0x10, "Max", 0x0064, 0xFFF6, 0x7FFF));
    PutBytes(data, TrcnRecord(0, 0x11, "", 0, 0, 0));
    PackNodeTRCN node;
    auto item = ItemWith(restype::TRCN, data);
    node.LoadNode(item.get());
    ASSERT_EQ(node.GetRecordCount(0), 2);
    const auto record = node.GetRecordData(0, 0);
    // Two DWORDs, the length byte and three 16-bit values make 15 bytes; the text Max adds 3. The
    // values therefore start at 9 + 3 = 12 here and at 9 in a record with an empty label.
    ASSERT_EQ(record.size(), 18u);
    EXPECT_EQ(record[12], 0x64) << "default at 12";
    EXPECT_EQ(record[14], 0xF6) << "minimum at 14";
    // The values are little-endian: F6 is the low byte of the minimum, and 7F is the high byte of
    // the maximum, which starts at 16.
    EXPECT_EQ(record[17], 0x7F) << "maximum at 16";
    EXPECT_EQ(node.GetLabelCount(), 2u);
    EXPECT_EQ(node.RebuildNodeBytes(), data);

    TrcnLabelTexts texts;
    ASSERT_TRUE(node.DescribeLabel(0, texts));
    EXPECT_EQ(texts.used, "0x00000001");
    EXPECT_EQ(texts.id, "0x00000010");
    EXPECT_EQ(texts.label, "Max");
    EXPECT_EQ(texts.defaultValue, "0x0064");
    EXPECT_EQ(texts.minimum, "0xFFF6");
    EXPECT_EQ(texts.maximum, "0x7FFF");
    EXPECT_EQ(node.GetLabelText(0), "Max");
    EXPECT_EQ(node.GetLabelText(1), "");

    // Filled beforehand to show that a failed call does not clear the label.
    TrcnLabelTexts untouched{"u", "i", "l", "d", "n", "x"};
    EXPECT_FALSE(node.DescribeLabel(2, untouched));
    EXPECT_EQ(untouched.label, "l");
}

TEST(PackNodeTRCN, SettingPastTheEndAppendsAndDeletingShiftsTheCount)
{
    PackNodeTRCN node;
    PackItem item;
    ASSERT_TRUE(node.CreateItemFromTemplate(item, 0x7F000001, 0x1000));
    EXPECT_EQ(Stored(item), TrcnHeader(0, ""));
    EXPECT_TRUE(node.HasContent());

    // An index past the end is not kept: the two calls with 7 create records 0 and 1 in the order
    // they are made.
    ASSERT_TRUE(node.SetLabel(7, {1, 0, "First", 1, 0, 10}));
    ASSERT_TRUE(node.SetLabel(7, {1, 1, "Second", 2, 0, 20}));
    EXPECT_EQ(node.GetLabelCount(), 2u);
    // A replacement follows the same limit as an append, so the 300 characters are stored as 255.
    ASSERT_TRUE(node.SetLabel(0, {0, 0, std::string(300, 'L'), 3, 0, 30}));
    EXPECT_EQ(node.GetLabelCount(), 2u) << "a replacement";
    EXPECT_EQ(node.GetLabelText(0), std::string(255, 'L'));
    node.StoreNode(true, false);
    Bytes expected = TrcnHeader(2, "");
    PutBytes(expected, TrcnRecord(0, 0, std::string(255, 'L'), 3, 0, 30));
    PutBytes(expected, TrcnRecord(1, 1, "Second", 2, 0, 20));
    EXPECT_EQ(Stored(item), expected);

    ASSERT_TRUE(node.DeleteLabel(0));
    // The second record moved down to index 0 with the deletion, so index 1 no longer exists.
    EXPECT_FALSE(node.DeleteLabel(1));
    EXPECT_EQ(node.GetLabelCount(), 1u);
    EXPECT_EQ(node.GetLabelText(0), "Second");
}

TEST(PackNodeTRCN, DataWithoutTheMagicAtSixtyFourOrShorterThanTheHeaderLoadsNothing)
{
    // This input is longer than the header needs, so it is the misplaced magic and not the size
    // that gets it refused.
    Bytes shifted(4, 0); // the magic four bytes late
    PutBytes(shifted, TrcnHeader(0));
    Bytes cut = TrcnHeader(0);
    cut.pop_back();
    for (const Bytes& data : {shifted, cut}) {
        PackNodeTRCN node;
        auto item = ItemWith(restype::TRCN, data);
        node.LoadNode(item.get());
        EXPECT_FALSE(node.HasContent());
        EXPECT_EQ(node.GetLabelCount(), 0u);
    }

    // A record whose label runs past the end ends the parse; its bytes stay.
    Bytes data = TrcnHeader(2);
    PutBytes(data, TrcnRecord(0, 0, "kept", 0, 0, 0));
    Bytes broken = TrcnRecord(0, 1, "lost", 0, 0, 0);
    // Offset 8 is the length byte, after the two DWORDs. It now claims 40 bytes where only 10
    // follow, the 4 of the text and 6 for the values.
    broken[8] = 40;
    PutBytes(data, broken);
    PackNodeTRCN node;
    auto item = ItemWith(restype::TRCN, data);
    node.LoadNode(item.get());
    // The header still says 2; what is held depends on the records that could be read.
    EXPECT_EQ(node.GetRecordCount(0), 1);
    EXPECT_EQ(node.RebuildNodeBytes(), data);
}

} // namespace
