#pragma once
// The STR# strings that primitive texts name: which group a set is read from, and the text that
// stands in a string's place when its set is missing.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/BhavDescription.h"

namespace bhavtext {

// The group a string set is read from: the global group, the instruction's semi-global group,
// or its own group.
enum class StringScope { Global, SemiGlobal, Private };
std::uint32_t GroupOf(StringScope scope, const BhavInstructionContext& context);
// Global, semi-global or private by two flag bits, the global one first.
StringScope ScopeOf(std::uint32_t flags, unsigned globalBit, unsigned semiGlobalBit);

// Appends string index of STR# set of the scope's group; when the set is missing, notFound
// (which may be empty) instead.
void AppendString(std::string& out, const BhavInstructionContext& context, StringScope scope, std::uint32_t set,
                  std::uint32_t index, std::string_view notFound);
// The same with the bracketed not-found text "[Global STR# 0x%X:0x%X]" ("SemiGlobal",
// "Private") of the scope, set and index.
void AppendScopedString(std::string& out, const BhavInstructionContext& context, StringScope scope, std::uint32_t set,
                        std::uint32_t index);

} // namespace bhavtext
