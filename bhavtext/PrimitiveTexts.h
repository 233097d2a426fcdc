#pragma once
// Where the primitives' own texts join the registry: each file of primitives fills the rows of
// the opcodes it describes.

#include "bhavtext/BhavDescriber.h"

namespace bhavtext {

void AddPrimitives00To0C(PrimitiveTable& rows); // Sleep to Get Direction To
void AddPrimitives0DTo1A(PrimitiveTable& rows); // Push Interaction to Relationship

} // namespace bhavtext
