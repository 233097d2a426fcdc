// What the record-list panes show of the current item and what their edits do: the columns of
// each type, the texts and editable cells of a row, commits, added and deleted records, the
// STR# language commands, and an item in the trash can that keeps its bytes.
#include "app/editors/RecordListModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/writing/PackItemTemp.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"
#include "tests/resources/DecoderTestSupport.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/Corpus.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"

namespace {

using namespace decodertest;
using namespace app::restypes;
using app::RecordListModel;
using Outcome = RecordListModel::Outcome;
using Cells = std::vector<std::string>;

// No list handles this type. It stands in the cases for a resource the model has no columns for,
// so binding it must fail and leave no rows.
constexpr std::uint32_t kBHAV = 0x42484156;

// Takes the four bytes from the highest down, so 0x42434F4E reads "BCON". The result goes only
// into failure messages.
std::string TypeName(std::uint32_t type)
{
    return {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
            static_cast<char>(type)};
}

// The header's count is taken from the vector, so it always agrees with the constants written.
// Tests that need a false count patch the finished bytes with WithWord. The name field fills the
// first 64 bytes, which puts the count word at offset 64 and the constants from 66 on.
Bytes Bcon(const std::vector<std::uint16_t>& constants)
{
    Bytes b = NameField("Tuning - constants");
    Put16(b, static_cast<std::uint16_t>(constants.size()));
    for (const auto value : constants)
        Put16(b, value);
    return b;
}

// Unlike the list types this one has no count: the name field, one text and a closing zero byte
// are the whole resource, which is why it makes exactly one row.
Bytes Cats(std::string_view text)
{
    Bytes b = NameField("Catalog");
    PutText(b, text);
    return Put8(b, 0);
}

// There is no name field in front here, so the text begins at offset 0.
Bytes Nref(std::string_view name)
{
    Bytes b;
    return PutText(b, name);
}

Bytes Objd(std::string_view filename)
{
    return MakeObjd(filename);
}

// Takes records that are already encoded, so a test sets each field itself. The header's count is
// the number of records given, and stays true until a test patches it.
Bytes Trcn(const std::vector<Bytes>& records)
{
    Bytes b = TrcnHeader(static_cast<std::uint32_t>(records.size()));
    for (const auto& record : records)
        PutBytes(b, record);
    return b;
}

// The five values all differ, so a deletion that took the wrong constant shows in the bytes that
// are left. Every test shares these constants: patch a copy, as WithWord does.
const Bytes kFiveConstants = Bcon({0xA, 0xB, 0xC, 0xD, 0xE});
// The two IDs are 1 and 2 while the rows are 0 and 1, so an ID cannot be mistaken for a row
// number. "Alpha" alone has a default other than 0, which shows whether an edit of another field
// kept it.
const Bytes kTwoLabels = Trcn({TrcnRecord(1, 1, "Alpha", 2, 0, 0x64), TrcnRecord(1, 2, "Beta", 0, 0, 0x64)});
// The lists differ in length on purpose: rows 1 and 2 have a parameter but no local, which gives
// the tests cells that belong to no record.
const Bytes kThreeParamsOneLocal = MakeTprp(3, 1, {"p0", "p1", "p2", "l0"});
// Two strings in language 1, one in language 3.
const Bytes kTwoLanguages = MakeStr(0xFFFD, {{1, "one", "first"}, {1, "two", ""}, {3, "un", "premier"}});
// This is kTwoLanguages without its language 3 string, header count included, so it also serves as
// the expected bytes after that string is deleted or only language 1 is kept.
const Bytes kLanguageOneOnly = MakeStr(0xFFFD, {{1, "one", "first"}, {1, "two", ""}});

// Each test gets its own decoders, current item and model. Show puts bytes into the item and binds
// the model, the test then gives the model a command, and the result is checked three ways: in the
// model's rows, in the item's bytes through Held, and through fresh decoders with Reread.
class RecordListModelTest : public ::testing::Test {
protected:
    // The bytes become the current item of the type, not yet modified, and the model shows it.
    bool Show(std::uint32_t type, const Bytes& bytes)
    {
        // The item is emptied first because a test shows many cases in turn, and a case without
        // bytes must not keep the data of the one before it.
        current.Clear();
        current.SetType(type);
        // With no bytes SetData is not called at all, so the "without data" cases have an item
        // that holds nothing.
        if (!bytes.empty())
            current.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
        // Cleared after the data is set, so that a dirty item later in the test can only come from
        // the model's command.
        current.SetDirty(false);
        // The type must be set before Bind, since it decides which decoder is bound. Setting it
        // also puts the language back to 1, so a test that wants another language calls
        // SetLanguage after Show. The result is false when the item is empty, its data is refused
        // or the type is not listed.
        model.SetType(type);
        return model.Bind();
    }

    // Row takes the number of columns wanted. Using the type's own number gives rows as wide as
    // the list shows them, 7 cells for a TRCN and 2 for a BCON.
    int Columns() const { return static_cast<int>(RecordListModel::ColumnsFor(model.Type()).size()); }

    // The row's cells; none for a row that is not there.
    Cells RowCells(int row) const
    {
        // Row gives nothing for a row out of range. It becomes an empty list here, so a missing
        // row compares as Cells{} and needs no separate check.
        const auto texts = model.Row(row, Columns());
        return texts ? texts->cells : Cells{};
    }

    // Taken before a command and again after it, this shows that the rows not meant to change did
    // not. It goes by RowCount, so a change in the number of rows shows as well.
    std::vector<Cells> AllRows() const
    {
        std::vector<Cells> rows;
        for (int row = 0; row < model.RowCount(); ++row)
            rows.push_back(RowCells(row));
        return rows;
    }

    // The row as fresh decoders read it back from the item's bytes.
    Cells Reread(int row)
    {
        // These decoders are local, so nothing the fixture's decoders hold in memory can reach the
        // result: a change made in a decoder but not stored in the item is missed here. The shown
        // model stays bound as it was.
        PackNodeSTR s;
        PackNodeTPRP p;
        PackNodeTRCN t;
        PackNodeBCON b;
        PackNodeNREF n;
        PackNodeCATS c;
        PackNodeOBJD o;
        RecordListModel fresh(app::RecordDecoders{&s, &p, &t, &b, &n, &c, &o}, current);
        // Type first, then language: setting the type goes back to language 1, so the other order
        // would read the wrong strings whenever another language is shown.
        fresh.SetType(model.Type());
        fresh.SetLanguage(model.Language());
        fresh.Bind();
        const auto texts = fresh.Row(row, Columns());
        return texts ? texts->cells : Cells{};
    }

    // The item's own bytes, compared whole with a resource built by the test. This catches a wrong
    // count or footer that the rows alone would not show.
    Bytes Held() const { return Stored(current); }

    // The corpus need not be there. Without it the tests run on the resources from Built alone,
    // and Raw must not be called.
    static bool HasCorpus() { return testsupport::CorpusPath("").has_value(); }
    // A resource of the type in the shape of the corpus's raw one: as many records, built here.
    static Bytes Built(std::uint32_t type)
    {
        // The case tables name rows and values from these resources, so a change here must be made
        // there too. For BCON, row 1 is 0x3C and row 10 is 0x1F4.
        switch (type) {
        case kBCON: return Bcon({0x10, 0x3C, 0x0, 0x5, 0x64, 0x2, 0x3E8, 0x1, 0x0, 0xFF, 0x1F4});
        case kNREF: return Nref("Tuning_Garden");
        case kTRCN: {
            std::vector<Bytes> records;
            // The ID is the index, so row 1 shows 0x00000001 and the name "Garden - T[1]".
            for (std::uint32_t i = 0; i < 36; ++i)
                records.push_back(TrcnRecord(1, i, "Garden - T[" + std::to_string(i) + "]", 0, 0, 0));
            return Trcn(records);
        }
        case kTPRP:
            // The labels are one run with the parameters first: "kind" is the only parameter and
            // the other eight are locals, so row 0 holds "kind" beside "mood" and row 7 only
            // "room".
            return MakeTprp(1, 8, {"kind", "mood", "hunger", "energy", "comfort", "fun", "social", "hygiene", "room"});
        case kSTR: return MakeStr(0xFFFD, {{1, "Category", ""}, {1, "Availability", "in every shop"}});
        // Writes 0x8C at offset 64, which is 0x40, the place row 0 names as "0: 40". Its value
        // cell then reads 0000008C.
        case kOBJD: return MakeObjd("Garden - Gnome", {{64, 0x8C}});
        // A type without a resource here gives no bytes, and the ASSERT on Show in the tests would
        // then fail.
        default: return {};
        }
    }
    // The path is dereferenced without a check, so call this only once HasCorpus has said yes.
    static Bytes Raw(const std::string& name)
    {
        return testsupport::ReadWholeFile(*testsupport::CorpusPath("raw/" + name));
    }

