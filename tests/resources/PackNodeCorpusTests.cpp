// Every resource of the label, text-list and small types in the corpus goes through its
// decoder and comes back byte for byte (text lists regrouped by language where they were not).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/ResourceTypes.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace decodertest;
using testsupport::ScriptedInteraction;

// These two types have constants of their own here; each value is the type's four ASCII letters,
// high byte first, so 4E 52 45 46 is NREF and 50 54 42 50 is PTBP.
constexpr std::uint32_t kNREF = 0x4E524546;
constexpr std::uint32_t kPTBP = 0x50544250;

// Several types share a decoder, as the three text lists share PackNodeSTR. Null means that no
// decoder here takes the type, and the corpus test uses that to skip a row, so callers must check
// it before they pass an item on.
std::unique_ptr<PackNode> DecoderFor(std::uint32_t type)
{
    switch (type) {
    case restype::TPRP: return std::make_unique<PackNodeTPRP>();
    case restype::TRCN: return std::make_unique<PackNodeTRCN>();
    case restype::STR:
    case restype::CTSS:
    case restype::TTAs: return std::make_unique<PackNodeSTR>();
    case restype::BCON: return std::make_unique<PackNodeBCON>();
    case restype::OBJD: return std::make_unique<PackNodeOBJD>();
    case restype::OBJf: return std::make_unique<PackNodeOBJf>();
    case restype::CATS:
    case restype::FWAV: return std::make_unique<PackNodeCATS>();
    case restype::GLOB: return std::make_unique<PackNodeGLOB>();
    case kNREF:
    case kPTBP: return std::make_unique<PackNodeNREF>();
    default: return nullptr;
    }
}

// Only for these types may the rebuilt bytes differ from the stored ones, because their entries
// are written back grouped by language.
bool IsTextList(std::uint32_t type)
{
    return type == restype::STR || type == restype::CTSS || type == restype::TTAs;
}

// Whether the decoder of the type is to take the data, judged from the layouts alone.
bool Acceptable(std::uint32_t type, const Bytes& data)
{
    switch (type) {
    case restype::TPRP:
        // 96 is the 84-byte header and the 12 fixed footer bytes; the DWORD at 76 is the parameter
        // count, and each parameter takes one more footer byte. So 100 bytes allow a count of up
        // to 4. The sum is made in 64 bits, as 96 + 0xFFFFFFF4 would wrap to a small number in 32.
        return data.size() >= 96 && Dword(data, 64) == 0x54505250 && 96 + std::uint64_t{Dword(data, 76)} <= data.size();
    // The TRCN header takes 80 bytes, and its magic at 64 is the letters TRCN as a DWORD. The
    // label count is not judged here: records that do not fit end the parse but do not refuse the
    // resource.
    case restype::TRCN: return data.size() >= 80 && Dword(data, 64) == 0x5452434E;
    case restype::STR:
    case restype::CTSS:
    case restype::TTAs: {
        // The format word occupies bytes 64 and 65, so anything shorter than 66 bytes cannot be
        // read for it.
        if (data.size() < 66)
            return false;
        // The word is little-endian: the bytes FD FF give 0xFFFD.
        const unsigned format = data[64] | (data[65] << 8);
        return format == 0xFFFD || format == 0xFFFE;
    }
    // The remaining types have no condition to fail, so their decoders are expected to take
    // whatever the corpus holds.
    default: return true;
    }
}

