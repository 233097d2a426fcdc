#include "resources/PackNodeBHAV.h"

#include <algorithm>
#include <cstring>

#include "core/CUtilFormat.h"
#include "core/LittleEndian.h"
#include "core/PackItem.h"
#include "platform/UserInteraction.h"
#include "res/StringIds.h"
#include "resources/BhavDescription.h"

namespace {

// Fields whose place the callers checked; a word the bytes do not hold reads 0 and is not written.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return le::Read<std::uint16_t>(bytes, at).value_or(0);
}

void PutWord(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value)
{
    le::Write(bytes, at, value);
}

// Offsets of the header fields, and how many header bytes each needs.
constexpr std::size_t kOffFormat = 64;
constexpr std::size_t kOffCount = 66;
constexpr std::size_t kOffTreeType = 68;
constexpr std::size_t kOffArgCount = 69;
constexpr std::size_t kOffLocalCount = 70;
constexpr std::size_t kOffHeaderFlag = 71;
constexpr std::size_t kOffTreeVersion = 72;

// A target as the byte formats store it; none for a target no byte can hold.
std::optional<std::uint8_t> ByteTarget(std::uint16_t target)
{
    switch (target) {
    case bhav::kTargetError: return 0xFD;
    case bhav::kTargetTrue: return 0xFE;
    case bhav::kTargetFalse: return 0xFF;
    default: break;
    }
    if (target > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(target);
}

} // namespace

std::uint32_t PackNodeBHAV::GetHeaderSize() const
{
    return m_format == 0x8009 ? bhav::kHeaderSize8009 : bhav::kHeaderSize;
}

std::uint32_t PackNodeBHAV::GetInstructionSize() const
{
    if (m_format >= 0x8000 && m_format <= 0x8002)
        return 12;
    if (m_format >= 0x8003 && m_format <= 0x8004)
        return 20;
    if (m_format >= 0x8005 && m_format <= 0x8006)
        return 21;
    return 23;
}

std::uint32_t PackNodeBHAV::GetOperandOffset() const
{
    if (m_format >= 0x8000 && m_format <= 0x8004)
        return 4;
    if (m_format >= 0x8005 && m_format <= 0x8006)
        return 5;
    return 7;
}

bool PackNodeBHAV::CheckData(std::span<const std::uint8_t> data)
{
    m_format = data.size() >= kOffFormat + 2 ? Word(data, kOffFormat) : 0;
    return true;
}

bool PackNodeBHAV::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    return ParseSizedRecord(body, offset, GetInstructionSize());
}

// ---- header ----

namespace {
template <typename T>
T HeaderValue(std::span<const std::uint8_t> header, std::size_t offset)
{
    if (header.size() < offset + sizeof(T))
        return 0;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | (static_cast<T>(header[offset + i]) << (8 * i)));
    return value;
}
} // namespace

std::uint16_t PackNodeBHAV::GetInstructionCount() const { return HeaderValue<std::uint16_t>(GetPieceData(PIECE_HEADER), kOffCount); }
std::uint8_t PackNodeBHAV::GetTreeType() const { return HeaderValue<std::uint8_t>(GetPieceData(PIECE_HEADER), kOffTreeType); }
std::uint8_t PackNodeBHAV::GetArgCount() const { return HeaderValue<std::uint8_t>(GetPieceData(PIECE_HEADER), kOffArgCount); }
std::uint8_t PackNodeBHAV::GetLocalCount() const { return HeaderValue<std::uint8_t>(GetPieceData(PIECE_HEADER), kOffLocalCount); }
std::uint8_t PackNodeBHAV::GetHeaderFlag() const { return HeaderValue<std::uint8_t>(GetPieceData(PIECE_HEADER), kOffHeaderFlag); }
std::uint32_t PackNodeBHAV::GetTreeVersion() const { return HeaderValue<std::uint32_t>(GetPieceData(PIECE_HEADER), kOffTreeVersion); }

