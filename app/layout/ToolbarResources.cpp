/*
 * Finds toolbar descriptions by id and splits command strings at their first line break.
 */
#include "app/layout/ToolbarResources.h"

#include <array>

#include "app/layout/TabResources.h"
#include "core/util/CUtilFormat.h"

namespace app {
namespace {

// The images are 16 x 16 pixels, drawn by res/toolbars/draw_toolbars.py.
const std::array<ToolbarResource, 2> kToolbars = {{
    {kMainToolbar, 16, 16, {795, 142, 143, 0, 139, 141, 137, 140, 0, 57607, 57664, 138}},
    {kListToolbar, 16, 16, {146, 147}},
}};

} // namespace

// The result points into a static table, so the caller must not delete it.
const ToolbarResource* FindToolbarResource(int id)
{
    for (const ToolbarResource& bar : kToolbars)
        if (bar.id == id)
            return &bar;
    return FindTabStrip(id);
}

// Later breaks stay in the label: "a\nb\nc" gives the prompt "a" and the label "b\nc".
CommandText SplitCommandString(const std::string& text)
{
    const auto lineBreak = text.find('\n');
    if (lineBreak == std::string::npos)
        return {text, {}};
    return {text.substr(0, lineBreak), text.substr(lineBreak + 1)};
}

CommandText LoadCommandText(int command)
{
    return SplitCommandString(CUtil::LoadString(command));
}

// Unlike the label from SplitCommandString, the text is not empty for a string without a break:
// "Open" stays "Open".
std::string ListToolbarLabel(const std::string& text)
{
    const auto lineBreak = text.find('\n');
    return lineBreak == std::string::npos ? text : text.substr(lineBreak + 1);
}

} // namespace app