// A text list with its entries in language order (codes from 45 on last, each group in its
// stored order), and whatever follows the last whole entry at the end.
Bytes GroupedByLanguage(const Bytes& data)
{
    // Format 0xFFFD has one header byte more than 0xFFFE. The low byte is enough to tell them
    // apart, since other formats have been refused before this is called.
    const std::size_t header = data[64] == 0xFD ? 68 : 67;
    std::vector<std::pair<int, Bytes>> entries;
    std::size_t at = header;
    while (at < data.size()) {
        // An entry is a language byte, a value and a description, each text ending in a zero byte.
        // The search starts one past the language byte, because a code of 0 would otherwise pass
        // for the end of the value.
        const auto value = std::find(data.begin() + static_cast<std::ptrdiff_t>(at) + 1, data.end(), 0);
        if (value == data.end())
            break;
        const auto description = std::find(value + 1, data.end(), 0);
        // A description without its zero makes the entry incomplete. Leaving the loop before "at"
        // moves keeps the whole fragment, language byte and value included, for the end of the
        // result.
        if (description == data.end())
            break;
        // One past the description's zero. The entry 01 'A' 00 'B' 00 at offset 68 ends at 73,
        // where the next one starts.
        const auto end = static_cast<std::size_t>(description - data.begin()) + 1;
        // The cap of 45 applies to the sort key only; the copied bytes keep their real code. Codes
        // 45 and 60 both sort as 45 and so stay in stored order among themselves.
        entries.emplace_back(std::min<int>(data[at], 45), Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                                                data.begin() + static_cast<std::ptrdiff_t>(end)));
        at = end;
    }
    // The sort has to be stable, since the position of an entry within its language must not
    // change.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Bytes grouped(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(header));
    for (const auto& entry : entries)
        PutBytes(grouped, entry.second);
    // When every entry was whole, "at" equals the size and nothing is added here.
    grouped.insert(grouped.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    return grouped;
}

// Counts the resources of one type by what their stored bytes called for. A text list is regrouped
// when its entries were not in language order, and a list that was already in order counts as
// round-tripped.
struct Tally {
    int roundTripped = 0;
    int regrouped = 0;
    int refused = 0;
};

// Loads the item into its decoder and checks what a store would write.
void CheckItem(PackItem& item, const std::string& where, Tally& tally)
{
    auto node = DecoderFor(item.GetType());
    // The copy is taken before the decoder touches the item, so it is the reference for every
    // check below.
    const Bytes data = Stored(item);
    node->LoadNode(&item);
    // Refused data must leave no content in the node, must not be stored, and must leave the
    // item's bytes as they were.
    if (!Acceptable(item.GetType(), data)) {
        ++tally.refused;
        EXPECT_FALSE(node->HasContent()) << where;
        EXPECT_FALSE(node->StoreNode(false, false)) << where << ": a refused resource is not written";
        EXPECT_EQ(Stored(item), data) << where;
        return;
    }
    // A failed ASSERT leaves this function only, so the caller goes on to the next row.
    ASSERT_TRUE(node->HasContent()) << where;
    const Bytes expected = IsTextList(item.GetType()) ? GroupedByLanguage(data) : data;
    // The tally is decided from the expected bytes before the decoder's output is compared; it
    // says what the input was like, not that the check passed.
    if (expected == data)
        ++tally.roundTripped;
    else
        ++tally.regrouped;
    EXPECT_EQ(node->RebuildNodeBytes(), expected) << where;
}

TEST(PackNodeCorpus, EveryLabelTextAndSmallResourceOfThePackagesComesBackUnchanged)
{
    if (!testsupport::CorpusPath(""))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    std::map<std::uint32_t, Tally> byType;
    for (const char* name : {"mixed-objects.package", "global-strings.package", "str-only.package", "bhav-str.package",
                             "labels-globals.package", "labels-semiglobals.package", "labels-private.package"}) {
        ScriptedInteraction port;
        PackFile package;
        const std::string path = *testsupport::CorpusPath(name);
        ASSERT_TRUE(package.OpenPackage(path, false)) << name;
        const int rows = package.LoadAllItems(0, 0, 0, 0, false);
        ASSERT_TRUE(package.IsLoadComplete()) << name;
        for (int row = 0; row < rows; ++row) {
            // The package owns the item, so the reference is used only while the package is open
            // in this pass.
            PackItem& item = *package.GetItemAt(row);
            // A decoder is built here just to learn whether there is one for the type; CheckItem
            // relies on that and does not test for null.
            if (!DecoderFor(item.GetType()))
                continue;
            // The map creates a zeroed tally the first time a type turns up, and the counts then
            // add up over all the packages.
            CheckItem(item, std::string(name) + " row " + std::to_string(row), byType[item.GetType()]);
        }
    }
    for (const auto& [type, tally] : byType)
        std::cout << std::hex << "type 0x" << type << std::dec << ": " << tally.roundTripped << " unchanged, "
                  << tally.regrouped << " regrouped, " << tally.refused << " refused\n";
    // The loop checks only the rows it meets, so it would also pass if rows went missing. These
    // floors catch that, and they catch a decoder that starts to refuse what it used to take.
    EXPECT_GE(byType[restype::TPRP].roundTripped, 18000);
    EXPECT_GE(byType[restype::TRCN].roundTripped, 10000);
    EXPECT_GE(byType[restype::STR].roundTripped, 120);
    // A type that never appeared gets a zero tally from the map lookup and fails here.
    for (std::uint32_t type : {restype::BCON, restype::OBJD, restype::OBJf, restype::GLOB, restype::CTSS, kNREF})
        EXPECT_GE(byType[type].roundTripped, 1) << std::hex << type;
}

