/*
 * Keeps one chooser function for the whole program and runs it on request. SetOpcodeChooser must
 * have installed one before ChooseOpcode can build a request from an item and pass it on.
 */
#include "app/widgets/OpcodeChooser.h"

#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFormat.h"
#include "core/package/PackItem.h"
#include "platform/SharedValue.h"
#include "res/StringIds.h"

namespace app {
namespace {

platform::SharedValue<OpcodeChooser>& Chooser()
{
    static platform::SharedValue<OpcodeChooser> chooser;
    return chooser;
}

} // namespace

void SetOpcodeChooser(OpcodeChooser chooser)
{
    Chooser().Set(std::move(chooser));
}

OpcodeChooser GetOpcodeChooser()
{
    return Chooser().Get();
}

std::optional<OpcodeChoice> ChooseOpcode(const PackItem& item, std::uint16_t treeId)
{
    // A local copy, so the test and the call below use the same function even if another is
    // installed in between.
    const OpcodeChooser chooser = GetOpcodeChooser();
    if (!chooser) {
        CUtil::ShowNotAvailable("The opcode chooser");
        return std::nullopt;
    }
    OpcodeRequest request;
    request.caption = CUtil::LoadString(IDS_WIZARD_OPCODE);
    request.treeId = treeId;
    // Without data the request keeps its defaults: hasItem false, both groups 0, no path.
    if (item.HasData()) {
        request.hasItem = true;
        request.group = item.GetGroup();
        request.packagePath = item.GetFileName();
        request.semiGlobalGroup = item.GetSemiGlobalGroup();
    }
    return chooser(request);
}

} // namespace app
