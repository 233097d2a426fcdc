#include "app/layout/TabResources.h"

#include <algorithm>
#include <array>

#include "app/layout/AlphaImageList.h"
#include "core/util/CUtilFormat.h"

// Q_INIT_RESOURCE cannot be used inside a namespace. The images live in a static library, whose
// resource object the linker would drop since nothing refers to it by name.
static void InitTabImages()
{
    Q_INIT_RESOURCE(tabs);
}

namespace app {
namespace {

// The images are 16 x 16 pixels, one per tab, drawn by res/tabs/draw_icons.py.
const std::array<TabStripResource, 8> kTabStrips = {{
    {106, 16, 16, {149, 150, 151, 152, 153}},
    {109, 16, 16, {163, 164, 165, 166, 167, 168}},
    {110, 16, 16, {735, 736}},
    {112, 16, 16, {774, 775, 779, 780, 786, 788, 794, 802, 806, 934}},
    {114, 16, 16, {781, 782, 783}},
    {115, 16, 16, {784, 785}},
    {613, 16, 16, {803, 804, 805}},
    {872, 16, 16, {938, 939}},
}};

} // namespace

const TabStripResource* FindTabStrip(int toolbarId)
{
    const auto found = std::find_if(kTabStrips.begin(), kTabStrips.end(),
                                     [toolbarId](const TabStripResource& strip) { return strip.id == toolbarId; });
    return found == kTabStrips.end() ? nullptr : &*found;
}

std::vector<TabInfo> LoadTabs(int toolbarId)
{
    const TabStripResource* strip = FindTabStrip(toolbarId);
    return strip ? LoadTabs(*strip) : std::vector<TabInfo>();
}

int CountTabs(int toolbarId)
{
    const TabStripResource* strip = FindTabStrip(toolbarId);
    return strip ? static_cast<int>(std::count_if(strip->buttons.begin(), strip->buttons.end(),
                                                  [](int command) { return command != 0; }))
                 : 0;
}

std::vector<TabInfo> LoadTabs(const TabStripResource& strip)
{
    static const bool imagesReady = (InitTabImages(), true);
    (void)imagesReady;
    std::vector<TabInfo> tabs;
    for (const int command : strip.buttons) {
        if (command == 0)
            continue;
        const int image = static_cast<int>(tabs.size());
        // The hot and disabled looks are derived as the toolbars' are.
        CAlphaImageList images;
        images.Create(strip.imageWidth, strip.imageHeight, 1, 1);
        images.LoadAlphaBitmap(QImage(QStringLiteral(":/tabs/%1-%2.png").arg(strip.id).arg(image)));
        // The whole string is the caption: a tab has no tooltip part to split off.
        tabs.push_back({QString::fromStdString(CUtil::LoadString(command)), images.Icon(0)});
    }
    return tabs;
}

} // namespace app
