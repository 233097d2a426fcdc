#include "tools/BhavSorter.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "core/util/LittleEndian.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/TaskProgress.h"
#include "core/writing/WholePackageRows.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"
#include "resources/PackNodeBHAV.h"
#include "tools/PackFileHelper.h"

namespace {

constexpr std::uint32_t kBHAV = 0x42484156;

// Where a tree is called: the number called, the calling tree (its index in the trees) and
// the instruction.
struct CallSite {
    std::uint16_t opcode;
    std::uint16_t instruction; // an instruction count has 16 bits
    std::uint32_t tree;
    std::uint32_t offset; // of the opcode in the tree's bytes
};

bool ByOpcode(const CallSite& a, const CallSite& b)
{
    return a.opcode < b.opcode;
}

} // namespace

int BhavInstanceSorter::Sort()
{
    m_refusal.clear();
    WholePackageRows rows(m_package);
    const int count = m_package.GetRowCount();
    // Collect: instance -> row, the later row of a repeated instance replacing the earlier.
    std::map<std::uint32_t, int> instances;
    // The numbers of the group's entries without bytes: they are never moved, yet their numbers
    // are taken, or a tree moved onto one would file two entries under one key.
    std::set<std::uint32_t> empty;
    std::vector<int> trees;
    {
        TaskProgress progress(m_progress, platform::UWM_TASK_PROGRESS, static_cast<std::uint64_t>(count));
        for (int row = 0; row < count; ++row) {
            progress.Advance(static_cast<std::uint64_t>(row));
            PackItem* item = m_package.GetItemAt(row);
            if (!item || item->GetType() != kBHAV || item->GetGroup() != m_group)
                continue;
            // Every tree of the group is a caller, data or not (one without has no calls).
            trees.push_back(row);
            if (!item->HasData()) {
                empty.insert(item->GetInstance());
                continue;
            }
            const std::uint32_t instance = item->GetInstance();
            if (m_found == 0) {
                m_lowest = m_highest = instance;
            } else if (instance < m_lowest) {
                m_lowest = instance;
            } else if (instance > m_highest) {
                m_highest = instance;
            }
            instances[instance] = row;
            ++m_found;
        }
        progress.End();
    }
    m_log(CUtil::LoadFormat(IDS_SORT_COUNT, m_found, m_lowest, m_highest));
    if (m_lowest == m_highest)
        return 0;

    // Renumber: each gap, in ascending order, takes the highest tree not yet moved. Only the
    // numbers that exist are visited: a stray high instance costs nothing. The moves are
    // planned before any is made, so that a package that cannot take them is left whole.
    struct Move {
        std::uint32_t from, target;
        int row;
    };
    std::vector<Move> moves;
    {
        TaskProgress progress(m_progress, platform::UWM_TASK_PROGRESS, std::uint64_t{m_highest} - m_lowest);
        for (std::uint64_t n = m_lowest; !instances.empty(); ++n) {
            auto candidate = std::prev(instances.end());
            if (candidate->first <= n)
                break; // no tree above this number is left to move
            progress.Advance(n - m_lowest);
            if (instances.contains(static_cast<std::uint32_t>(n)) || empty.contains(static_cast<std::uint32_t>(n)))
                continue;
            const auto target = static_cast<std::uint32_t>(n);
            // A tree that can be called is never moved where no opcode can call it: a gap below
            // 0x100 takes the highest tree that cannot be called either, or stays.
            if (IsCallable(candidate->first) && !IsCallable(target)) {
                candidate = instances.lower_bound(0x100);
                if (candidate == instances.begin() || std::prev(candidate)->first <= n)
                    continue;
                --candidate;
            }
            moves.push_back({candidate->first, target, candidate->second});
            instances.erase(candidate);
        }
        progress.End();
    }

    // Each tree read once; its calls of the trees that move listed by the number called, each
    // number's calls in tree order and instruction order, as a scan of every tree per move
    // finds them. A caller holds its bytes decoded, and of its own, from its first such call
    // on, within a budget: the calls listed are no more than the bytes it lets change.
    std::vector<bool> moving(0x10000, false);
    for (const Move& move : moves)
        if (IsCallable(move.from) && IsCallable(move.target))
            moving[move.from] = true;
    std::vector<CallSite> calls;
    // What the scan found in the bytes of a stored range, kept by the range's owner for the
    // command: the trees that name one range hold one tree's bytes, which are read once. A tree
    // changed since it was read is scanned alone.
    struct Found {
        std::vector<std::pair<std::uint16_t, std::uint32_t>> calls; // instruction, where
        std::vector<std::uint16_t> opcodes;
    };
    const PackFile::StoredRangeScope scope(m_package);
    StoredRanges& scanned = scope.Ranges();
    m_scanned = 0;
    for (std::size_t t = 0; t < trees.size(); ++t) {
        const PackItem* row = m_package.GetItemAt(trees[t]);
        const bool asStored = !row->IsDirty() && row->GetFileName() == m_package.GetPath();
        const StoredRanges::Range range{row->GetOffset(), row->GetStoredSize()};
        std::optional<Found>* kept = asStored ? &scanned.Kept<std::optional<Found>>(range) : nullptr;
        if (const Found* known = kept && *kept ? &**kept : nullptr) {
            if (!known->calls.empty()) {
                switch (rows.TakeOwnDecodedBytes(trees[t])) {
                case WholePackageRows::OwnBytes::Done: break;
                case WholePackageRows::OwnBytes::TooLarge: m_refusal = rows.TooLargeText("the sort"); return 0;
                case WholePackageRows::OwnBytes::Unreadable: m_refusal = kUnreadable; return 0;
                }
            }
            for (std::size_t c = 0; c < known->calls.size(); ++c)
                calls.push_back({known->opcodes[c], known->calls[c].first, static_cast<std::uint32_t>(t),
                                 known->calls[c].second});
            continue;
        }
        ++m_scanned;
        Found found;
        // The scan reads no further than the instructions the header counts, and parses no
        // instruction: a tree kept packed is decoded that far, for the scan alone, and an
        // opcode is read where its instruction lies in the tree's bytes.
        PackItem scratch;
        PackItem* head = rows.Start(trees[t], bhav::kHeaderSize8009, scratch);
        if (!head) {
            m_refusal = kUnreadable;
            return 0;
        }
        PackNodeBHAV header;
        header.LoadNode(head);
        if (!header.HasContent()) {
            if (asStored)
                *kept = std::move(found);
            continue;
        }
        const std::uint16_t format = header.GetFormat();
        const int instructions = header.GetInstructionCount();
        const PackItem* tree =
            rows.Start(trees[t], bhav::InstructionOffset(format, static_cast<std::size_t>(instructions)), scratch);
        if (!tree) {
            m_refusal = kUnreadable;
            return 0;
        }
        // A call is retargeted where its opcode lies, so the tree need not be built again from
        // a decoder kept for it. Only whole instructions count, as only they are decoded.
        bool callsMoved = false;
        for (int i = 0; i < instructions; ++i) {
            const std::size_t begins = bhav::InstructionOffset(format, static_cast<std::size_t>(i));
            if (begins + bhav::InstructionSize(format) > tree->GetData().size())
                break;
            const std::size_t at = begins + bhav::kOpcodeOffset;
            const std::uint16_t opcode = le::Load16(tree->GetData().data() + at);
            if (!moving[opcode])
                continue;
            if (!callsMoved) {
                callsMoved = true;
                switch (rows.TakeOwnDecodedBytes(trees[t])) {
                case WholePackageRows::OwnBytes::Done: break;
                case WholePackageRows::OwnBytes::TooLarge: m_refusal = rows.TooLargeText("the sort"); return 0;
                case WholePackageRows::OwnBytes::Unreadable: m_refusal = kUnreadable; return 0;
                }
                // The row now holds the bytes itself: read on there.
                tree = m_package.GetItemAt(trees[t]);
            }
            calls.push_back({opcode, static_cast<std::uint16_t>(i), static_cast<std::uint32_t>(t),
                             static_cast<std::uint32_t>(at)});
            found.calls.emplace_back(static_cast<std::uint16_t>(i), static_cast<std::uint32_t>(at));
            found.opcodes.push_back(opcode);
        }
        if (asStored)
            *kept = std::move(found);
    }
    std::stable_sort(calls.begin(), calls.end(), ByOpcode);
    const auto callsOf = [&calls](std::uint32_t from) {
        return std::equal_range(calls.begin(), calls.end(), CallSite{static_cast<std::uint16_t>(from), 0, 0, 0},
                                ByOpcode);
    };
    // Every tree left packed is written as the file stores it, and must decode.
    if (!moves.empty() && !rows.EveryRowDecodes()) {
        m_refusal = kUnreadable;
        return 0;
    }

    const std::string changing = CUtil::LoadString(IDS_SORT_CHANGING), retarget = CUtil::LoadString(IDS_SORT_RETARGET);
    for (const Move& move : moves) {
        PackItem* item = m_package.GetItemAt(move.row);
        m_log(CUtil::FormatText(changing, move.from, item->GetName(), move.target));
        item->SetInstance(move.target);
        if (!IsCallable(move.from) || !IsCallable(move.target))
            continue;
        const auto [first, last] = callsOf(move.from);
        for (auto site = first; site != last; ++site) {
            PackItem* caller = m_package.GetItemAt(trees[site->tree]);
            le::Store16(caller->GetMutableData().data() + site->offset, static_cast<std::uint16_t>(move.target));
            m_log(CUtil::FormatText(retarget, caller->GetInstance(), caller->GetName(), move.from, site->instruction,
                                    move.target));
        }
    }
    return static_cast<int>(moves.size());
}

