#pragma once
// The OBJf page: the function table (727) on the grid editor base and its partner (728).

#include <cstdint>
#include <functional>
#include <string>

#include "app/widgets/OpcodeChooser.h"
#include "app/editors/RecordListPanes.h"
#include "app/widgets/PluginGridTemplate.h"

class PackItemTemp;
class PackNodeOBJf;
class QPushButton;

namespace app {

// The OBJf page's function table (727): one row per entry, its function, Guardian and Action
// trees (editable) and its comment.
class PluginOBJfList : public PluginGridTemplate {
    Q_OBJECT
public:
    PluginOBJfList(PackItemTemp& current, PackNodeOBJf& decoder, QWidget* parent = nullptr);

protected:
    void InsertColumns() override;
    void FillRows() override;
    bool OnCellEdited(int row, int column) override;
    bool ApplyPartnerText(const std::string& text) override;

private:
    bool IsEntryCell(int row, int column) const;
    bool FillRow(int entry);
    bool WriteEntry(int row);

    PackNodeOBJf& m_decoder;
    CountClaimNotice m_claim;
};

// The OBJf page's editor (728): the cell text, the row's description, "Apply" and the tree
// picker.
class PluginOBJfEdit : public RecordPartnerPane {
    Q_OBJECT
public:
    explicit PluginOBJfEdit(const PackItemTemp& current, QWidget* parent = nullptr);

    QPushButton* PickButton() const { return m_pick; }
    // The tree picker: a tree chosen with OK goes into the cell edit and to the partner.
    void PickBhav();

private:
    const PackItemTemp& m_current;
    QPushButton* m_pick;
    std::uint16_t m_treeId = 0;
};

} // namespace app
