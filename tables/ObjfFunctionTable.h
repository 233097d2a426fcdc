#pragma once
// The entry functions of an object (the rows of an OBJf resource): for function i its name and
// what the game calls it for. Functions from kObjfFunctionCount on have neither.

#include <array>
#include <cstddef>

namespace tables {

struct tagObjfFunctionRec {
    const char* name;
    const char* description; // empty for some functions
};

inline constexpr std::size_t kObjfFunctionCount = 57;

extern const std::array<tagObjfFunctionRec, kObjfFunctionCount> ObjfFunctionTable;

} // namespace tables