void PackFileHelper::SortBhav(std::uint32_t group)
{
    const auto dialog = CUtil::GetWnd(platform::IDW_WIZARD_SORTER);
    if (!dialog)
        return;
    // The dialog gets its buttons back however the run ends, an exception included.
    const CUtil::PostAtScopeEnd doneAtEnd(dialog, platform::UWM_SORTER_DONE);
    const auto log = [&dialog](const std::string& line) {
        CUtil::PostMessageText(dialog, platform::UWM_LOG_LINE, 0, line);
    };

    std::string path;
    PackFile package;
    if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE),
                               true) ||
        !CUtil::FileExists(path) || !package.OpenPackage(path, false) || !package.IsPackageValid())
        return;
    // The trees are decoded one at a time for the sort, not all held at once.
    const int count = WholePackageRows(package).Load();
    log(CUtil::LoadString(IDS_SORT_START));
    log(CUtil::LoadFormat(IDS_SORT_FILE, package.GetPath(), group));
    if (count <= 0) {
        log(CUtil::LoadString(IDS_SORT_NOTHING));
        return;
    }
    // A package whose items cannot all be read is not written from part of them.
    if (!package.IsLoadComplete()) {
        log(BhavInstanceSorter::kUnreadable);
        return;
    }
    BhavInstanceSorter sorter(package, group, log);
    const int moved = sorter.Sort();
    if (!sorter.Refusal().empty()) {
        log(sorter.Refusal());
        return;
    }
    log(CUtil::LoadFormat(IDS_SORT_MOVED, moved));
    if (moved == 0) {
        log(CUtil::LoadString(IDS_SORT_ALREADY));
        return;
    }
    const std::string written = PackFile::WritePackage(nullptr, package, true, "");
    // The count above is of the trees the sort changed: a write declined, canceled or refused
    // must not leave it reading as done.
    if (!written.empty() && CUtil::FileExists(written))
        log(CUtil::LoadString(IDS_SORT_COMPLETED));
    else
        log(CUtil::LoadString(IDS_NOTHING_WRITTEN));
}
