#pragma once
// What the opcode chooser is asked and what it answers. The chooser belongs to the BHAV editor;
// the panes that open it (the OBJf editor's tree picker, the instruction editor's opcode "Wiz")
// reach it through this hook, which the chooser's code installs. Until one is installed, they
// say that it is not there.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class PackItem;

namespace app {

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
// The installed chooser; empty when none is.
OpcodeChooser GetOpcodeChooser();
// Runs the chooser, captioned "Wizard: Opcode", on the item's group, package and semi-global
// group when it holds data; treeId is the tree last picked. None, once the user is told that
// the chooser is not there, when none is installed.
std::optional<OpcodeChoice> ChooseOpcode(const PackItem& item, std::uint16_t treeId);

} // namespace app
