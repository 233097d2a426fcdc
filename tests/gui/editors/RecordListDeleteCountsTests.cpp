// A row deleted in a record list, with a click on the row and on "Del", on label and constant
// resources whose header counts fewer records than the item stores (real files do): the count
// never wraps below 0 and goes on counting the records it counted. What is saved is read back
// with an index walk of the test's own.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "tests/gui/editors/RecordListFixture.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using decodertest::Bytes;
using decodertest::Put16;
using decodertest::Put32;

constexpr std::uint32_t kTPRP = 0x54505250, kTRCN = 0x5452434E, kSTR = 0x53545223, kBCON = 0x42434F4E;
constexpr std::uint32_t kOtherType = 0x12345678;
constexpr std::uint32_t kGroup = 0x7F00D001, kInstance = 0x1000;

Bytes Trcn(std::uint32_t count, const std::vector<std::string>& labels)
{
    Bytes b = decodertest::TrcnHeader(count);
    for (std::size_t i = 0; i < labels.size(); ++i)
        decodertest::PutBytes(b, decodertest::TrcnRecord(1, static_cast<std::uint32_t>(i), labels[i], 7, 0, 100));
    return b;
}

// A counted text list of English strings whose header counts `count` of them.
Bytes Str(std::uint16_t count, const std::vector<std::string>& texts)
{
    std::vector<decodertest::StrEntry> entries;
    for (const std::string& text : texts)
        entries.push_back({1, text});
    Bytes b = decodertest::MakeStr(0xFFFD, entries);
    b[66] = static_cast<std::uint8_t>(count);
    b[67] = static_cast<std::uint8_t>(count >> 8);
    return b;
}

Bytes Bcon(std::uint16_t count, const std::vector<std::uint16_t>& values)
{
    Bytes b = decodertest::NameField("Tuning");
    Put16(b, count);
    for (const std::uint16_t value : values)
        Put16(b, value);
    return b;
}

// Each item of the file by its key, found by a walk of the file's own index.
std::map<std::pair<std::uint32_t, std::uint32_t>, Bytes> Items(const Bytes& file)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, Bytes> items;
    for (const testsupport::CorpusEntry& e : testsupport::ReadCorpusIndex(file)) {
        EXPECT_LE(std::uint64_t{e.offset} + e.size, file.size());
        EXPECT_EQ(e.group, kGroup);
        items[{e.type, e.instance}] = Bytes(file.begin() + e.offset, file.begin() + e.offset + e.size);
    }
    return items;
}

class RecordListDeleteCountsTest : public testsupport::RecordListTest {
protected:
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < strings->Table().RowCount(); ++row)
            texts.push_back(strings->CellText(row, column));
        return texts;
    }

    testsupport::ScriptedInteraction port;
};

// A Del of a record the header did not count once took the count from 0 to 0xFFFFFFFF (TPRP
// locals, TRCN) or 0xFFFF (STR), and from a count of 1 to 0 when a later record went.
TEST_F(RecordListDeleteCountsTest, ADeletedRowLeavesEachCountCountingTheRecordsItCounted)
{
    struct Case {
        const char* name;
        std::uint32_t type;
        Bytes stored;
        int row;    // the row clicked and deleted
        int column; // the column whose texts the grid shows
        std::vector<std::string> shown;
        Bytes saved;
    };
    const Case cases[] = {
        {"TPRP counting no label, two read as locals", kTPRP, decodertest::MakeTprp(0, 0, {"a", "b"}), 0, 2,
         {"a", "b"}, decodertest::MakeTprp(0, 0, {"b"})},
        {"TPRP of a parameter and a local counted and a local not", kTPRP,
         decodertest::MakeTprp(1, 1, {"p0", "l0", "l1"}), 1, 2, {"l0", "l1"},
         decodertest::MakeTprp(1, 1, {"p0", "l0"})},
        {"TPRP: a counted row goes with its count", kTPRP, decodertest::MakeTprp(1, 1, {"p0", "l0", "l1"}), 0, 1,
         {"p0", ""}, decodertest::MakeTprp(0, 0, {"l1"})},
        {"TRCN counting none of its two labels", kTRCN, Trcn(0, {"x", "y"}), 1, 3, {"x", "y"}, Trcn(0, {"x"})},
        {"TRCN counting the first of two", kTRCN, Trcn(1, {"x", "y"}), 1, 3, {"x", "y"}, Trcn(1, {"x"})},
        {"STR counting none of its two strings", kSTR, Str(0, {"s0", "s1"}), 0, 1, {"s0", "s1"}, Str(0, {"s1"})},
        {"BCON counting one of three constants", kBCON, Bcon(1, {5, 6, 7}), 2, 1, {"0x5 (5)", "0x6 (6)", "0x7 (7)"},
         Bcon(1, {5, 6})},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("counts" + std::to_string(n++) + ".package");
        const Bytes other = testsupport::Count(40);
        ASSERT_TRUE(testsupport::PackageBuilder()
                        .IndexMinorVersion(2)
                        .Add(kOtherType, kGroup, kInstance, other)
                        .Add(c.type, kGroup, kInstance, c.stored)
                        .WriteTo(path));
        Load(path);
        ShowListedItem(kGroup, c.type, kInstance);
        ASSERT_EQ(strings->CurrentType(), c.type);
        EXPECT_EQ(Column(c.column), c.shown);

        ClickCell(c.row, c.column);
        QTest::mouseClick(editor->Button(app::kDeleteButton), Qt::LeftButton);
        testsupport::Settle();
        std::vector<std::string> left = c.shown;
        left.erase(left.begin() + c.row);
        EXPECT_EQ(Column(c.column), left);
        window->RunCommand(app::cmd::ITEM_SAVE);
        testsupport::Settle();
        ASSERT_FALSE(window->CurrentItem().IsDirty());

        const auto items = Items(testsupport::ReadWholeFile(path));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items.at({c.type, kInstance}), c.saved);
        EXPECT_EQ(items.at({kOtherType, kInstance}), other);
        EXPECT_TRUE(port.Boxes().empty());
    }
}

} // namespace
