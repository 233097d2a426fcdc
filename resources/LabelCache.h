#pragma once
// Decoded label resources (TPRP), kept across look-ups so that describing instructions does
// not decode the same labels again and again. An entry belongs to one package as it was when
// read (its path and last-write time): a changed file is read afresh, and a change of the
// settings drops everything. Look-ups in the package go through its hash index.
//
// Safe to use from several threads at once.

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

class LabelCache {
public:
    // The labels of the TPRP of (group, instance) in the package; none when it has none.
    static std::shared_ptr<const DecodedLabels> GetTprp(PackFile& package, std::uint32_t group, std::uint32_t instance);
    static void Clear();
};

// The label of parameter or local `index` of tree `treeId` of `group`; none when missing.
std::optional<std::string> LookupTprpLabel(PackFile& package, std::uint32_t group, std::uint32_t treeId, bool isParam,
                                           std::uint32_t index);
