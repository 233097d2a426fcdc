#include "resources/Decoders.h"

#include <algorithm>

#include "core/package/PackItem.h"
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

namespace decoders {

namespace {
template <typename T>
std::unique_ptr<PackNode> Make()
{
    return std::make_unique<T>();
}
} // namespace

const std::vector<DecoderKind>& DecoderKinds()
{
    static const std::vector<DecoderKind> kinds = {
        {"BHAV", {0x42484156}, false, Make<PackNodeBHAV>},
        {"TPRP", {0x54505250}, false, Make<PackNodeTPRP>},
        {"TRCN", {0x5452434E}, false, Make<PackNodeTRCN>},
        {"STR#", {0x53545223, 0x43545353, 0x54544173}, false, Make<PackNodeSTR>},
        {"BCON", {0x42434F4E}, false, Make<PackNodeBCON>},
        {"OBJD", {0x4F424A44}, false, Make<PackNodeOBJD>},
        {"CATS", {0x43415453, 0x46574156}, false, Make<PackNodeCATS>},
        {"GLOB", {0x474C4F42}, false, Make<PackNodeGLOB>},
        {"NREF", {0x4E524546, 0x50544250}, false, Make<PackNodeNREF>},
        {"CLST", {0xE86B1EEF}, false, Make<PackNodeCLST>},
        {"TTAB", {ttab::kType}, false, Make<PackNodeTTAB>},
        {"OBJf", {0x4F424A66}, false, Make<PackNodeOBJf>},
        {"CPF", {0xEBCF3E27}, true, Make<PackNodeCPF>},
        {"XML", {0xEBFEE33F}, true, Make<PackNodeXML>},
    };
    return kinds;
}

std::unique_ptr<PackNode> NewDecoderFor(std::uint32_t type)
{
    for (const DecoderKind& kind : DecoderKinds())
        if (!kind.byData && std::find(kind.types.begin(), kind.types.end(), type) != kind.types.end())
            return kind.make();
    return nullptr;
}

std::unique_ptr<PackNode> NewDecoderForItem(const PackItem& item)
{
    if (auto decoder = NewDecoderFor(item.GetType()))
        return decoder;
    if (item.IsCpf())
        return std::make_unique<PackNodeCPF>();
    if (item.IsXml())
        return std::make_unique<PackNodeXML>();
    return nullptr;
}

} // namespace decoders