    // The model works through pointers to these decoders and does not own them. Tests use that to
    // bind one behind the model's back or to ask it directly how much it read.
    PackNodeSTR str;
    PackNodeTPRP tprp;
    PackNodeTRCN trcn;
    PackNodeBCON bcon;
    PackNodeNREF nref;
    PackNodeCATS cats;
    PackNodeOBJD objd;
    PackItemTemp current;
    // Declared last because it is built from the decoders and the item above. Members are made in
    // order of declaration and destroyed in reverse, so the model never outlives what it points
    // to.
    RecordListModel model{app::RecordDecoders{&str, &tprp, &trcn, &bcon, &nref, &cats, &objd}, current};
};

TEST(RecordListModelColumns, EachListedTypeHasItsTitlesAndWidthsAndOthersHaveNone)
{
    using Titles = std::vector<std::pair<std::string, int>>;
    // The order of the titles matters as well as their text: the column numbers used in the
    // commits below, such as 5 for a TRCN's minimum, are positions in these lists.
    const std::pair<std::uint32_t, Titles> cases[] = {
        {kSTR, {{"Node", 50}, {"Text", 400}, {"Comment", 400}}},
        {kBCON, {{"Node", 50}, {"Value", 500}}},
        {kCATS, {{"Node", 50}, {"Text", 500}}},
        {kNREF, {{"Node", 50}, {"Text", 500}}},
        {kTPRP, {{"Node", 50}, {"Param", 400}, {"Local", 400}}},
        {kTRCN,
         {{"Node", 50}, {"Used Bit (DWORD)", 100}, {"ID (DWORD)", 100}, {"Name (Pascal String)", 300},
          {"Default (WORD)", 100}, {"Min (WORD)", 100}, {"Max (WORD)", 100}}},
        {kOBJD, {{"Node", 50}, {"Type", 200}, {"Value", 150}, {"Comment", 400}}},
        {kBHAV, {}},
        {0, {}},
    };
    for (const auto& [type, expected] : cases) {
        Titles columns;
        // Copied into plain pairs so that one comparison covers number, order, titles and widths.
        for (const auto& column : RecordListModel::ColumnsFor(type))
            columns.emplace_back(column.title, column.width);
        EXPECT_EQ(columns, expected) << TypeName(type);
    }
}

// The first cell is followed by a colon and a blank line, each later one by a blank line alone. An
// empty cell still gets its separator, so {"3", "Value", ""} ends in two of them, and a row
// without cells gives an empty text.
TEST(RecordListModelSummary, EachCellIsFollowedByItsSeparator)
{
    app::RecordRow row;
    row.cells = {"3", "Value", ""};
    EXPECT_EQ(RecordListModel::RowSummary(row), "3:\r\n\r\nValue\r\n\r\n\r\n\r\n");
    row.cells = {"0"};
    EXPECT_EQ(RecordListModel::RowSummary(row), "0:\r\n\r\n");
    row.cells = {};
    EXPECT_EQ(RecordListModel::RowSummary(row), "");
}

// Resources of the sizes the game's files have: the row count, a row's texts and which of its
// cells are editable. Those built here always; the real ones of the corpus when it is at hand.
TEST_F(RecordListModelTest, ResourcesShowTheirRecordsAsRows)
{
    // For the built cases the file is only a name in failure messages; for the corpus cases it is
    // also the name of the file to read.
    struct Case {
        const char* file;
        std::uint32_t type;
        int rows;
        int row;
        Cells cells;
        std::vector<bool> editable;
    };
    // Row numbers and offsets are hexadecimal: row 10 is "A", and the OBJD's row 94 is "5E: 118".
    // In a TPRP row with no parameter, the empty cell is not editable, since there is no record
    // behind it.
    const Case builtCases[] = {
        {"BCON", kBCON, 11, 1, {"1", "0x3C (60)"}, {false, true}},
        {"BCON", kBCON, 11, 10, {"A", "0x1F4 (500)"}, {false, true}},
        {"NREF", kNREF, 1, 0, {"0", "Tuning_Garden"}, {false, true}},
        {"TRCN",
         kTRCN,
         36,
         1,
         {"1", "0x00000001", "0x00000001", "Garden - T[1]", "0x0000", "0x0000", "0x0000"},
         {false, true, true, true, true, true, true}},
        // One parameter, eight locals: the rows follow the locals, the parameter cell empties.
        {"TPRP", kTPRP, 8, 0, {"0", "kind", "mood"}, {false, true, true}},
        {"TPRP", kTPRP, 8, 7, {"7", "", "room"}, {false, false, true}},
        {"STR#", kSTR, 2, 1, {"1", "Availability", "in every shop"}, {false, true, true}},
        {"OBJD", kOBJD, 95, 0, {"0: 40", "Version", "0000008C", "139 TS2, 140 TS2U"}, {false, false, true, false}},
        {"OBJD",
         kOBJD,
         95,
         94,
         {"5E: 118", "Filename", "Garden - Gnome", "Pascal string with first 4 bytes as length"},
         {false, false, false, false}},
    };
    // Each case travels with its bytes, so the loop below treats built and real resources alike.
    std::vector<std::pair<Case, Bytes>> sources;
    for (const Case& c : builtCases)
        sources.emplace_back(c, Built(c.type));
    const Case cases[] = {
        {"BCON.res", kBCON, 11, 1, {"1", "0xC5 (197)"}, {false, true}},
        {"BCON.res", kBCON, 11, 10, {"A", "0x926 (2342)"}, {false, true}},
        {"NREF.res", kNREF, 1, 0, {"0", "JobData_Science"}, {false, true}},
        {"TRCN.res",
         kTRCN,
         36,
         1,
         {"1", "0x00000001", "0x00000001", "Werewolf - T[1]", "0x0000", "0x0000", "0x0000"},
         {false, true, true, true, true, true, true}},
        // One parameter, eight locals: the rows follow the locals, the parameter cell empties.
        {"TPRP.res", kTPRP, 8, 0, {"0", "age", "age"}, {false, true, true}},
        {"TPRP.res", kTPRP, 8, 7, {"7", "", "npcType"}, {false, false, true}},
        {"STR#.res",
         kSTR,
         2,
         1,
         {"1", "Availability", "The Sims 2 - Needs Translation - Batch15"},
         {false, true, true}},
        {"OBJD.res", kOBJD, 95, 0, {"0: 40", "Version", "0000008C", "139 TS2, 140 TS2U"}, {false, false, true, false}},
        {"OBJD.res",
         kOBJD,
         95,
         94,
         {"5E: 118", "Filename", "JobData - Adult - Science", "Pascal string with first 4 bytes as length"},
         {false, false, false, false}},
    };
    // The table of real files is compiled in either way, but its files are read only when the
    // corpus is there.
    if (HasCorpus())
        for (const Case& c : cases)
            sources.emplace_back(c, Raw(c.file));
    for (const auto& [c, bytes] : sources) {
        const std::string where = std::string(c.file) + " row " + std::to_string(c.row);
        ASSERT_TRUE(Show(c.type, bytes)) << where;
        EXPECT_EQ(model.RowCount(), c.rows) << where;
        const auto row = model.Row(c.row, Columns());
        ASSERT_TRUE(row) << where;
        EXPECT_EQ(row->cells, c.cells) << where;
        EXPECT_EQ(row->editable, c.editable) << where;
        EXPECT_EQ(row->toolTip, "") << where;
        // The rows run from 0 to one less than the count, so the count itself is the first row
        // that must give nothing.
        EXPECT_FALSE(model.Row(c.rows, Columns())) << where << ": past the last row";
        EXPECT_FALSE(model.Row(-1, Columns())) << where;
    }
}

// An edit of a resource of the game's sizes is in the item's bytes: fresh decoders read it
// back, and every other row is as it was. Those built here always; the real ones of the corpus
// when it is at hand.
TEST_F(RecordListModelTest, AnEditOfAResourceIsStoredAndReadBack)
{
    // The text is what a user types into the cell; expected is the whole row afterwards, so cells
    // beside the edited one are checked too.
    struct Case {
        const char* file;
        std::uint32_t type;
        int row;
        int column;
        std::string text;
        Cells expected;
    };
    // Number cells read what is typed as hexadecimal, so "7B" comes back as 0x7B (123). The OBJD
    // field at 44 shows four digits, so "12" comes back as 0012. Each text differs from what the
    // cell held, because the test also demands that the bytes change.
    const Case builtCases[] = {
        {"BCON", kBCON, 3, 1, "7B", {"3", "0x7B (123)"}},
        {"NREF", kNREF, 0, 1, "Tuning_Pool", {"0", "Tuning_Pool"}},
        {"TRCN",
         kTRCN,
         1,
         3,
         "Garden - Hedge",
         {"1", "0x00000001", "0x00000001", "Garden - Hedge", "0x0000", "0x0000", "0x0000"}},
        {"TPRP", kTPRP, 4, 2, "tribe", {"4", "", "tribe"}},
        {"TPRP", kTPRP, 0, 1, "years", {"0", "years", "mood"}},
        {"STR#", kSTR, 0, 2, "described", {"0", "Category", "described"}},
        {"OBJD", kOBJD, 1, 2, "12", {"1: 44", "Initial Stack Size", "0012", ""}},
    };
    std::vector<std::pair<Case, Bytes>> sources;
    for (const Case& c : builtCases)
        sources.emplace_back(c, Built(c.type));
    const Case cases[] = {
        {"BCON.res", kBCON, 3, 1, "7B", {"3", "0x7B (123)"}},
        {"NREF.res", kNREF, 0, 1, "JobData_Art", {"0", "JobData_Art"}},
        {"TRCN.res",
         kTRCN,
         1,
         3,
         "Werewolf - Tail",
         {"1", "0x00000001", "0x00000001", "Werewolf - Tail", "0x0000", "0x0000", "0x0000"}},
        {"TPRP.res", kTPRP, 4, 2, "tribe", {"4", "", "tribe"}},
        {"TPRP.res", kTPRP, 0, 1, "years", {"0", "years", "age"}},
        {"STR#.res", kSTR, 0, 2, "described", {"0", "Job Type", "described"}},
        {"OBJD.res", kOBJD, 1, 2, "12", {"1: 44", "Initial Stack Size", "0012", ""}},
    };
    if (HasCorpus())
        for (const Case& c : cases)
            sources.emplace_back(c, Raw(c.file));
    for (const auto& [c, original] : sources) {
        const std::string where = std::string(c.file) + " row " + std::to_string(c.row);
        ASSERT_TRUE(Show(c.type, original)) << where;
        const int rows = model.RowCount();
        std::vector<Cells> before = AllRows();
        // The last argument is the number of rows the list shows. It bounds the row in addition to
        // the records the model holds, and here the two agree.
        EXPECT_EQ(model.Commit(c.row, c.column, c.text, rows), Outcome::Stored) << where;
        EXPECT_TRUE(current.IsDirty()) << where;
        EXPECT_NE(Held(), original) << where;
        // Only the edited row is replaced in the snapshot, so the next comparison fails if any
        // other row moved or changed.
        before[static_cast<std::size_t>(c.row)] = c.expected;
        EXPECT_EQ(AllRows(), before) << where;
        EXPECT_EQ(Reread(c.row), c.expected) << where;
    }
}

// A commit of each type: what the row shows after it, in the decoder and read back from the
// item's bytes; the other rows stay as they were.
TEST_F(RecordListModelTest, ACommitWritesTheCellAndStoresTheItem)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        int row;
        int column;
        std::string text;
        Cells expected;
    };
    // The BCON cells show the value twice, as stored and as a signed 16-bit number: 0xFFFF is
    // 65535, less 65536 gives -1. The TRCN and STR# cases edit one field of a record that is
    // written as a whole, so they check that the fields beside it are passed through.
    const Case cases[] = {
        {"BCON hexadecimal", kBCON, kFiveConstants, 2, 1, "1F", {"2", "0x1F (31)"}},
        {"BCON with 0x", kBCON, kFiveConstants, 2, 1, "0x1F", {"2", "0x1F (31)"}},
        {"BCON negative when signed", kBCON, kFiveConstants, 4, 1, "ffff", {"4", "0xFFFF (-1)"}},
        {"CATS", kCATS, Cats("Chair"), 0, 1, "Sofa", {"0", "Sofa"}},
        {"NREF", kNREF, Nref("JobData_Art"), 0, 1, "JobData_Music", {"0", "JobData_Music"}},
        {"OBJD value", kOBJD, Objd("chair"), 0, 2, "8D", {"0: 40", "Version", "0000008D", "139 TS2, 140 TS2U"}},
        {"TPRP parameter", kTPRP, kThreeParamsOneLocal, 1, 1, "who", {"1", "who", ""}},
        {"TPRP local", kTPRP, kThreeParamsOneLocal, 0, 2, "count", {"0", "p0", "count"}},
        {"STR# value keeps the description", kSTR, kLanguageOneOnly, 0, 1, "eins", {"0", "eins", "first"}},
        {"STR# description keeps the value", kSTR, kLanguageOneOnly, 0, 2, "erste", {"0", "one", "erste"}},
        {"TRCN minimum keeps the other fields",
         kTRCN,
         kTwoLabels,
         0,
         5,
         "10",
         {"0", "0x00000001", "0x00000001", "Alpha", "0x0002", "0x0010", "0x0064"}},
        {"TRCN name keeps the other fields",
         kTRCN,
         kTwoLabels,
         1,
         3,
         "Gamma",
         {"1", "0x00000001", "0x00000002", "Gamma", "0x0000", "0x0000", "0x0064"}},
        {"TRCN used bit",
         kTRCN,
         kTwoLabels,
         1,
         1,
         "0",
         {"1", "0x00000000", "0x00000002", "Beta", "0x0000", "0x0000", "0x0064"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Show(c.type, c.bytes)) << c.what;
        const int rows = model.RowCount();
        std::vector<Cells> before = AllRows();
        EXPECT_EQ(model.Commit(c.row, c.column, c.text, rows), Outcome::Stored) << c.what;
        EXPECT_TRUE(current.IsDirty()) << c.what;
        EXPECT_NE(Held(), c.bytes) << c.what;
        before[static_cast<std::size_t>(c.row)] = c.expected;
        EXPECT_EQ(AllRows(), before) << c.what;
        // AllRows has already shown the new row in the decoder that took the edit. This shows that
        // the same edit also reached the item.
        EXPECT_EQ(Reread(c.row), c.expected) << c.what << ": read back from the item";
    }
}

