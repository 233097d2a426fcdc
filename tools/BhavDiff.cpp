// The Tool frame's BHAV comparison: the trees of package A against the trees of the same
// instance in package B, by digest first, then header field by field and instruction by
// instruction, reported piece by piece into the tool status log.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "core/util/BufferStruct.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/TaskProgress.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeBHAV.h"
#include "tools/PackFileHelper.h"
#include "tools/ToolLog.h"

namespace {

constexpr std::uint32_t kBHAV = 0x42484156;
// Built in place: a string joined with a literal by operator+ makes GCC 12 warn falsely of a
// copy past its bounds when it optimises.
const std::string kSeparator = [] {
    std::string separator(74, '/');
    separator += "\r\n\r\n";
    return separator;
}();

void PostPiece(ToolLog& log, std::string& report)
{
    log.Post(std::move(report));
    report.clear();
}

// Equal bytes are what equal digests stand for: comparing the bytes themselves gives the
// same answer without hashing every tree and instruction, and does not depend on the digest
// module being there.
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    return std::ranges::equal(a, b);
}

// The filter texts: an optional "0x", then the leading hexadecimal digits; 0 for none.
std::uint32_t FilterValue(const std::string& text)
{
    return CUtil::HexToUInt(text);
}

std::string SideBlock(const PackItem& item, const PackNodeBHAV& node, const std::string& digest)
{
    return "###\r\n" + CUtil::FormatText("# File = %s\r\n", item.GetFileName()) +
           CUtil::FormatText("# Group = 0x%X, Instance = 0x%X\r\n", item.GetGroup(), item.GetInstance()) +
           CUtil::FormatText("# Name = \"%s\"\r\n", item.GetName()) + "#\r\n" +
           CUtil::FormatText("# Format = %X, Params = %d, Locals = %d\r\n", static_cast<unsigned>(node.GetFormat()),
                             static_cast<int>(node.GetParamCount()), static_cast<int>(node.GetLocalCount())) +
           CUtil::FormatText("# Tree type = %X, Header flag = %X, Tree version = %X, Nodes = %d\r\n",
                             static_cast<unsigned>(node.GetTreeType()), static_cast<unsigned>(node.GetHeaderFlag()),
                             node.GetTreeVersion(), static_cast<int>(node.GetInstructionCount())) +
           CUtil::FormatText("# MD5 = %s\r\n", digest) + "\r\n";
}

std::string HeaderDifferences(const PackItem& itemA, const PackNodeBHAV& a, const PackItem& itemB,
                              const PackNodeBHAV& b)
{
    std::string list = "# different = ";
    if (itemA.GetName() != itemB.GetName())
        list += "name, ";
    if (a.GetFormat() != b.GetFormat())
        list += "format, ";
    if (a.GetParamCount() != b.GetParamCount())
        list += "param, ";
    if (a.GetLocalCount() != b.GetLocalCount())
        list += "local, ";
    if (a.GetTreeType() != b.GetTreeType())
        list += "tree type, ";
    if (a.GetHeaderFlag() != b.GetHeaderFlag())
        list += "header flag, ";
    if (a.GetTreeVersion() != b.GetTreeVersion())
        list += "tree version, ";
    if (a.GetInstructionCount() != b.GetInstructionCount())
        list += "node count";
    return list + "\r\n";
}

// One instruction as the report shows it, and its operands as hexadecimal text.
struct InstructionText {
    BhavInstruction fields;
    std::string line;
    std::string operands;
};

InstructionText Describe(const PackNodeBHAV& node, int i)
{
    InstructionText text;
    std::string ignored;
    node.GetInstruction(i, text.fields, ignored);
    // Formats with 8 operand bytes leave the other 8 at 0: they show as 16 zeros.
    tagBUFFERSTRUCT buffer;
    InitBuffer(buffer, text.fields.operands);
    text.operands = FormatBufferHex(buffer, static_cast<std::uint32_t>(text.fields.operands.size()), false);
    text.line = CUtil::FormatText("%d: %s; true: %X, false: %X, version: 0x%X, operands: %s\r\n\r\n", i,
                                  node.DescribeInstruction(i), static_cast<unsigned>(text.fields.trueTarget),
                                  static_cast<unsigned>(text.fields.falseTarget),
                                  static_cast<unsigned>(text.fields.nodeVersion), text.operands);
    return text;
}