// The path is dereferenced unchecked, so a test must skip itself without a corpus before it calls
// this.
Bytes Raw(const std::string& name)
{
    return testsupport::ReadWholeFile(*testsupport::CorpusPath("raw/" + name));
}

TEST(PackNodeCorpus, EveryRawResourceComesBackWhole)
{
    if (!testsupport::CorpusPath(""))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    const std::pair<const char*, std::uint32_t> files[] = {
        {"TPRP.res", restype::TPRP}, {"TRCN.res", restype::TRCN}, {"STR#.res", restype::STR},
        {"BCON.res", restype::BCON}, {"OBJD.res", restype::OBJD}, {"GLOB.res", restype::GLOB},
        {"NREF.res", kNREF}, {"OBJf.res", restype::OBJf},
    };
    for (const auto& [name, type] : files) {
        const Bytes data = Raw(name);
        ASSERT_FALSE(data.empty()) << name;
        auto item = ItemWith(type, data);
        auto node = DecoderFor(type);
        node->LoadNode(item.get());
        ASSERT_TRUE(node->HasContent()) << name;
        EXPECT_TRUE(node->GetUnparsedTail().empty()) << name << ": the records cover the body";
        EXPECT_EQ(node->RebuildNodeBytes(), data) << name;
        // Storing without an edit must write the same bytes that were loaded; the rebuild above
        // did not touch the item.
        ASSERT_TRUE(node->StoreNode(true, false)) << name;
        EXPECT_EQ(Stored(*item), data) << name;
    }
}

TEST(PackNodeCorpus, TheRawResourcesReadAsTheirLayoutsSay)
{
    if (!testsupport::CorpusPath(""))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    {
        PackNodeTPRP node;
        auto item = ItemWith(restype::TPRP, Raw("TPRP.res"));
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetParamCount(), 1u);
        EXPECT_EQ(node.GetRecordCount(0), 1);
        // The left side counts the records parsed from the body, the right side is the number
        // stated in the header. List 0 holds the parameters and list 1 the locals.
        EXPECT_EQ(node.GetRecordCount(1), static_cast<int>(node.GetLocalCount()));
        EXPECT_EQ(node.GetLabel(true, 0), "age");
        // The last local is found only if the parse kept in step through every length byte before
        // it.
        EXPECT_EQ(node.GetLabel(false, static_cast<int>(node.GetLocalCount()) - 1), "npcType");
    }
    {
        PackNodeTRCN node;
        auto item = ItemWith(restype::TRCN, Raw("TRCN.res"));
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetRecordCount(0), static_cast<int>(node.GetLabelCount()));
        EXPECT_FALSE(node.GetLabelText(0).empty());
    }
    {
        PackNodeSTR node;
        auto item = ItemWith(restype::STR, Raw("STR#.res"));
        node.LoadNode(item.get());
        std::string value, description;
        ASSERT_TRUE(node.GetString(1, 0, value, description));
        EXPECT_EQ(value, "Job Type");
        EXPECT_EQ(node.GetStringCount(), node.GetRecordCount(1));
    }
    {
        PackNodeBCON node;
        auto item = ItemWith(restype::BCON, Raw("BCON.res"));
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetRecordCount(0), node.GetConstantCount());
    }
    {
        PackNodeGLOB node;
        auto item = ItemWith(restype::GLOB, Raw("GLOB.res"));
        node.LoadNode(item.get());
        std::string name, id;
        ASSERT_TRUE(node.GetGroupName(name, id));
        EXPECT_EQ(name, "JobDataGlobals");
        EXPECT_EQ(id, "0x7F8F4EB6");
    }
    {
        PackNodeNREF node;
        auto item = ItemWith(kNREF, Raw("NREF.res"));
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetName(), "JobData_Science");
    }
    {
        PackNodeOBJf node;
        auto item = ItemWith(restype::OBJf, Raw("OBJf.res"));
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetEntryCount(), 55u);
        EXPECT_EQ(node.GetRecordCount(0), 55);
        std::string name, guardian, action, description;
        ASSERT_TRUE(node.DescribeEntry(1, 0, 0, "", name, guardian, action, description));
        EXPECT_EQ(name, "main");
        // Only the number and the space after it are compared, as the text that follows depends on
        // names.
        EXPECT_EQ(guardian.substr(0, 7), "0x0000 ");
        EXPECT_EQ(action.substr(0, 7), "0x2001 ");
    }
    {
        const Bytes data = Raw("OBJD.res");
        PackNodeOBJD node;
        auto item = ItemWith(restype::OBJD, data);
        node.LoadNode(item.get());
        ObjdGuids guids{};
        ASSERT_TRUE(node.GetGuids(guids));
        // The GUIDs are checked against the raw DWORDs at their offsets, 92 for the first and 208
        // for the one at index 6.
        EXPECT_EQ(guids[0], Dword(data, 92));
        EXPECT_EQ(guids[6], Dword(data, 208));
        ObjdFieldText field;
        std::string description;
        ASSERT_TRUE(node.DescribeField(94, field, description));
        // The text starts at 284, after its length DWORD at 280, and is capped by the bytes that
        // remain. In 300 bytes of data a stated length of 40 would give a value of 16 bytes.
        EXPECT_EQ(field.value.size(), std::min<std::size_t>(Dword(data, 280), data.size() - 284));
    }
}

} // namespace

