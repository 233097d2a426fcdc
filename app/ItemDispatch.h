#pragma once
// Which editor panes a selected item goes to, by its resource type and data: the
// UWM_SHOW_ITEM messages the main frame posts, with the type each pane is told. Plain
// routing, so every rule is tested without a pane.

#include <cstdint>
#include <vector>

namespace app {

struct ShowItemPost {
    std::uint16_t window;
    std::uint32_t type; // the wParam: the type the pane shows the item as
    bool operator==(const ShowItemPost&) const = default;
};

struct ItemRoute {
    std::vector<ShowItemPost> posts;
    // A TTAB: its pieces are offered for extraction instead of a pane.
    bool extractPieces = false;
};

struct ItemTraits {
    std::uint32_t type = 0;
    bool isXml = false;
    bool isCpf = false;
    // The settings "No Tree Auto Refresh" and "No Label Auto Refresh".
    bool noTreeAutoRefresh = false;
    bool noLabelAutoRefresh = false;
};

ItemRoute RouteItem(const ItemTraits& item);

// The panes every selection reaches first (type 0, row 0): title, properties, resource editor.
const std::vector<std::uint16_t>& InformationPanes();

} // namespace app
