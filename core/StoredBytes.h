#pragma once
// The one rule every writer follows for an item's plain bytes. A reader takes any block that
// is at least 10 bytes long, begins with its own length and then 0x10 0xFB for a compressed
// one and decodes it; plain bytes of that shape, stored as they are, would be read back as
// other bytes (or not at all). They are stored compressed instead, as the block that decodes
// to exactly them, so that every item reads back as the bytes the program held.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/DbpfFormat.h"

// Whether plain bytes cannot be stored as they are.
bool MustStoreCompressed(std::span<const std::uint8_t> plain);

// The compressed block that decodes to exactly plain; none when the format cannot state their
// size (more than 16,777,215 bytes), or, should the encoder ever fail, when the block does not
// decode to them.
std::optional<std::vector<std::uint8_t>> CompressToStore(std::span<const std::uint8_t> plain);

// Why the item of this key, holding size plain bytes of that shape, cannot be written.
std::string CannotStoreText(const tagBASICITEMSTRUCT& key, std::size_t size);
