// The name searches of the Tool menu and the caller search of the instruction editor.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/TaskProgress.h"
#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "platform/WindowMessages.h"
#include "res/StringIds.h"
#include "resources/PackNodeBHAV.h"
#include "tools/PackFileHelper.h"

namespace {

constexpr std::uint32_t kOBJD = 0x4F424A44, kBHAV = 0x42484156;

// Folds case one byte at a time. The unsigned char parameter matters: std::tolower is undefined
// for negative values other than EOF, and a plain char above 0x7F may be one.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

void PackFileHelper::SearchObject()
{
    SearchItemsByName(kOBJD);
}

void PackFileHelper::SearchBhav()
{
    SearchItemsByName(kBHAV);
}

// Asks for a keyword and a package, loads the names of one type, then lists the rows whose name
// contains the keyword in any case. The check box decides what a hit does: dump its group into one
// chosen folder, or ask with a message box first.
void PackFileHelper::SearchItemsByName(std::uint32_t type)
{
    platform::TextQuestion question;
    question.caption = CUtil::LoadString(903);
    question.prompt = CUtil::LoadString(904);
    question.checkLabel = CUtil::LoadString(908);
    const auto asked = platform::AskText(question);
    if (!asked)
        return;
    const bool dumpMode = asked->check;
    const std::string keyword = Lower(asked->answer);

    std::string path;
    if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE),
                               true) ||
        !CUtil::FileExists(path))
        return;
    PackFile package;
    if (!package.OpenPackage(path, false) || !package.IsPackageValid())
        return;
    // The search reads names only: the rows hold no bytes, and nothing is decoded but names.
    int skipped = 0;
    {
        TaskProgress loading(true, platform::UWM_BLOCKING_PROGRESS, package.GetIndexBuffer().size());
        // The package takes over the items, so the rows read below belong to it until Close. The
        // returned number of entries left out is told at the end of the result.
        skipped = package.ForEachItemName(type, 0, 0, [&](std::unique_ptr<PackItem>& item, std::uint32_t position) {
            package.AddItem(std::move(item));
            loading.Advance(position);
            return true;
        });
        loading.End();
    }
    const int count = package.GetRowCount();
    // With no rows but some entries skipped, the method goes on, so that the result can say what
    // was left out.
    if (count <= 0 && skipped == 0)
        return;

    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, static_cast<std::uint64_t>(count));
    std::string result;
    std::string folder;
    std::uint32_t hits = 0;
    std::map<std::uint32_t, bool> handled;
    for (int row = 0; row < count; ++row) {
        progress.Advance(static_cast<std::uint64_t>(row));
        const PackItem* item = package.GetItemAt(row);
        // An item of no bytes has no name of its own to search.
        if (!item || item->GetSize() == 0 || item->GetStoredSize() == 0)
            continue;
        const std::string name = item->GetName();
        // Both sides are lower case by now. find returns 0 for an empty keyword, so one would
        // match each row that gets this far.
        if (Lower(name).find(keyword) == std::string::npos)
            continue;
        // The folder is asked for at the first hit, so a search that finds nothing does not ask.
        // Refusing it ends the walk before the hit is counted; the result is still shown.
        if (dumpMode && hits == 0 && !CUtil::PromptFolder(folder))
            break;
        ++hits;
        result += CUtil::LoadFormat(905, hits, name, item->GetGroup(), item->GetInstance());
        // Dumps are asked for by group, so one per group is enough: three hits in a group dumped
        // at the first give three result lines and one dump.
        if (handled.contains(item->GetGroup()))
            continue;
        if (dumpMode) {
            // Only the file-name part is made safe: the folder is joined with "/". A file already
            // in the folder is never replaced: the dump takes the next free name.
            const std::string file =
                CUtil::SanitizeFileName(CUtil::FormatText("%s [0x%X]", name, item->GetGroup()), true);
            PackDumper().DumpPackage(path, 0, item->GetGroup(), 0,
                                     CUtil::FreeStem(folder + "/" + file, {".package"}) + ".package");
            handled[item->GetGroup()] = true;
            continue;
        }
        const int answer =
            platform::ShowMessageBox(CUtil::LoadFormat(906, name, item->GetGroup(), item->GetInstance()),
                                     platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        // Yes settles the group. No leaves it unmarked, so the next hit in that group asks again.
        // Cancel ends the walk and keeps the lines collected so far.
        if (answer == platform::IDYES) {
            PackDumper().DumpPackage(path, 0, item->GetGroup(), 0, std::string());
            handled[item->GetGroup()] = true;
        } else if (answer != platform::IDNO) {
            break;
        }
    }
    handled.clear();
    package.Close();
    progress.End();
    if (skipped > 0)
        result += PackFile::LeftOutText(skipped, "the search") + "\r\n";
    platform::ShowResultText(CUtil::LoadString(907), result);
}

