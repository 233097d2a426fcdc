#pragma once
// Where the primitives' own texts join the registry: each file of primitives fills the rows of
// the opcodes it describes.

#include "bhavtext/BhavDescriber.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace bhavtext {

inline bool Bit(std::uint32_t value, unsigned bit)
{
    return (value >> bit) & 1u;
}

// Appends, in the order listed, the text of each bit that is set in flags.
inline void AppendSetFlags(std::string& out, std::uint32_t flags,
                           std::initializer_list<std::pair<unsigned, const char*>> texts)
{
    for (const auto& [bit, text] : texts)
        if ((flags >> bit) & 1u)
            out += text;
}

void AddPrimitives00To0C(PrimitiveTable& rows); // Sleep to Get Direction To
void AddPrimitives0DTo1A(PrimitiveTable& rows); // Push Interaction to Relationship
void AddPrimitives1BTo25(PrimitiveTable& rows); // Go To Relative Position to Test Sim Interacting With
void AddPrimitives2ATo33(PrimitiveTable& rows); // Create New Object Instance to Manage Inventory
void AddPrimitives69To6F(PrimitiveTable& rows); // Animate Object to Change Light
void AddPrimitives70To77(PrimitiveTable& rows); // Effect Stop/Start to Message
void AddPrimitives78To7E(PrimitiveTable& rows); // RayTrace to Lua

} // namespace bhavtext
