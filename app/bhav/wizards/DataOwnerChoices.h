#pragma once
// The owner list that the operand dialogs fill themselves. Its order is a fixed one of its own,
// close to alphabetical without being it, and seven of its labels read differently from the
// describer's owner labels; users have long found the owners at these places, so neither the
// order nor the labels are derived from the describer's table.

#include <array>
#include <cstdint>
#include <string_view>

namespace app {

struct DataOwnerChoice {
    std::string_view label;
    std::uint8_t owner;
};

extern const std::array<DataOwnerChoice, 52> DataOwnerChoices;

} // namespace app
