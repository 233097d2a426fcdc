#pragma once
// Writes RefPack streams for tests code by code, from the format's own table, and keeps the
// bytes that each code stands for, so a test knows what a decoder must give back. It checks
// nothing: a test may write any stream, malformed ones included.

#include <cstdint>
#include <vector>

namespace testsupport {

class RefPackWriter {
public:
    using Bytes = std::vector<std::uint8_t>;

    // 0xE0-0xFB: 4 to 112 literal bytes, a multiple of 4.
    RefPackWriter& LiteralRun(const Bytes& literal);
    // 0x00-0x7F: 0-3 literals, then copy 3-10 bytes from 1-1,024 back.
    RefPackWriter& ShortCopy(const Bytes& literal, std::uint32_t copy, std::uint32_t distance);
    // 0x80-0xBF: 0-3 literals, then copy 4-67 bytes from 1-16,384 back.
    RefPackWriter& MediumCopy(const Bytes& literal, std::uint32_t copy, std::uint32_t distance);
    // 0xC0-0xDF: 0-3 literals, then copy 5-1,028 bytes from 1-131,072 back.
    RefPackWriter& LongCopy(const Bytes& literal, std::uint32_t copy, std::uint32_t distance);
    // 0xFC-0xFF: 0-3 literals.
    RefPackWriter& Stop(const Bytes& literal = {});
    // Any bytes, as they are.
    RefPackWriter& Raw(const Bytes& bytes);

    // Every byte as literal runs and a final stop code.
    static RefPackWriter LiteralsOnly(const Bytes& plain);
    // A 64-byte field, then long copies of it up to plainSize (at least 64): a block a few
    // kilobytes long that decodes to far more.
    static RefPackWriter Repeating(std::uint32_t plainSize);

    // The whole block: header (stored length, 0x10 0xFB, unpacked size) and codes. The
    // unpacked size is that of Plain() unless given.
    Bytes Block() const;
    Bytes Block(std::uint32_t unpackedSize) const;
    const Bytes& Plain() const { return m_plain; }

private:
    void Produce(const Bytes& literal, std::uint32_t copy, std::uint32_t distance);

    Bytes m_codes;
    Bytes m_plain;
};

} // namespace testsupport