// Copies what FindCallerBhav needs into items the snapshot owns, so the search takes neither the
// package nor the current item. The target stays null when the current item has no data.
PackFileHelper::CallerSnapshot PackFileHelper::TakeCallerSnapshot(PackFile& package, const PackItem& current)
{
    CallerSnapshot snapshot;
    snapshot.packageValid = package.IsPackageValid();
    // Counts rows of all types, unlike the rows list below. A negative count is raised to 0 first,
    // as the cast would turn it into a huge number.
    snapshot.rowCount = static_cast<std::size_t>(std::max(package.GetRowCount(), 0));
    for (int row = 0; row < package.GetRowCount(); ++row) {
        const PackItem* item = package.GetItemAt(row);
        // Only BHAVs can call: the list may show another type since the tree was picked.
        if (item && item->HasData() && item->GetType() == kBHAV)
            snapshot.rows.push_back(std::make_unique<PackItem>(*item));
    }
    if (current.HasData())
        snapshot.target = std::make_unique<PackItem>(current);
    return snapshot;
}

// Looks through the snapshot's trees for instructions whose opcode is the target's number and
// reports them tree by tree. A snapshot that fails the first test, for example with a single row
// or no target, ends in the same message as a search without hits.
void PackFileHelper::FindCallerBhav(const CallerSnapshot& snapshot)
{
    std::string report;
    int callers = 0;
    int calls = 0;
    if (snapshot.packageValid && snapshot.rowCount > 1 && snapshot.target && snapshot.target->HasData() &&
        snapshot.target->GetType() == kBHAV) {
        // Opcodes are compared as 16-bit values, so the low half of the instance is used:
        // 0x00012034 is looked for as 0x2034.
        const auto target = static_cast<std::uint16_t>(snapshot.target->GetInstance() & 0xFFFF);
        for (const auto& row : snapshot.rows) {
            // A row the list keeps packed is decoded for the search alone.
            PackItem unpacked;
            // Unpacking works on a copy, so the snapshot's row stays packed. The copy is declared
            // outside the if because tree points at it while the decoder runs. A block that does
            // not unpack is passed over.
            PackItem* tree = row.get();
            if (row->IsPacked()) {
                unpacked.CopyFrom(*row);
                if (!unpacked.UnpackStoredBlock())
                    continue;
                tree = &unpacked;
            }
            PackNodeBHAV decoder;
            decoder.LoadNodeIfItem(tree);
            if (!decoder.HasContent())
                continue;
            int hits = 0;
            for (std::uint16_t i = 0; i < decoder.GetInstructionCount(); ++i) {
                if (decoder.GetOpcode(i) != target)
                    continue;
                // The heading waits for the first match, so trees without one leave no trace.
                // Matches at instructions 2 and 5 give one heading and two lines, and add 1 to
                // callers and 2 to calls.
                if (hits == 0)
                    report += CUtil::FormatText("# Group = 0x%X, Instance = 0x%X, Name = \"%s\"\r\n", row->GetGroup(),
                                                row->GetInstance(), row->GetName());
                report += CUtil::FormatText("%X: %s;\r\n", static_cast<unsigned>(i), decoder.DescribeInstruction(i));
                ++hits;
                ++calls;
            }
            if (hits > 0) {
                report += "\r\n";
                ++callers;
            }
        }
    }
    if (callers == 0) {
        platform::ShowMessageBox("No caller in array.", platform::MB_ICONINFORMATION);
        return;
    }
    report += CUtil::FormatText("Callers: %d, Calls: %d", callers, calls);
    platform::ShowResultText("Wizard: Caller BHAV", report);
}
