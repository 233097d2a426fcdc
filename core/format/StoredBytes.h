#pragma once
// The one rule every writer follows for the bytes an item holds. A reader takes any block that
// is at least 10 bytes long, begins with its own length and then 0x10 0xFB for a compressed
// one and decodes it; plain bytes of that shape, stored as they are, would be read back as
// other bytes (or not at all). They are stored compressed instead, as the block that decodes
// to exactly them, so that every item reads back as the bytes the program held. Bytes that are
// already the item's block as a file stores it are stored as they are.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/format/DbpfFormat.h"

// What a writer stores for bytes held: heldAsStored says they are a block as a file stores it.
struct StoredForm {
    enum class Kind {
        AsHeld,      // stored as they are
        Compressed,  // stored as `block`, which decodes to exactly them
        CannotStore, // no sound write exists: CannotStoreText says why
    };
    Kind kind = Kind::AsHeld;
    std::vector<std::uint8_t> block;
};
// What a writer stores for bytes held (HeldAsStored, beside the package, says whether an item's
// bytes are its block as the file stores it).
StoredForm StoredFormOf(std::span<const std::uint8_t> held, bool heldAsStored);

// Why the item of this key, holding size plain bytes of that shape, cannot be written.
std::string CannotStoreText(const tagBASICITEMSTRUCT& key, std::size_t size);
