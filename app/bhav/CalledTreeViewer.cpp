/*
 * Keeps one viewer for the whole program, which the setter replaces and the getter reads.
 */
#include "app/bhav/CalledTreeViewer.h"

#include "platform/SharedValue.h"

namespace app {
namespace {

platform::SharedValue<CalledTreeViewer>& Viewer()
{
    // Constructed on first use, so even a static initialiser elsewhere can install a viewer.
    static platform::SharedValue<CalledTreeViewer> viewer;
    return viewer;
}

} // namespace

void SetCalledTreeViewer(CalledTreeViewer viewer)
{
    Viewer().Set(std::move(viewer));
}

CalledTreeViewer GetCalledTreeViewer()
{
    return Viewer().Get();
}

} // namespace app
