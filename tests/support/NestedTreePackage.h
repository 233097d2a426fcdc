#pragma once
// Small packages whose behaviour trees all name bytes of one block, each entry's range inside
// the one before it. A tool that holds or writes each entry's bytes apart from the others
// multiplies the block by the number of entries.
//
// Entry 0 has the highest instance, kNestedTreeTop; the others are numbered from 0x1000 with
// one gap, at 0x1001, into which a sort of the group moves entry 0.

#include <cstdint>
#include <vector>

#include "tests/support/PackageBuilder.h"

namespace testsupport {

inline constexpr std::uint32_t kNestedTreeGroup = 0x7F000003;
inline constexpr std::uint32_t kNestedTreeTop = 0x2000;

// The instance of entry i.
std::uint32_t NestedTreeInstance(std::uint32_t i);

// A tree of the format (0x8007 to 0x8009: a 76- or 77-byte header) named "Nested tree", of
// as many instructions calling opcode as fill size bytes (at least one).
std::vector<std::uint8_t> NestedTree(std::uint32_t size, std::uint16_t format, std::uint16_t opcode);

// entries trees stored plain in one block of blockSize bytes, NestedTree(blockSize, ...):
// entry 0 names the whole block, and entry i its first blockSize - i * step bytes, the step
// the largest that leaves the last entry more than the tree's header.
PackageBuilder NestedTreePackage(std::uint32_t entries, std::uint32_t blockSize, std::uint16_t format,
                                 std::uint16_t opcode);

// entries entries that all name one RefPack block: a tree of the format with one
// instruction calling opcode, followed by copies of its last byte that make it decode to
// about copies kilobytes (the block takes four bytes per copy).
PackageBuilder SharedPackedTreePackage(std::uint32_t entries, std::uint32_t copies, std::uint16_t format,
                                       std::uint16_t opcode);

} // namespace testsupport
