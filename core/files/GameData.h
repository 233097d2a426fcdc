#pragma once
// Game data files: tables that come from the user's own game (labels of trees, names of
// objects, wants), which the program reads once at start from the data folder.
//
// The format, one file per table, UTF-8 text with lines ended by LF (a CR before it is
// dropped):
//   - the first line is exactly:  MORVEK-GAMEDATA <TAB> 1 <TAB> <table name>
//   - lines starting with '#' are comments; empty lines are skipped;
//   - every other line is one row of exactly the table's number of fields, separated by one
//     TAB each. Fields are taken as they stand: blanks are part of a text, never trimmed.
//   - numbers are written as the table says: hexadecimal as "0x" and 1 to 8 hexadecimal
//     digits (either case), decimal as plain digits.
// A file larger than kMaxFileBytes, or that is not a regular file (a FIFO, a device), is
// refused unread. A file with any line that breaks these rules is refused whole: a table is
// used complete and valid, or not at all, and its look-ups then miss as if the data were absent.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gamedata {

using Row = std::vector<std::string>;

// The largest table file read: far more than any table of the game holds, and small enough
// that even its costliest shape, a row of empty fields every two bytes, stays under 250 MB
// when ReadTable keeps every row (bench/GameDataMemoryBench.cpp). The loaders take rows as
// they are read and keep only what their tables hold (bench/GameDataHostileBench.cpp).
inline constexpr std::uint64_t kMaxFileBytes = 4u << 20;

struct TableFile {
    std::vector<Row> rows;
    std::vector<std::size_t> lines; // the file's line number of each row, for messages
};

// One row's fields as the file holds them, valid only while the row is being taken.
using RowFields = std::span<const std::string_view>;
// Takes one row, given with its line number, as the file is read: returns an empty text to go
// on, or why the table refuses the row, which ends the reading at that line.
using RowTaker = std::function<std::string(RowFields fields, std::size_t line)>;

// Reads fileName from the folder (the data folder, or the one a builder checks its files in)
// as the table `table` with `columns` fields per row, handing each row to takeRow as soon as
// its line is read: a table checks its rules as it goes, so that a file refused at an early
// line costs no more than reading it. True when every row was taken; false when the file is
// missing or refused, error then saying why (empty for a missing file): the first line that
// breaks a rule of the format or of the table, as "<path>, line <n>: <why>".
bool ReadRows(const std::string& folder, const std::string& fileName, const std::string& table, std::size_t columns,
              const RowTaker& takeRow, std::string* error = nullptr);

// Every row of the file, kept: for readers that want the whole table before looking at it.
// None when the file is missing or invalid; error then says why (empty for a missing file).
std::optional<TableFile> ReadTable(const std::string& folder, const std::string& fileName, const std::string& table,
                                   std::size_t columns, std::string* error = nullptr);

// Strict field readers for rows: none unless the whole field is the number.
std::optional<std::uint32_t> Hex32(std::string_view field);
std::optional<std::uint32_t> Decimal(std::string_view field, std::uint32_t max);

// The text of a data file, for the program that writes them.
std::string FormatTable(const std::string& table, const std::vector<Row>& rows);

} // namespace gamedata
