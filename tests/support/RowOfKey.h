#pragma once
// The row of a package whose item has the key (type, group, instance), for tests that act on
// one item through the commands that take the list's selection.

#include <cstdint>
#include <tuple>

#include <gtest/gtest.h>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"

namespace testsupport {

inline int RowOfKey(const PackFile& package, const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>& key)
{
    for (int row = 0; row < package.GetRowCount(); ++row) {
        const PackItem& item = *package.GetItemAt(row);
        if (std::tuple{item.GetType(), item.GetGroup(), item.GetInstance()} == key)
            return row;
    }
    ADD_FAILURE() << "no row of the key";
    return 0;
}

} // namespace testsupport
