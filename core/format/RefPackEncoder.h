#pragma once
// RefPack compression: the block (the 9-byte header, then control codes and their literals)
// that the decoder of RefPack.h turns back into the plain bytes. Within the format's limits:
// literal runs of at most 112 bytes, copies of 3 to 1,028 bytes from at most 131,072 back, an
// unpacked size that fits three bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/format/CompressionModule.h"

// The largest plain size the header can state.
inline constexpr std::size_t kRefPackMaxPlainSize = 0xFFFFFF;

// The block of plain, at most maxBlockSize bytes long (header included); none when plain is
// empty, longer than kRefPackMaxPlainSize, or does not compress into maxBlockSize bytes.
std::optional<std::vector<std::uint8_t>> CompressRefPack(std::span<const std::uint8_t> plain,
                                                         std::size_t maxBlockSize);

// The compression module of the program, registered as the one standing for W32DBPF.dll.
class RefPackCompression final : public CompressionModule {
public:
    bool CompressPackage(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                         std::uint32_t& packedSize) override;
};
