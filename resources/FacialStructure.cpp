#include "resources/FacialStructure.h"

#include <optional>
#include <string>

#include "core/util/CUtilFormat.h"
#include "core/util/LittleEndian.h"
#include "core/util/TaskProgress.h"
#include "platform/SuperGrid.h"
#include "platform/WindowMessages.h"

namespace {

using platform::SuperGrid;

// Reads the fields in order; a field the bytes do not hold reads as none and ends the tree.
class FieldReader {
public:
    FieldReader(std::span<const std::uint8_t> data, TaskProgress& progress) : m_data(data), m_progress(progress) {}

    std::optional<std::uint16_t> Word() { return Next<std::uint16_t>(); }
    std::optional<std::uint32_t> Dword() { return Next<std::uint32_t>(); }

private:
    template <typename T>
    std::optional<T> Next()
    {
        const auto value = le::Read<T>(m_data, m_offset);
        if (value) {
            m_offset += sizeof(T);
            m_progress.Advance(m_offset);
        }
        return value;
    }
    std::span<const std::uint8_t> m_data;
    std::uint64_t m_offset = 0;
    TaskProgress& m_progress;
};

std::string WordText(std::uint16_t value)
{
    return CUtil::FormatText("0x%04X", value);
}

std::string DwordText(std::uint32_t value)
{
    return CUtil::FormatText("0x%08X", value);
}

int Group(SuperGrid& grid, int parent, const char* name)
{
    auto row = SuperGrid::SetItemInfo(SuperGrid::ROW_GROUP, name, "", "", "");
    return parent == SuperGrid::kNoRow ? grid.InsertRootItem(std::move(row)) : grid.InsertItem(parent, std::move(row));
}

void Value(SuperGrid& grid, int parent, const char* name, const char* type, std::string value)
{
    grid.InsertItem(parent, SuperGrid::SetItemInfo(SuperGrid::ROW_VALUE, name, type, std::move(value), ""));
}

// A root group holding one DWORD of the same name; false when the bytes end first.
bool DwordRoot(SuperGrid& grid, FieldReader& reader, const char* group, const char* name, int* root = nullptr)
{
    const auto value = reader.Dword();
    if (!value)
        return false;
    const int row = Group(grid, SuperGrid::kNoRow, group);
    Value(grid, row, name, "DWORD", DwordText(*value));
    if (root)
        *root = row;
    return true;
}

void FillFields(SuperGrid& grid, FieldReader& reader)
{
    if (!DwordRoot(grid, reader, "Version", "Version"))
        return;

    const auto keyCount = reader.Dword();
    if (!keyCount)
        return;
    const int keys = Group(grid, SuperGrid::kNoRow, "Key");
    Value(grid, keys, "Key Count", "DWORD", DwordText(*keyCount));
    for (std::uint32_t i = 0; i < *keyCount; ++i) {
        const auto partId = reader.Word();
        const auto lodType = reader.Word();
        if (!partId || !lodType)
            return;
        const int key = Group(grid, keys, "Key");
        Value(grid, key, "Part ID", "WORD", WordText(*partId));
        Value(grid, key, "LOD Type", "WORD", WordText(*lodType));
    }

    int keyed = SuperGrid::kNoRow;
    if (!DwordRoot(grid, reader, "Keyed", "Keyed", &keyed))
        return;
    const auto locationCount = reader.Word();
    if (!locationCount)
        return;
    Value(grid, keyed, "Location Count", "WORD", WordText(*locationCount));
    for (std::uint32_t i = 0; i < *locationCount; ++i) {
        const auto x = reader.Dword();
        const auto y = reader.Dword();
        const auto z = reader.Dword();
        if (!x || !y || !z)
            return;
        const int location = Group(grid, keyed, "Location");
        Value(grid, location, "X Vertice", "DWORD", DwordText(*x));
        Value(grid, location, "Y Vertice", "DWORD", DwordText(*y));
        Value(grid, location, "Z Vertice", "DWORD", DwordText(*z));
    }

    int master = SuperGrid::kNoRow;
    if (!DwordRoot(grid, reader, "Master", "Master", &master))
        return;
    for (std::uint32_t i = 0; i < *keyCount; ++i) {
        const auto indexCount = reader.Word();
        if (!indexCount)
            return;
        const int index = Group(grid, master, "Index");
        Value(grid, index, "Index Count", "WORD", WordText(*indexCount));
        for (std::uint32_t j = 0; j < *indexCount; ++j) {
            const auto entry = reader.Word();
            if (!entry)
                return;
            const int into = Group(grid, index, "Index Into Master List");
            Value(grid, into, "Index Into Master List", "WORD", WordText(*entry));
        }
    }

    DwordRoot(grid, reader, "Data", "Data");
}

} // namespace

void FillFacialStructureGrid(std::span<const std::uint8_t> data, SuperGrid& grid)
{
    grid.DeleteAllItems();
    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, data.size());
    FieldReader reader(data, progress);
    FillFields(grid, reader);
    progress.End();
    if (grid.GetRowCount() == 0)
        return;
    grid.Expand(0); // the "Version" root
    grid.SetSelected(0);
}
