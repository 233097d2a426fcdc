/*
 * Turns an item's type and traits into the list of panes to notify, without posting anything
 * itself. The tests run from the specific to the general: known types first, then image types,
 * then XML or CPF content, and last the TTAB flag. The first match returns, so their order decides
 * which pane wins.
 */
#include "app/ItemDispatch.h"

#include <algorithm>
#include <array>

#include "platform/WindowIds.h"

namespace app {
namespace {

constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kCTSS = 0x43545353, kTTAs = 0x54544173,
                        kBCON = 0x42434F4E, kNREF = 0x4E524546, kPTBP = 0x50544250, kTPRP = 0x54505250,
                        kTRCN = 0x5452434E, kCATS = 0x43415453, kFWAV = 0x46574156, kGLOB = 0x474C4F42,
                        kCLST = 0xE86B1EEF, kOBJD = 0x4F424A44, kOBJf = 0x4F424A66, kTTAB = 0x54544142,
                        kFacialStructure = 0xCCCEF852;

// The size must match the list: with fewer values the rest would be filled with zeros, and type 0
// would then count as an image.
constexpr std::array<std::uint32_t, 16> kImageTypes = {0x856DDBAC, 0x2C30E040, 0x2C43CBD4, 0x2C488BCA,
                                                       0x8C31125E, 0x8C311262, 0xAC2950C1, 0xCC30CDF8,
                                                       0xCC44B5EC, 0xCC489E46, 0xCC48C51F, 0xEC3126C4,
                                                       0x0C7E9A76, 0x4D533EDD, 0x8C3CE95A, 0x424D505F};

} // namespace

const std::vector<std::uint16_t>& InformationPanes()
{
    static const std::vector<std::uint16_t> panes = {platform::IDW_ITEM_VIEW_TITLE, platform::IDW_ITEM_RESOURCE_VIEW,
                                                     platform::IDW_RESOURCE_EDIT};
    return panes;
}

ItemRoute RouteItem(const ItemTraits& item)
{
    using namespace platform;
    ItemRoute route;
    auto post = [&](std::uint16_t window, std::uint32_t type) { route.posts.push_back({window, type}); };
    const std::uint32_t type = item.type;
    switch (type) {
    case kBHAV:
        // Two to four posts, depending on the two settings. The label list is told TPRP, not BHAV.
        post(IDW_PLUGIN_BHAV_FORM, kBHAV);
        post(IDW_ITEM_EDIT, kBHAV);
        if (!item.noTreeAutoRefresh)
            post(IDW_ITEM_TREE_VIEW, kBHAV);
        if (!item.noLabelAutoRefresh)
            post(IDW_PLUGIN_BHAV_TPRP_LIST, kTPRP);
        return route;
    case kSTR:
    case kCTSS:
    // All three types are announced as STR, whereas the types of the next group keep their own.
    case kTTAs: post(IDW_PLUGIN_STR_VIEW, kSTR); return route;
    case kBCON:
    case kTPRP:
    case kTRCN: post(IDW_PLUGIN_STR_VIEW, type); return route;
    case kNREF:
    case kPTBP: post(IDW_PLUGIN_STR_VIEW, kNREF); return route;
    case kCATS:
    case kFWAV: post(IDW_PLUGIN_STR_VIEW, kCATS); return route;
    case kGLOB: post(IDW_PLUGIN_GLOB_FORM, type); return route;
    case kCLST: post(IDW_PLUGIN_CLST, type); return route;
    case kOBJD:
        post(IDW_PLUGIN_OBJD, type);
        post(IDW_PLUGIN_OBJD_LIST, type);
        return route;
    case kOBJf: post(IDW_PLUGIN_OBJF_LIST, type); return route;
    default: break;
    }
    // Checked before the content flags, so an image type goes to the image form even if isXml or
    // isCpf is set.
    if (std::find(kImageTypes.begin(), kImageTypes.end(), type) != kImageTypes.end()) {
        post(IDW_PLUGIN_IMG_FORM, type);
        return route;
    }
    // The property test comes before TTAB: a TTAB whose data were XML or CPF is shown as such.
    if (type != kFacialStructure && (item.isXml || item.isCpf)) {
        post(IDW_PLUGIN_XML_FORM, type);
        return route;
    }
    // Reached with no posts. An unknown type thus leaves with an empty route, as does
    // kFacialStructure whatever its flags say; only a TTAB that is neither XML nor CPF sets the
    // flag.
    route.extractPieces = type == kTTAB;
    return route;
}

} // namespace app