TEST_F(RecordListModelTest, ACommitOutsideTheEditableCellsOrRowsChangesNothing)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        int row;
        int column;
        // A case gives its own number where the list and the model disagree. A smaller one must
        // stop a row the model does have, and a larger one must not let in a row it lacks.
        int rowCount; // -1: the model's
    };
    // These are the cells that hold a label, a number of the row or a description, and the cells
    // and rows beyond the end. In the case of row 2 with 2 rows shown, the BCON has five
    // constants, so only the row count passed in stops the commit.
    const Case cases[] = {
        {"BCON row number", kBCON, kFiveConstants, 0, 0, -1},
        {"BCON past the columns", kBCON, kFiveConstants, 0, 2, -1},
        {"BCON past the rows", kBCON, kFiveConstants, 5, 1, -1},
        {"BCON negative row", kBCON, kFiveConstants, -1, 1, -1},
        {"BCON past the rows the list shows", kBCON, kFiveConstants, 2, 1, 2},
        {"CATS row number", kCATS, Cats("Chair"), 0, 0, -1},
        {"OBJD filename", kOBJD, Objd("chair"), objd::kFilenameRow, 2, -1},
        {"OBJD label", kOBJD, Objd("chair"), 0, 1, -1},
        {"OBJD description", kOBJD, Objd("chair"), 0, 3, -1},
        {"TRCN row number", kTRCN, kTwoLabels, 0, 0, -1},
        {"TRCN past the columns", kTRCN, kTwoLabels, 0, 7, -1},
        {"TPRP row number", kTPRP, kThreeParamsOneLocal, 0, 0, -1},
        // A label past its list's end would be added as the next one, in another row.
        {"TPRP local past the locals", kTPRP, kThreeParamsOneLocal, 2, 2, -1},
        {"STR# row number", kSTR, kLanguageOneOnly, 0, 0, -1},
        {"STR# past the columns", kSTR, kLanguageOneOnly, 0, 3, -1},
        {"STR# past the rows", kSTR, kLanguageOneOnly, 2, 1, 5},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Show(c.type, c.bytes)) << c.what;
        const std::vector<Cells> before = AllRows();
        const int rowCount = c.rowCount < 0 ? model.RowCount() : c.rowCount;
        // "ABCD" is a valid hexadecimal word as well as a text, so a refusal here is due to the
        // cell or the row and never to what was typed. The outcome is NotApplied and not Refused:
        // there is nothing to tell the user.
        EXPECT_EQ(model.Commit(c.row, c.column, "ABCD", rowCount), Outcome::NotApplied) << c.what;
        EXPECT_EQ(Held(), c.bytes) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;
        EXPECT_EQ(AllRows(), before) << c.what;
    }
}

// An empty item, data its decoder refuses, an unlisted type, or a decoder another pane has
// bound since: no rows, and every command leaves the item alone.
TEST_F(RecordListModelTest, ADecoderHoldingNothingShowsNoRowsAndTakesNoCommand)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
    };
    // Three ways to hold nothing: an item with no bytes, bytes the type's decoder does not accept,
    // and a type that has no decoder in the list.
    const Case cases[] = {
        {"STR# without data", kSTR, {}},
        {"BCON without data", kBCON, {}},
        {"CATS without data", kCATS, {}},
        {"NREF without data", kNREF, {}},
        {"TPRP without data", kTPRP, {}},
        {"TRCN without data", kTRCN, {}},
        {"OBJD without data", kOBJD, {}},
        {"STR# of another format", kSTR, MakeStr(0x0001, {{1, "x", ""}})},
        {"TPRP given a TRCN's bytes", kTPRP, kTwoLabels},
        {"an unlisted type", kBHAV, EmptyBhav("tree", 0)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Show(c.type, c.bytes)) << c.what;
        EXPECT_FALSE(model.HasContent()) << c.what;
        EXPECT_EQ(model.RowCount(), 0) << c.what;
        EXPECT_FALSE(model.Row(0, 3)) << c.what;
        EXPECT_EQ(model.Commit(0, 1, "1", 1), Outcome::NotApplied) << c.what;
        // Starts at -1 so that the 0 expected after the call proves that the command wrote it,
        // even though it applied nothing.
        int rows = -1;
        EXPECT_EQ(model.AddRecord(0, rows), Outcome::NotApplied) << c.what;
        EXPECT_EQ(rows, 0) << c.what;
        EXPECT_EQ(model.DeleteRecords({0}, rows), Outcome::NotApplied) << c.what;
        EXPECT_EQ(model.ClearComments(), Outcome::NotApplied) << c.what;
        EXPECT_EQ(model.DefaultOnly(), Outcome::NotApplied) << c.what;
        EXPECT_EQ(Held(), c.bytes) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;
    }

    // The decoders are shared: once another item is bound to the BCON decoder, the current
    // item shows nothing and is not written.
    ASSERT_TRUE(Show(kBCON, kFiveConstants));
    // This item is kept apart from the fixture's current one. Loading it into bcon rebinds the
    // decoder the model relies on, without the model being told.
    auto other = ItemWith(kBCON, Bcon({7}));
    bcon.LoadNode(other.get());
    EXPECT_EQ(model.RowCount(), 0);
    // Row 0 and a row count of 5 would be valid for the current item, so the refusal comes from
    // the decoder being bound elsewhere. Without that check, the other item's constant would be
    // edited or its bytes stored in the current item.
    EXPECT_EQ(model.Commit(0, 1, "1", 5), Outcome::NotApplied);
    EXPECT_EQ(Held(), kFiveConstants);
    EXPECT_EQ(Stored(*other), Bcon({7}));
}

