#include "resources/PackNodeBHAV.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/util/CUtilFormat.h"
#include "core/util/LittleEndian.h"
#include "core/package/PackItem.h"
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

bool bhav::PutTarget(std::span<std::uint8_t> instruction, std::uint16_t format, bool trueTarget, std::uint16_t target)
{
    if (instruction.size() < OperandOffset(format))
        return false;
    const std::size_t at = TargetOffset(format, trueTarget);
    if (!IsByteTargetFormat(format)) {
        PutWord(instruction, at, target);
        return true;
    }
    const auto byte = ByteTarget(target);
    if (!byte)
        return false;
    instruction[at] = *byte;
    return true;
}

std::optional<std::vector<std::uint8_t>> bhav::EncodeInstruction(std::uint16_t format,
                                                                  const BhavInstruction& instruction)
{
    std::vector<std::uint8_t> bytes(InstructionSize(format), 0);
    PutWord(bytes, kOpcodeOffset, instruction.opcode);
    if (!PutTarget(bytes, format, true, instruction.trueTarget) ||
        !PutTarget(bytes, format, false, instruction.falseTarget))
        return std::nullopt;
    if (const auto version = NodeVersionOffset(format))
        bytes[*version] = instruction.nodeVersion;
    const std::uint32_t offset = OperandOffset(format);
    std::copy_n(instruction.operands.begin(), bytes.size() - offset, bytes.begin() + offset);
    return bytes;
}

std::uint32_t PackNodeBHAV::GetHeaderSize() const
{
    return bhav::HeaderSize(m_format);
}

std::uint32_t PackNodeBHAV::GetInstructionSize() const
{
    return bhav::InstructionSize(m_format);
}

std::uint32_t PackNodeBHAV::GetOperandOffset() const
{
    return bhav::OperandOffset(m_format);
}

bool PackNodeBHAV::CheckData(std::span<const std::uint8_t> data)
{
    m_format = data.size() >= bhav::kFormatOffset + 2 ? Word(data, bhav::kFormatOffset) : 0;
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

std::uint16_t PackNodeBHAV::GetInstructionCount() const { return HeaderValue<std::uint16_t>(GetPieceData(PIECE_HEADER), bhav::kCountOffset); }
std::uint8_t PackNodeBHAV::GetTreeType() const { return HeaderValue<std::uint8_t>(GetPieceData(PIECE_HEADER), bhav::kTreeTypeOffset); }
std::uint8_t PackNodeBHAV::GetArgCount() const { return HeaderValue<std::uint8_t>(GetPieceData(PIECE_HEADER), bhav::kArgCountOffset); }
std::uint8_t PackNodeBHAV::GetLocalCount() const { return HeaderValue<std::uint8_t>(GetPieceData(PIECE_HEADER), bhav::kLocalCountOffset); }
std::uint8_t PackNodeBHAV::GetHeaderFlag() const { return HeaderValue<std::uint8_t>(GetPieceData(PIECE_HEADER), bhav::kHeaderFlagOffset); }
std::uint32_t PackNodeBHAV::GetTreeVersion() const { return HeaderValue<std::uint32_t>(GetPieceData(PIECE_HEADER), bhav::kTreeVersionOffset); }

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
    return PutHeaderValue(MutableHeader(), bhav::kCountOffset, count);
}

#define MORVEK_BHAV_SETTER(Name, Type, Offset)                                                                         \
    bool PackNodeBHAV::Name(Type value)                                                                                \
    {                                                                                                                  \
        if (!PutHeaderValue(MutableHeader(), Offset, value))                                                          \
            return false;                                                                                              \
        MarkModified();                                                                                                \
        return true;                                                                                                   \
    }
MORVEK_BHAV_SETTER(SetTreeType, std::uint8_t, bhav::kTreeTypeOffset)
MORVEK_BHAV_SETTER(SetArgCount, std::uint8_t, bhav::kArgCountOffset)
MORVEK_BHAV_SETTER(SetLocalCount, std::uint8_t, bhav::kLocalCountOffset)
MORVEK_BHAV_SETTER(SetHeaderFlag, std::uint8_t, bhav::kHeaderFlagOffset)
MORVEK_BHAV_SETTER(SetTreeVersion, std::uint32_t, bhav::kTreeVersionOffset)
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
    if (converted.size() >= bhav::kFormatOffset + 2)
        PutWord(converted, bhav::kFormatOffset, newFormat);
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
    return record.size() >= bhav::kOpcodeOffset + 2 ? Word(record, bhav::kOpcodeOffset) : 0;
}

