#include "resources/PackNodeTTAB.h"

#include <cstring>
#include <optional>

#include "core/util/LittleEndian.h"

namespace {

constexpr std::size_t kOffFormat = 68;
constexpr std::size_t kNameField = 64;
constexpr std::uint64_t kMotiveEntrySize = 6;

// Reads the counts of one interaction without ever reading outside the body.
class CountReader {
public:
    explicit CountReader(std::span<const std::uint8_t> body) : m_body(body) {}

    std::optional<std::uint32_t> At(std::uint64_t position) const { return le::Read<std::uint32_t>(m_body, position); }
    bool Inside(std::uint64_t position) const { return position <= m_body.size(); }

private:
    std::span<const std::uint8_t> m_body;
};

// A table of the grouped formats: a count c, then c groups, each a count v followed by v
// motive entries (c = 5) or by v nested tables of a count m and m entries (c = 8).
std::optional<std::uint64_t> GroupedTableEnd(const CountReader& reader, std::uint64_t position)
{
    const auto groups = reader.At(position);
    if (!groups)
        return std::nullopt;
    position += 4;
    if (*groups != 5 && *groups != 8) {
        position += 4 * std::uint64_t{*groups};
        return reader.Inside(position) ? std::optional<std::uint64_t>(position) : std::nullopt;
    }
    for (std::uint32_t g = 0; g < *groups; ++g) {
        const auto count = reader.At(position);
        if (!count)
            return std::nullopt;
        position += 4;
        if (*groups == 5) {
            position += kMotiveEntrySize * *count;
        } else {
            // Each nested table takes at least 4 bytes, so a count larger than the body
            // allows ends at the body's end, not after billions of turns.
            for (std::uint32_t t = 0; t < *count && reader.Inside(position); ++t) {
                const auto entries = reader.At(position);
                if (!entries)
                    return std::nullopt;
                position += 4 + kMotiveEntrySize * *entries;
            }
        }
        if (!reader.Inside(position))
            return std::nullopt;
    }
    return position;
}

// The interaction's length; none when its counts cannot be read inside the body.
std::optional<std::uint64_t> InteractionSize(std::span<const std::uint8_t> body, std::uint64_t start,
                                             std::uint32_t format)
{
    const CountReader reader(body);
    if (format >= ttab::kFormatGroupedTables) {
        std::uint64_t position = start + ttab::kFixedInteractionSize;
        for (int table = 0; table < 2; ++table) {
            const auto end = GroupedTableEnd(reader, position);
            if (!end)
                return std::nullopt;
            position = *end;
        }
        return position - start;
    }
    // The older formats count their motive tables right after the action and guard words.
    const std::uint32_t tables = format < 0x44 ? 1 : 7;
    std::uint64_t entries = 0;
    for (std::uint32_t i = 0; i < tables; ++i) {
        const auto count = reader.At(start + 4 + 4 * std::uint64_t{i});
        if (!count)
            return std::nullopt;
        entries += *count;
    }
    return ttab::kFixedInteractionSize + 4 * std::uint64_t{tables} + kMotiveEntrySize * entries;
}

} // namespace

std::uint32_t PackNodeTTAB::ReadFormat(std::span<const std::uint8_t> data)
{
    if (data.size() <= 72)
        return 0;
    return le::Read<std::uint32_t>(data, kOffFormat).value_or(0);
}

bool PackNodeTTAB::CheckData(std::span<const std::uint8_t> data)
{
    m_format = ReadFormat(data);
    m_name.clear();
    if (m_format == 0 || data.size() < kNameField)
        return false;
    const auto* text = reinterpret_cast<const char*>(data.data());
    m_name.assign(text, strnlen(text, kNameField - 1));
    return true;
}

bool PackNodeTTAB::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    // An interaction that would run past the body ends the parse; its bytes stay as the
    // body's unparsed tail, so a store writes them back unchanged.
    const auto size = InteractionSize(body, offset, m_format);
    if (!size || offset + *size > body.size())
        return false;
    AddParsedRecord(0, MakeRecord(body.subspan(offset, static_cast<std::size_t>(*size))));
    offset += static_cast<std::uint32_t>(*size);
    return true;
}
