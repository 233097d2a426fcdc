#pragma once
// The check of an operand dialog's packing: a table of control states, each with the exact
// bytes OK writes and the describer's line for those bytes, which must read back what the
// dialog showed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/bhav/wizards/OperandWizards.h"
#include "tests/gui/bhav/OperandDialogDriver.h"

namespace testsupport {

struct PackCase {
    const char* name;
    app::OperandBytes packed;
    app::OperandBytes expected;
    std::string line;
};

inline void CheckPacking(std::uint16_t opcode, const std::vector<PackCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.packed, c.expected);
        EXPECT_EQ(OperandLine(opcode, c.packed), c.line);
    }
}

} // namespace testsupport
