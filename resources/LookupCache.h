#pragma once
// What the instruction describer's look-ups decode from packages (TPRP and TRCN labels, BCON
// constants, STR# texts, the names of called trees), kept across look-ups so that describing
// instructions does not find and decode the same resources again and again. An entry belongs
// to one reading of a package (PackFile::GetReadSerial): a package opened anew, or reopened
// because its file changed on disk, is read afresh, and a change of the settings drops
// everything. A resource the package lacks is kept as a miss too.
//
// Safe to use from several threads at once. A resource is decoded outside the cache's lock;
// the caller holds the package itself (PackSys::LabelPackage).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PackFile;

struct DecodedLabels {
    std::vector<std::string> params;
    std::vector<std::string> locals;
};

// A BCON's name and each constant as its decimal text.
struct DecodedConstants {
    std::string name;
    std::vector<std::string> decimals;
};

// A STR#'s values by language and index; a record the decoder could not read is none.
struct DecodedStrings {
    bool hasData = false;    // the item held bytes at all
    bool hasContent = false; // and they decoded
    std::vector<std::vector<std::optional<std::string>>> values;
    // The value of index in the language; none when the set has no such string.
    std::optional<std::string> Find(int language, int index) const;
};

// A tree's name and the argument count its header gives (4 when the header is too short).
struct DecodedTreeName {
    bool hasData = false;
    std::string name;
    std::uint8_t argumentCount = 0;
};

class LookupCache {
public:
    // The labels of the TPRP of (group, instance) in the package; none when it has none.
    static std::shared_ptr<const DecodedLabels> GetTprp(PackFile& package, std::uint32_t group, std::uint32_t instance);
    // The labels of the TRCN; none when the package has none.
    static std::shared_ptr<const std::vector<std::string>> GetTrcn(PackFile& package, std::uint32_t group,
                                                                   std::uint32_t instance);
    // The constants of the BCON; none when the package has none.
    static std::shared_ptr<const DecodedConstants> GetBcon(PackFile& package, std::uint32_t group,
                                                           std::uint32_t instance);
    // The texts of the STR#; none when the package has none.
    static std::shared_ptr<const DecodedStrings> GetStrings(PackFile& package, std::uint32_t group,
                                                            std::uint32_t instance);
    // The name of the BHAV; none when the package has none.
    static std::shared_ptr<const DecodedTreeName> GetTreeName(PackFile& package, std::uint32_t group,
                                                              std::uint32_t instance);
    static void Clear();
};

// The label of parameter or local `index` of tree `treeId` of `group`; none when missing.
std::optional<std::string> LookupTprpLabel(PackFile& package, std::uint32_t group, std::uint32_t treeId, bool isParam,
                                           std::uint32_t index);
