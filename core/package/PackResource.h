#pragma once
// The current item's properties, and saving a block of bytes to a file the user names.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

class PackItem;

class PackResource {
public:
    // The twelve rows (label, value) of the item's property list: name, file, compression,
    // type (with its name), group, instance, second instance, stored and unpacked size,
    // offset, offset in the index, semi-global group (with its name). None for an item
    // without bytes.
    static std::vector<std::pair<std::string, std::string>> ItemProperties(const PackItem& item);

    // Asks for the file ("description(*.extension)") and writes the bytes to it, replacing
    // it as a whole. The path written; empty when cancelled, empty bytes, or a failed write
    // (which is shown to the user).
    static std::string SaveBufferAs(std::span<const std::uint8_t> bytes, const std::string& description,
                                    const std::string& extension);
};
