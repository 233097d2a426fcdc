// The key table behind the index look-ups: what it finds, what a repeated key keeps, and that
// nothing is lost when it grows.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/format/KeyTable.h"

namespace {

using Key = KeyTable::Key;

TEST(KeyTableTest, AnEmptyTableFindsNothing)
{
    KeyTable table;
    table.Prefetch({1, 2, 3}); // nothing to fetch, and no fault
    EXPECT_EQ(table.Find({1, 2, 3}), std::nullopt);
    EXPECT_TRUE(table.Empty());
}

TEST(KeyTableTest, ValueZeroAndTheLargestValueAreFoundAsPut)
{
    KeyTable table;
    table.Put({1, 2, 3}, 0);
    table.Put({1, 2, 4}, 0xFFFFFFFE);
    EXPECT_EQ(table.Find({1, 2, 3}), 0u) << "0 is a value, not an empty slot";
    EXPECT_EQ(table.Find({1, 2, 4}), 0xFFFFFFFEu);
    EXPECT_EQ(table.Find({1, 3, 3}), std::nullopt);
    EXPECT_EQ(table.Size(), 2u);
}

TEST(KeyTableTest, ARepeatedKeyTakesTheNewValueUnlessTheFirstIsKept)
{
    KeyTable last, first;
    for (std::uint32_t value : {7u, 8u, 9u}) {
        last.Put({0xA, 1, 1}, value);
        first.Put({0xA, 1, 1}, value, true);
    }
    EXPECT_EQ(last.Find({0xA, 1, 1}), 9u);
    EXPECT_EQ(first.Find({0xA, 1, 1}), 7u);
    EXPECT_EQ(last.Size(), 1u);
    EXPECT_EQ(first.Size(), 1u);
}

TEST(KeyTableTest, EveryKeyIsFoundAfterTheTableGrowsAndNoneAfterItIsCleared)
{
    // Keys that differ in one field only, as a package's usually do, and keys that differ in
    // every field: none may be lost or confused when the table is rebuilt larger.
    KeyTable table;
    const auto keyOf = [](std::uint32_t i) {
        return i % 2 ? Key{0x42484156, 0x7F000000, 0x1000 + i} : Key{i, ~i, i * 2654435761u};
    };
    for (std::uint32_t i = 0; i < 20000; ++i)
        table.Put(keyOf(i), i);
    EXPECT_EQ(table.Size(), 20000u);
    for (std::uint32_t i = 0; i < 20000; ++i)
        ASSERT_EQ(table.Find(keyOf(i)), i) << i;
    EXPECT_EQ(table.Find({0x42484156, 0x7F000000, 0x1000}), std::nullopt) << "instance 0x1000 is an even i's";
    EXPECT_EQ(table.Find({0x42484156, 0x7F000001, 0x1001}), std::nullopt) << "the group takes part";
    EXPECT_EQ(table.Find({0x42484157, 0x7F000000, 0x1001}), std::nullopt) << "the type takes part";

    table.Clear();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Find(keyOf(1)), std::nullopt);
    table.Put(keyOf(1), 5);
    EXPECT_EQ(table.Find(keyOf(1)), 5u);
}

} // namespace
