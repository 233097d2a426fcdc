#include "core/files/GameData.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/util/CUtilFormat.h"
#include "core/files/RegularFile.h"
#include "res/OwnStringIds.h"

namespace gamedata {
namespace {

constexpr std::string_view kMagic = "MORVEK-GAMEDATA";

// The first line of a table's file, which the reader asks for and the writer lays.
std::string FirstLine(const std::string& table)
{
    std::string line(kMagic);
    line += "\t1\t";
    line += table;
    return line;
}

// The line's fields, into a vector reused from line to line.
void SplitTabs(std::string_view line, std::vector<std::string_view>& fields)
{
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return;
        start = tab + 1;
    }
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::optional<std::uint32_t> Hex32(std::string_view field)
{
    if (field.size() < 3 || field.size() > 10 || field[0] != '0' || (field[1] != 'x' && field[1] != 'X'))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : field.substr(2)) {
        if (!IsHexDigit(c))
            return std::nullopt;
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::uint32_t> Decimal(std::string_view field, std::uint32_t max)
{
    if (field.empty() || field.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > max)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

bool ReadRows(const std::string& folder, const std::string& fileName, const std::string& table, std::size_t columns,
              const RowTaker& takeRow, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (error)
        error->clear();
    const std::string path = folder + "/" + fileName;
    std::error_code missing;
    if (!std::filesystem::exists(path, missing) && !missing)
        return false;
    // Read without blocking and within a cap: a FIFO in the data folder would hang the start,
    // and a link to an endless device would be read until memory runs out.
    std::string why;
    const auto bytes = CUtil::ReadRegularFile(path, kMaxFileBytes, &why);
    if (!bytes)
        return fail(CUtil::LoadFormat(IDS_DATA_CANNOT_BE_READ, path, why));
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());

    auto where = [&path](std::size_t line, const std::string& refusal) {
        return CUtil::LoadFormat(IDS_DATA_AT_LINE, path, line, refusal);
    };
    bool headerSeen = false;
    std::size_t lineNumber = 0;
    // One row's fields at a time: a row costs nothing that outlives it unless the table keeps it.
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!headerSeen) {
            // Compared whole: a first line of many tabs costs no field for each.
            if (line != FirstLine(table))
                return fail(where(lineNumber, CUtil::LoadFormat(IDS_DATA_FIRST_LINE, table)));
            headerSeen = true;
            continue;
        }
        if (line.empty() || line.front() == '#')
            continue;
        // Counted before the fields are split: a line of many tabs is refused at once.
        const auto found = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
        if (found != columns)
            return fail(where(lineNumber, CUtil::LoadFormat(IDS_DATA_FIELD_COUNT, columns, found)));
        SplitTabs(line, fields);
        if (std::string refused = takeRow(fields, lineNumber); !refused.empty())
            return fail(where(lineNumber, refused));
    }
    if (!headerSeen)
        return fail(CUtil::LoadFormat(IDS_DATA_FILE_IS_EMPTY, path));
    return true;
}

std::optional<TableFile> ReadTable(const std::string& folder, const std::string& fileName, const std::string& table,
                                   std::size_t columns, std::string* error)
{
    TableFile result;
    const bool read = ReadRows(
        folder, fileName, table, columns,
        [&result](RowFields fields, std::size_t line) {
            result.rows.emplace_back(fields.begin(), fields.end());
            result.lines.push_back(line);
            return std::string();
        },
        error);
    if (!read)
        return std::nullopt;
    return result;
}

std::string FormatTable(const std::string& table, const std::vector<Row>& rows)
{
    std::string text = FirstLine(table);
    text += '\n';
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i)
                text += '\t';
            text += row[i];
        }
        text += '\n';
    }
    return text;
}

} // namespace gamedata
