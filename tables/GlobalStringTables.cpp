#include "tables/GlobalStringTables.h"

#include <QStringDecoder>

#include <memory>
#include <optional>

#include "core/CUtilFormat.h"
#include "core/GameData.h"
#include "platform/DataFolder.h"

namespace tables {
namespace {

// Row i of the list; none where the data holds no row i.
using List = std::vector<std::optional<std::string>>;

struct ListKind {
    const char* file;
    const char* table;
    std::uint32_t rowCount;
    const char* rowName; // how a message names the first field
};

constexpr ListKind kRunTreeNames{kRunTreeNamesFile, kRunTreeNamesTable, kGlobalRunTreeNameCount, "string index"};
constexpr ListKind kDialogStrings{kDialogStringsFile, kDialogStringsTable, kGlobalDialogStringCount, "row"};

// Replaced whole by a load and const otherwise, so readers never see a row change.
std::unique_ptr<const List>& LoadedRunTreeNames()
{
    static std::unique_ptr<const List> list;
    return list;
}

std::unique_ptr<const List>& LoadedDialogStrings()
{
    static std::unique_ptr<const List> list;
    return list;
}

bool IsUtf8(const std::string& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// The rows of the file, or why they do not make the list.
std::optional<List> ReadRows(const ListKind& kind, const gamedata::TableFile& file, std::string& error)
{
    const std::string path = platform::DataFolder() + "/" + kind.file;
    List list(kind.rowCount);
    for (std::size_t r = 0; r < file.rows.size(); ++r) {
        const gamedata::Row& row = file.rows[r];
        const std::string where = path + ", line " + std::to_string(file.lines[r]) + ": ";
        const auto index = gamedata::Decimal(row[0], kind.rowCount - 1);
        if (!index)
            error = where + CUtil::FormatText("the %s must be a decimal number from 0 to %u", kind.rowName,
                                              kind.rowCount - 1);
        else if (list[*index])
            error = where + CUtil::FormatText("the %s %u is listed twice", kind.rowName, *index);
        else if (!IsUtf8(row[1]))
            error = where + "the text is not UTF-8";
        if (!error.empty())
            return std::nullopt;
        list[*index] = row[1];
    }
    return list;
}

GlobalStringLoadReport Load(const ListKind& kind, std::unique_ptr<const List>& target)
{
    target.reset();
    GlobalStringLoadReport report;
    report.file = kind.file;
    const auto file = gamedata::ReadTable(kind.file, kind.table, 2, &report.error);
    report.fileFound = file.has_value() || !report.error.empty();
    if (!file)
        return report;
    auto list = ReadRows(kind, *file, report.error);
    if (!list)
        return report;
    report.rowCount = file->rows.size();
    target = std::make_unique<const List>(std::move(*list));
    report.loaded = true;
    return report;
}

const std::string* Find(const std::unique_ptr<const List>& list, std::uint32_t row)
{
    if (!list || row >= list->size() || !(*list)[row])
        return nullptr;
    return &*(*list)[row];
}

} // namespace

std::vector<std::string> GlobalStringLoadReport::Lines() const
{
    if (loaded)
        return {CUtil::FormatText("%s loaded: %u rows.", file, static_cast<std::uint32_t>(rowCount))};
    if (!error.empty())
        return {error, file + " is not loaded."};
    return {file + " is not in " + platform::DataFolder() + ": it is not loaded."};
}

GlobalStringLoadReport LoadGlobalRunTreeNames()
{
    return Load(kRunTreeNames, LoadedRunTreeNames());
}

GlobalStringLoadReport LoadGlobalDialogStrings()
{
    return Load(kDialogStrings, LoadedDialogStrings());
}

const std::string* FindGlobalRunTreeName(std::uint32_t index)
{
    return Find(LoadedRunTreeNames(), index);
}

const std::string* FindGlobalDialogString(std::uint32_t row)
{
    return Find(LoadedDialogStrings(), row);
}

} // namespace tables