namespace {

// Adding a parameter label to a real TPRP inserts one byte 1 into its footer, after the
// footer's first DWORD and the bytes of the parameters before it; deleting a parameter takes
// its byte out; every other footer byte stays as the file had it.
TEST(PackNodeCorpus, ParameterLabelsChangeOnlyTheirOwnByteOfARealFooter)
{
    if (!testsupport::CorpusPath(""))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    ScriptedInteraction port;
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(*testsupport::CorpusPath("labels-private.package"), false));
    package.LoadAllItems(0, restype::TPRP, 0, 0, false);
    int checked = 0;
    // Stops after 500 usable resources, as rows that are skipped do not count.
    for (int row = 0; row < package.GetRowCount() && checked < 500; ++row) {
        PackItem& item = *package.GetItemAt(row);
        const Bytes original = Stored(item);
        PackNodeTPRP node;
        node.LoadNode(&item);
        // With two or more parameters the byte for an added one and the byte of the first one are
        // at different offsets, so mixing them up cannot go unnoticed.
        if (!node.HasContent() || node.GetParamCount() < 2)
            continue;
        ++checked;
        const std::uint32_t params = node.GetParamCount();
        const auto footerSpan = node.GetPieceData(PackNode::PIECE_FOOTER);
        // Copied because the edits below change the node's footer, while the comparisons need it
        // as it was loaded.
        const Bytes footer(footerSpan.begin(), footerSpan.end());
        const std::string where = "row " + std::to_string(row);

        // The index equals the parameter count, one past the last parameter, so this adds a label.
        ASSERT_TRUE(node.SetLabel(static_cast<int>(params), true, "added")) << where;
        Bytes grown = footer;
        // With 3 parameters the new byte goes in at offset 7: 4 for the first DWORD and 3 for the
        // parameters already there.
        grown.insert(grown.begin() + 4 + params, 1);
        const auto afterAdd = node.GetPieceData(PackNode::PIECE_FOOTER);
        EXPECT_EQ(Bytes(afterAdd.begin(), afterAdd.end()), grown) << where;
        ASSERT_TRUE(node.DeleteLabel(static_cast<int>(params), true)) << where;
        EXPECT_EQ(node.RebuildNodeBytes(), original) << where << ": added and deleted, the bytes are the file's";

        // The add and delete above cancelled out, so this starts from the loaded state again and
        // the original footer is still the right base.
        ASSERT_TRUE(node.DeleteLabel(0, true)) << where;
        Bytes shrunk = footer;
        shrunk.erase(shrunk.begin() + 4);
        const auto afterDelete = node.GetPieceData(PackNode::PIECE_FOOTER);
        EXPECT_EQ(Bytes(afterDelete.begin(), afterDelete.end()), shrunk) << where;
    }
    // Without this the test would pass on a package where hardly any row qualified.
    EXPECT_GE(checked, 100);
}

} // namespace
