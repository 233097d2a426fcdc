#pragma once
// The hex view's geometry and texts as plain classes, tested without a widget: where each
// column of a row lies, which byte is at a point, which rows a height shows, the selection
// and the texts made of it (the status line's and the tooltip's).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// What the widget measures of its font, in pixels.
struct HexMetrics {
    int charWidth = 8;
    int lineHeight = 16;
    int margin = 4;
};

// A row: the offset ("%08X"), two blanks, sixteen bytes as "XX " (one more blank after the
// eighth), a blank, then the sixteen bytes as characters.
class HexLayout {
public:
    static constexpr int kBytesPerRow = 16;

    HexLayout(HexMetrics metrics, std::size_t byteCount) : m_metrics(metrics), m_count(byteCount) {}

    std::size_t ByteCount() const { return m_count; }
    int RowCount() const { return static_cast<int>((m_count + kBytesPerRow - 1) / kBytesPerRow); }
    const HexMetrics& Metrics() const { return m_metrics; }

    // Left edges in pixels, from the view's left side.
    int AddressX() const { return m_metrics.margin; }
    int HexX(int column) const;
    int AsciiX(int column) const;
    int Width() const;
    // Top of a row, firstRow being the top row shown.
    int RowY(int row, int firstRow) const { return m_metrics.margin + (row - firstRow) * m_metrics.lineHeight; }

    // The byte whose two hex digits (with the blank after them) or whose character is at the
    // point; none elsewhere: the offset column, the gaps, past a row's last byte, below the
    // last row.
    std::optional<std::size_t> ByteAt(int x, int y, int firstRow) const;
    // The byte nearest the point in the same row or the rows above and below, for a drag that
    // leaves the bytes; none without bytes.
    std::optional<std::size_t> NearestByte(int x, int y, int firstRow) const;
    // How many whole rows a height shows, at least 1.
    int RowsShown(int height) const;
    // The top row that keeps the last row in view for that height (0 when all fit).
    int LastFirstRow(int height) const;

private:
    HexMetrics m_metrics;
    std::size_t m_count;
};

// An anchor and a caret; the selection is the bytes between them, both included.
class HexSelection {
public:
    bool IsEmpty() const { return !m_anchor; }
    void Clear() { m_anchor.reset(); m_caret.reset(); }
    void Start(std::size_t offset) { m_anchor = m_caret = offset; }
    void ExtendTo(std::size_t offset);
    std::size_t First() const;
    std::size_t Last() const;
    std::optional<std::size_t> Caret() const { return m_caret; }
    bool Contains(std::size_t offset) const { return !IsEmpty() && offset >= First() && offset <= Last(); }

private:
    std::optional<std::size_t> m_anchor;
    std::optional<std::size_t> m_caret;
};

// The status line's text of a selection: "%X ~ %X (%d ~ %d) = %X (%d)" of the first and last
// offsets, twice, and the length, twice.
std::string HexSelectionText(std::uint32_t first, std::uint32_t last);

// The tooltip of the byte at address: the template's %R and %r give the address in hex and in
// decimal, %H %D %B %O %A the byte in hex, decimal, binary, octal and as a character ('.' when
// it does not print), %n a line break, %t a tab, %% a percent sign.
std::string FormatDumpTip(const std::string& pattern, std::uint32_t address, std::uint8_t value);

} // namespace app
