#pragma once
// Saving a block of bytes to a file the user names.

#include <cstdint>
#include <span>
#include <string>

class PackResource {
public:
    // Asks for the file ("description(*.extension)") and writes the bytes to it, replacing
    // it as a whole. The path written; empty when cancelled, empty bytes, or a failed write
    // (which is shown to the user).
    static std::string SaveBufferAs(std::span<const std::uint8_t> bytes, const std::string& description,
                                    const std::string& extension);
};
