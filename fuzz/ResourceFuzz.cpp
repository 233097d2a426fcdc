// Gives any bytes to each decoder as a resource of its type, as opening a damaged or strange
// resource in the editor does: the first byte picks the type, the rest is the resource. What
// decodes is rebuilt and decoded again, stored into its item and decoded from there, and every
// instruction of a tree is described. The sanitizers catch any read or write outside the
// buffers; nothing may crash or hang.
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/PackItem.h"
#include "fuzz/DecoderChecks.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "resources/PackMap.h"
#include "resources/PackNodeBHAV.h"
#include "tables/SemiBHavLabelTables.h"

namespace {

// BHAV, TPRP, TRCN, STR#, CTSS, TTAs, BCON, OBJD, CATS, FWAV, GLOB, NREF, PTBP, CLST, TTAB.
constexpr std::array<std::uint32_t, 15> kTypes = {0x42484156, 0x54505250, 0x5452434E, 0x53545223, 0x43545353,
                                                  0x54544173, 0x42434F4E, 0x4F424A44, 0x43415453, 0x46574156,
                                                  0x474C4F42, 0x4E524546, 0x50544250, 0xE86B1EEF, 0x54544142};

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
    const std::uint32_t type = kTypes[data[0] % kTypes.size()];
    PackItem item;
    tagBASICITEMSTRUCT entry;
    entry.type = type;
    entry.group = 0x7F000001;
    entry.instance = 0x1001;
    item.SetFromEntry(entry);
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    item.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));

    auto decoder = fuzzcheck::DecoderFor(type);
    decoder->LoadNode(&item);
    if (!decoder->HasContent())
        return 0;
    fuzzcheck::ExpectRebuiltBytesDecodeTheSame(*decoder, item);
    if (type == kTypes[0]) {
        const auto& tree = static_cast<const PackNodeBHAV&>(*decoder);
        for (int i = 0; i < tree.GetInstructionCount(); ++i)
            tree.DescribeInstruction(i);
    }
    // What the editor stores into the item decodes from there to the same records.
    const auto before = fuzzcheck::Decoded(*decoder);
    if (decoder->StoreNode(false, false)) {
        auto again = fuzzcheck::DecoderFor(type);
        again->LoadNode(&item);
        if (!again->HasContent() || fuzzcheck::Decoded(*again) != before)
            __builtin_trap();
    }
    return 0;
}
