#pragma once
// The rows of the opcode chooser's four lists, in the order they are filled: the id as "0x%X"
// and its name. Kept apart from the widgets so that they can be checked without a window.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {

using OpcodeRow = std::pair<std::string, std::string>; // id text, name

// The 127 primitives, 0x0 to 0x7E, with their names.
std::vector<OpcodeRow> PrimitiveOpcodeRows();
// The 1,314 global trees, 0x100 to 0x621, with the labels of the global tree names (empty
// labels while the name maps are not built).
std::vector<OpcodeRow> GlobalOpcodeRows();
// The trees of the semi-global group's label table, 0x2000 up; none for group 0, the global
// group (0x7FD46CD0), 0xFFFFFFFF or a group without a table.
std::vector<OpcodeRow> SemiGlobalOpcodeRows(std::uint32_t semiGlobalGroup);
// The BHAVs of the group (0: of every group) in the package file as it is on disk, in the
// package's order, with their names; none when the file is missing or not a valid package.
std::vector<OpcodeRow> PrivateOpcodeRows(std::uint32_t group, const std::string& packagePath);

} // namespace app
