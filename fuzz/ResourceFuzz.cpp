// Gives any bytes to each decoder as a resource of its type, as opening a damaged or strange
// resource in the editor does: the first byte picks the type, the rest is the resource. What
// decodes is rebuilt and decoded again, stored into its item and decoded from there, every
// instruction of a tree is described and the property views are filled. The sanitizers catch any read or write outside the
// buffers; nothing may crash or hang.
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/package/PackItem.h"
#include "fuzz/DecoderChecks.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "resources/PackMap.h"
#include "resources/PackNodeBHAV.h"
#include "tables/SemiBHavLabelTables.h"

namespace {

// The resources the first byte picks from. A property set has no type of its own: the XML pane
// shows any item whose data begins as CPF or XML, so those two come with the start that makes
// them one.
struct FuzzedKind {
    std::uint32_t type;
    std::string_view start;
};
constexpr std::array<FuzzedKind, 19> kKinds = {{
    {0x42484156, ""}, // BHAV
    {0x54505250, ""}, // TPRP
    {0x5452434E, ""}, // TRCN
    {0x53545223, ""}, // STR#
    {0x43545353, ""}, // CTSS
    {0x54544173, ""}, // TTAs
    {0x42434F4E, ""}, // BCON
    {0x4F424A44, ""}, // OBJD
    {0x43415453, ""}, // CATS
    {0x46574156, ""}, // FWAV
    {0x474C4F42, ""}, // GLOB
    {0x4E524546, ""}, // NREF
    {0x50544250, ""}, // PTBP
    {0xE86B1EEF, ""}, // CLST
    {0x54544142, ""}, // TTAB
    {0x4F424A66, ""}, // OBJf
    {0xEBFEE33F, std::string_view("\xE0\x50\xE7\xCB", 4)}, // a Sim's DNA as CPF
    {0xEBFEE33F, "<?xml version="},                           // and as XML
    {facial::kFacialStructureType, ""},
}};

// A settings file and data folder of the fuzzer's own, the name tables and the describer.
void SetUpOnce()
{
    static QTemporaryDir folder;
    platform::SetProfileFolder(folder.filePath("profile").toStdString());
    platform::SetDataFolder(folder.filePath("data").toStdString());
    platform::SetUserInteraction(std::make_shared<fuzzcheck::SilentPort>());
    tables::LoadSemiGlobalLabels();
    PackMap::BuildNameMaps();
    bhavtext::InstallBhavDescriber();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (SetUpOnce(), true);
    (void)ready;
    if (size == 0)
        return 0;
    const FuzzedKind& kind = kKinds[data[0] % kKinds.size()];
    const std::uint32_t type = kind.type;
    PackItem item;
    tagBASICITEMSTRUCT entry;
    entry.type = type;
    entry.group = 0x7F000001;
    entry.instance = 0x1001;
    item.SetFromEntry(entry);
    std::vector<std::uint8_t> bytes(kind.start.begin(), kind.start.end());
    bytes.insert(bytes.end(), data + 1, data + size);
    item.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));

    if (type == facial::kFacialStructureType) {
        platform::SuperGrid grid;
        FillFacialStructureGrid(item.GetData(), grid);
        return 0;
    }
    auto decoder = fuzzcheck::DecoderForItem(item);
    if (!decoder)
        return 0;
    decoder->LoadNode(&item);
    if (!decoder->HasContent())
        return 0;
    fuzzcheck::ExpectRebuiltBytesDecodeTheSame(*decoder, item);
    fuzzcheck::ShowProperties(*decoder, item);
    if (type == kKinds[0].type) {
        const auto& tree = static_cast<const PackNodeBHAV&>(*decoder);
        for (int i = 0; i < tree.GetInstructionCount(); ++i)
            tree.DescribeInstruction(i);
    }
    // What the editor stores into the item decodes from there to the same records.
    const auto before = fuzzcheck::Decoded(*decoder);
    if (decoder->StoreNode(false, false)) {
        auto again = fuzzcheck::DecoderForItem(item);
        if (!again)
            __builtin_trap();
        again->LoadNode(&item);
        if (!again->HasContent() || fuzzcheck::Decoded(*again) != before)
            __builtin_trap();
    }
    return 0;
}
