/*
 * Converts between pixels and byte offsets for fixed-width rows, keeps a selection as an anchor
 * and a caret, and formats the texts made from offsets. Each x is a character position times
 * charWidth plus the margin, for drawing and hit testing alike. The layout keeps no scroll state:
 * callers pass the top row to ByteAt and NearestByte.
 */
#include "app/browser/HexLayout.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"

namespace app {
namespace {

// Character positions within a row.
constexpr int kAddressChars = 8;
constexpr int kHexStart = kAddressChars + 2;
constexpr int kHexCellChars = 3;
// The hex digits, the extra blank after the eighth byte, and the blank before the characters.
constexpr int kAsciiStart = kHexStart + HexLayout::kBytesPerRow * kHexCellChars + 1 + 1;

// Column 7 starts at character 31 and column 8 at 35, not 34, for the blank between the halves.
int HexChar(int column)
{
    return kHexStart + column * kHexCellChars + (column >= HexLayout::kBytesPerRow / 2 ? 1 : 0);
}

} // namespace

int HexLayout::HexX(int column) const
{
    return m_metrics.margin + HexChar(column) * m_metrics.charWidth;
}

int HexLayout::AsciiX(int column) const
{
    return m_metrics.margin + (kAsciiStart + column) * m_metrics.charWidth;
}

int HexLayout::Width() const
{
    return AsciiX(kBytesPerRow) + m_metrics.margin;
}

std::optional<std::size_t> HexLayout::ByteAt(int x, int y, int firstRow) const
{
    // Checked before the division, which rounds toward zero and would put a point just above the
    // margin in the top row.
    if (y < m_metrics.margin || m_metrics.lineHeight <= 0 || m_metrics.charWidth <= 0)
        return std::nullopt;
    const int row = firstRow + (y - m_metrics.margin) / m_metrics.lineHeight;
    if (row < 0 || row >= RowCount())
        return std::nullopt;
    std::optional<int> column;
    for (int c = 0; c < kBytesPerRow && !column; ++c) {
        if (x >= HexX(c) && x < HexX(c) + kHexCellChars * m_metrics.charWidth)
            column = c;
        else if (x >= AsciiX(c) && x < AsciiX(c) + m_metrics.charWidth)
            column = c;
    }
    if (!column)
        return std::nullopt;
    // With characters 8 wide and 16 high, margin 4 and first row 2, the point (340, 25) is in row
    // 3, column 10, so the offset is 58.
    const std::size_t offset = static_cast<std::size_t>(row) * kBytesPerRow + static_cast<std::size_t>(*column);
    if (offset >= m_count)
        return std::nullopt;
    return offset;
}

std::optional<std::size_t> HexLayout::NearestByte(int x, int y, int firstRow) const
{
    if (m_count == 0 || m_metrics.lineHeight <= 0 || m_metrics.charWidth <= 0)
        return std::nullopt;
    // The extra 1 makes up for rounding toward zero: with margin 4, line height 16 and first row
    // 10, y = -5 gives row 9, so a drag above the view moves up.
    const int rawRow = firstRow + (y - m_metrics.margin) / m_metrics.lineHeight - (y < m_metrics.margin ? 1 : 0);
    const int row = std::clamp(rawRow, 0, RowCount() - 1);
    int column = 0;
    const bool inCharacters = x >= AsciiX(0) - m_metrics.charWidth / 2;
    for (int c = 0; c < kBytesPerRow; ++c)
        if (x >= (inCharacters ? AsciiX(c) : HexX(c)))
            column = c;
    const std::size_t offset = static_cast<std::size_t>(row) * kBytesPerRow + static_cast<std::size_t>(column);
    // The last row may be short: of 20 bytes, row 1, column 9 would be 25 and becomes 19.
    return std::min(offset, m_count - 1);
}

int HexLayout::RowsShown(int height) const
{
    if (m_metrics.lineHeight <= 0)
        return 1;
    return std::max(1, (height - 2 * m_metrics.margin) / m_metrics.lineHeight);
}

int HexLayout::LastFirstRow(int height) const
{
    return std::max(0, RowCount() - RowsShown(height));
}

// The anchor stays while the caret moves, so a selection can shrink and cross to the other side.
void HexSelection::ExtendTo(std::size_t offset)
{
    if (!m_anchor)
        m_anchor = offset;
    m_caret = offset;
}

// The 0 for an empty selection is also a valid offset, so ask IsEmpty first.
std::size_t HexSelection::First() const
{
    return IsEmpty() ? 0 : std::min(*m_anchor, *m_caret);
}

std::size_t HexSelection::Last() const
{
    return IsEmpty() ? 0 : std::max(*m_anchor, *m_caret);
}

// Expects first not to exceed last. Offsets 16 to 31 give "10 ~ 1F (16 ~ 31) = 10 (16)".
std::string HexSelectionText(std::uint32_t first, std::uint32_t last)
{
    // The length in 32 bits, as the notice carries the offsets.
    const std::uint32_t length = last - first + 1;
    return CUtil::FormatText("%X ~ %X (%d ~ %d) = %X (%d)", first, last, static_cast<int>(first),
                             static_cast<int>(last), length, static_cast<int>(length));
}

std::string FormatDumpTip(const std::string& pattern, std::uint32_t address, std::uint8_t value)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end has no letter after it and is copied as it is.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        switch (pattern[++i]) {
        case 'R': out += CUtil::FormatText("%08X", address); break;
        case 'r': out += CUtil::FormatText("%u", address); break;
        case 'H': out += CUtil::FormatText("%02X", value); break;
        case 'D': out += CUtil::FormatText("%u", value); break;
        case 'O': out += CUtil::FormatText("%o", value); break;
        case 'B':
            for (int bit = 7; bit >= 0; --bit)
                out += (value >> bit) & 1 ? '1' : '0';
            break;
        case 'A': out += value >= 0x20 && value < 0x7F ? static_cast<char>(value) : '.'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '%': out += '%'; break;
        default: out += '%'; out += pattern[i]; break;
        }
    }
    return out;
}

} // namespace app
