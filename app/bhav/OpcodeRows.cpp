/*
 * Builds lists of opcode rows, each pairing an id written as text with a name. Primitive, global
 * and semi-global ids come from a position in a name table, while private ids are the instance
 * numbers of BHAV items read from a package file. Each function fills a fresh vector and shares no
 * state with the others.
 */
#include "app/bhav/OpcodeRows.h"

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/format/DbpfFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/ResourceTypes.h"
#include "res/StringIds.h"
#include "resources/NameTables.h"
#include "resources/PackMap.h"
#include "tables/SemiBHavLabelTables.h"

namespace app {
namespace {

std::string IdText(std::uint32_t id)
{
    return CUtil::LoadFormat(IDS_HEX_0X, id);
}

} // namespace

std::vector<OpcodeRow> PrimitiveOpcodeRows()
{
    std::vector<OpcodeRow> rows;
    rows.reserve(PrimitiveNames.size());
    // The index is the opcode, so a blank name still keeps its row and later ids do not shift.
    for (std::uint32_t i = 0; i < PrimitiveNames.size(); ++i)
        rows.emplace_back(IdText(i), std::string(PrimitiveNames[i]));
    return rows;
}

std::vector<OpcodeRow> GlobalOpcodeRows()
{
    const auto maps = PackMap::GetMaps();
    std::vector<OpcodeRow> rows;
    rows.reserve(kGlobalBHavCount);
    // The row count is fixed; an index past the loaded names gets an empty label.
    for (std::size_t i = 0; i < kGlobalBHavCount; ++i)
        rows.emplace_back(IdText(kFirstGlobalTree + static_cast<std::uint32_t>(i)),
                          i < maps->GlobalBHavNames.size() ? maps->GlobalBHavNames[i].label : std::string());
    return rows;
}

std::vector<OpcodeRow> SemiGlobalOpcodeRows(std::uint32_t semiGlobalGroup)
{
    std::vector<OpcodeRow> rows;
    // These groups return no rows before any table is looked up.
    if (semiGlobalGroup == 0 || semiGlobalGroup == dbpf::kGroupGlobal || semiGlobalGroup == dbpf::kGroupLocal)
        return rows;
    const std::vector<tables::tagSemiBHavRec> table = tables::GetSemiGlobalTable(semiGlobalGroup);
    rows.reserve(table.size());
    // Table order matters: the third entry becomes kFirstSemiGlobalTree + 2.
    for (std::size_t i = 0; i < table.size(); ++i)
        rows.emplace_back(IdText(tables::kFirstSemiGlobalTree + static_cast<std::uint32_t>(i)), table[i].label);
    return rows;
}

std::vector<OpcodeRow> PrivateOpcodeRows(std::uint32_t group, const std::string& packagePath)
{
    std::vector<OpcodeRow> rows;
    // A package of its own: the trees as last saved, whatever the frame holds unsaved.
    PackFile package;
    // The checks run left to right, so validity is asked only after a successful open. Failure
    // looks the same to the caller as a group without trees.
    if (packagePath.empty() || !CUtil::FileExists(packagePath) || !package.OpenPackage(packagePath, false) ||
        !package.IsPackageValid())
        return rows;
    // A row needs the name alone: no tree is decoded past its name field, nor held.
    package.ForEachItemName(restype::BHAV, group, 0, [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
        rows.emplace_back(IdText(item->GetInstance()), item->GetName());
        return true;
    });
    return rows;
}

} // namespace app
