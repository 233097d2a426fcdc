#include "tests/support/NestedStreamPackage.h"

#include <algorithm>
#include <cstring>

#include "tests/support/RefPackWriter.h"

namespace testsupport {

namespace {

constexpr std::size_t kHeader = 9;
constexpr std::size_t kNameField = 64;
// What the streams begun before an entry read as literals: its header, its name run (code
// and field) and its short copy.
constexpr std::size_t kEntryHead = kHeader + 1 + kNameField + 2;
static_assert(kEntryHead % 4 == 0 && kEntryHead <= 112);
constexpr std::uint8_t kHeadRun = 0xE0 + kEntryHead / 4 - 1;
constexpr std::uint8_t kNameRun = 0xE0 + kNameField / 4 - 1;
constexpr std::uint32_t kLongest = 1028;

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::string NestedStreamName(std::uint32_t i)
{
    return "Tree " + std::to_string(i);
}

PackageBuilder NestedStreamPackage(std::uint32_t entries, std::uint32_t copies, std::uint32_t type)
{
    std::vector<std::uint8_t> block;
    std::vector<std::size_t> starts;
    for (std::uint32_t i = 0; i < entries; ++i) {
        if (i > 0)
            block.push_back(kHeadRun);
        starts.push_back(block.size());
        block.resize(block.size() + kHeader); // filled in below, once the sizes are known
        block.push_back(kNameRun);
        std::vector<std::uint8_t> field(kNameField, 0);
        const std::string name = NestedStreamName(i);
        std::memcpy(field.data(), name.data(), name.size());
        block.insert(block.end(), field.begin(), field.end());
        // A short copy: 3 bytes from 1 back.
        block.push_back(0x00);
        block.push_back(0x00);
    }
    // Long copies of 1,028 bytes from 1 back.
    for (std::uint32_t c = 0; c < copies; ++c)
        block.insert(block.end(), {0xCC, 0x00, 0x00, 0xFF});
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = starts[i];
        const std::uint64_t unpacked =
            kNameField + 3 + std::uint64_t{entries - 1 - i} * kEntryHead + std::uint64_t{copies} * kLongest;
        Put32(block, at, static_cast<std::uint32_t>(block.size() - at));
        block[at + 4] = 0x10;
        block[at + 5] = 0xFB;
        block[at + 6] = static_cast<std::uint8_t>(unpacked >> 16);
        block[at + 7] = static_cast<std::uint8_t>(unpacked >> 8);
        block[at + 8] = static_cast<std::uint8_t>(unpacked);
    }
    PackageBuilder builder;
    builder.Add(type, kNestedGroup, 1, block);
    for (std::uint32_t i = 1; i < entries; ++i)
        builder.AddEntryOnly(type, kNestedGroup, i + 1, PackageBuilder::HeaderSize + static_cast<std::uint32_t>(starts[i]),
                             static_cast<std::uint32_t>(block.size() - starts[i]));
    return builder;
}

std::vector<std::uint8_t> BloatedBlock(const std::vector<std::uint8_t>& plain, std::uint32_t copies)
{
    RefPackWriter writer;
    std::size_t at = 0;
    for (std::size_t run; (run = std::min<std::size_t>((plain.size() - at) / 4 * 4, 112)) > 0; at += run)
        writer.LiteralRun(std::vector<std::uint8_t>(plain.begin() + static_cast<std::ptrdiff_t>(at),
                                                    plain.begin() + static_cast<std::ptrdiff_t>(at + run)));
    // The last 0-3 bytes go with the first copy.
    std::vector<std::uint8_t> rest(plain.begin() + static_cast<std::ptrdiff_t>(at), plain.end());
    for (std::uint32_t c = 0; c < copies; ++c) {
        writer.LongCopy(rest, 1028, 1);
        rest.clear();
    }
    writer.Stop(rest);
    return writer.Block();
}

} // namespace testsupport
