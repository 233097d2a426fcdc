#include "core/PackResource.h"

#include "core/CUtilFile.h"
#include "core/CUtilPrompt.h"
#include "core/GuardedBlock.h"
#include "core/PackageRewriter.h"
#include "platform/UserInteraction.h"

std::string PackResource::SaveBufferAs(std::span<const std::uint8_t> bytes, const std::string& description,
                                       const std::string& extension)
{
    if (bytes.empty())
        return {};
    const auto chosen = platform::ChooseFile(platform::FileChoice{false, CUtil::MakeFileFilter(description, extension),
                                                                  extension, std::string(), 6});
    if (!chosen || chosen->empty())
        return {};
    const std::string path = CUtil::SanitizeFileNameInPath(*chosen, false);
    // A file that could not be written is no success: the path is given only when it was.
    const bool written = RunFileGuarded([&] {
        PackageRewriter writer(path);
        writer.AddBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        writer.Commit();
    });
    return written ? path : std::string();
}
