#pragma once
// The BHAV page's instruction grid (718): one row per instruction of the current tree (its
// index, its English line, its true and false targets and a column for the flow lines), and the
// flow lines drawn over that column after every paint of the grid. Every cell is read-only:
// the instruction editor (395) makes the edits and tells the grid to refresh a row and to redraw
// the lines; a click on a row tells the editor which instruction to show.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/bhav/BhavLinkGeometry.h"
#include "app/widgets/PluginGridTemplate.h"

class PackItemTemp;
class PackNodeBHAV;
class QPainter;
class QRegion;

namespace app {

class PluginBHAVForm : public PluginGridTemplate {
    Q_OBJECT
public:
    static constexpr int kLinkColumn = 4;

    PluginBHAVForm(PackItemTemp& current, PackNodeBHAV& decoder, QWidget* parent = nullptr);

    platform::LRESULT HandleMessage(platform::Message& message) override;
    // The lines as the next paint draws them: none while "No Line Drawing" is set or the link
    // column is not wholly in view.
    std::vector<LinkSegment> LinksInView() const;
    // Whether the grid shows the cell selected: the rows the user chose (several with Ctrl or
    // Shift) and the row the editor selected last.
    bool IsCellSelected(int row, int column) const;

protected:
    void InsertColumns() override;
    void FillRows() override;
    bool OnCellEdited(int row, int column) override;
    bool ApplyPartnerText(const std::string& text) override;
    void DrawOverlay() override;
    void OnSelectionChanged() override;
    void OnGridPaint(int code) override;

private:
    platform::LRESULT OnShowTree(platform::Message& message);
    bool OnRefreshTargets(int index);
    std::optional<LinkView> ViewOfLinkColumn() const;
    static void DrawLinks(QPainter& painter, const std::vector<LinkSegment>& links);
    // The link cells of the selected rows in view as they are drawn highlighted, in the
    // viewport's coordinates.
    QRegion SelectedLinkCells() const;

    PackNodeBHAV& m_decoder;
};

} // namespace app
