#include "resources/NameData.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "core/util/CUtilName.h"
#include "core/util/CUtilFormat.h"
#include "core/files/GameData.h"
#include "platform/DataFolder.h"

namespace {

std::string Hex(std::uint32_t value)
{
    return CUtil::FormatText("0x%08X", value);
}

// An empty text when the field is a usable name, else why not.
std::string CheckName(std::string_view field, const char* what)
{
    if (field.empty())
        return std::string("the ") + what + " is empty";
    if (!CUtil::IsUtf8(field))
        return std::string("the ") + what + " is not UTF-8 text";
    return {};
}


// Reads one file into a fresh table that starts as `table`; addRow puts one row in it as the
// file is read and says why it cannot (empty when it can), which ends the reading. The target
// changes only when every row was taken, so an invalid file leaves the shipped rows in place.
template <typename Table, typename AddRow>
void LoadTable(const std::string& folder, const char* file, const char* name, std::size_t columns, Table table,
               Table& target, std::vector<std::string>& messages, AddRow addRow)
{
    std::string error;
    const bool complete = gamedata::ReadRows(
        folder, file, name, columns, [&](gamedata::RowFields row, std::size_t) { return addRow(row, table); }, &error);
    if (!complete) {
        if (!error.empty())
            messages.push_back(std::move(error));
        return;
    }
    target = std::move(table);
}

void LoadGroupSemiGlobal(NameGameData& data, const std::string& folder)
{
    std::unordered_set<std::uint32_t> seen;
    LoadTable(folder, kGroupSemiGlobalFile, "group-semiglobal", 2, std::vector<tagGroupSemiRec>{}, data.GroupSemiGlobalTable,
              data.messages, [&](gamedata::RowFields row, std::vector<tagGroupSemiRec>& table) -> std::string {
                  const auto group = gamedata::Hex32(row[0]);
                  const auto semiGlobal = gamedata::Hex32(row[1]);
                  if (!group || !semiGlobal)
                      return "both groups must be written as 0x and 1 to 8 hexadecimal digits";
                  if (!seen.insert(*group).second)
                      return "the object group " + Hex(*group) + " is listed twice";
                  table.push_back({*group, *semiGlobal});
                  return {};
              });
}

void LoadGroupObjectNames(NameGameData& data, const std::string& folder)
{
    std::unordered_set<std::uint32_t> seen;
    LoadTable(folder, kGroupObjectNamesFile, "group-object-names", 2, std::vector<tagGroupObjectRec>{},
              data.GroupObjectNameTable, data.messages,
              [&](gamedata::RowFields row, std::vector<tagGroupObjectRec>& table) -> std::string {
                  const auto group = gamedata::Hex32(row[0]);
                  if (!group)
                      return "the group must be written as 0x and 1 to 8 hexadecimal digits";
                  if (auto why = CheckName(row[1], "name"); !why.empty())
                      return why;
                  if (!seen.insert(*group).second)
                      return "the group " + Hex(*group) + " is listed twice";
                  table.push_back({*group, std::string(row[1])});
                  return {};
              });
}

void LoadObjectGuids(NameGameData& data, const std::string& folder)
{
    LoadTable(folder, kObjectGuidsFile, "object-guids", 3, std::vector<tagObjectGuidRec>{}, data.ObjectGuidTable,
              data.messages, [](gamedata::RowFields row, std::vector<tagObjectGuidRec>& table) -> std::string {
                  const auto group = gamedata::Hex32(row[0]);
                  const auto guid = gamedata::Hex32(row[1]);
                  if (!group || !guid)
                      return "the group and the GUID must be written as 0x and 1 to 8 hexadecimal digits";
                  if (auto why = CheckName(row[2], "name"); !why.empty())
                      return why;
                  if (!table.empty() && ObjectNameLess(std::string(row[2]), table.back().name))
                      return "the rows are not sorted by name: \"" + std::string(row[2]) + "\" comes after \"" +
                             table.back().name + "\"";
                  table.push_back({*group, *guid, std::string(row[2])});
                  return {};
              });
}

void LoadGlobalBHavNames(NameGameData& data, const std::string& folder)
{
    LoadTable(folder, kGlobalBHavNamesFile, "global-bhav-names", 3, std::vector<tagGlobalBHavRec>(kGlobalBHavCount),
              data.GlobalBHavNames, data.messages,
              [](gamedata::RowFields row, std::vector<tagGlobalBHavRec>& table) -> std::string {
                  const auto tree = gamedata::Hex32(row[0]);
                  if (!tree || *tree < kFirstGlobalTree || *tree > kLastGlobalTree)
                      return "the tree id must be a hexadecimal number from 0x100 to 0x621";
                  const auto argCount = gamedata::Decimal(row[1], 5);
                  if (!argCount)
                      return "the argument count must be a decimal number from 0 to 5";
                  if (auto why = CheckName(row[2], "label"); !why.empty())
                      return why;
                  tagGlobalBHavRec& slot = table[*tree - kFirstGlobalTree];
                  if (!slot.label.empty())
                      return "the tree " + Hex(*tree) + " is listed twice";
                  slot = {*argCount, std::string(row[2])};
                  return {};
              });
}

} // namespace

bool ObjectNameLess(const std::string& a, const std::string& b)
{
    auto fold = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

NameGameData LoadNameGameData(const std::string& folder)
{
    NameGameData data;
    data.GroupSemiGlobalTable = ShippedGroupSemiGlobalTable();
    data.GroupObjectNameTable = ShippedGroupObjectNameTable();
    data.ObjectGuidTable = ShippedObjectGuidTable();
    data.GlobalBHavNames = ShippedGlobalBHavNames();
    LoadGroupSemiGlobal(data, folder);
    LoadGroupObjectNames(data, folder);
    LoadObjectGuids(data, folder);
    LoadGlobalBHavNames(data, folder);
    return data;
}
