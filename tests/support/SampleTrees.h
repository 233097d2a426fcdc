#pragma once
// Trees and packages of trees built here for the editor's tests, so that they run from a clone
// alone: one tree in each format the decoders read, and two packages of global trees whose
// shape the tests lean on (which instruction calls which tree, where each jump goes).

#include <cstdint>
#include <vector>

namespace testsupport {

class PackageBuilder;

inline constexpr std::uint32_t kSampleBhavType = 0x42484156;
inline constexpr std::uint32_t kSampleGlobalGroup = 0xFFFFFFFF;

// Format 0x8002 (12-byte instructions, one-byte targets): one expression returning True.
std::vector<std::uint8_t> SampleTree8002();
// Format 0x8003 (20-byte instructions, one-byte targets), 256 bytes: nine instructions, 0 of
// opcode 0x10F, the others expressions; the true branches run 0>2 1>2 2>3 3>7 4>5 5>6 6>True
// 7>8 8>4 (1 is reached by none), every false branch is Error.
std::vector<std::uint8_t> SampleTree8003();
// Format 0x8006 (21-byte instructions): one call of semi-global 0x2004 that loops on itself.
std::vector<std::uint8_t> SampleTree8006();
// Format 0x8007: 0 calls semi-global 0x2000 (true to 1, false Error), 1 is an expression
// (True, Error).
std::vector<std::uint8_t> SampleTree8007();
// Format 0x8009 (77-byte header): 0 calls private 0x1003 (true to 1, false Error), 1 calls
// semi-global 0x200D (True, False).
std::vector<std::uint8_t> SampleTree8009();
// The five above, in that order.
std::vector<std::vector<std::uint8_t>> SampleTreesOfEachFormat();

// Group 0xFFFFFFFF, format 0x8007:
//   0x1000 "Start", the tree of SampleTree8007.
//   0x1001 "Reward the sim", one argument, five instructions: 0 an expression (true to 2, false
//          to 1), 1 an expression (3, True), 2 Manage Inventory (True, True), 3 a random number
//          (4, Error), 4 an expression comparing Temp 0 with constant 6 of BCON 0x1019 (2, True).
//   0x1002 "Want satisfied", one expression.
inline constexpr std::uint32_t kStartTree = 0x1000;
inline constexpr std::uint32_t kRewardTree = 0x1001;
inline constexpr std::uint32_t kWantTree = 0x1002;
std::vector<std::uint8_t> RewardTree();
// The three trees added to a package being built; ObjectTreesPackage holds them alone.
PackageBuilder& AddObjectTrees(PackageBuilder& builder);
std::vector<std::uint8_t> ObjectTreesPackage();

// Group 0xFFFFFFFF, format 0x8009:
//   0x1001 "Sleep twice", six instructions each jumping to the next, the last to True; 2 and 4
//          call 0x1002, the others are expressions.
//   0x1002 "Sleep", one sleep instruction; no other tree calls it.
//   0x1003 "Loop", one expression looping on itself.
inline constexpr std::uint32_t kSleepTwiceTree = 0x1001;
inline constexpr std::uint32_t kSleepTree = 0x1002;
std::vector<std::uint8_t> SleepTwiceTree();
std::vector<std::uint8_t> SleepTreesPackage();

} // namespace testsupport