std::optional<std::uint16_t> PackNodeBHAV::ReadTarget(int i, bool trueTarget) const
{
    const auto record = GetRecordData(0, i);
    if (record.size() < GetOperandOffset())
        return std::nullopt;
    const std::size_t at = bhav::TargetOffset(m_format, trueTarget);
    if (IsByteTargetFormat())
        return record[at];
    return Word(record, at);
}

std::uint16_t PackNodeBHAV::GetTrueTarget(int i) const { return ReadTarget(i, true).value_or(0); }
std::uint16_t PackNodeBHAV::GetFalseTarget(int i) const { return ReadTarget(i, false).value_or(0); }

std::uint8_t PackNodeBHAV::GetNodeVersion(int i) const
{
    const auto record = GetRecordData(0, i);
    const auto at = bhav::NodeVersionOffset(m_format);
    return at && record.size() > *at ? record[*at] : 0;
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
    if (record.size() < bhav::kOpcodeOffset + 2)
        return false;
    PutWord(record, bhav::kOpcodeOffset, opcode);
    return true;
}

bool PackNodeBHAV::HoldsTarget(std::uint16_t target) const
{
    return !IsByteTargetFormat() || ByteTarget(target).has_value();
}

bool PackNodeBHAV::SetGotoTarget(int i, std::uint16_t value, bool trueTarget)
{
    return bhav::PutTarget(GetMutableRecordData(0, i), m_format, trueTarget, value);
}

