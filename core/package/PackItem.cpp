#include "core/package/PackItem.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "core/util/CUtilName.h"
#include "core/util/LittleEndian.h"
#include "core/format/RefPack.h"

void PackItem::Clear()
{
    const bool packed = m_packed;
    *this = PackItem();
    m_packed = packed;
}

void PackItem::CopyFrom(const PackItem& source)
{
    // The packed flag goes along: a copy of packed bytes must be written as they are.
    *this = source;
}

PackItem& PackItem::SetType(std::uint32_t type)
{
    m_entry.type = type;
    m_dirty = true;
    return *this;
}

PackItem& PackItem::SetGroup(std::uint32_t group)
{
    // Changed only where the value differs: a field retyped as it was leaves nothing to ask.
    m_dirty = m_dirty || m_entry.group != group;
    m_entry.group = group;
    return *this;
}

PackItem& PackItem::SetInstance(std::uint32_t instance)
{
    // Changed only where the value differs: a field retyped as it was leaves nothing to ask.
    m_dirty = m_dirty || m_entry.instance != instance;
    m_entry.instance = instance;
    return *this;
}

PackItem& PackItem::SetInstanceHigh(std::uint32_t instanceHigh)
{
    // Changed only where the value differs: a field retyped as it was leaves nothing to ask.
    m_dirty = m_dirty || m_entry.instanceHigh != instanceHigh;
    m_entry.instanceHigh = instanceHigh;
    return *this;
}

PackItem& PackItem::SetOffset(std::uint32_t offset)
{
    m_offset = offset;
    m_entry.offset = offset;
    m_dirty = true;
    return *this;
}

std::span<std::uint8_t> PackItem::GetMutableData()
{
    if (m_shared) {
        m_data.assign(m_shared.get(), m_shared.get() + m_sharedSize);
        m_shared.reset();
        m_sharedSize = 0;
    }
    return m_data;
}

void PackItem::SetData(std::vector<std::uint8_t> data, std::uint32_t storedSize)
{
    m_shared.reset();
    m_sharedSize = 0;
    m_data.assign(data.begin(), data.end());
    SetSizes(static_cast<std::uint32_t>(m_data.size()), storedSize);
}

void PackItem::TakeData(ItemBytes data, std::uint32_t storedSize)
{
    m_shared.reset();
    m_sharedSize = 0;
    m_data = std::move(data);
    SetSizes(static_cast<std::uint32_t>(m_data.size()), storedSize);
}

void PackItem::ShareData(std::shared_ptr<const std::uint8_t> bytes, std::uint32_t size, std::uint32_t storedSize)
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_shared = size > 0 ? std::move(bytes) : nullptr;
    m_sharedSize = m_shared ? size : 0;
    SetSizes(m_sharedSize, storedSize);
}

void PackItem::SetSizes(std::uint32_t size, std::uint32_t storedSize)
{
    m_size = size;
    m_entry.size = size;
    m_storedSize = storedSize;
    m_compressed = size != storedSize;
}

void PackItem::TakePackedData(std::vector<std::uint8_t> packed, std::uint32_t plainSize)
{
    m_shared.reset();
    m_sharedSize = 0;
    m_data.assign(packed.begin(), packed.end());
    m_size = plainSize;
    m_entry.size = plainSize;
    m_storedSize = static_cast<std::uint32_t>(m_data.size());
    m_compressed = true;
    m_packed = true;
}

void PackItem::KeepPacked(std::uint32_t plainSize)
{
    m_size = plainSize;
    m_entry.size = plainSize;
    m_storedSize = static_cast<std::uint32_t>(GetData().size());
    m_compressed = true;
    m_packed = true;
}

bool PackItem::UnpackStoredBlock()
{
    if (!m_packed || !m_compressed || m_dirty)
        return true;
    ItemBytes decoded;
    if (!DecompressRefPackInto(GetData(), m_size, decoded))
        return false;
    TakeData(std::move(decoded), m_storedSize);
    m_compressed = true;
    m_packed = false;
    return true;
}

void PackItem::FreeData()
{
    m_shared.reset();
    m_sharedSize = 0;
    m_data.clear();
    m_data.shrink_to_fit();
}

void PackItem::SetFromDescriptor(const tagItemDescriptorRec& d)
{
    Clear();
    SetName(d.name);
    SetFileName(d.path);
    SetInstance(d.instance).SetInstanceHigh(d.instanceHigh).SetGroup(d.group);
    SetSemiGlobalGroup(d.semiGlobalGroup);
    SetOffset(d.offset);
    SetOffsetInIndex(d.offsetInIndex);
    SetType(d.type);
    SetCompressed(d.compressed);
    // Last: the setters above mark the item changed, the description says whether it is.
    SetDirty(d.modified);
    if (!d.data.empty()) {
        SetData(std::vector<std::uint8_t>(d.data.begin(), d.data.end()), d.storedSize);
        SetSizes(d.size, d.storedSize);
    }
}

void PackItem::SetFromEntry(const tagBASICITEMSTRUCT& entry)
{
    m_entry = entry;
    SetKeyInFile(entry);
    m_offset = entry.offset;
    m_size = entry.size;
    m_storedSize = entry.size;
}

void PackItem::MoveToEntry(const tagBASICITEMSTRUCT& entry, std::uint32_t position)
{
    SetKeyInFile(entry);
    m_offset = entry.offset;
    m_entry.offset = entry.offset;
    m_offsetInIndex = position;
    if (!m_packed)
        m_storedSize = entry.size;
}

bool PackItem::IsCpf() const
{
    return HasData() && le::Read<std::uint32_t>(GetData(), 0) == 0xCBE750E0u;
}

bool PackItem::IsXml() const
{
    return HasData() && IsXmlText(GetData());
}

bool PackItem::IsXmlText(std::span<const std::uint8_t> data)
{
    if (data.empty())
        return false;
    const std::size_t examined = data.size() > 32 ? 32 : data.size() - 1;
    const auto* bytes = reinterpret_cast<const char*>(data.data());
    const std::string text(bytes, strnlen(bytes, examined));
    return text.find("<?xml version=") != std::string::npos;
}

bool PackItem::Rename(const std::string& name, bool dirty)
{
    if (!CUtil::HasResourceFileName(m_entry.type))
        return false;
    // A damaged item whose bytes end inside its name field: its bytes grow to hold the name as
    // typed and its zero, so that the write keeps every byte it held and the name whole.
    constexpr std::size_t kNameField = 64;
    const std::size_t held = std::min<std::size_t>(m_size, GetData().size());
    const std::size_t wanted = std::min(kNameField, CUtil::CutUtf8(name, kNameField - 1).size() + 1);
    if (held > 0 && held < wanted) {
        std::vector<std::uint8_t> grown(GetData().begin(), GetData().begin() + static_cast<std::ptrdiff_t>(held));
        grown.resize(wanted, 0);
        SetData(std::move(grown), GetStoredSize());
    }
    const std::span<std::uint8_t> data = GetMutableData();
    const std::span<std::uint8_t> field = data.first(std::min<std::size_t>(m_size, data.size()));
    const std::vector<std::uint8_t> before(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(std::min(kNameField, field.size())));
    if (!CUtil::WriteResourceFileName(name, field))
        return false;
    m_name = name;
    // Changed only where the name's bytes differ: a name retyped as it was leaves nothing to ask.
    const bool changed = held < wanted || !std::equal(before.begin(), before.end(), field.begin());
    m_dirty = changed ? dirty : m_dirty;
    return true;
}