TEST_F(RecordListModelTest, RowCountFollowsTheRecordsOfEachType)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        int rows;
    };
    // A TPRP has as many rows as its longer list: three parameters and one local make 3, one
    // parameter and four locals make 4. A STR# counts only the strings of the shown language, so
    // two of its three here.
    const Case cases[] = {
        {"BCON", kBCON, kFiveConstants, 5},
        {"BCON of no constants", kBCON, Bcon({}), 0},
        {"CATS", kCATS, Cats("Chair"), 1},
        {"NREF", kNREF, Nref("JobData_Art"), 1},
        {"TRCN", kTRCN, kTwoLabels, 2},
        {"empty TRCN", kTRCN, Trcn({}), 0},
        {"OBJD", kOBJD, Objd("chair"), objd::kFieldCount},
        {"TPRP of more parameters", kTPRP, kThreeParamsOneLocal, 3},
        {"TPRP of more locals", kTPRP, MakeTprp(1, 4, {"p", "a", "b", "c", "d"}), 4},
        {"STR# shows language 1", kSTR, kTwoLanguages, 2},
    };
    for (const auto& c : cases) {
        Show(c.type, c.bytes);
        EXPECT_EQ(model.RowCount(), c.rows) << c.what;
        EXPECT_EQ(static_cast<int>(AllRows().size()), c.rows) << c.what;
        EXPECT_FALSE(model.Row(c.rows, Columns())) << c.what;
    }

    // The row number is hexadecimal.
    Show(kBCON, Bcon(std::vector<std::uint16_t>(17, 1)));
    EXPECT_EQ(RowCells(10), (Cells{"A", "0x1 (1)"}));
    EXPECT_EQ(RowCells(16), (Cells{"10", "0x1 (1)"}));
}

TEST_F(RecordListModelTest, AddRecordAppendsTheNewRecordOfTheType)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        // Besides the new row, a case can name older ones: a TPRP's new local lands in a row that
        // was there before.
        std::vector<std::pair<int, Cells>> rowsAfter; // rows to look at once the record is added
    };
    // New TRCN labels are numbered from 1, in ID and name, so the third is "Label 3" in row 2. New
    // TPRP labels are numbered from 0 within their own list: after p0 to p2 comes "Param 3", and
    // after l0 comes "Local 1".
    const Case cases[] = {
        {"STR# empty texts", kSTR, kLanguageOneOnly, {{2, {"2", "", ""}}}},
        {"BCON constant 0", kBCON, kFiveConstants, {{5, {"5", "0x0 (0)"}}, {4, {"4", "0xE (14)"}}}},
        // The parameter and the local are each the next of their own list.
        {"TPRP of three parameters and one local",
         kTPRP,
         kThreeParamsOneLocal,
         {{3, {"3", "Param 3", ""}}, {1, {"1", "p1", "Local 1"}}, {0, {"0", "p0", "l0"}}}},
        {"empty TRCN",
         kTRCN,
         Trcn({}),
         {{0, {"0", "0x00000001", "0x00000001", "Label 1", "0x0000", "0x0000", "0x0064"}}}},
        {"TRCN of two labels",
         kTRCN,
         kTwoLabels,
         {{2, {"2", "0x00000001", "0x00000003", "Label 3", "0x0000", "0x0000", "0x0064"}}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Show(c.type, c.bytes)) << c.what;
        const int rows = model.RowCount();
        int newRows = -1;
        EXPECT_EQ(model.AddRecord(rows, newRows), Outcome::Stored) << c.what;
        // One row more, even for the TPRP, which gains two labels: the parameter makes row 3, and
        // the local fills the empty cell of row 1.
        EXPECT_EQ(newRows, rows + 1) << c.what;
        EXPECT_EQ(model.RowCount(), rows + 1) << c.what;
        EXPECT_TRUE(current.IsDirty()) << c.what;
        for (const auto& [row, cells] : c.rowsAfter) {
            EXPECT_EQ(RowCells(row), cells) << c.what << " row " << row;
            EXPECT_EQ(Reread(row), cells) << c.what << " row " << row << " read back";
        }
    }

    // The TPRP's counts and footer follow in the bytes.
    Show(kTPRP, kThreeParamsOneLocal);
    int newRows = 0;
    ASSERT_EQ(model.AddRecord(3, newRows), Outcome::Stored);
    // In the bytes all parameters come before all locals, so the new parameter goes in between p2
    // and l0 and not at the end. Both counts in the header grow by one.
    EXPECT_EQ(Held(), MakeTprp(4, 2, {"p0", "p1", "p2", "Param 3", "l0", "Local 1"}));
}

TEST_F(RecordListModelTest, AddRecordIsNotForSingleRecordTypes)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
    };
    const Case cases[] = {
        {"CATS", kCATS, Cats("Chair")},
        {"NREF", kNREF, Nref("JobData_Art")},
        {"OBJD", kOBJD, Objd("chair")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Show(c.type, c.bytes)) << c.what;
        const int rows = model.RowCount();
        // The row count is reported even when nothing is applied, so a caller can set its list
        // from it whatever the outcome.
        int newRows = -1;
        EXPECT_EQ(model.AddRecord(rows, newRows), Outcome::NotApplied) << c.what;
        EXPECT_EQ(newRows, rows) << c.what;
        EXPECT_EQ(model.DeleteRecords({0}, newRows), Outcome::NotApplied) << c.what;
        EXPECT_EQ(newRows, rows) << c.what;
        EXPECT_EQ(Held(), c.bytes) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;
    }
}

TEST_F(RecordListModelTest, DeleteRecordsRemovesEachListedRowOnce)
{
    struct Case {
        std::vector<int> rows;
        Bytes expected;
    };
    // The numbers mean the rows as they were before the call, in any order and with repeats.
    // Taking 1 and then 3 one after the other would go wrong: without B the list is A, C, D, E,
    // and row 3 is then E instead of D.
    const Case cases[] = {
        {{1, 3}, Bcon({0xA, 0xC, 0xE})},
        {{3, 1}, Bcon({0xA, 0xC, 0xE})},
        {{1, 3, 3, 1, 1}, Bcon({0xA, 0xC, 0xE})},
        {{4, 0}, Bcon({0xB, 0xC, 0xD})},
        {{0, 1, 2, 3, 4}, Bcon({})},
        {{2, 9}, Bcon({0xA, 0xB, 0xD, 0xE})}, // a row that is not there is passed over
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Show(kBCON, kFiveConstants));
        std::string what = "rows";
        for (const int row : c.rows)
            what += " " + std::to_string(row);
        int newRows = -1;
        EXPECT_EQ(model.DeleteRecords(c.rows, newRows), Outcome::Stored) << what;
        // Each constant takes two bytes after the header, so the expected bytes give the row
        // count: three constants are 6 bytes, and 6 / 2 is 3.
        const int left = static_cast<int>((c.expected.size() - bcon::kHeaderSize) / 2);
        EXPECT_EQ(newRows, left) << what;
        EXPECT_EQ(model.RowCount(), left) << what;
        EXPECT_EQ(Held(), c.expected) << what;
        EXPECT_TRUE(current.IsDirty()) << what;
    }

    // Nothing to delete: no rows, or rows that are not there.
    for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{5}, std::vector<int>{-1}}) {
        ASSERT_TRUE(Show(kBCON, kFiveConstants));
        int newRows = -1;
        EXPECT_EQ(model.DeleteRecords(rows, newRows), Outcome::NotApplied) << rows.size() << " rows";
        EXPECT_EQ(newRows, 5);
        EXPECT_EQ(Held(), kFiveConstants);
        EXPECT_FALSE(current.IsDirty());
    }
}

TEST_F(RecordListModelTest, DeleteRecordsOfTheListTypesTakesTheRowsRecords)
{
    int newRows = -1;
    // TPRP: the row's parameter and local both go.
    ASSERT_TRUE(Show(kTPRP, kThreeParamsOneLocal));
    EXPECT_EQ(model.DeleteRecords({0}, newRows), Outcome::Stored);
    EXPECT_EQ(newRows, 2);
    // Row 0 held p0 and l0, so both counts drop: from 3 and 1 to 2 and 0.
    EXPECT_EQ(Held(), MakeTprp(2, 0, {"p1", "p2"}));
    // This goes on from the item as the first deletion left it, where row 1 is now p2 and has no
    // local beside it.
    EXPECT_EQ(model.DeleteRecords({1}, newRows), Outcome::Stored) << "a row of a parameter alone";
    EXPECT_EQ(Held(), MakeTprp(1, 0, {"p1"}));

    // TRCN.
    ASSERT_TRUE(Show(kTRCN, kTwoLabels));
    EXPECT_EQ(model.DeleteRecords({0}, newRows), Outcome::Stored);
    EXPECT_EQ(newRows, 1);
    // The label that moves up to row 0 keeps its ID of 2: a deletion does not number the others
    // anew.
    EXPECT_EQ(Held(), Trcn({TrcnRecord(1, 2, "Beta", 0, 0, 0x64)}));

    // STR#: only the shown language loses a string.
    ASSERT_TRUE(Show(kSTR, kTwoLanguages));
    // Row 0 now means the first string of language 3, "un", although it is the third string in the
    // bytes. Taking the row as a place among all the strings would delete "one".
    model.SetLanguage(3);
    EXPECT_EQ(model.DeleteRecords({0}, newRows), Outcome::Stored);
    EXPECT_EQ(newRows, 0);
    EXPECT_EQ(Held(), kLanguageOneOnly);
}

