#pragma once
// The OBJf page: the function table (727) on the grid editor base and its partner (728).

#include <cstdint>
#include <functional>
#include <string>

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
};

// What the opcode chooser is asked and what it answers. The chooser belongs to the BHAV editor;
// until one is installed, the tree picker says it is not there.
struct OpcodeRequest {
    std::string caption;
    bool hasItem = false;
    std::uint32_t group = 0;
    std::string packagePath;
    std::uint32_t semiGlobalGroup = 0;
    std::uint16_t treeId = 0; // the tree last picked
};
struct OpcodeChoice {
    bool accepted = false; // OK rather than Cancel
    bool picked = false;   // a tree was chosen
    std::uint16_t treeId = 0;
    std::string name;
};
using OpcodeChooser = std::function<OpcodeChoice(const OpcodeRequest&)>;
void SetOpcodeChooser(OpcodeChooser chooser);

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
