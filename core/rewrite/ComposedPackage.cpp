/*
 * Holds a package as a list of pieces, each a range of an open file or bytes in memory, laid end
 * to end behind the header. A parallel list of start offsets lets a read find its piece by binary
 * search, and the data length gives both the start of the next piece and the place of the index.
 * Adding and trimming pieces must keep the three in step. Entries are kept apart and carry file
 * offsets that nothing here adjusts. The commit checks the sources, then writes header, pieces and
 * index in that order.
 */
#include "core/rewrite/ComposedPackage.h"

#include <algorithm>
#include <optional>

#include "core/util/CUtilFormat.h"
#include "core/files/FileIo.h"
#include "core/util/LittleEndian.h"
#include "core/format/IndexWalk.h"
#include "core/util/PackException.h"
#include "core/files/PackageRewriter.h"
#include "res/OwnStringIds.h"

namespace {

constexpr std::uint32_t kEntry = dbpf::kLongEntrySize;

} // namespace

// A longer header is cut to the fixed size and a shorter one filled up with zeros, so the later
// stores at fixed header offsets stay in bounds.
ComposedPackage::ComposedPackage(std::span<const std::uint8_t> header, std::uint32_t sourceMinorVersion,
                                 std::vector<WriteBasis> readFrom)
    : m_header(header.begin(), header.begin() + std::min<std::size_t>(header.size(), dbpf::kHeaderSize)),
      m_sourceMinor(sourceMinorVersion), m_readFrom(std::move(readFrom))
{
    m_header.resize(dbpf::kHeaderSize);
}

std::optional<ComposedPackage> ComposedPackage::FromImage(std::vector<std::uint8_t> image,
                                                          std::vector<WriteBasis> readFrom)
{
    if (image.size() < dbpf::kHeaderSize)
        return std::nullopt;
    const std::uint64_t indexOffset = le::Load32(image.data() + dbpf::kOffIndexOffset);
    const std::uint64_t indexSize = le::Load32(image.data() + dbpf::kOffIndexSize);
    // Both values are held in 64 bits, so their sum cannot wrap. The index must end the image
    // exactly: one of 48 bytes at 1000 needs an image of 1048 bytes.
    if (indexOffset < dbpf::kHeaderSize || indexOffset + indexSize != image.size() || indexSize % kEntry != 0)
        return std::nullopt;
    ComposedPackage package(std::span<const std::uint8_t>(image).first(dbpf::kHeaderSize),
                            le::Load32(image.data() + dbpf::kOffIndexMinorVersion), std::move(readFrom));
    // Six 32-bit fields make up the 24 bytes of an entry. They are read here because the index is
    // cut off the image below.
    for (std::uint64_t at = indexOffset; at < image.size(); at += kEntry) {
        const std::uint8_t* e = image.data() + at;
        package.m_entries.push_back(
            {le::Load32(e), le::Load32(e + 4), le::Load32(e + 8), le::Load32(e + 12), le::Load32(e + 16), le::Load32(e + 20)});
    }
    // The index goes first, while its offset still counts from the start of the image; then the
    // header goes. What remains becomes the piece starting right after the header, so the offsets
    // in the entries still hold.
    image.resize(static_cast<std::size_t>(indexOffset));
    image.erase(image.begin(), image.begin() + dbpf::kHeaderSize);
    package.AddData(std::move(image));
    return package;
}

void ComposedPackage::AddData(int fd, std::uint64_t offset, std::uint64_t length)
{
    if (length == 0)
        return;
    // Items that lay end to end in their file are copied as one range: one piece to find them
    // in, one copy to write them.
    if (!m_pieces.empty() && m_pieces.back().fd == fd && fd >= 0 &&
        m_pieces.back().offset + m_pieces.back().length == offset) {
        // The piece only grows at its end, so its recorded start stays right.
        m_pieces.back().length += length;
        m_dataLength += length;
        return;
    }
    // Taken before the length grows: the old end of the data is where this piece begins.
    m_starts.push_back(DataEnd());
    m_pieces.push_back({{}, fd, offset, length});
    m_dataLength += length;
}

void ComposedPackage::AddData(std::vector<std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    m_starts.push_back(DataEnd());
    m_dataLength += bytes.size();
    // Saved before the vector is moved from, as the piece needs its length as well.
    const std::uint64_t length = bytes.size();
    m_pieces.push_back({std::move(bytes), -1, 0, length});
}

std::size_t ComposedPackage::PieceAt(std::uint64_t offset) const
{
    // Pieces lie end to end from the header on: the last one that starts at or before it.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    // With starts 96 and 196, offset 150 gives piece 0 and offset 196 gives piece 1.
    return after == m_starts.begin() ? 0 : static_cast<std::size_t>(after - m_starts.begin()) - 1;
}

bool ComposedPackage::Read(std::uint64_t offset, std::span<std::uint8_t> bytes) const
{
    // The offset is compared with the end first, so the subtraction cannot wrap below zero.
    if (offset < dbpf::kHeaderSize || offset > DataEnd() || bytes.size() > DataEnd() - offset)
        return false;
    // Found, not walked to: a write reads a few bytes of every item, which would otherwise
    // take time with the square of the item count.
    std::size_t done = 0;
    for (std::size_t i = PieceAt(offset); done < bytes.size() && i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces[i];
        // Not zero only in the first piece. With pieces starting at 96 and 196, reading 20 bytes
        // at 190 takes 6 bytes from 94 within the first, then 14 from the start of the second.
        const std::uint64_t within = offset + done - m_starts[i];
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(piece.length - within, bytes.size() - done));
        if (piece.fd >= 0) {
            if (!fileio::ReadFully(piece.fd, piece.offset + within, bytes.subspan(done, size)))
                return false;
        } else {
            std::copy_n(piece.bytes.begin() + static_cast<std::ptrdiff_t>(within), size, bytes.begin() + done);
        }
        done += size;
    }
    return done == bytes.size();
}