// An item in the trash can takes a change as any item does (Restore keeps it, and the next Save
// writes it). An item emptied since it was shown (another item or folder was chosen) refuses
// the bytes: the outcome says so, nothing is left to save, and the rows show what it holds.
TEST_F(RecordListModelTest, AnItemInTheTrashTakesTheChangeAndAnEmptiedItemRefusesIt)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        int row;
        int column;
        std::string text;
    };
    const Case commits[] = {
        {"BCON", kBCON, kFiveConstants, 2, 1, "1F"},
        {"CATS", kCATS, Cats("Chair"), 0, 1, "Sofa"},
        {"NREF", kNREF, Nref("JobData_Art"), 0, 1, "JobData_Music"},
        {"OBJD", kOBJD, Objd("chair"), 0, 2, "8D"},
        {"TPRP", kTPRP, kThreeParamsOneLocal, 1, 1, "who"},
        {"STR#", kSTR, kLanguageOneOnly, 0, 1, "eins"},
        {"TRCN", kTRCN, kTwoLabels, 0, 5, "10"},
    };
    for (const auto& c : commits) {
        ASSERT_TRUE(Show(c.type, c.bytes)) << c.what;
        // Set after Show, so the item is already bound and clean when it goes to the trash can.
        current.SetTrashed(true);
        EXPECT_EQ(model.Commit(c.row, c.column, c.text, model.RowCount()), Outcome::Stored) << c.what;
        EXPECT_NE(Held(), c.bytes) << c.what;
        EXPECT_TRUE(current.IsDirty()) << c.what;

        ASSERT_TRUE(Show(c.type, c.bytes)) << c.what;
        // Only the item is emptied; the decoder was bound before that and has not been told. The
        // model therefore still tries the change, and the outcome is NotStored rather than the
        // NotApplied of a decoder that holds nothing.
        current.Clear();
        EXPECT_EQ(model.Commit(c.row, c.column, c.text, model.RowCount()), Outcome::NotStored) << c.what;
        EXPECT_FALSE(current.HasData()) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what << ": nothing is left to save";
        // The decoder had the edit in memory when the store failed. Showing no rows afterwards
        // keeps the list from offering a change that exists nowhere else.
        EXPECT_EQ(model.RowCount(), 0) << c.what << ": the rows show what the item holds";
    }

    // Only the types that take added and deleted records.
    for (const std::uint32_t type : {kBCON, kTPRP, kTRCN, kSTR}) {
        const Bytes bytes = type == kBCON ? kFiveConstants
                            : type == kTPRP ? kThreeParamsOneLocal
                            : type == kTRCN ? kTwoLabels
                                            : kTwoLanguages;
        ASSERT_TRUE(Show(type, bytes)) << TypeName(type);
        current.Clear();
        const int rows = model.RowCount();
        int newRows = -1;
        EXPECT_EQ(model.AddRecord(rows, newRows), Outcome::NotStored) << TypeName(type);
        EXPECT_EQ(model.RowCount(), 0) << TypeName(type);
        // Shown again because the failed addition left the model without rows, and a deletion
        // would then have nothing to work on.
        ASSERT_TRUE(Show(type, bytes)) << TypeName(type);
        current.Clear();
        EXPECT_EQ(model.DeleteRecords({0}, newRows), Outcome::NotStored) << TypeName(type);
        EXPECT_FALSE(current.HasData()) << TypeName(type);
        EXPECT_FALSE(current.IsDirty()) << TypeName(type);
    }

    // The two commands for STR# alone, each on an item shown afresh, with a language other than 1
    // on the screen when the item is emptied.
    ASSERT_TRUE(Show(kSTR, kTwoLanguages));
    model.SetLanguage(3);
    current.Clear();
    EXPECT_EQ(model.ClearComments(), Outcome::NotStored);
    ASSERT_TRUE(Show(kSTR, kTwoLanguages));
    model.SetLanguage(3);
    current.Clear();
    EXPECT_EQ(model.DefaultOnly(), Outcome::NotStored);
    EXPECT_FALSE(current.HasData());
}

// A number cell refuses a text that is no number, or a value its field cannot hold, rather
// than store 0 or a cut value; the refusal says why and nothing changes.
TEST_F(RecordListModelTest, ANumberCellRefusesATextThatIsNoNumberOrTooLarge)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        int row;
        int column;
        std::string text;
        std::string why;
    };
    // The limit belongs to the field: every 16-bit cell gives this text, the TRCN's ID names the
    // 32-bit limit, and the OBJD value names none.
    const std::string word = "Please enter a hexadecimal number of at most 0xFFFF.";
    // The numbers are the first that no longer fit: 10000 is 0xFFFF + 1, and 100000000 is
    // 0xFFFFFFFF + 1. A cut to the field's width would store 0 for both.
    const Case cases[] = {
        {"BCON letters", kBCON, kFiveConstants, 1, 1, "zz", word},
        {"BCON empty", kBCON, kFiveConstants, 1, 1, "", word},
        {"BCON prefix alone", kBCON, kFiveConstants, 1, 1, "0x", word},
        {"BCON past a word", kBCON, kFiveConstants, 1, 1, "10000", word},
        {"TRCN minimum letters", kTRCN, kTwoLabels, 0, 5, "min", word},
        {"TRCN id past a dword", kTRCN, kTwoLabels, 0, 2, "100000000",
         "Please enter a hexadecimal number of at most 0xFFFFFFFF."},
        {"OBJD value with letters", kOBJD, Objd("chair"), 0, 2, "1G", "Please enter a hexadecimal number."},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Show(c.type, c.bytes)) << c.what;
        const std::vector<Cells> before = AllRows();
        // Refused differs from NotApplied in that Refusal() then holds a text to show to the user.
        EXPECT_EQ(model.Commit(c.row, c.column, c.text, model.RowCount()), Outcome::Refused) << c.what;
        EXPECT_EQ(model.Refusal(), c.why) << c.what;
        EXPECT_EQ(Held(), c.bytes) << c.what;
        EXPECT_EQ(AllRows(), before) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;
    }
    // Digits up to the first other character are the number.
    ASSERT_TRUE(Show(kBCON, kFiveConstants));
    // The "h" ends the number, so 1F is stored. The OBJD value cell is stricter: in the cases
    // above it refuses "1G" as a whole.
    EXPECT_EQ(model.Commit(1, 1, "1Fh", model.RowCount()), Outcome::Stored);
    EXPECT_EQ(model.Row(1, 2)->cells[1], "0x1F (31)");
}

// Each language shows its own strings; one other than 1 has language 1's texts as tool tip.
TEST_F(RecordListModelTest, AnotherLanguageShowsItsStringsWithLanguageOnesAsToolTip)
{
    ASSERT_TRUE(Show(kSTR, kTwoLanguages));
    EXPECT_EQ(model.Language(), 1);
    ASSERT_TRUE(model.Row(0, 3));
    EXPECT_EQ(model.Row(0, 3)->toolTip, "") << "language 1 has no tool tip";

    model.SetLanguage(3);
    EXPECT_EQ(model.RowCount(), 1);
    auto row = model.Row(0, 3);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cells, (Cells{"0", "un", "premier"}));
    // The value and the description of language 1, each in quotation marks, from the string with
    // the same row number.
    EXPECT_EQ(row->toolTip, "\"one\", \"first\"");

    // A commit keeps the other text of the row, in the shown language only.
    EXPECT_EQ(model.Commit(0, 1, "une", 1), Outcome::Stored);
    EXPECT_EQ(RowCells(0), (Cells{"0", "une", "premier"}));
    EXPECT_EQ(Reread(0), (Cells{"0", "une", "premier"}));

    // An added string is the shown language's; its tool tip is language 1's second string.
    int newRows = -1;
    EXPECT_EQ(model.AddRecord(1, newRows), Outcome::Stored);
    EXPECT_EQ(newRows, 2);
    row = model.Row(1, 3);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cells, (Cells{"1", "", ""}));
    EXPECT_EQ(row->toolTip, "\"two\", \"\"");
    // All languages share one run of strings. The new one stands at its end with language 3, and
    // those of language 1 are untouched.
    EXPECT_EQ(Held(), MakeStr(0xFFFD, {{1, "one", "first"}, {1, "two", ""}, {3, "une", "premier"}, {3, "", ""}}));

    // Past language 1's strings there is no tool tip.
    ASSERT_EQ(model.AddRecord(2, newRows), Outcome::Stored);
    row = model.Row(2, 3);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->toolTip, "");

    // A language without strings shows no rows; another type starts again from language 1.
    model.SetLanguage(5);
    EXPECT_EQ(model.RowCount(), 0);
    // The type is the same as before, yet setting it still goes back to language 1.
    model.SetType(kSTR);
    EXPECT_EQ(model.Language(), 1);
}

