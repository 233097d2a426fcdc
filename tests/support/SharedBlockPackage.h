#pragma once
// A small package whose index entries all name the same bytes: one RefPack block of about
// 65 KB that unpacks to 16 MB. A reader that gives each entry a decoded copy of its own holds
// 16 MB per entry; one that shares the bytes between the entries holds them once.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/PackageBuilder.h"

namespace testsupport {

// BHAV: a type whose name is read from the first 64 bytes of its data.
inline constexpr std::uint32_t kSharedBlockType = 0x42484156;
inline constexpr std::uint32_t kSharedBlockGroup = 0x7F000001;
// The largest size a RefPack header can state.
inline constexpr std::uint32_t kSharedBlockUnpackedSize = 0xFFFFFF;
inline constexpr const char* kSharedBlockName = "Shared tree";

// The block: a 64-byte name field holding kSharedBlockName, then copies of that field up to
// the unpacked size.
std::vector<std::uint8_t> SharedBlock();

// entries entries of kSharedBlockType in kSharedBlockGroup, instances 1, 2, ..., whose
// offset and size all name the one block, the only bytes of the data area.
PackageBuilder SharedBlockPackage(std::uint32_t entries = 64);

} // namespace testsupport