bool HasRecord(const PackNodeBHAV& node, int i)
{
    return node.IsValidRecord(0, i) && !node.GetRecordData(0, i).empty();
}

// The instruction pieces of one differing pair; the number of differing instructions. Once the
// log is full they are still counted, by their bytes, but no longer described.
int ReportInstructions(ToolLog& log, const PackNodeBHAV& a, const PackNodeBHAV& b, const std::string& pathA,
                       const std::string& pathB)
{
    std::string report;
    int different = 0;
    // Counts one more difference; true when it is still to be described.
    const auto describe = [&] {
        ++different;
        if (!log.Full())
            return true;
        log.LeaveOut();
        return false;
    };
    std::uint16_t i = 0;
    for (; i < a.GetInstructionCount(); ++i) {
        if (!HasRecord(a, i))
            continue;
        if (HasRecord(b, i)) {
            if (SameBytes(a.GetRecordData(0, i), b.GetRecordData(0, i)))
                continue;
            if (!describe())
                continue;
            const InstructionText left = Describe(a, i);
            const InstructionText right = Describe(b, i);
            report = left.line + right.line + "# different = ";
            if (left.fields.opcode != right.fields.opcode)
                report += "opcode, ";
            if (left.fields.trueTarget != right.fields.trueTarget)
                report += "true, ";
            if (left.fields.falseTarget != right.fields.falseTarget)
                report += "false, ";
            if (left.fields.nodeVersion != right.fields.nodeVersion)
                report += "node version, ";
            if (left.operands != right.operands)
                report += "operands";
            report += "\r\n";
            PostPiece(log, report);
            continue;
        }
        if (!describe())
            continue;
        report = Describe(a, i).line + CUtil::FormatText("%d:\r\n\r\n", static_cast<int>(i)) +
                 CUtil::FormatText("# different = node doesn't exist in %s\r\n", pathB);
        PostPiece(log, report);
    }
    for (; i < b.GetInstructionCount(); ++i) {
        if (!HasRecord(b, i))
            continue;
        if (!describe())
            continue;
        report = CUtil::FormatText("%d:\r\n\r\n", static_cast<int>(i)) + Describe(b, i).line +
                 CUtil::FormatText("# different = node doesn't exist in %s\r\n", pathA);
        PostPiece(log, report);
    }
    return different;
}

// Where the first BHAV of each instance that passes the group filter lies in B's index: the
// match a walk from the start of B would find, without walking B once per tree of A.
std::unordered_map<std::uint32_t, std::uint32_t> FirstPositions(const PackFile& package, std::uint32_t group)
{
    std::unordered_map<std::uint32_t, std::uint32_t> first;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, kBHAV, group, 0);
    tagBASICITEMSTRUCT entry;
    while (package.FindNextEntry(cursor, entry))
        first.try_emplace(entry.instance, cursor.position - package.GetEntrySize());
    return first;
}

