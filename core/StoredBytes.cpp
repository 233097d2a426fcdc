#include "core/StoredBytes.h"

#include <algorithm>
#include <limits>

#include "core/CUtilFormat.h"
#include "core/RefPack.h"
#include "core/RefPackEncoder.h"

bool MustStoreCompressed(std::span<const std::uint8_t> plain)
{
    return IsRefPackCompressed(plain);
}

std::optional<std::vector<std::uint8_t>> CompressToStore(std::span<const std::uint8_t> plain)
{
    auto block = CompressRefPack(plain, std::numeric_limits<std::size_t>::max());
    if (!block)
        return std::nullopt;
    // Checked once more by the decoder the reader uses: a block that read back as anything
    // else would be the very fault this rule is there to prevent.
    const auto decoded = DecompressRefPack(*block, RefPackUnpackedSize(*block));
    if (!decoded || !std::equal(decoded->begin(), decoded->end(), plain.begin(), plain.end()))
        return std::nullopt;
    return block;
}

std::string CannotStoreText(const tagBASICITEMSTRUCT& key, std::size_t size)
{
    return CUtil::FormatText("The item 0x%08X-0x%08X-0x%08X holds %u bytes that begin with their own length and "
                             "0x10 0xFB, as a compressed block does: stored as they are, they would be read back as "
                             "other bytes, and more than %u bytes cannot be stored compressed.",
                             key.type, key.group, key.instance, size,
                             static_cast<unsigned>(kRefPackMaxPlainSize));
}
