// Feeds any bytes to the RefPack encoder, with room for even incompressible input, and decodes
// what it gives back with the program's decoder: every non-empty input must come back as a
// block whose header states its length and the input's size and that decodes to exactly the
// input. The sanitizers catch any read or write outside the encoder's buffers.
#include <algorithm>
#include <cstdint>
#include <span>

#include "core/format/RefPack.h"
#include "core/format/RefPackEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> plain(data, size);
    const std::size_t limit = size + size / 8 + 64;
    const auto block = CompressRefPack(plain, limit);
    if (!block) {
        if (size != 0)
            __builtin_trap();
        return 0;
    }
    if (size == 0 || block->size() > limit || !IsRefPackCompressed(*block) || RefPackUnpackedSize(*block) != size)
        __builtin_trap();
    const auto decoded = DecompressRefPack(*block, static_cast<std::uint32_t>(size));
    if (!decoded || !std::equal(decoded->begin(), decoded->end(), plain.begin(), plain.end()))
        __builtin_trap();
    return 0;
}