TEST_F(RecordListModelTest, LanguageEntriesNameAllLanguagesWithTheirCounts)
{
    // The counts of 1, 3 and 1 sit at the first language, the second and the last, so a list that
    // is shifted by one or left out the unused languages would not match.
    ASSERT_TRUE(Show(kSTR, MakeStr(0xFFFD, {{0, "d", ""}, {1, "a", ""}, {1, "b", ""}, {1, "c", ""}, {44, "v", ""}})));
    const auto entries = model.LanguageEntries();
    ASSERT_EQ(entries.size(), 45u);
    EXPECT_EQ(entries[0], "Default (1)");
    EXPECT_EQ(entries[1], "English US (3)");
    EXPECT_EQ(entries[2], "English UK (0)");
    EXPECT_EQ(entries[3], "French (0)");
    EXPECT_EQ(entries[35], "Brazilian Portuguese (0)");
    EXPECT_EQ(entries[44], "Vietnamese (1)");
    ASSERT_EQ(app::StrLanguageNames().size(), 45u);
    for (std::size_t language = 0; language < entries.size(); ++language) {
        EXPECT_EQ(entries[language], model.LanguageEntry(static_cast<int>(language)));
        // A search that may only match at position 0 tests that the entry starts with the
        // language's name and an opening bracket.
        EXPECT_EQ(entries[language].rfind(app::StrLanguageNames()[language] + " (", 0), 0u) << language;
    }
    // Languages run from 0 to 44, so 45 and -1 are the nearest numbers outside and give an empty
    // text.
    EXPECT_EQ(model.LanguageEntry(45), "");
    EXPECT_EQ(model.LanguageEntry(-1), "");

    ASSERT_TRUE(Show(kSTR, MakeStr(0xFFFD, {})));
    EXPECT_EQ(model.LanguageEntries().front(), "Default (0)");
    EXPECT_EQ(model.LanguageEntries().at(1), "English US (0)");
}

TEST_F(RecordListModelTest, ClearCommentsEmptiesEveryDescriptionOfEveryLanguage)
{
    // Language 1 is shown, but languages 0 and 3 have descriptions too, so clearing only the shown
    // strings would not pass.
    ASSERT_TRUE(Show(kSTR, MakeStr(0xFFFD, {{0, "d", "zero"}, {1, "one", "first"}, {1, "two", ""}, {3, "un", "premier"}})));
    EXPECT_EQ(model.ClearComments(), Outcome::Stored);
    EXPECT_TRUE(current.IsDirty());
    EXPECT_EQ(Held(), MakeStr(0xFFFD, {{0, "d", ""}, {1, "one", ""}, {1, "two", ""}, {3, "un", ""}}));
    EXPECT_EQ(RowCells(0), (Cells{"0", "one", ""}));

    ASSERT_TRUE(Show(kBCON, kFiveConstants));
    EXPECT_EQ(model.ClearComments(), Outcome::NotApplied) << "STR# only";
    // The BCON must still be unchanged after both commands, which the comparison of its bytes
    // below confirms for the two together.
    EXPECT_EQ(model.DefaultOnly(), Outcome::NotApplied) << "STR# only";
    EXPECT_EQ(Held(), kFiveConstants);
}

TEST_F(RecordListModelTest, DefaultOnlyKeepsLanguageOneAndShowsIt)
{
    ASSERT_TRUE(Show(kSTR, MakeStr(0xFFFD, {{0, "d", ""}, {1, "one", "first"}, {1, "two", ""}, {3, "un", "premier"},
                                            {3, "deux", ""}, {44, "v", ""}})));
    // Starting from language 3 makes the return to language 1 visible; its strings are about to
    // go, and the list would otherwise be left empty.
    model.SetLanguage(3);
    EXPECT_EQ(model.DefaultOnly(), Outcome::Stored);
    EXPECT_EQ(model.Language(), 1);
    EXPECT_TRUE(current.IsDirty());
    // The language kept is 1, although the entry called "Default" in the language list is 0. The
    // string of language 0 goes with those of 3 and 44.
    EXPECT_EQ(Held(), kLanguageOneOnly) << "the string count in the header follows";
    EXPECT_EQ(model.RowCount(), 2);
    EXPECT_EQ(RowCells(0), (Cells{"0", "one", "first"}));
    // With language 1 alone left there is nothing more for the command to remove, so it is no
    // longer offered.
    EXPECT_FALSE(model.ControlsForShown().defaultOnly);
}

TEST_F(RecordListModelTest, TheShownControlsFollowTheTypeAndTheLanguagesHeld)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        app::PartnerControls expected;
    };
    // The last flag goes with strings outside language 1, and language 0 counts as such. The STR#
    // without data keeps the first two flags, as they follow from the type, but loses those that
    // need strings to have been read.
    const Case cases[] = {
        {"BCON", kBCON, kFiveConstants, {true, true, false, false, false}},
        {"TPRP", kTPRP, kThreeParamsOneLocal, {true, true, false, false, false}},
        {"TRCN", kTRCN, kTwoLabels, {true, true, false, false, false}},
        {"CATS", kCATS, Cats("Chair"), {}},
        {"NREF", kNREF, Nref("JobData_Art"), {}},
        {"OBJD", kOBJD, Objd("chair"), {}},
        {"STR# of language 1 only", kSTR, kLanguageOneOnly, {true, true, true, true, false}},
        {"STR# with a string in language 3", kSTR, kTwoLanguages, {true, true, true, true, true}},
        {"STR# with a string in language 0", kSTR, MakeStr(0xFFFD, {{0, "d", ""}, {1, "one", ""}}),
         {true, true, true, true, true}},
        {"STR# without strings", kSTR, MakeStr(0xFFFD, {}), {true, true, true, true, false}},
        {"STR# without data", kSTR, {}, {true, true, false, false, false}},
    };
    for (const auto& c : cases) {
        // The result is not asserted, because one case has no data and cannot be bound; the
        // controls must be right for it as well.
        Show(c.type, c.bytes);
        const auto controls = model.ControlsForShown();
        EXPECT_EQ(controls.add, c.expected.add) << c.what;
        EXPECT_EQ(controls.remove, c.expected.remove) << c.what;
        EXPECT_EQ(controls.clearComments, c.expected.clearComments) << c.what;
        EXPECT_EQ(controls.languageCombo, c.expected.languageCombo) << c.what;
        EXPECT_EQ(controls.defaultOnly, c.expected.defaultOnly) << c.what;
    }
}

// ---- Counts the bytes do not back ----

Bytes WithWord(Bytes bytes, std::size_t at, std::uint16_t value)
{
    // Low byte first, over two bytes that are already there: 0x7FFF becomes FF 7F. The length
    // stays the same, and the bytes are a copy, so the shared constants are not changed. Both
    // positions must lie within the bytes.
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return bytes;
}

Bytes WithDword(Bytes bytes, std::size_t at, std::uint32_t value)
{
    // The low word goes first and the high word two bytes on, so the four bytes stand from lowest
    // to highest.
    return WithWord(WithWord(std::move(bytes), at, static_cast<std::uint16_t>(value)), at + 2,
                    static_cast<std::uint16_t>(value >> 16));
}

TEST(RecordListCountClaim, TheTextSaysWhatTheHeaderClaimsWhatIsShownAndThatNothingChanged)
{
    EXPECT_EQ(app::CountClaimText(30000001, 30),
              "The header claims 30000001 entries, but only 30 can be read from the item's bytes. Only those are "
              "shown; the header's count is kept as it is.");
    // A claim can pass 32 bits because a TPRP adds up two 32-bit counts. Cut to 32 bits, this
    // number would read as 3.
    EXPECT_EQ(app::CountClaimText(0x100000003, 0),
              "The header claims 4294967299 entries, but only 0 can be read from the item's bytes. Only those are "
              "shown; the header's count is kept as it is.");
    EXPECT_EQ(app::CountClaimText(5, 5), "");
    EXPECT_EQ(app::CountClaimText(3, 20), "") << "a count below what the bytes hold claims nothing more";
}

// Each listed type with a count in its header says so when the count claims more than its
// records; the rows stay the records, and the item keeps its bytes.
TEST_F(RecordListModelTest, AHeaderCountingMoreThanTheRecordsIsToldAndOnlyTheRecordsAreRows)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        int rows;
        std::uint64_t claimed; // 0: nothing to tell
        std::uint64_t held;
    };
    // The offsets are those of the count: 64 in a BCON, 66 in a STR# after its format word, 76 in
    // a TRCN, 80 for a TPRP's locals. The TPRP's claim is 3 + 0xFFFFFFFF = 0x100000002 against
    // four labels held, though it shows 3 rows. The top bit of a BCON's word is no part of the
    // count, so 0x8005 counts 5. A STR# claim is compared with the strings of all languages, 3
    // here, and not with the 2 rows.
    const Case cases[] = {
        {"BCON counting 0x7FFF", kBCON, WithWord(kFiveConstants, 64, 0x7FFF), 5, 0x7FFF, 5},
        {"BCON whose count word carries the flag", kBCON, WithWord(kFiveConstants, 64, 0x8005), 5, 0, 0},
        {"TRCN counting 0xFFFFFFFF", kTRCN, WithDword(kTwoLabels, 76, 0xFFFFFFFF), 2, 0xFFFFFFFF, 2},
        {"TRCN as counted", kTRCN, kTwoLabels, 2, 0, 0},
        {"TPRP counting 0xFFFFFFFF locals", kTPRP, WithDword(kThreeParamsOneLocal, 80, 0xFFFFFFFF), 3,
         0x100000002, 4},
        {"STR# counting 0xFFFF strings", kSTR, WithWord(kTwoLanguages, 66, 0xFFFF), 2, 0xFFFF, 3},
        {"STR# as counted, in two languages", kSTR, kTwoLanguages, 2, 0, 0},
        {"STR# of the format without a count", kSTR, MakeStr(0xFFFE, {{1, "one", ""}}), 1, 0, 0},
        {"CATS", kCATS, Cats("Chair"), 1, 0, 0},
        {"NREF", kNREF, Nref("JobData_Art"), 1, 0, 0},
        {"OBJD", kOBJD, Objd("chair"), 95, 0, 0},
        {"no data", kBCON, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Show(c.type, c.bytes);
        EXPECT_EQ(model.RowCount(), c.rows) << c.what;
        EXPECT_EQ(model.CountClaim(), c.claimed ? app::CountClaimText(c.claimed, c.held) : "") << c.what;
        EXPECT_EQ(Held(), c.bytes) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;
    }
}

