/*
 * Saves a byte block to a file picked in a dialog, and turns an item into label and value texts. A
 * save goes from the file choice through name clean-up to a guarded write, and an empty string
 * stands for each way it can end without success. The property rows come from the item's getters,
 * with type and group names looked up in a name source that may be absent.
 */
#include "core/package/PackResource.h"

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/package/PackItem.h"
#include "core/format/PackNames.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"
#include "core/util/CUtilPrompt.h"
#include "core/util/GuardedBlock.h"
#include "core/files/PackageRewriter.h"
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
    // The cleaned path is the one written and returned, so it can differ from the one chosen.
    const std::string path = CUtil::SanitizeFileNameInPath(*chosen, false);
    // A file that could not be written is no success: the path is given only when it was.
    const bool written = RunFileAccessGuarded([&] {
        PackageRewriter writer(path);
        writer.SetOutcomeText(CUtil::LoadString(IDS_FILE_LEFT_AS_IT_WAS));
        writer.AddBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        writer.Commit();
    });
    return written ? path : std::string();
}

std::vector<std::pair<std::string, std::string>> PackResource::ItemProperties(const PackItem& item)
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (!item.HasData())
        return rows;
    const auto names = GetPackNameSource();
    // The fallback text covers both a missing name source and a type the source has no name for.
    const std::string typeName =
        (names ? names->GetTypeName(item.GetType()) : std::nullopt).value_or(CUtil::LoadString(IDS_UNKNOWN_TYPE));
    // This name goes with the semi-global group in row 500; the plain group in row 493 is shown as
    // a bare number.
    const std::string groupName = (names ? names->GetGroupName(item.GetSemiGlobalGroup()) : std::nullopt)
                                      .value_or(CUtil::LoadString(IDS_UNKNOWN_GROUP));
    const std::string byte = CUtil::LoadString(IDS_PROPERTY_BYTE);
    // A size of 256 gives "0x100 (256) " followed by the loaded byte text.
    auto sized = [&](std::uint32_t size) { return CUtil::FormatText("0x%X (%u) ", size, size) + byte; };
    auto both = [](std::uint32_t value) { return CUtil::FormatText("0x%X (%u)", value, value); };
    auto hex = [](std::uint32_t value) { return CUtil::FormatText("0x%08X", value); };
    // Each number is the string id of a label, loaded in the loop below; rows come out in array
    // order, not id order.
    const std::pair<int, std::string> values[] = {
        {497, item.GetName()},
        {492, item.GetFileName()},
        {491, CUtil::LoadString(item.IsCompressed() ? IDS_PROPERTY_YES : IDS_PROPERTY_NO)},
        {502, CUtil::FormatText("0x%08X (%s)", item.GetType(), typeName)},
        {493, hex(item.GetGroup())},
        {494, hex(item.GetInstance())},
        {495, hex(item.GetInstanceHigh())},
        {501, sized(item.GetStoredSize())},
        {503, sized(item.GetSize())},
        {499, both(item.GetOffset())},
        {496, both(item.GetOffsetInIndex())},
        {500, CUtil::FormatText("0x%08X (%s)", item.GetSemiGlobalGroup(), groupName)},
    };
    for (const auto& [label, value] : values)
        rows.emplace_back(CUtil::LoadString(label), value);
    return rows;
}
