/*
 * Keeps a package's directory of compressed resources as the records of list 0. A load cuts the
 * body into pieces of m_recordSize, so SetIndexMinorVersion has to come before it, while GetEntry
 * goes by each record's own length. Writing goes through MakeEntryRecord, which knows only the
 * 20-byte layout, and SetEntry therefore calls WidenRecords first. The text methods build on
 * GetEntry and take type names from the shared name source.
 */
#include "resources/PackNodeCLST.h"

#include <array>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/util/LittleEndian.h"
#include "core/format/PackNames.h"
#include "res/StringIds.h"

namespace {

const std::array<std::uint8_t, clst::kRecordSize> kTemplate{};

// Fields of a record whose size the callers checked.
std::uint32_t Dword(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // A read past the end gives 0 instead of failing, so a missing size check in a caller would
    // show up as a zero field.
    return le::Read<std::uint32_t>(bytes, at).value_or(0);
}

void PutDword(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    le::Write<std::uint32_t>(bytes, at, value);
}

std::string TypeName(std::uint32_t type)
{
    // Falls back to the generic text both when there is no name source and when the source does
    // not know the type.
    if (const auto names = GetPackNameSource())
        if (auto name = names->GetTypeName(type))
            return *name;
    return CUtil::LoadString(IDS_UNKNOWN_TYPE);
}

} // namespace

PackNodeCLST::PackNodeCLST()
{
    SetTemplate(kTemplate, clst::kType);
}

void PackNodeCLST::SetIndexMinorVersion(std::uint32_t indexMinorVersion)
{
    // WidenRecords takes this value as the size of the records held, so it belongs before a load,
    // not between a load and an edit.
    m_recordSize = clst::RecordSize(indexMinorVersion);
}

bool PackNodeCLST::CreateItemFromTemplate(PackItem& item, std::uint32_t group, std::uint32_t instance)
{
    // The template is one record of 20 zero bytes; cut at a size of 16 left by an earlier load, it
    // would leave 4 bytes over.
    m_recordSize = clst::kRecordSize;
    return PackNode::CreateItemFromTemplate(item, group, instance);
}

bool PackNodeCLST::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    return ParseSizedRecord(body, offset, m_recordSize);
}

tagNODEDATASTRUCT PackNodeCLST::MakeEntryRecord(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                                std::uint32_t instanceHigh, std::uint32_t unpackedSize)
{
    tagNODEDATASTRUCT record;
    record.data.resize(clst::kRecordSize);
    PutDword(record.data, 0, type);
    PutDword(record.data, 4, group);
    PutDword(record.data, 8, instance);
    PutDword(record.data, 12, instanceHigh);
    PutDword(record.data, 16, unpackedSize);
    return record;
}

tagNODEDATASTRUCT PackNodeCLST::MakeEntryRecord(const ClstEntry& entry)
{
    return MakeEntryRecord(entry.type, entry.group, entry.instance, entry.instanceHigh, entry.unpackedSize);
}

std::optional<ClstEntry> PackNodeCLST::GetEntry(int i) const
{
    // Both layouts agree up to offset 12. There the long one has instance-high and the short one
    // already has the unpacked size, so a short entry reports instance-high as 0. A record of any
    // other length gives none.
    const auto record = GetRecordData(0, i);
    if (record.size() == clst::kRecordSize)
        return ClstEntry{Dword(record, 0), Dword(record, 4), Dword(record, 8), Dword(record, 12), Dword(record, 16)};
    if (record.size() == clst::kShortRecordSize)
        return ClstEntry{Dword(record, 0), Dword(record, 4), Dword(record, 8), 0, Dword(record, 12)};
    return std::nullopt;
}

void PackNodeCLST::WidenRecords()
{
    if (m_recordSize == clst::kRecordSize)
        return;
    // Decodes and rebuilds each record: a short one with 0x500 at offset 12 comes out with 0 there
    // and 0x500 at offset 16.
    for (int i = 0; i < GetEntryCount(); ++i)
        if (const auto entry = GetEntry(i))
            SetRecord(0, i, MakeEntryRecord(*entry));
    // From here on the early return above applies, so later edits do not rebuild the directory
    // again.
    m_recordSize = clst::kRecordSize;
}

bool PackNodeCLST::SetEntry(int i, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                            std::uint32_t instanceHigh, std::uint32_t unpackedSize)
{
    // The entries left unread would keep their size while the others widen.
    if (IsCut())
        return false;
    WidenRecords();
    auto record = MakeEntryRecord(type, group, instance, instanceHigh, unpackedSize);
    if (IsValidRecord(0, i))
        return SetRecord(0, i, std::move(record));
    // The index asked for is not kept: with three entries, i = 10 adds the fourth. A negative
    // result from AddRecord means failure.
    return AddRecord(0, std::move(record)) >= 0;
}

bool PackNodeCLST::DescribeEntry(int i, std::string& text) const
{
    const auto entry = GetEntry(i);
    if (!entry)
        return false;
    text = CUtil::FormatText("Type = %s, Group = 0x%X, Instance = 0x%X, Instance high = 0x%X, Unpacked size = 0x%X (%s)",
                             TypeName(entry->type), entry->group, entry->instance, entry->instanceHigh,
                             entry->unpackedSize, CUtil::FormatSize(entry->unpackedSize));
    return true;
}

std::string PackNodeCLST::DescribeAllEntries() const
{
    std::string text;
    std::string line;
    // An entry that does not decode gets no line, so there can be fewer lines than entries.
    for (int i = 0; i < GetEntryCount(); ++i)
        if (DescribeEntry(i, line))
            text += line + "\r\n";
    return text;
}