void Compare(const PackFileHelper::BhavDiffInput& input, ToolLog& log)
{
    const std::uint32_t group = FilterValue(input.group);
    const std::uint32_t instance = FilterValue(input.instance);
    if (!CUtil::FileExists(input.pathA) || !CUtil::FileExists(input.pathB))
        return;
    PackFile a, b;
    if (!a.OpenPackage(input.pathA, false) || !a.IsPackageValid() || !b.OpenPackage(input.pathB, false) ||
        !b.IsPackageValid())
        return;

    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, a.GetIndexSize());
    // Trees read while these live share the stored bytes (and the decoded bytes) of a range
    // other entries name: each range is read and decoded once, however many entries name it.
    const PackFile::StoredRangeScope readA(a), readB(b);
    // Whether the trees of a pair of shared ranges were the same, kept by A's range for the
    // command: entries that name the ranges of that pair again are not compared again.
    struct Compared {
        std::map<StoredRanges::Range, bool> sameAs; // by B's range
    };
    const auto rangeOf = [](const PackItem& item) { return StoredRanges::Range{item.GetOffset(), item.GetStoredSize()}; };
    const auto partners = FirstPositions(b, group);
    int differentTrees = 0;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, kBHAV, group, instance);
    tagBASICITEMSTRUCT entry;
    while (a.FindNextEntry(cursor, entry)) {
        // The entry's own place, in A's own entry size.
        const std::uint32_t position = cursor.position - a.GetEntrySize();
        progress.Advance(position);
        const auto itemA = a.FindItem(position, kBHAV, group, instance);
        if (!itemA) {
            // A tree that cannot be read is named and passed over; the trees after it are
            // still compared.
            std::string report = CUtil::FormatText("# Group = 0x%X, Instance = 0x%X of %s cannot be read; it is left "
                                                   "out.\r\n",
                                                   entry.group, entry.instance, input.pathA);
            PostPiece(log, report);
            continue;
        }
        const auto partner = partners.find(itemA->GetInstance());
        if (partner == partners.end())
            continue;
        const auto itemB = b.FindItem(partner->second, kBHAV, group, itemA->GetInstance());
        if (!itemB)
            continue;
        // Only ranges other entries name are kept: a pair of trees of their own is met once.
        std::optional<bool> known;
        std::map<StoredRanges::Range, bool>* sameAs = nullptr;
        if (itemA->SharesData() && itemB->SharesData()) {
            sameAs = &readA.Ranges().Kept<Compared>(rangeOf(*itemA)).sameAs;
            if (const auto found = sameAs->find(rangeOf(*itemB)); found != sameAs->end())
                known = found->second;
        }
        const bool same = known ? *known : SameBytes(itemA->GetData(), itemB->GetData());
        if (sameAs)
            sameAs->emplace(rangeOf(*itemB), same);
        if (same)
            continue;
        ++differentTrees;
        // A full log takes no more trees: they are counted in the total without being decoded.
        if (log.Full()) {
            log.LeaveOut();
            continue;
        }
        const std::string digestA = CUtil::GetMD5Text(itemA->GetData());
        const std::string digestB = CUtil::GetMD5Text(itemB->GetData());
        PackNodeBHAV nodeA, nodeB;
        nodeA.LoadNodeIfItem(itemA.get());
        nodeB.LoadNodeIfItem(itemB.get());
        if (!nodeA.HasContent() || !nodeB.HasContent())
            continue;
        std::string report = kSeparator + SideBlock(*itemA, nodeA, digestA) + SideBlock(*itemB, nodeB, digestB) +
                             HeaderDifferences(*itemA, nodeA, *itemB, nodeB);
        PostPiece(log, report);
        const int differentNodes = ReportInstructions(log, nodeA, nodeB, itemA->GetFileName(), itemB->GetFileName());
        report = CUtil::FormatText("# %d different nodes\r\n", differentNodes);
        PostPiece(log, report);
    }
    a.Close();
    b.Close();
    // The closing piece is posted past the bound: it is the answer the user asked for.
    log.Close("The comparison went on to the end: the total below counts every different tree.");
    std::string closing = kSeparator + CUtil::FormatText("%d different BHAV in total.", differentTrees);
    ToolLog(closing.size()).Post(std::move(closing));
    progress.End();
}

} // namespace

void PackFileHelper::DiffBhav(const BhavDiffInput& input)
{
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_CLEAR);
    // "Task completed." however the comparison ends.
    struct Completed {
        ~Completed() { CUtil::PostStatusText(CUtil::LoadString(863)); }
    } completed;
    ToolLog log;
    Compare(input, log);
}