// The notice is posted for an item with a claim, and taken back once by the pane's next item
// without one; items without a claim after that leave the status line alone.
TEST(RecordListCountClaim, TheNoticeIsTakenBackOnceWhenThePaneShowsAnItemWithoutAClaim)
{
    auto frame = std::make_shared<testsupport::RecordingTarget>();
    // The notice is posted to whatever is registered as the main frame, so this target receives
    // the texts in place of a window.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    app::CountClaimNotice notice;
    // Five calls make three posts. The first has no notice to take back, the next two post their
    // texts, the fourth posts "Ready" and the fifth finds nothing left to take back.
    notice.Show("");
    notice.Show(app::CountClaimText(9, 5));
    notice.Show(app::CountClaimText(7, 2));
    notice.Show("");
    notice.Show("");
    // The registry outlives this test, so the target is taken out again before other tests run.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    EXPECT_EQ(frame->PostedTexts(platform::UWM_STATUS_TEXT),
              (std::vector<std::string>{app::CountClaimText(9, 5), app::CountClaimText(7, 2), "Ready"}));
    EXPECT_EQ(frame->PostedParams(platform::UWM_STATUS_TEXT), (std::vector<platform::WPARAM>{0, 0, 0}));
}

// A TPRP of more labels than a tree names (a few kilobytes may decode to millions): the list
// reads the first 255 of a list and no more, says so, edits them in place and writes every
// label it did not read back as it was; no label is added to it.
TEST_F(RecordListModelTest, ATprpOfMoreLabelsThanATreeNamesShowsTheFirstAndKeepsTheRest)
{
    auto labels = [](const std::string& prefix, int count) {
        std::vector<std::string> made;
        for (int i = 0; i < count; ++i)
            made.push_back(prefix + std::to_string(i));
        return made;
    };
    struct Case {
        const char* what;
        int params;
        int locals;
        Cells lastRow; // row 254
        int editColumn;
        const char* notice;
    };
    // Rows 0 to 254 are shown, and 254 is "FE". The 255 is a limit for each list, but the labels
    // are read in order: when the parameters pass it, reading stops before the locals, so none of
    // the three is shown.
    const Case cases[] = {
        {"1 parameter, 300 locals", 1, 300, {"FE", "", "l254"}, 2,
         "The item holds more labels than this list shows: only its first 255 locals are shown. The other locals "
         "are kept as they are, and no label is added to it."},
        {"300 parameters, 3 locals", 300, 3, {"FE", "p254", ""}, 1,
         "The item holds more labels than this list shows: only its first 255 parameters are shown. The other "
         "parameters and the locals are kept as they are, and no label is added to it."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = labels("p", c.params);
        const std::vector<std::string> locals = labels("l", c.locals);
        // Parameters first and then locals, the order in the resource, so an index into this list
        // is also the label's place in the bytes.
        all.insert(all.end(), locals.begin(), locals.end());
        const Bytes plain = MakeTprp(static_cast<std::uint32_t>(c.params), static_cast<std::uint32_t>(c.locals), all);
        // Selected from a package that stores it compressed.
        current.Clear();
        current.SetType(kTPRP);
        // Show is not used here because it hands over plain bytes. The packed block goes in with
        // the size it has once unpacked.
        current.TakePackedData(testsupport::RefPackWriter::LiteralsOnly(plain).Block(),
                               static_cast<std::uint32_t>(plain.size()));
        current.SetDirty(false);
        ASSERT_TRUE(current.UnpackStoredBlock()) << c.what;
        // Makes sure that the item really holds the whole resource, so that anything missing from
        // the rows is due to the list's limit and not to the unpacking.
        ASSERT_EQ(Held(), plain) << c.what;
        model.SetType(kTPRP);
        ASSERT_TRUE(model.Bind()) << c.what;

        // Nothing past the first 255 labels of a list is read.
        EXPECT_TRUE(tprp.IsCut()) << c.what;
        EXPECT_EQ(tprp.GetRecordCount(0), std::min(c.params, 255)) << c.what;
        // List 0 is the parameters and list 1 the locals.
        EXPECT_EQ(tprp.GetRecordCount(1), c.params > 255 ? 0 : 255) << c.what;
        EXPECT_EQ(model.RowCount(), 255) << c.what;
        EXPECT_EQ(RowCells(0), (Cells{"0", "p0", c.params > 1 ? "" : "l0"})) << c.what;
        EXPECT_EQ(RowCells(254), c.lastRow) << c.what;
        EXPECT_EQ(RowCells(255), Cells{}) << c.what;
        EXPECT_EQ(model.CountClaim(), c.notice) << c.what;

        // No label is added: nothing changes, and the user is told why.
        int newRows = -1;
        EXPECT_EQ(model.AddRecord(255, newRows), Outcome::Refused) << c.what;
        EXPECT_EQ(newRows, 255) << c.what;
        EXPECT_EQ(model.Refusal(),
                  "No label is added: the item holds more labels than this list shows, and a new label would come "
                  "before those not shown. The item is kept as it is.")
            << c.what;
        EXPECT_EQ(Held(), plain) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;
        EXPECT_EQ(model.RowCount(), 255) << c.what;

        // A shown label is edited and stored; every label not shown is written back as it was.
        ASSERT_EQ(model.Commit(254, c.editColumn, "edited", 255), Outcome::Stored) << c.what;
        // Row 254 is label 254 if it is a parameter. A local comes after all the parameters, so
        // with one parameter it is label 1 + 254 = 255.
        all[static_cast<std::size_t>(c.editColumn == 1 ? 254 : c.params + 254)] = "edited";
        // The counts are still those of the whole item, such as 1 and 300, although only 255
        // locals were read. Writing the number of labels read instead would drop the rest.
        EXPECT_EQ(Held(), MakeTprp(static_cast<std::uint32_t>(c.params), static_cast<std::uint32_t>(c.locals), all))
            << c.what;
        EXPECT_EQ(Reread(254)[static_cast<std::size_t>(c.editColumn)], "edited") << c.what;
    }

    // An item of as many labels as a tree names is read whole and takes new ones as before.
    const Bytes whole = MakeTprp(1, 255, [&] {
        std::vector<std::string> made = {"p0"};
        const auto more = labels("l", 255);
        made.insert(made.end(), more.begin(), more.end());
        return made;
    }());
    ASSERT_TRUE(Show(kTPRP, whole));
    EXPECT_FALSE(tprp.IsCut());
    EXPECT_EQ(model.CountClaim(), "");
    int newRows = -1;
    EXPECT_EQ(model.AddRecord(255, newRows), Outcome::Stored);
    EXPECT_EQ(newRows, 256);
}

// ---- How much of an item the list reads and shows ----

// A text of several kilobytes, longer than any the game writes, is shown whole and edited.
TEST_F(RecordListModelTest, ALongHonestTextIsShownWholeAndEdited)
{
    // Long, but well under the 65536 bytes at which the list starts to cut a text.
    const std::string text(5000, 'a');
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes bytes;
        Bytes edited;
    };
    const Case cases[] = {
        {"CATS", kCATS, Cats(text), Cats(text + "b")},
        {"NREF", kNREF, Nref(text), Nref(text + "b")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Show(c.type, c.bytes)) << c.what;
        EXPECT_EQ(model.RowCount(), 1) << c.what;
        EXPECT_EQ(RowCells(0), (Cells{"0", text})) << c.what;
        EXPECT_TRUE(model.Row(0, Columns())->editable[1]) << c.what;
        EXPECT_EQ(model.CountClaim(), "") << c.what;
        EXPECT_EQ(model.Commit(0, 1, text + "b", 1), Outcome::Stored) << c.what;
        EXPECT_EQ(Held(), c.edited) << c.what;
    }
}

