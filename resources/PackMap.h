#pragma once
// The name dictionaries: group ids, resource type ids, object GUIDs and behaviour-tree ids
// turned into names for the tree, the item list, the property pane, the decoders, the dumps
// and the instruction describer. PackMap holds no data; its operations are look-ups in one
// program-wide set of maps, filled by BuildNameMaps from the tables compiled in
// (resources/NameTables.h), the game data in the data folder (resources/NameData.h) and the
// semi-global label tables (tables/SemiBHavLabelTables.h, whose two maps BuildNameMaps
// registers; their labels are loaded by tables::LoadSemiGlobalLabels, which start-up runs
// first).
//
// Threads: a filled set of maps is never changed. BuildNameMaps builds a new set and then
// publishes it whole; ReleaseMaps publishes an empty one. A look-up reads the set that was
// published when it began and keeps it alive until it ends, so look-ups from any thread need
// no lock and never see a set being filled or freed. BuildNameMaps and ReleaseMaps belong to
// the main thread (they also build and release the semi-global maps, which are read without
// a lock: no worker may run then).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resources/NameTables.h"

class PackMap {
public:
    // One filled set of maps, with the game-data tables that two of them index.
    struct Maps {
        std::unordered_map<std::uint32_t, std::string_view> GroupNameMap;
        std::unordered_map<std::uint32_t, std::uint32_t> SemiGlobalGroupMap;
        std::unordered_map<std::uint32_t, int> TypeIndexMap;        // row of ResourceTypeTable
        std::unordered_map<std::uint32_t, std::string> GroupObjectNameMap;
        std::unordered_map<std::uint32_t, int> GuidIndexMap;        // row of ObjectGuidTable
        std::vector<tagObjectGuidRec> ObjectGuidTable;
        std::vector<tagGlobalBHavRec> GlobalBHavNames;              // empty until built
    };

    // Fills every map (a second call rebuilds them) and installs the package model's names.
    // Returns why data files were refused, one message each; a refused or missing file leaves
    // the rows that ship with the program.
    static std::vector<std::string> BuildNameMaps();
    // Empties every map and removes the package model's names.
    static void ReleaseMaps();
    // The maps as published now; never null (empty before BuildNameMaps).
    static std::shared_ptr<const Maps> GetMaps();

    // On a miss the out-values are set to the fallback the callers show: "Unknown Group" and
    // "Unknown Type" from the string table, empty texts, group 0, argument count 4.
    static bool GetGroupName(std::uint32_t group, std::string& name);
    static bool GetSemiGlobalGroup(std::uint32_t group, std::uint32_t& semiGlobalGroup);
    static bool GetSemiGlobalLabel(std::uint32_t treeId, std::string& label, std::uint32_t semiGlobalGroup,
                                   std::uint8_t& argumentCount);
    static bool GetSemiGlobalName(std::uint32_t treeId, std::string& label, std::uint32_t semiGlobalGroup);
    static bool GetObjectByGuid(std::uint32_t guid, std::string& name, std::uint32_t& group);
    static bool GetObjectName(std::uint32_t guid, std::string& name);
    static bool GetGroupObjectName(std::uint32_t group, std::string& name);
    // "long name (short name)".
    static bool GetTypeName(std::uint32_t type, std::string& text);
    static std::string FormatTypeName(std::uint32_t type);

    // A display name for any tree id: a primitive's name, a global or semi-global tree's
    // label, or the name of a private tree's BHAV in the package at packagePath; empty when
    // there is none.
    static std::string GetBhavName(std::uint16_t treeId, std::uint32_t semiGlobalGroup, std::uint32_t group,
                                   const std::string& packagePath);
};
