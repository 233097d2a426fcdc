#pragma once
// The hex view: the offset, the sixteen bytes in hex and as characters of each row of a block
// of bytes, a selection made with the mouse or the arrow keys, a tooltip for the byte under
// the pointer, and a notice to the host at each change of the selection. It shows a copy of
// the bytes it is given, never the caller's memory.

#include <QAbstractScrollArea>
#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/browser/HexLayout.h"

namespace app {

// What UWM_DUMP_SELECTION points to (its wParam): the sender's control id and the first and
// last selected offsets.
struct DumpSelectionNotice {
    std::uint32_t header = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

class HexDumpView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kControlId = 521;
    // The colour slots: 0 offsets, 1 the offsets' ground, 2 bytes and characters, 3 the
    // selection's text, 4 the selection's ground, 5 the line between the columns, 6 the
    // characters that do not print, 7 the ground.
    static constexpr int kColourCount = 8;

    explicit HexDumpView(QWidget* parent = nullptr);

    // Shows a copy of the bytes from the top, without a selection.
    void SetData(const std::uint8_t* bytes, std::size_t size);
    const std::vector<std::uint8_t>& Data() const { return m_bytes; }
    void SetColour(int slot, QColor colour);
    QColor Colour(int slot) const;
    void SetToolTipPattern(std::string pattern) { m_tipPattern = std::move(pattern); }
    void SetToolTipsEnabled(bool enabled) { m_tips = enabled; }
    // Where the selection notices go (UWM_DUMP_SELECTION, sent); none: nowhere.
    void SetNotifyWindow(QWidget* host) { m_notify = host; }

    // The selection from first to last (any order); an offset past the bytes is refused.
    bool Select(std::size_t first, std::size_t last);
    const HexSelection& Selection() const { return m_selection; }
    HexLayout Layout() const;
    int FirstRow() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void UpdateScrollRange();
    void MoveCaret(std::size_t offset, bool extend);
    void EnsureVisible(std::size_t offset);
    void Notify();

    std::vector<std::uint8_t> m_bytes;
    HexSelection m_selection;
    std::array<QColor, kColourCount> m_colours;
    std::string m_tipPattern;
    bool m_tips = false;
    QPointer<QWidget> m_notify;
};

} // namespace app