// Lists of constants and strings show every record and take new ones.
TEST_F(RecordListModelTest, HonestListsShowEveryRecordAndTakeANewOne)
{
    Bytes constants = NameField("Tuning");
    Put16(constants, 3);
    // Put16 gives back the buffer it wrote to, so the calls run from the inside out: 1, then
    // 0xFFFF, then 0x20.
    Put16(Put16(Put16(constants, 1), 0xFFFF), 0x20);
    ASSERT_TRUE(Show(kBCON, constants));
    EXPECT_EQ(model.RowCount(), 3);
    EXPECT_EQ(RowCells(1), (Cells{"1", "0xFFFF (-1)"}));
    EXPECT_EQ(model.CountClaim(), "");
    int rows = -1;
    EXPECT_EQ(model.AddRecord(3, rows), Outcome::Stored);
    EXPECT_EQ(rows, 4);
    Bytes grown = NameField("Tuning");
    Put16(grown, 4);
    Put16(Put16(Put16(Put16(grown, 1), 0xFFFF), 0x20), 0);
    EXPECT_EQ(Held(), grown);

    ASSERT_TRUE(Show(kSTR, MakeStr(0xFFFD, {{1, "one", "first"}, {1, "two"}})));
    EXPECT_EQ(model.RowCount(), 2);
    EXPECT_EQ(RowCells(0), (Cells{"0", "one", "first"}));
    EXPECT_EQ(model.AddRecord(2, rows), Outcome::Stored);
    // The new string takes the shown language, 1, and has an empty text and description.
    EXPECT_EQ(Held(), MakeStr(0xFFFD, {{1, "one", "first"}, {1, "two"}, {1, ""}}));
}

// A list of more records than its header can count reads those it can: the first are rows,
// the list says so, and the rest is kept as the bytes it is, through an edit and a store.
// Nothing is added before them, and STR#'s commands on every string refuse too.
TEST_F(RecordListModelTest, AListOfMoreRecordsThanItsHeaderCountsShowsTheFirstAndKeepsTheRest)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes head;
        Bytes record;
        // The number of records the list reads. The resource gets two more than this, so there is
        // something behind the limit to lose.
        int bound;
        const char* notice;
        const char* refusal;
        Bytes edited; // record 0 after the edit
    };
    Bytes bconHead = NameField("Tuning");
    // 0x7FFF is the most a BCON can count, as the top bit of the word is not part of the number.
    Put16(bconHead, 0x7FFF);
    Bytes strHead = NameField("Strings");
    Put16(Put16(strHead, 0xFFFD), 0xFFFF);
    Bytes trcnHead = NameField("Labels");
    // This count is a dword and can state the true number of 65537 records, yet the list stops at
    // 65535 here as well.
    Put32(Put32(Put32(Put32(trcnHead, trcn::kMagic), 0), 0), 0xFFFF + 2);
    Bytes trcnEdited(trcn::kFixedRecordSize, 0);
    // Column 1 is the first dword of the record, stored low byte first, so typing 1F changes this
    // byte alone.
    trcnEdited[0] = 0x1F;
    const Case cases[] = {
        {"BCON", kBCON, bconHead, {1, 0}, 0x7FFF,
         "The item holds more constants than this page shows: only its first 32767 are shown. The others are kept "
         "as they are.",
         "Nothing is added: the item holds more constants than this list shows, and a new one would come before "
         "those not shown. The item is kept as it is.",
         {0x1F, 0}},
        {"STR#", kSTR, strHead, {1, 0, 0}, 0xFFFF,
         "The item holds more strings than this page shows: only its first 65535 are shown. The others are kept as "
         "they are.",
         "Nothing is added: the item holds more strings than this list shows, and a new one would come before those "
         "not shown. The item is kept as it is.",
         {1, 'x', 0, 0}},
        {"TRCN", kTRCN, trcnHead, Bytes(trcn::kFixedRecordSize, 0), 0xFFFF,
         "The item holds more labels than this page shows: only its first 65535 are shown. The others are kept as "
         "they are.",
         "Nothing is added: the item holds more labels than this list shows, and a new one would come before those "
         "not shown. The item is kept as it is.",
         trcnEdited},
    };
    for (const Case& c : cases) {
        Bytes plain = c.head;
        for (int i = 0; i < c.bound + 2; ++i)
            PutBytes(plain, c.record);
        // Selected from a package that stores it compressed: 64 KB to 196 KB from a few hundred bytes.
        testsupport::RefPackWriter writer;
        Bytes literal = c.head;
        // Adds records until the length is a multiple of 4, because literal runs in RefPack come
        // in steps of 4 bytes. A STR# head of 68 bytes takes four records of 3 bytes and ends at
        // 80. At least one record is always written, as the copies below need one to repeat.
        do
            PutBytes(literal, c.record);
        while (literal.size() % 4 != 0);
        writer.LiteralRun(Bytes(literal.begin(), literal.begin() + 64)).LiteralRun(Bytes(literal.begin() + 64, literal.end()));
        std::uint32_t left = static_cast<std::uint32_t>(plain.size() - literal.size());
        while (left > 0) {
            // A long copy takes 5 to 1028 bytes. With 1029 to 1032 left, a full copy would leave 1
            // to 4 bytes, too few for another, so it stops 5 short: of 1030 bytes it copies 1025
            // and then 5.
            const std::uint32_t copy = left >= 1028 + 5 || left <= 1028 ? std::min<std::uint32_t>(left, 1028) : left - 5;
            // The distance is the size of one record, so each copy reads the record just before it
            // and goes on into bytes it has written itself, which repeats the record.
            writer.LongCopy({}, copy, static_cast<std::uint32_t>(c.record.size()));
            left -= copy;
        }
        writer.Stop();
        // Checks the test's own packing first, so that a mistake in the runs above is not taken
        // for one in the model.
        ASSERT_EQ(writer.Plain(), plain) << c.what;
        current.Clear();
        current.SetType(c.type);
        current.TakePackedData(writer.Block(), static_cast<std::uint32_t>(plain.size()));
        current.SetDirty(false);
        ASSERT_TRUE(current.UnpackStoredBlock()) << c.what;
        model.SetType(c.type);
        ASSERT_TRUE(model.Bind()) << c.what;

        EXPECT_EQ(model.RowCount(), c.bound) << c.what;
        // The last row within the limit is there and the one after it is not, which fixes the
        // limit exactly.
        EXPECT_NE(RowCells(c.bound - 1), Cells{}) << c.what;
        EXPECT_EQ(RowCells(c.bound), Cells{}) << c.what;
        EXPECT_EQ(model.CountClaim(), c.notice) << c.what;

        int newRows = -1;
        EXPECT_EQ(model.AddRecord(c.bound, newRows), Outcome::Refused) << c.what;
        EXPECT_EQ(newRows, c.bound) << c.what;
        EXPECT_EQ(model.Refusal(), c.refusal) << c.what;
        // Both commands are meant for every string of the item. Done on the strings read alone,
        // they would leave the others as they were, so they are refused as a whole.
        if (c.type == kSTR) {
            for (const Outcome outcome : {model.ClearComments(), model.DefaultOnly()}) {
                EXPECT_EQ(outcome, Outcome::Refused) << c.what;
                EXPECT_EQ(model.Refusal(), "Nothing is changed: the item holds more strings than this list reads, "
                                           "and those not read would be left as they are.");
            }
        }
        EXPECT_EQ(Held(), plain) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;

        // A shown record is edited and stored; every record not shown is written back as it was.
        ASSERT_EQ(model.Commit(0, 1, c.type == kSTR ? "x" : "1F", c.bound), Outcome::Stored) << c.what;
        Bytes expected = c.head;
        PutBytes(expected, c.edited);
        // Starts at 1 because the edited record already stands in place of record 0. The two
        // records past the limit are included.
        for (int i = 1; i < c.bound + 2; ++i)
            PutBytes(expected, c.record);
        EXPECT_EQ(Held(), expected) << c.what;
    }
}

// A text longer than the list shows is shown cut, says so and is not edited there: an edit
// of it would store it cut. One of as many bytes as the list shows is shown whole and edited.
TEST_F(RecordListModelTest, ATextLongerThanTheListShowsIsShownCutAndNotEdited)
{
    // 65536 bytes, exactly as many as the list shows. Three more make the text that is cut, hence
    // the 65539 in the notice.
    const std::string shown(0x10000, 'a');
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes whole;
        Bytes cut;
    };
    const Case cases[] = {
        {"CATS", kCATS, Cats(shown), Cats(shown + "bcd")},
        {"NREF", kNREF, Nref(shown), Nref(shown + "bcd")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Show(c.type, c.cut)) << c.what;
        EXPECT_EQ(RowCells(0), (Cells{"0", shown})) << c.what;
        EXPECT_FALSE(model.Row(0, Columns())->editable[1]) << c.what;
        EXPECT_EQ(model.CountClaim(), "The text is longer than this list shows: only its first 65536 of 65539 bytes "
                                      "are shown, and it cannot be edited here. The item keeps the whole text.")
            << c.what;
        // Even the text as it is shown is refused: storing it would lose the last three bytes.
        EXPECT_EQ(model.Commit(0, 1, shown, 1), Outcome::Refused) << c.what;
        EXPECT_EQ(model.Refusal(), "The text is longer than this list shows, so it cannot be edited here: it would be "
                                   "stored cut. The item is kept as it is.")
            << c.what;
        EXPECT_EQ(Held(), c.cut) << c.what;
        EXPECT_FALSE(current.IsDirty()) << c.what;

        ASSERT_TRUE(Show(c.type, c.whole)) << c.what;
        EXPECT_TRUE(model.Row(0, Columns())->editable[1]) << c.what;
        EXPECT_EQ(model.CountClaim(), "") << c.what;
        // The limit applies to the text the item holds when it is shown and not to what is typed:
        // this edit makes 65537 bytes and is stored whole.
        EXPECT_EQ(model.Commit(0, 1, shown + "e", 1), Outcome::Stored) << c.what;
        EXPECT_EQ(Held(), c.type == kCATS ? Cats(shown + "e") : Nref(shown + "e")) << c.what;
    }
}

} // namespace
