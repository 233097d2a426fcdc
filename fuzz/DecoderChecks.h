#pragma once
// What the fuzz targets check of every decoder: the decoder for each resource the program
// knows (by its type, or by its data for property sets), what its views make of it, and that a decoded resource rebuilt from its records decodes again to the same
// records and rebuilds to the same bytes. A failed check traps, so that the fuzzer keeps the
// input.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/package/PackItem.h"
#include "platform/SuperGrid.h"
#include "platform/UserInteraction.h"
#include "resources/Decoders.h"
#include "resources/FacialStructure.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeCLST.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"
#include "resources/PackNodeTTAB.h"
#include "resources/PackNodeXML.h"

namespace fuzzcheck {

// Says nothing and agrees to nothing: the open's warnings are not what is tested.
class SilentPort final : public platform::UserInteraction {
public:
    int MessageBox(const std::string&, unsigned type) override { return platform::DecliningAnswer(type); }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}
};

// As the XML pane chooses: a type without a decoder of its own is a property set when its data
// is one.
inline std::unique_ptr<PackNode> DecoderForItem(const PackItem& item)
{
    return decoders::NewDecoderForItem(item);
}

// What the property views make of a decoded resource.
inline void ShowProperties(const PackNode& node, const PackItem& item)
{
    platform::SuperGrid grid;
    if (const auto* objf = dynamic_cast<const PackNodeOBJf*>(&node)) {
        std::string name, guardian, action, description;
        for (int i = 0; i < objf->GetRecordCount(0); ++i)
            objf->DescribeEntry(i, 0, item.GetGroup(), "", name, guardian, action, description);
    } else if (const auto* cpf = dynamic_cast<const PackNodeCPF*>(&node)) {
        cpf->FillPropertyGrid(grid);
    } else if (const auto* xml = dynamic_cast<const PackNodeXML*>(&node)) {
        xml->FillPropertyGrid(grid);
    }
}

// What a decoder holds: its pieces and every record of every list.
inline std::vector<std::vector<std::uint8_t>> Decoded(const PackNode& node)
{
    std::vector<std::vector<std::uint8_t>> parts;
    for (const int piece : {PackNode::PIECE_HEADER, PackNode::PIECE_FOOTER}) {
        const auto bytes = node.GetPieceData(piece);
        parts.emplace_back(bytes.begin(), bytes.end());
    }
    for (int list = 0; list < node.GetListCount(); ++list) {
        parts.push_back({static_cast<std::uint8_t>(list), static_cast<std::uint8_t>(node.GetRecordCount(list))});
        for (int i = 0; i < node.GetRecordCount(list); ++i) {
            const auto record = node.GetRecordData(list, i);
            parts.emplace_back(record.begin(), record.end());
        }
    }
    return parts;
}

// A resource decoded and rebuilt decodes again to the same records, and rebuilds to the same
// bytes: what the editor writes back is what it read.
inline void ExpectRebuiltBytesDecodeTheSame(const PackNode& node, const PackItem& item)
{
    const std::vector<std::uint8_t> rebuilt = node.RebuildNodeBytes();
    PackItem copy;
    copy.CopyFrom(item);
    copy.SetData(rebuilt, static_cast<std::uint32_t>(rebuilt.size()));
    auto again = DecoderForItem(copy);
    if (!again)
        __builtin_trap();
    again->LoadNode(&copy);
    if (!again->HasContent() || Decoded(*again) != Decoded(node) || again->RebuildNodeBytes() != rebuilt)
        __builtin_trap();
}

} // namespace fuzzcheck
