/*
 * Builds a RefPack stream and its expected output side by side. Each code method writes its
 * control bytes and then calls Produce, which adds the literals to both buffers and the copied
 * bytes to the plain one, so control bytes must come first. Block puts the header in front of the
 * codes gathered so far.
 */
#include "tests/support/RefPackWriter.h"

#include <algorithm>

namespace testsupport {

void RefPackWriter::Produce(const Bytes& literal, std::uint32_t copy, std::uint32_t distance)
{
    m_codes.insert(m_codes.end(), literal.begin(), literal.end());
    m_plain.insert(m_plain.end(), literal.begin(), literal.end());
    // One byte at a time, because a copy may overlap its own output: after "A", a copy of 3 from
    // distance 1 gives "AAAA".
    for (std::uint32_t i = 0; i < copy; ++i) {
        // A copy reaching before the start stands for nothing; the decoder must refuse it.
        const std::uint8_t byte = distance <= m_plain.size() ? m_plain[m_plain.size() - distance] : 0;
        m_plain.push_back(byte);
    }
}

RefPackWriter& RefPackWriter::LiteralRun(const Bytes& literal)
{
    // 112 literals give 112 / 4 - 1 = 27, hence 0xFB, the last code before the stop codes.
    m_codes.push_back(static_cast<std::uint8_t>(0xE0 | ((literal.size() / 4 - 1) & 0x1F)));
    Produce(literal, 0, 0);
    return *this;
}

RefPackWriter& RefPackWriter::ShortCopy(const Bytes& literal, std::uint32_t copy, std::uint32_t distance)
{
    const std::uint32_t d = distance - 1;
    // Bits 8 and 9 of d move to bits 5 and 6. Distance 1,024 and copy 10 without literals give
    // 0x7C 0xFF.
    m_codes.push_back(static_cast<std::uint8_t>(((d >> 3) & 0x60) | ((copy - 3) << 2) | literal.size()));
    m_codes.push_back(static_cast<std::uint8_t>(d & 0xFF));
    Produce(literal, copy, distance);
    return *this;
}

RefPackWriter& RefPackWriter::MediumCopy(const Bytes& literal, std::uint32_t copy, std::uint32_t distance)
{
    const std::uint32_t d = distance - 1;
    m_codes.push_back(static_cast<std::uint8_t>(0x80 | (copy - 4)));
    m_codes.push_back(static_cast<std::uint8_t>((literal.size() << 6) | (d >> 8)));
    m_codes.push_back(static_cast<std::uint8_t>(d & 0xFF));
    Produce(literal, copy, distance);
    return *this;
}

RefPackWriter& RefPackWriter::LongCopy(const Bytes& literal, std::uint32_t copy, std::uint32_t distance)
{
    const std::uint32_t d = distance - 1;
    const std::uint32_t c = copy - 5;
    // Distance 131,072 and copy 1,028 without literals give 0xDC 0xFF 0xFF 0xFF.
    m_codes.push_back(static_cast<std::uint8_t>(0xC0 | ((d >> 12) & 0x10) | ((c >> 8) << 2) | literal.size()));
    m_codes.push_back(static_cast<std::uint8_t>((d >> 8) & 0xFF));
    m_codes.push_back(static_cast<std::uint8_t>(d & 0xFF));
    m_codes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    Produce(literal, copy, distance);
    return *this;
}

RefPackWriter& RefPackWriter::Stop(const Bytes& literal)
{
    m_codes.push_back(static_cast<std::uint8_t>(0xFC | literal.size()));
    Produce(literal, 0, 0);
    return *this;
}

RefPackWriter& RefPackWriter::Raw(const Bytes& bytes)
{
    // Leaves m_plain alone, so Plain() does not reflect these bytes.
    m_codes.insert(m_codes.end(), bytes.begin(), bytes.end());
    return *this;
}

RefPackWriter RefPackWriter::Repeating(std::uint32_t plainSize)
{
    RefPackWriter writer;
    Bytes field(64);
    for (std::size_t i = 0; i < field.size(); ++i)
        field[i] = static_cast<std::uint8_t>(7 + i);
    writer.LiteralRun(field);
    std::uint32_t left = plainSize - 64;
    while (left > 0) {
        // With 1,029 to 1,032 bytes left, a full copy would leave fewer than the 5 a long copy
        // needs. At 1,030 it takes 1,025 and leaves 5.
        const std::uint32_t copy = left >= 1028 + 5 || left <= 1028 ? std::min<std::uint32_t>(left, 1028) : left - 5;
        writer.LongCopy({}, copy, 64);
        left -= copy;
    }
    return writer.Stop();
}

RefPackWriter RefPackWriter::LiteralsOnly(const Bytes& plain)
{
    RefPackWriter writer;
    std::size_t at = 0;
    while (plain.size() - at >= 4) {
        // For 118 bytes the runs are 112 and 4, and the stop code carries the last 2.
        const std::size_t run = std::min<std::size_t>(112, (plain.size() - at) / 4 * 4);
        writer.LiteralRun(Bytes(plain.begin() + static_cast<std::ptrdiff_t>(at),
                                plain.begin() + static_cast<std::ptrdiff_t>(at + run)));
        at += run;
    }
    writer.Stop(Bytes(plain.begin() + static_cast<std::ptrdiff_t>(at), plain.end()));
    return writer;
}

RefPackWriter::Bytes RefPackWriter::Block() const
{
    return Block(static_cast<std::uint32_t>(m_plain.size()));
}

RefPackWriter::Bytes RefPackWriter::Block(std::uint32_t unpackedSize) const
{
    // The stored length includes the 9 header bytes and is little-endian, while the unpacked size
    // is big-endian and keeps its low 24 bits.
    const auto length = static_cast<std::uint32_t>(9 + m_codes.size());
    Bytes block = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                   static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24),
                   0x10, 0xFB,
                   static_cast<std::uint8_t>(unpackedSize >> 16), static_cast<std::uint8_t>(unpackedSize >> 8),
                   static_cast<std::uint8_t>(unpackedSize)};
    block.insert(block.end(), m_codes.begin(), m_codes.end());
    return block;
}

} // namespace testsupport
