#pragma once
// Packages built here to stand in for real ones in the editor's tests, so that they run from a
// clone alone: an object's package (its trees, their constants, its definition and function
// table), a package of text lists in many languages, and a tree beside its text list.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// Group 0xFFFFFFFF:
//   the three trees of ObjectTreesPackage;
//   BCON 0x1018 "Prices" (three constants) and 0x1019 "Tuning" (10, 0, 1, 2, 3, 6, 100);
//   OBJD 0x41A7, its fields zeros but for its filename;
//   OBJf 0x41A7 of eight entries: guardian 0 and action 0x1000, 0x2001 and 0x206E, then
//        guardian 0x1002 and action 0x1001, then four of zeros;
//   STR# 0x100 "Attribute Labels" of three texts.
inline constexpr std::uint32_t kSampleObject = 0x41A7;
inline constexpr std::uint32_t kTuningConstants = 0x1019;
inline constexpr std::size_t kObjectPackageItems = 8;
std::vector<std::uint8_t> ObjectPackage();

// Group 0xFEEDF00D: STR# 0xDB, 0xDC and 0xDD. 0xDC, of format 0xFFFD, holds its texts by
// language: 146 in language 1 (English US), then 33 in each of 2 to 20 but 77 in 13 (Russian);
// every text has a comment. Each text differs from every other.
inline constexpr std::uint32_t kStringsGroup = 0xFEEDF00D;
inline constexpr std::uint32_t kManyLanguageStrings = 0xDC;
std::vector<std::uint8_t> GlobalStringsPackage();

// Group 0xFFFFFFFF: BHAV 0x1001 of format 0x8009, one instruction, and STR# 0x130 of one text
// the instruction names.
std::vector<std::uint8_t> TreeAndStringsPackage();

} // namespace testsupport
