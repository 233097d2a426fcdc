#pragma once
// An OBJf resource: an object's table of entry functions. Entry i is object function i: the
// tree that guards it and the tree that performs it, both BHAV instances.

#include <cstdint>
#include <string>

#include "resources/PackNode.h"

namespace objf {
inline constexpr std::uint32_t kHeaderSize = 80;
inline constexpr std::uint32_t kEntrySize = 4;
} // namespace objf

class PackNodeOBJf : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return objf::kHeaderSize; }
    // Four bytes per entry; a trailing piece of fewer is kept as it was, not taken as an entry.
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    std::uint32_t GetRecordBound() const override { return node::kMostRecords; }

    // The count the header states (0 without a whole header).
    std::uint32_t GetEntryCount() const;
    // The entries a table of them shows: those the header counts that the bytes hold. A count
    // of millions in a short item is not to be believed, and sizing by it freezes the window.
    std::uint32_t GetHeldEntryCount() const;
    bool SetEntryCount(std::uint32_t count);
    bool IncrementEntryCount();

    static tagNODEDATASTRUCT MakeEntryRecord(std::uint16_t guardian, std::uint16_t action);
    // Replaces entry i, or appends the entry (and counts it) when there is no entry i.
    // Entries are never deleted. False when the resource has no header to count in.
    bool SetEntry(int i, std::uint16_t guardian, std::uint16_t action);
    // The function's name and description, and each tree as its id and quoted name. False when
    // there is no entry i.
    bool DescribeEntry(int i, std::uint32_t semiGlobalGroup, std::uint32_t group, const std::string& packagePath,
                       std::string& functionName, std::string& guardianText, std::string& actionText,
                       std::string& description) const;
};
