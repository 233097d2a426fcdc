/*
 * Checks PackNodeSTR against string resources built by hand, comparing the bytes it gives back
 * with the bytes expected. MakeStr builds the data from a format word and a list of entries,
 * ItemWith puts it in an item, and LoadNode parses it into the node. Edits then act on the node
 * alone: RebuildNodeBytes shows its present bytes, while Stored sees them in the item after
 * StoreNode. Strings are addressed by language and by index within that language, although their
 * bytes stay in stored order, so many tests check both views.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/package/PackItem.h"
#include "core/util/ResourceTypes.h"
#include "resources/PackNodeSTR.h"
#include "tests/resources/DecoderTestSupport.h"

namespace {

using namespace decodertest;

using Entry = StrEntry;

// Asks for index 0, 1, 2 and so on until GetString returns false, so a language without entries
// gives an empty list. The order is that of the indexes within the language, and descriptions are
// dropped.
std::vector<std::string> Values(const PackNodeSTR& node, int language)
{
    std::vector<std::string> values;
    std::string value, description;
    for (int i = 0; node.GetString(language, i, value, description); ++i)
        values.push_back(value);
    return values;
}

using Strings = std::vector<std::string>;

TEST(PackNodeSTR, AnEntryIsItsLanguageByteAndTwoZeroTerminatedTexts)
{
    PackNodeSTR node;
    // With no entries the data is a header alone, which still counts as content, so a string can
    // be added to it.
    auto item = ItemWith(restype::STR, MakeStr(0xFFFD, {}));
    node.LoadNode(item.get());
    ASSERT_TRUE(node.HasContent());
    ASSERT_TRUE(node.SetString(1, 0, "Hello", ""));
    // One language byte, five letters, a zero, an empty description and its zero: 1 + 5 + 1 + 0 +
    // 1 = 8.
    EXPECT_EQ(node.GetRecordData(1, 0).size(), 8u);
    EXPECT_EQ(node.GetStringCount(), 1);
    node.StoreNode(true, false);
    EXPECT_EQ(Stored(*item), MakeStr(0xFFFD, {{1, "Hello", ""}}));

    // Both texts start non-empty because a call that left them alone would otherwise look the same
    // as one that clears them.
    std::string value = "x", description = "y";
    EXPECT_FALSE(node.GetString(1, 1, value, description));
    EXPECT_EQ(value + description, "") << "a missing entry gives empty texts";
    // Languages with a list run from 0 to 44, so 45 is the first one refused. The refusal must
    // leave the count at 1.
    EXPECT_FALSE(node.SetString(45, 0, "no", "list"));
    EXPECT_FALSE(node.GetString(45, 0, value, description));
    EXPECT_EQ(node.GetStringCount(), 1);
}

// Strings whose languages interleave (1, 2, 1, 2, 1) are read into one list per language, and
// written back where they stood: a rebuild with nothing typed gives the bytes read, an edit
// changes only its string's bytes, a string added goes after the last one of its language, and
// a deleted one takes only its own bytes out.
TEST(PackNodeSTR, AStoreKeepsTheEntriesWhereTheFileStoredThem)
{
    const Bytes data = MakeStr(0xFFFD, {{1, "one-a", "c"}, {2, "two-a", ""}, {1, "one-b", ""}, {2, "two-b", "d"},
                                        {1, "one-c", ""}});
    PackNodeSTR node;
    auto item = ItemWith(restype::STR, data);
    node.LoadNode(item.get());
    // The extra parentheses are needed: the preprocessor does not group by braces, so the commas
    // in the list would split the macro's arguments.
    EXPECT_EQ(Values(node, 1), (Strings{"one-a", "one-b", "one-c"}));
    EXPECT_EQ(Values(node, 2), (Strings{"two-a", "two-b"}));
    EXPECT_EQ(node.RebuildNodeBytes(), data);

    ASSERT_TRUE(node.SetString(2, 0, "TWO-A", ""));
    EXPECT_EQ(node.RebuildNodeBytes(), MakeStr(0xFFFD, {{1, "one-a", "c"}, {2, "TWO-A", ""}, {1, "one-b", ""},
                                                       {2, "two-b", "d"}, {1, "one-c", ""}}));
    // Language 2 holds indexes 0 and 1, so setting index 2 appends. The new entry lands behind
    // "two-b" and therefore in front of "one-c", not at the end of the data.
    ASSERT_TRUE(node.SetString(2, 2, "two-c", ""));
    // Language 3 has no entry to follow, so its first string goes behind everything stored.
    ASSERT_TRUE(node.SetString(3, 0, "three", ""));
    EXPECT_EQ(node.RebuildNodeBytes(),
              MakeStr(0xFFFD, {{1, "one-a", "c"}, {2, "TWO-A", ""}, {1, "one-b", ""}, {2, "two-b", "d"},
                               {2, "two-c", ""}, {1, "one-c", ""}, {3, "three", ""}}));
    ASSERT_TRUE(node.DeleteString(1, 1));
    EXPECT_EQ(node.RebuildNodeBytes(), MakeStr(0xFFFD, {{1, "one-a", "c"}, {2, "TWO-A", ""}, {2, "two-b", "d"},
                                                       {2, "two-c", ""}, {1, "one-c", ""}, {3, "three", ""}}));
}

// A count of fewer strings than are stored counts the first of them as they are written, also
// when their languages interleave: deleting a string it counted lowers it, one past it does not.
TEST(PackNodeSTR, ADeleteLowersTheCountOnlyForAStringItCountedInTheStoredOrder)
{
    Bytes data = MakeStr(0xFFFD, {{1, "a", ""}, {2, "b", ""}, {1, "c", ""}});
    data[66] = 2; // the count: the first two as stored, "a" and "b"
    data[67] = 0;
    PackNodeSTR node;
    auto item = ItemWith(restype::STR, data);
    node.LoadNode(item.get());
    // The count comes from the stored word, 2, and not from the three entries that were parsed.
    ASSERT_EQ(node.GetStringCount(), 2);
    EXPECT_TRUE(node.DeleteString(1, 1)); // "c", third as stored
    EXPECT_EQ(node.GetStringCount(), 2);
    EXPECT_TRUE(node.DeleteString(2, 0)); // "b", second as stored
    EXPECT_EQ(node.GetStringCount(), 1);
}

TEST(PackNodeSTR, EntriesOfLanguagesFromFortyFiveOnAreKeptAfterLanguageFortyFour)
{
    const Bytes data = MakeStr(0xFFFD, {{50, "fifty", "x"}, {0, "zero", ""}, {45, "forty-five", ""},
                                        {44, "forty-four", ""}, {255, "last", "y"}});
    PackNodeSTR node;
    auto item = ItemWith(restype::STR, data);
    node.LoadNode(item.get());
    // Languages 0 and 44 hold one string each; the entries of 45, 50 and 255 are kept as bytes but
    // left out of this maximum.
    EXPECT_EQ(node.GetMaxStringCount(), 1) << "only the 45 languages count";
    EXPECT_EQ(Values(node, 0), Strings{"zero"});
    ASSERT_TRUE(node.SetString(0, 1, "added", ""));
    node.StoreNode(true, false);
    // Every entry stays where the file had it; the one added follows the last of its language.
    EXPECT_EQ(Stored(*item), MakeStr(0xFFFD, {{50, "fifty", "x"}, {0, "zero", ""}, {0, "added", ""},
                                               {45, "forty-five", ""}, {44, "forty-four", ""}, {255, "last", "y"}}));
}

TEST(PackNodeSTR, FormatFFFEHasNoCountAndEveryChangeGoesToLanguageZero)
{
    const Bytes data = MakeStr(0xFFFE, {{0, "zero", ""}, {3, "three", "d"}});
    // Without a count word the header is 67 bytes, against 68 for 0xFFFD, whose count fills bytes
    // 66 and 67. Byte 67 is thus already the language byte of "zero".
    ASSERT_EQ(data[67], 0) << "the entries start at 67";
    PackNodeSTR node;
    auto item = ItemWith(restype::STR, data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_HEADER), 67u);
    EXPECT_EQ(node.RebuildNodeBytes(), data);
    EXPECT_EQ(Values(node, 3), Strings{"three"});

    // The language asked for is 3, but the change replaces index 0 of language 0; "three" stays
    // readable under language 3.
    ASSERT_TRUE(node.SetString(3, 0, "replaced", ""));
    EXPECT_EQ(Values(node, 0), Strings{"replaced"});
    EXPECT_EQ(Values(node, 3), Strings{"three"});
    ASSERT_TRUE(node.SetString(3, 1, "appended", ""));
    EXPECT_EQ(Values(node, 0), (Strings{"replaced", "appended"}));
    // Language 0 now has two strings, yet the count reads 0 because this format stores none. The
    // delete below must not push it under zero either.
    EXPECT_EQ(node.GetStringCount(), 0);
    EXPECT_EQ(node.GetRecordData(0, 1)[0], 0) << "the entry's own byte says language 0";
    EXPECT_TRUE(node.DeleteString(0, 1));
    EXPECT_EQ(node.GetStringCount(), 0);
}

TEST(PackNodeSTR, ClearDescriptionsEmptiesEveryDescriptionInPlace)
{
    // The two formats differ in header size, so both are run to show that clearing finds the
    // entries in each.
    for (std::uint16_t format : {std::uint16_t{0xFFFD}, std::uint16_t{0xFFFE}}) {
        PackNodeSTR node;
        auto item = ItemWith(restype::STR, MakeStr(format, {{0, "a", "da"}, {2, "b", "db"}, {2, "c", ""}}));
        node.LoadNode(item.get());
        node.ClearDescriptions();
        node.StoreNode(true, false);
        EXPECT_EQ(Stored(*item), MakeStr(format, {{0, "a", ""}, {2, "b", ""}, {2, "c", ""}})) << std::hex << format;
    }
}

TEST(PackNodeSTR, TheRowCountIsTheLargestLanguage)
{
    // Language 1 gets four strings and language 6 two, so the largest list is 4 while the total is
    // 6.
    std::vector<Entry> entries;
    for (int i = 0; i < 4; ++i)
        entries.push_back({1, "v" + std::to_string(i), ""});
    entries.push_back({6, "six", ""});
    entries.push_back({6, "six too", ""});
    PackNodeSTR node;
    auto item = ItemWith(restype::STR, MakeStr(0xFFFD, entries));
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetMaxStringCount(), 4);
    ASSERT_TRUE(node.DeleteString(1, 0));
    EXPECT_EQ(node.GetStringCount(), 5);
    EXPECT_EQ(Values(node, 1), (Strings{"v1", "v2", "v3"}));
    // Deleting index 0 moved the rest down, leaving indexes 0 to 2; index 3, the old last one plus
    // one less entry, no longer exists.
    EXPECT_FALSE(node.DeleteString(1, 3));
    EXPECT_FALSE(node.DeleteString(-1, 0));
}

TEST(PackNodeSTR, PadLanguage1AddsEmptyEntriesOnlyWhereLanguage1Exists)
{
    PackNodeSTR node;
    auto item = ItemWith(restype::STR, MakeStr(0xFFFD, {{1, "first", ""}}));
    node.LoadNode(item.get());
    // The argument is the index that must exist afterwards, not a number of entries to add: 3 asks
    // for indexes 0 to 3, so one string becomes four. Asking for 2 afterwards finds it present and
    // adds nothing.
    ASSERT_TRUE(node.PadLanguage1(3));
    EXPECT_EQ(Values(node, 1), (Strings{"first", "", "", ""}));
    EXPECT_EQ(node.GetStringCount(), 4);
    EXPECT_TRUE(node.PadLanguage1(2)) << "already there";
    EXPECT_EQ(node.GetRecordCount(1), 4);

    // In 0xFFFE changes go to language 0, so padding could never make language 1 grow. The call
    // has to give up rather than loop, and must leave neither changed bytes nor a dirty item.
    const Bytes uncounted = MakeStr(0xFFFE, {{1, "first", ""}});
    PackNodeSTR other;
    auto otherItem = ItemWith(restype::STR, uncounted);
    other.LoadNode(otherItem.get());
    EXPECT_FALSE(other.PadLanguage1(3)) << "it ends, and adds nothing";
    EXPECT_EQ(other.RebuildNodeBytes(), uncounted);
    EXPECT_FALSE(otherItem->IsDirty());
}

TEST(PackNodeSTR, OnlyFormatsFFFDAndFFFEAreRead)
{
    Bytes old = MakeStr(0xFFFD, {{0, "a", ""}});
    old[64] = 0xFF;
    old[65] = 0xFF;
    // The format word fills bytes 64 and 65, so 65 bytes are one too few to hold it.
    Bytes tiny(65, 0);
    for (const Bytes& data : {old, tiny}) {
        PackNodeSTR node;
        auto item = ItemWith(restype::STR, data);
        node.LoadNode(item.get());
        EXPECT_FALSE(node.HasContent());
        EXPECT_EQ(node.GetFormatWord(), 0);
    }
}

TEST(PackNodeSTR, AnEntryWithoutItsZerosEndsTheParseAndItsBytesStay)
{
    // The three tails break off at different points: after the language byte, inside the value,
    // and inside the description once the value has its zero. None may appear as a string of
    // language 2, but a rebuild must still write them.
    for (const Bytes& tail : {Bytes{2}, Bytes{2, 'a', 'b'}, Bytes{2, 'a', 0, 'b'}}) {
        Bytes data = MakeStr(0xFFFD, {{3, "whole", "entry"}});
        PutBytes(data, tail);
        PackNodeSTR node;
        auto item = ItemWith(restype::STR, data);
        node.LoadNode(item.get());
        EXPECT_EQ(Values(node, 3), Strings{"whole"});
        EXPECT_EQ(node.GetRecordCount(2), 0);
        EXPECT_EQ(node.RebuildNodeBytes(), data);
    }
}

} // namespace
