#include "core/format/StoredBytes.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/util/CUtilFormat.h"
#include "core/format/RefPack.h"
#include "core/format/RefPackEncoder.h"
#include "res/OwnStringIds.h"

namespace {

// The compressed block that decodes to exactly plain; none when the format cannot state their
// size (more than 16,777,215 bytes), or, should the encoder ever fail, when the block does not
// decode to them.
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

} // namespace

StoredForm StoredFormOf(std::span<const std::uint8_t> held, bool heldAsStored)
{
    if (heldAsStored || !IsRefPackCompressed(held))
        return {};
    auto block = CompressToStore(held);
    if (!block)
        return {StoredForm::Kind::CannotStore, {}};
    return {StoredForm::Kind::Compressed, std::move(*block)};
}

std::string CannotStoreText(const tagBASICITEMSTRUCT& key, std::size_t size)
{
    return CUtil::LoadFormat(IDS_CANNOT_STORE, key.type, key.group, key.instance, size,
                             static_cast<unsigned>(kRefPackMaxPlainSize));
}
