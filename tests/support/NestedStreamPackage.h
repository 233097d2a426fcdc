#pragma once
// A small package whose index entries each start at a different offset inside one RefPack
// block, every one of them a valid stream of its own: no two entries name the same bytes, yet
// each decodes to about 14 MB, since they all share the long copies at the block's end. A
// reader that keeps one decoded copy per distinct range holds 14 MB per entry.
//
// Entry i begins with its header, a 64-byte name field ("Tree <i>") as one literal run and a
// short copy: 76 bytes that the streams begun before it read as one literal run.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/PackageBuilder.h"

namespace testsupport {

// BHAV: a type whose name is read from the first 64 bytes of its data.
inline constexpr std::uint32_t kNestedType = 0x42484156;
inline constexpr std::uint32_t kNestedGroup = 0x7F000002;

// "Tree <i>", the name of the entry of instance i + 1.
std::string NestedStreamName(std::uint32_t i);

// entries entries of kNestedType in kNestedGroup, instances 1, 2, ..., the first naming the
// whole block and each next one starting inside it; copies long copies after the last
// entry's start (13,500 make a package of about 64 KB).
PackageBuilder NestedStreamPackage(std::uint32_t entries = 100, std::uint32_t copies = 13500, std::uint32_t type = kNestedType);

// A RefPack block of plain (at least 1 byte) and then copies long copies of its last byte,
// 1,028 bytes each: four bytes of the block per kilobyte it decodes to (13,600 copies make
// 14 MB), as one entry of the package above decodes to.
std::vector<std::uint8_t> BloatedBlock(const std::vector<std::uint8_t>& plain, std::uint32_t copies);

} // namespace testsupport
