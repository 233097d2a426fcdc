#pragma once
// The look-ups by which an instruction's line names things that live in packages: object
// GUIDs, BCON constants, STR# texts, called trees, TPRP and TRCN labels. Each chooses its
// package by the label-package choice (PackSys) and reads what it needs through the look-up
// cache (LookupCache), which decodes each resource of a package once; a miss gives the
// not-found text of its look-up, never a message.

#include <cstdint>
#include <string>

namespace bhavtext {

// " (0x%X: %s)" with the object's group and name, for a GUID the object dictionary knows;
// empty otherwise.
std::string FormatObjectGuidName(std::uint32_t guid);

// The text that names constant index of the BCON of that instance: " (name) :0x%X (value",
// or " (UNK) :0x%X (UNK" when it cannot be found; the parenthesis is left open for the caller.
// Empty for index 0xFFFF.
std::string DescribeBconConstant(std::uint16_t index, const std::string& packagePath, std::uint32_t semiGlobalGroup,
                                 std::uint32_t group, std::uint32_t instance);

// Appends the text of string index of the STR# of that group and instance (" (UNK)" when the
// set has no such string); false, with nothing appended, when the set is not found or STR#
// look-ups are off.
bool LookupStringSetText(std::string& out, const std::string& packagePath, std::uint32_t group,
                         std::uint32_t instance, std::uint32_t index);

// The label text of a called tree, its prefix first, and its argument count: empty and 0 for
// ids below 0x100 or from 0x3000.
std::uint8_t DescribeTreeCallTarget(const std::string& packagePath, std::uint16_t treeId, std::uint32_t group,
                                    std::uint32_t semiGlobalGroup, std::string& out);

// The TPRP label of parameter index (kind 1) or local index (kind 0) of a tree; empty when
// there is none.
std::string LookupTreeParamLabel(const std::string& packagePath, std::uint32_t semiGlobalGroup, std::uint32_t group,
                                 std::uint32_t index, std::uint32_t treeId, int kind);

// The TRCN label of constant index of a BCON; empty when there is none.
std::string LookupTreeConstantLabel(const std::string& packagePath, std::uint32_t semiGlobalGroup,
                                    std::uint32_t group, std::uint32_t index, std::uint32_t bconInstance);

} // namespace bhavtext
