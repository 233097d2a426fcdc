#include "tests/support/NestedTreePackage.h"

#include <algorithm>

#include "tests/support/BhavBytes.h"
#include "tests/support/NestedStreamPackage.h"

namespace testsupport {

namespace {

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kInstruction = 23;

std::uint32_t HeaderSize(std::uint16_t format)
{
    return format == 0x8009 ? 77 : 76;
}

std::vector<std::uint8_t> TreeOf(std::uint32_t instructions, std::uint16_t format, std::uint16_t opcode)
{
    std::vector<std::uint8_t> tree = BhavTree("Nested tree", std::vector<std::uint16_t>(instructions, opcode));
    tree[64] = static_cast<std::uint8_t>(format);
    tree[65] = static_cast<std::uint8_t>(format >> 8);
    if (HeaderSize(format) == 77)
        tree.insert(tree.begin() + 76, 0);
    return tree;
}

PackageBuilder Entries(const std::vector<std::uint8_t>& block, std::uint32_t entries, std::uint32_t step)
{
    PackageBuilder builder;
    builder.Add(kBHAV, kNestedTreeGroup, NestedTreeInstance(0), block);
    const auto size = static_cast<std::uint32_t>(block.size());
    for (std::uint32_t i = 1; i < entries; ++i)
        builder.AddEntryOnly(kBHAV, kNestedTreeGroup, NestedTreeInstance(i), PackageBuilder::HeaderSize,
                             size - i * step);
    return builder;
}

} // namespace

std::uint32_t NestedTreeInstance(std::uint32_t i)
{
    return i == 0 ? kNestedTreeTop : i == 1 ? 0x1000 : 0x1000 + i;
}

std::vector<std::uint8_t> NestedTree(std::uint32_t size, std::uint16_t format, std::uint16_t opcode)
{
    const std::uint32_t header = HeaderSize(format);
    const std::uint32_t instructions = size > header + kInstruction ? (size - header) / kInstruction : 1;
    std::vector<std::uint8_t> tree = TreeOf(instructions, format, opcode);
    tree.resize(std::max<std::size_t>(tree.size(), size), 0);
    return tree;
}

PackageBuilder NestedTreePackage(std::uint32_t entries, std::uint32_t blockSize, std::uint16_t format,
                                 std::uint16_t opcode)
{
    const std::vector<std::uint8_t> block = NestedTree(blockSize, format, opcode);
    const auto size = static_cast<std::uint32_t>(block.size());
    const std::uint32_t step = entries > 1 ? (size - HeaderSize(format) - 1) / (entries - 1) : 0;
    return Entries(block, entries, step);
}

PackageBuilder SharedPackedTreePackage(std::uint32_t entries, std::uint32_t copies, std::uint16_t format,
                                       std::uint16_t opcode)
{
    return Entries(BloatedBlock(TreeOf(1, format, opcode), copies), entries, 0);
}

} // namespace testsupport