// Kept ranges close up behind the header, so offsets after a dropped range change. The entries are
// not touched: the caller has to give them their new offsets.
void ComposedPackage::KeepOnly(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges)
{
    std::vector<Piece> kept;
    std::vector<std::uint64_t> starts;
    std::uint64_t length = 0;
    for (const auto& [from, to] : ranges) {
        for (std::size_t i = PieceAt(from); i < m_pieces.size() && m_starts[i] < to; ++i) {
            const Piece& piece = m_pieces[i];
            const std::uint64_t start = m_starts[i];
            const std::uint64_t end = start + piece.length;
            // The part of the range inside this piece. Range 150 to 250 over a piece from 96 to
            // 196 keeps 150 to 196: 46 bytes, 54 into the piece.
            const std::uint64_t a = std::max(from, start), b = std::min(to, end);
            if (a >= b)
                continue;
            starts.push_back(dbpf::kHeaderSize + length);
            if (piece.fd >= 0) {
                kept.push_back({{}, piece.fd, piece.offset + (a - start), b - a});
            } else {
                const auto first = piece.bytes.begin() + static_cast<std::ptrdiff_t>(a - start);
                // Copied, not moved, since a later range may keep another part of the same piece.
                kept.push_back({std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(b - a)), -1, 0, b - a});
            }
            length += b - a;
        }
    }
    // Replaced only now, because the search and the loop above read the old lists until the last
    // range is done.
    m_pieces = std::move(kept);
    m_starts = std::move(starts);
    m_dataLength = length;
}

std::vector<std::uint8_t> ComposedPackage::Header() const
{
    return HeaderOver(m_header);
}

std::vector<std::uint8_t> ComposedPackage::HeaderOver(std::vector<std::uint8_t> header) const
{
    header.resize(dbpf::kHeaderSize);
    dbpf::ClearHoleIndex(header.data());
    // With 3 entries and 1000 data bytes, the index offset is 1096 and its size 72.
    le::Store32(header.data() + dbpf::kOffIndexCount, static_cast<std::uint32_t>(m_entries.size()));
    le::Store32(header.data() + dbpf::kOffIndexOffset, static_cast<std::uint32_t>(DataEnd()));
    le::Store32(header.data() + dbpf::kOffIndexSize, static_cast<std::uint32_t>(m_entries.size() * kEntry));
    // Raised to at least 2 for the 24-byte entries; a higher value stays.
    if (le::Load32(header.data() + dbpf::kOffIndexMinorVersion) < 2)
        le::Store32(header.data() + dbpf::kOffIndexMinorVersion, 2);
    return header;
}

std::vector<std::uint8_t> ComposedPackage::IndexBytes() const
{
    std::vector<std::uint8_t> index;
    index.reserve(m_entries.size() * kEntry);
    for (const tagBASICITEMSTRUCT& e : m_entries)
        dbpf::AppendEntry(index, e);
    return index;
}

void ComposedPackage::Commit(const std::string& target)
{
    auto refuse = [&target](int why) {
        PackException error;
        error.SetText(CUtil::LoadFormat(why, target));
        throw error;
    };
    // What our own reader would refuse is never written.
    if (m_entries.empty() || m_dataLength == 0)
        refuse(IDS_WRITE_NO_ITEM);
    // The limit covers the index too, so the count, offset and size stored in the header fit their
    // 32-bit fields.
    if (DataEnd() + m_entries.size() * kEntry > 0xFFFFFFFFu)
        refuse(IDS_WRITE_PAST_4GB);
    // A reading whose open file a piece comes from is copied from.
    for (WriteBasis& basis : m_readFrom)
        basis.copiesFromSource = basis.copiesFromSource ||
                                 std::any_of(m_pieces.begin(), m_pieces.end(),
                                             [&](const Piece& piece) { return piece.fd >= 0 && piece.fd == basis.sourceFd; });
    // What the write relies on in the target is checked before a byte is written, and once
    // more at the replace, when the new file is whole.
    CheckBeforeWriting(m_readFrom, target);
    PackageRewriter rewriter(target);
    rewriter.SetCheckBeforeReplace(
        [this, &target](const std::string& targetNowAt) { CheckAtReplace(m_readFrom, target, targetNowAt); });
    // The count, index place and size are set last, over whatever header was chosen, so they
    // describe this package.
    rewriter.AddBytes(HeaderOver(HeaderToWrite(m_readFrom, target, m_header)));
    for (const Piece& piece : m_pieces) {
        if (piece.fd >= 0)
            rewriter.AddFileRange(piece.fd, piece.offset, piece.length);
        else
            rewriter.AddBytes(piece.bytes);
    }
    // Following the last piece, the index lands at the data end, the offset the header names.
    rewriter.AddBytes(IndexBytes());
    rewriter.Commit();
}