namespace {
template <typename T>
bool PutHeaderValue(std::span<std::uint8_t> header, std::size_t offset, T value)
{
    if (header.size() < offset + sizeof(T))
        return false;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        header[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}
} // namespace

bool PackNodeBHAV::SetInstructionCount(std::uint16_t count)
{
    return PutHeaderValue(MutableHeader(), kOffCount, count);
}

#define MORVEK_BHAV_SETTER(Name, Type, Offset)                                                                         \
    bool PackNodeBHAV::Name(Type value)                                                                                \
    {                                                                                                                  \
        if (!PutHeaderValue(MutableHeader(), Offset, value))                                                          \
            return false;                                                                                              \
        MarkModified();                                                                                                \
        return true;                                                                                                   \
    }
MORVEK_BHAV_SETTER(SetTreeType, std::uint8_t, kOffTreeType)
MORVEK_BHAV_SETTER(SetArgCount, std::uint8_t, kOffArgCount)
MORVEK_BHAV_SETTER(SetLocalCount, std::uint8_t, kOffLocalCount)
MORVEK_BHAV_SETTER(SetHeaderFlag, std::uint8_t, kOffHeaderFlag)
MORVEK_BHAV_SETTER(SetTreeVersion, std::uint32_t, kOffTreeVersion)
#undef MORVEK_BHAV_SETTER

bool PackNodeBHAV::AdjustInstructionCount(bool increment)
{
    return SetInstructionCount(static_cast<std::uint16_t>(GetInstructionCount() + (increment ? 1 : 0xFFFF)));
}

bool PackNodeBHAV::ConvertFormat(std::uint16_t newFormat)
{
    auto inWordRange = [](std::uint16_t f) { return f >= 0x8007 && f <= 0x8009; };
    const auto header = GetPieceData(PIECE_HEADER);
    if (header.empty() || newFormat == m_format || !inWordRange(newFormat) || !inWordRange(m_format))
        return false;
    std::vector<std::uint8_t> converted(header.begin(), header.end());
    if (newFormat == 0x8009 && converted.size() < bhav::kHeaderSize8009)
        converted.resize(bhav::kHeaderSize8009, 0);
    else if (newFormat != 0x8009 && converted.size() > bhav::kHeaderSize)
        converted.resize(bhav::kHeaderSize);
    if (converted.size() >= kOffFormat + 2)
        PutWord(converted, kOffFormat, newFormat);
    SetPiece(PIECE_HEADER, std::move(converted));
    m_format = newFormat;
    MarkModified();
    return true;
}

std::string PackNodeBHAV::GetStoredName() const
{
    const auto header = GetPieceData(PIECE_HEADER);
    const auto field = header.first(std::min<std::size_t>(header.size(), bhav::kNameFieldSize));
    return {field.begin(), std::find(field.begin(), field.end(), 0)};
}

bool PackNodeBHAV::SetHeader(const std::string& name, std::uint16_t format, std::uint8_t treeType,
                             std::uint8_t argCount, std::uint8_t localCount, std::uint8_t headerFlag,
                             std::uint32_t treeVersion)
{
    // The name first and the other values whatever becomes of the format: a format change
    // that cannot be made must not cost the user a rename or a count typed in the same edit.
    // The name the tree already has is not written again: its field keeps every byte, those
    // after the name's end and a 64th character included.
    const bool renamed = name != GetStoredName();
    bool set = !renamed || RenameItem(name);
    if (format != m_format)
        set = ConvertFormat(format) && set;
    set = SetTreeType(treeType) && set;
    set = SetArgCount(argCount) && set;
    set = SetLocalCount(localCount) && set;
    set = SetHeaderFlag(headerFlag) && set;
    set = SetTreeVersion(treeVersion) && set;
    return set;
}

bool PackNodeBHAV::GetHeaderFields(HeaderFields& fields) const
{
    if (!GetItem() || !GetItem()->HasData())
        return false;
    fields = {m_format, GetTreeVersion(), GetHeaderFlag(), GetArgCount(), GetLocalCount(), GetInstructionCount()};
    return true;
}

// ---- instructions ----

std::uint16_t PackNodeBHAV::GetOpcode(int i) const
{
    const auto record = GetRecordData(0, i);
    return record.size() >= 2 ? Word(record, 0) : 0;
}

std::optional<std::uint16_t> PackNodeBHAV::ReadTarget(int i, bool trueTarget) const
{
    const auto record = GetRecordData(0, i);
    if (record.size() < GetOperandOffset())
        return std::nullopt;
    if (IsByteTargetFormat())
        return record[trueTarget ? 2 : 3];
    return Word(record, trueTarget ? 2 : 4);
}

std::uint16_t PackNodeBHAV::GetTrueTarget(int i) const { return ReadTarget(i, true).value_or(0); }
std::uint16_t PackNodeBHAV::GetFalseTarget(int i) const { return ReadTarget(i, false).value_or(0); }

std::uint8_t PackNodeBHAV::GetNodeVersion(int i) const
{
    const auto record = GetRecordData(0, i);
    if (m_format >= 0x8000 && m_format <= 0x8004)
        return 0;
    const std::size_t at = m_format >= 0x8005 && m_format <= 0x8006 ? 4 : 6;
    return record.size() > at ? record[at] : 0;
}

bool PackNodeBHAV::QueryTrueTarget(int i, std::uint16_t& target) const
{
    const auto value = ReadTarget(i, true);
    if (value)
        target = *value;
    return value.has_value();
}

bool PackNodeBHAV::QueryFalseTarget(int i, std::uint16_t& target) const
{
    const auto value = ReadTarget(i, false);
    if (value)
        target = *value;
    return value.has_value();
}

std::string PackNodeBHAV::FormatTrueTarget(int i) const
{
    const auto value = ReadTarget(i, true);
    return value ? CUtil::LoadFormat(IDS_HEX, *value) : std::string();
}

std::string PackNodeBHAV::FormatFalseTarget(int i) const
{
    const auto value = ReadTarget(i, false);
    return value ? CUtil::LoadFormat(IDS_HEX, *value) : std::string();
}

bool PackNodeBHAV::GetOperands(int i, std::array<std::uint8_t, 16>& operands) const
{
    const auto record = GetRecordData(0, i);
    const std::uint32_t offset = GetOperandOffset();
    if (record.size() < offset)
        return false;
    operands.fill(0);
    const std::size_t stored = std::min<std::size_t>(16, record.size() - offset);
    std::copy_n(record.begin() + offset, stored, operands.begin());
    return true;
}

bool PackNodeBHAV::SetOpcode(int i, std::uint16_t opcode)
{
    auto record = GetMutableRecordData(0, i);
    if (record.size() < 2)
        return false;
    PutWord(record, 0, opcode);
    return true;
}

bool PackNodeBHAV::HoldsTarget(std::uint16_t target) const
{
    return !IsByteTargetFormat() || ByteTarget(target).has_value();
}

bool PackNodeBHAV::SetGotoTarget(int i, std::uint16_t value, bool trueTarget)
{
    auto record = GetMutableRecordData(0, i);
    if (record.size() < GetOperandOffset())
        return false;
    if (IsByteTargetFormat()) {
        const auto byte = ByteTarget(value);
        if (!byte)
            return false;
        record[trueTarget ? 2 : 3] = *byte;
    } else {
        PutWord(record, trueTarget ? 2 : 4, value);
    }
    return true;
}

std::optional<tagNODEDATASTRUCT> PackNodeBHAV::BuildInstruction(const BhavInstruction& instruction) const
{
    std::vector<std::uint8_t> bytes(GetInstructionSize(), 0);
    PutWord(bytes, 0, instruction.opcode);
    if (IsByteTargetFormat()) {
        const auto t = ByteTarget(instruction.trueTarget);
        const auto f = ByteTarget(instruction.falseTarget);
        if (!t || !f)
            return std::nullopt;
        bytes[2] = *t;
        bytes[3] = *f;
        if (m_format >= 0x8005)
            bytes[4] = instruction.nodeVersion;
    } else {
        PutWord(bytes, 2, instruction.trueTarget);
        PutWord(bytes, 4, instruction.falseTarget);
        bytes[6] = instruction.nodeVersion;
    }
    const std::uint32_t offset = GetOperandOffset();
    std::copy_n(instruction.operands.begin(), bytes.size() - offset, bytes.begin() + offset);
    return tagNODEDATASTRUCT{0, std::move(bytes)};
}

bool PackNodeBHAV::SetInstruction(int i, const BhavInstruction& instruction)
{
    auto record = BuildInstruction(instruction);
    if (!record)
        return false;
    if (IsValidRecord(0, i))
        return SetRecord(0, i, std::move(*record));
    AddRecord(0, std::move(*record));
    AdjustInstructionCount(true);
    MarkModified();
    return true;
}

std::string PackNodeBHAV::DescribeInstruction(int i) const
{
    const auto record = GetRecordData(0, i);
    if (record.empty() || !GetItem())
        return {};
    // The describer always reads 16 operand bytes: the short formats get 8 zero bytes behind.
    std::vector<std::uint8_t> padded(record.begin(), record.end());
    padded.resize(std::max<std::size_t>(padded.size(), GetOperandOffset() + 16), 0);
    BhavInstructionContext context;
    context.packagePath = GetItem()->GetFileName();
    context.record = padded;
    context.opcode = GetOpcode(i);
    context.nodeVersion = GetNodeVersion(i);
    context.operandOffset = GetOperandOffset();
    context.semiGlobalGroup = GetItem()->GetSemiGlobalGroup();
    context.group = GetItem()->GetGroup();
    context.instance = GetItem()->GetInstance();
    return DescribeBhavInstruction(context);
}

bool PackNodeBHAV::GetInstruction(int i, BhavInstruction& instruction, std::string& text) const
{
    if (!IsValidRecord(0, i))
        return false;
    instruction.opcode = GetOpcode(i);
    instruction.trueTarget = GetTrueTarget(i);
    instruction.falseTarget = GetFalseTarget(i);
    instruction.nodeVersion = GetNodeVersion(i);
    GetOperands(i, instruction.operands);
    text = DescribeInstruction(i);
    return true;
}

bool PackNodeBHAV::MoveInstruction(int from, int to)
{
    if (!HasContent())
        return false;
    const int n = GetInstructionCount();
    if (from < 0 || from >= n) {
        platform::ShowMessageBox(CUtil::LoadString(IDS_VALUE_OUT_OF_RANGE), platform::MB_ICONERROR);
        return false;
    }
    if (to < 0 || to >= n)
        to = n - 1;
    // A header that counts more instructions than there are records: nothing is renumbered
    // for a move that could not then be made.
    if (!IsValidRecord(0, from) || !IsValidRecord(0, to))
        return false;
    // The exits (FD to FF in the byte formats, FFFC to FFFF in the others) are never
    // instructions, even in a tree so long that its count reaches them: renumbered, an Error
    // would turn into a True or a jump.
    const int firstExit = IsByteTargetFormat() ? 0xFD : bhav::kTargetError;
    auto renumber = [&](std::uint16_t t) -> std::uint16_t {
        const int target = t;
        if (target >= firstExit)
            return t;
        if (target == from)
            return static_cast<std::uint16_t>(to);
        if (from < target && target <= to)
            return static_cast<std::uint16_t>(target - 1);
        if (to <= target && target < from)
            return static_cast<std::uint16_t>(target + 1);
        return t;
    };
    // A jump renumbered onto an exit could not be stored as the instruction it names: such a
    // move (only a malformed tree longer than its targets can count has one) changes nothing.
    for (int k = 0; k < n && IsValidRecord(0, k); ++k)
        for (const std::uint16_t t : {GetTrueTarget(k), GetFalseTarget(k)})
            if (t < firstExit && renumber(t) >= firstExit) {
                platform::ShowMessageBox(
                    CUtil::FormatText("The instructions were not moved: a tree of format %04X cannot jump to "
                                      "instruction %X, as its targets from %X on are exits. The tree was left "
                                      "unchanged.",
                                      unsigned{m_format}, unsigned{renumber(t)}, unsigned(firstExit)),
                    platform::MB_ICONERROR);
                return false;
            }
    for (int k = 0; k < n && IsValidRecord(0, k); ++k) {
        const std::uint16_t t = GetTrueTarget(k);
        const std::uint16_t f = GetFalseTarget(k);
        SetGotoTarget(k, renumber(t), true);
        SetGotoTarget(k, renumber(f), false);
    }
    return MoveRecord(from, to);
}

bool PackNodeBHAV::DeleteInstruction(int i)
{
    if (!IsValidRecord(0, i))
        return false;
    const int n = GetInstructionCount();
    if (i != n - 1 && !MoveInstruction(i, n - 1))
        return false;
    if (!DeleteRecord(0, n - 1))
        return false;
    AdjustInstructionCount(false);
    return true;
}

void PackNodeBHAV::SortInstructions()
{
    const int n = GetInstructionCount();
    if (!HasContent() || n < 3)
        return;
    for (int i = 0; i < n && IsValidRecord(0, i); ++i) {
        const int t = GetTrueTarget(i);
        const int f = GetFalseTarget(i);
        if (i + 1 < t && t < n)
            MoveInstruction(t, i + 1);
        else if (i + 1 < f && f < n)
            MoveInstruction(f, i + 1);
    }
}
