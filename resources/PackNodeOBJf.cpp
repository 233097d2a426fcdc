#include "resources/PackNodeOBJf.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"
#include "res/StringIds.h"
#include "resources/NodeFields.h"
#include "resources/PackMap.h"
#include "tables/ObjfFunctionTable.h"

namespace {

constexpr std::uint32_t kOffCount = 76;
constexpr std::uint32_t kOffGuardian = 0;
constexpr std::uint32_t kOffAction = 2;

std::string TreeText(std::uint16_t id, std::uint32_t semiGlobalGroup, std::uint32_t group,
                     const std::string& packagePath)
{
    return CUtil::LoadFormat(IDS_HEX_WORD_0X, id) + " \"" +
           PackMap::GetBhavName(id, semiGlobalGroup, group, packagePath) + "\"";
}

} // namespace

bool PackNodeOBJf::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    return ParseSizedRecord(body, offset, objf::kEntrySize);
}

std::uint32_t PackNodeOBJf::GetEntryCount() const
{
    return nodefields::Read<std::uint32_t>(GetPieceData(PIECE_HEADER), kOffCount).value_or(0);
}

std::uint32_t PackNodeOBJf::GetHeldEntryCount() const
{
    return std::min(GetEntryCount(), static_cast<std::uint32_t>(GetRecordCount(0)));
}

bool PackNodeOBJf::SetEntryCount(std::uint32_t count)
{
    if (!nodefields::Write(MutableHeader(), kOffCount, count))
        return false;
    MarkModified();
    return true;
}

bool PackNodeOBJf::IncrementEntryCount()
{
    // A count that cannot grow is not wrapped back to 0.
    const std::uint32_t count = GetEntryCount();
    return count != UINT32_MAX && SetEntryCount(count + 1);
}

tagNODEDATASTRUCT PackNodeOBJf::MakeEntryRecord(std::uint16_t guardian, std::uint16_t action)
{
    tagNODEDATASTRUCT record;
    nodefields::Append(record.data, guardian);
    nodefields::Append(record.data, action);
    return record;
}

bool PackNodeOBJf::SetEntry(int i, std::uint16_t guardian, std::uint16_t action)
{
    if (GetPieceSize(PIECE_HEADER) < objf::kHeaderSize)
        return false;
    if (IsValidRecord(0, i))
        return SetRecord(0, i, MakeEntryRecord(guardian, action));
    return AddRecord(0, MakeEntryRecord(guardian, action)) >= 0 && IncrementEntryCount();
}

bool PackNodeOBJf::DescribeEntry(int i, std::uint32_t semiGlobalGroup, std::uint32_t group,
                                 const std::string& packagePath, std::string& functionName,
                                 std::string& guardianText, std::string& actionText, std::string& description) const
{
    const auto record = GetRecordData(0, i);
    const auto guardian = nodefields::Read<std::uint16_t>(record, kOffGuardian);
    const auto action = nodefields::Read<std::uint16_t>(record, kOffAction);
    if (!guardian || !action)
        return false;
    const bool known = static_cast<std::size_t>(i) < tables::kObjfFunctionCount;
    functionName = known ? tables::ObjfFunctionTable[static_cast<std::size_t>(i)].name : "";
    description = known ? tables::ObjfFunctionTable[static_cast<std::size_t>(i)].description : "";
    guardianText = TreeText(*guardian, semiGlobalGroup, group, packagePath);
    actionText = TreeText(*action, semiGlobalGroup, group, packagePath);
    return true;
}
