#pragma once
// The tab strips of the tabbed panes, described the way a toolbar resource describes its buttons:
// the strip's command ids in tab order give each tab its caption (the string of that id) and the
// strip's images give its icon (":/tabs/<strip>-<tab index>.png").

#include <vector>

#include <QIcon>
#include <QString>

#include "app/layout/ToolbarResources.h"

namespace app {

// A strip is described as a toolbar is; a separator makes no tab.
using TabStripResource = ToolbarResource;

// nullptr for an id that names no strip.
const TabStripResource* FindTabStrip(int toolbarId);

struct TabInfo {
    QString caption;
    QIcon icon;
};

// The number of tabs a strip makes (its buttons but the separators); 0 for no strip.
int CountTabs(int toolbarId);
// Empty for an id that names no strip.
std::vector<TabInfo> LoadTabs(int toolbarId);
// Separators are skipped and do not count: the images are numbered by tab, not by button.
std::vector<TabInfo> LoadTabs(const TabStripResource& strip);

} // namespace app