std::optional<tagNODEDATASTRUCT> PackNodeBHAV::BuildInstruction(const BhavInstruction& instruction) const
{
    auto bytes = bhav::EncodeInstruction(m_format, instruction);
    if (!bytes)
        return std::nullopt;
    return tagNODEDATASTRUCT{0, std::move(*bytes)};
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

std::optional<PackNodeBHAV::DescribedItem> PackNodeBHAV::ItemDescribed() const
{
    if (!GetItem())
        return std::nullopt;
    return DescribedItem{GetItem()->GetFileName(), GetItem()->GetSemiGlobalGroup(), GetItem()->GetGroup(),
                         GetItem()->GetInstance()};
}

std::string PackNodeBHAV::DescribeInstruction(int i) const
{
    const auto item = ItemDescribed();
    return item ? DescribeInstruction(i, *item) : std::string();
}

std::string PackNodeBHAV::DescribeInstruction(int i, const DescribedItem& item) const
{
    const auto record = GetRecordData(0, i);
    if (record.empty())
        return {};
    // The describer always reads 16 operand bytes: the short formats get 8 zero bytes behind.
    std::vector<std::uint8_t> padded(record.begin(), record.end());
    padded.resize(std::max<std::size_t>(padded.size(), GetOperandOffset() + 16), 0);
    BhavInstructionContext context;
    context.packagePath = item.packagePath;
    context.record = padded;
    context.opcode = GetOpcode(i);
    context.nodeVersion = GetNodeVersion(i);
    context.operandOffset = GetOperandOffset();
    context.semiGlobalGroup = item.semiGlobalGroup;
    context.group = item.group;
    context.instance = item.instance;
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

int PackNodeBHAV::CommandSpan() const
{
    return std::min<int>(GetInstructionCount(), GetRecordCount(0));
}

void PackNodeBHAV::RefuseExitJump(unsigned target) const
{
    platform::ShowMessageBox(CUtil::FormatText("The instructions were not moved: a tree of format %04X cannot jump to "
                                               "instruction %X, as its targets from %X on are exits. The tree was left "
                                               "unchanged.",
                                               unsigned{m_format}, target, unsigned(FirstExit())),
                             platform::MB_ICONERROR);
}

void PackNodeBHAV::RefuseDeletedExitJump(int instruction, bool trueTarget, unsigned target) const
{
    platform::ShowMessageBox(CUtil::FormatText("The instructions were not deleted: the %s target of instruction %X would "
                                               "become %X, and a tree of format %04X cannot jump there, as its targets "
                                               "from %X on are exits. The tree was left unchanged.",
                                               trueTarget ? "true" : "false", unsigned(instruction), target,
                                               unsigned{m_format}, unsigned(FirstExit())),
                             platform::MB_ICONERROR);
}

PackNodeBHAV::SpanTargets PackNodeBHAV::ReadSpanTargets(int span) const
{
    SpanTargets targets;
    targets.onTrue.resize(static_cast<std::size_t>(span));
    targets.onFalse.resize(static_cast<std::size_t>(span));
    for (int k = 0; k < span; ++k) {
        targets.onTrue[static_cast<std::size_t>(k)] = GetTrueTarget(k);
        targets.onFalse[static_cast<std::size_t>(k)] = GetFalseTarget(k);
    }
    return targets;
}

bool PackNodeBHAV::Rearrange(int span, const std::vector<int>& order, const std::vector<int>& place,
                             const SpanTargets& targets)
{
    // The exits (FD to FF in the byte formats, FFFC to FFFF in the others) are never
    // instructions, even in a tree so long that its count reaches them: renumbered, an Error
    // would turn into a True or a jump. A target past the instructions names none, and stays.
    const int firstExit = FirstExit();
    const int named = std::min(span, firstExit);
    auto renumber = [&](std::uint16_t t) { return t < named ? place[t] : int{t}; };
    // A jump renumbered onto an exit could not be stored as the instruction it names: only a
    // malformed tree longer than its targets can count has one.
    if (span > firstExit)
        for (const int old : order)
            for (const std::uint16_t t :
                 {targets.onTrue[static_cast<std::size_t>(old)], targets.onFalse[static_cast<std::size_t>(old)]})
                if (t < named && renumber(t) >= firstExit) {
                    RefuseExitJump(static_cast<unsigned>(renumber(t)));
                    return false;
                }
    // The targets are rewritten where the records still lie, in the order they were read.
    std::vector<bool> kept(static_cast<std::size_t>(span), false);
    for (const int old : order)
        kept[static_cast<std::size_t>(old)] = true;
    for (int k = 0; k < span; ++k) {
        if (!kept[static_cast<std::size_t>(k)])
            continue;
        const std::uint16_t t = targets.onTrue[static_cast<std::size_t>(k)];
        const std::uint16_t f = targets.onFalse[static_cast<std::size_t>(k)];
        if (renumber(t) != t)
            SetGotoTarget(k, static_cast<std::uint16_t>(renumber(t)), true);
        if (renumber(f) != f)
            SetGotoTarget(k, static_cast<std::uint16_t>(renumber(f)), false);
    }
    return ArrangeRecords(span, order);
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
    const int span = CommandSpan();
    std::vector<int> order(static_cast<std::size_t>(span));
    std::iota(order.begin(), order.end(), 0);
    if (from < to)
        std::rotate(order.begin() + from, order.begin() + from + 1, order.begin() + to + 1);
    else
        std::rotate(order.begin() + to, order.begin() + from, order.begin() + from + 1);
    std::vector<int> place(order.size());
    for (int k = 0; k < span; ++k)
        place[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;
    return Rearrange(span, order, place, ReadSpanTargets(span));
}

bool PackNodeBHAV::DeleteInstruction(int i)
{
    return DeleteInstructions({i}) == 1;
}

int PackNodeBHAV::DeleteInstructions(const std::vector<int>& places)
{
    if (!HasContent())
        return 0;
    const int n = GetInstructionCount();
    // Each deletion moves its instruction onto the header's last one first: a header that
    // counts more than the records lets none go.
    if (n > GetRecordCount(0))
        return 0;
    constexpr int kKept = -1;
    // The step at which each instruction goes, in the order the places are given.
    std::vector<int> step(static_cast<std::size_t>(n), kKept);
    int deleted = 0;
    for (const int at : places) {
        if (at < 0 || at >= n || (deleted > 0 && at <= places[static_cast<std::size_t>(deleted - 1)]))
            break;
        step[static_cast<std::size_t>(at)] = deleted++;
    }
    if (deleted == 0)
        return 0;
    // Deleted at step k (when k instructions have gone), an instruction leaves the targets
    // that named it at n - k - 1, one past the last then. Moving it there renumbers a jump
    // onto an exit when that is an exit's number and a record still there jumps to it (the
    // original last instruction is not moved). The refusal names the jump that deleting one at
    // a time would meet first: at the earliest such step, the lowest instruction's, its true
    // target before its false one, numbered as the user chose them.
    const int firstExit = FirstExit();
    const SpanTargets targets = ReadSpanTargets(n);
    int refusedAt = deleted;
    int refusedJump = 0;
    bool refusedOnTrue = true;
    for (int k = 0; k < n; ++k)
        for (const bool onTrue : {true, false}) {
            const std::uint16_t t = (onTrue ? targets.onTrue : targets.onFalse)[static_cast<std::size_t>(k)];
            if (t >= std::min(n, firstExit) || t == n - 1)
                continue;
            const int goes = step[t];
            const bool stillThere = step[static_cast<std::size_t>(k)] == kKept || step[static_cast<std::size_t>(k)] >= goes;
            if (goes != kKept && stillThere && n - goes - 1 >= firstExit && goes < refusedAt) {
                refusedAt = goes;
                refusedJump = k;
                refusedOnTrue = onTrue;
            }
        }
    if (refusedAt < deleted) {
        RefuseDeletedExitJump(refusedJump, refusedOnTrue, static_cast<unsigned>(n - refusedAt - 1));
        return 0;
    }
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n - deleted));
    std::vector<int> place(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int goes = step[static_cast<std::size_t>(k)];
        if (goes == kKept) {
            place[static_cast<std::size_t>(k)] = static_cast<int>(order.size());
            order.push_back(k);
        } else {
            place[static_cast<std::size_t>(k)] = n - goes - 1;
        }
    }
    if (!Rearrange(n, order, place, targets))
        return 0;
    SetInstructionCount(static_cast<std::uint16_t>(n - deleted));
    return deleted;
}

bool PackNodeBHAV::SortInstructions()
{
    const int n = GetInstructionCount();
    if (!HasContent() || n < 3)
        return false;
    const int span = CommandSpan();
    const int firstExit = FirstExit();
    const SpanTargets targets = ReadSpanTargets(span);
    // The instructions in their order so far, as a list of the old places: every move pulls an
    // instruction from further on to right behind the one at hand, which is taken next, and
    // nothing before the one at hand moves again.
    std::vector<int> next(static_cast<std::size_t>(span) + 1);
    std::vector<int> previous(static_cast<std::size_t>(span) + 1);
    const int end = span; // the list's end, and its head's previous
    for (int k = 0; k <= span; ++k) {
        next[static_cast<std::size_t>(k)] = k < span ? k + 1 : 0;
        previous[static_cast<std::size_t>(k)] = k > 0 ? k - 1 : end;
    }
    if (span == 0)
        next[static_cast<std::size_t>(end)] = end;
    std::vector<bool> passed(static_cast<std::size_t>(span), false);
    // A move's instructions between the two places step up by one and never reach an exit's
    // number (a jump to an exit is not followed), so targets name the same instructions
    // throughout: a target below both the span and the exits names the instruction first
    // there.
    const int named = std::min(span, firstExit);
    bool moved = false;
    int at = span > 0 ? 0 : end;
    for (int i = 0; i < span && at != end; ++i, at = next[static_cast<std::size_t>(at)]) {
        passed[static_cast<std::size_t>(at)] = true;
        const int behind = next[static_cast<std::size_t>(at)];
        // Whether the target is a forward jump past the next place, and the instruction it names.
        auto forward = [&](std::uint16_t t) -> std::optional<int> {
            if (t < named)
                return !passed[t] && t != behind ? std::optional<int>(t) : std::nullopt;
            // A target past the records that the header still counts: a jump whose move is
            // refused without a word, as no record is there.
            if (t > i + 1 && t < n && t < firstExit)
                return std::optional<int>(-1);
            return std::nullopt;
        };
        std::optional<int> pulled = forward(targets.onTrue[static_cast<std::size_t>(at)]);
        if (!pulled)
            pulled = forward(targets.onFalse[static_cast<std::size_t>(at)]);
        if (!pulled || *pulled < 0)
            continue;
        const auto y = static_cast<std::size_t>(*pulled);
        next[static_cast<std::size_t>(previous[y])] = next[y];
        previous[static_cast<std::size_t>(next[y])] = previous[y];
        next[y] = behind;
        previous[y] = at;
        previous[static_cast<std::size_t>(behind)] = *pulled;
        next[static_cast<std::size_t>(at)] = *pulled;
        moved = true;
    }
    // Nothing pulled leaves the tree as it was, unmarked.
    if (!moved)
        return false;
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(span));
    std::vector<int> place(static_cast<std::size_t>(span));
    for (int k = span > 0 ? 0 : end; k != end; k = next[static_cast<std::size_t>(k)]) {
        place[static_cast<std::size_t>(k)] = static_cast<int>(order.size());
        order.push_back(k);
    }
    return Rearrange(span, order, place, targets);
}
