/*
 * Runs the attached item's bytes through the compression module and hands the result back to the
 * item, which is left untouched on every earlier return.
 */
#include "core/package/PackDBPF.h"

#include <vector>

#include "core/package/PackItem.h"
#include "platform/ModuleIds.h"

void PackDBPF::Attach(PackItem* item)
{
    m_item = item;
    m_sourceSize = item ? item->GetSize() : 0;
}

bool PackDBPF::Compress()
{
    const auto module = CUtil::GetModule<CompressionModule>(platform::MODID_DBPF);
    if (!module || !m_item || !m_item->HasData() || m_sourceSize == 0)
        return false;
    const auto source = m_item->GetData();
    // A compression that does not save at least one byte does not fit.
    std::vector<std::uint8_t> packed(source.size() - 1);
    std::uint32_t packedSize = 0;
    if (!module->CompressPackage(source, packed, packedSize) || packedSize == 0 || packedSize > packed.size())
        return false;
    packed.resize(packedSize);
    m_item->TakePackedData(std::move(packed), m_sourceSize);
    // Zero makes another Compress return false until Attach is called again, so the packed bytes
    // are not packed a second time.
    m_sourceSize = 0;
    return true;
}
