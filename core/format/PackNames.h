#pragma once
// The names the package model shows: an item's name from its data, the type's name, the
// semi-global group an item's group belongs to, the name stored after a name field. The
// dictionaries of group and type names live above the package core; they make themselves
// known here, and until they do, look-ups in them find nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class PackNameSource {
public:
    virtual ~PackNameSource() = default;
    virtual std::optional<std::string> GetTypeName(std::uint32_t type) const = 0;
    virtual std::optional<std::string> GetGroupName(std::uint32_t group) const = 0;
    virtual std::optional<std::uint32_t> GetSemiGlobalGroup(std::uint32_t group) const = 0;
};

void SetPackNameSource(std::shared_ptr<const PackNameSource> source);
std::shared_ptr<const PackNameSource> GetPackNameSource();

// The group whose semi-global trees an item of this group calls.
std::uint32_t ResolveSemiGlobalGroup(std::uint32_t itemGroup, std::uint32_t packageSemiGlobalGroup);

// The name in the data's name field (types that have one), else the type's name.
std::string ReadResourceFileName(std::uint32_t type, std::span<const std::uint8_t> data);

// The group id and the name stored after the 64-byte name field; none for a block too
// short to hold one.
struct StoredBlockName {
    std::uint32_t groupId = 0;
    std::string name;
};
std::optional<StoredBlockName> ReadBlockName(std::span<const std::uint8_t> data);
