/*
 * Compares two packages by their index rows on a worker thread and posts one text report to the
 * tool log. Start gives the settings to a tool object the worker keeps; ThreadProc switches the
 * pane off around Run, which loads A's rows, then B's, and looks A's rows up in B's key map. The
 * walk follows A alone, so an entry found only in B goes unnoticed. A stopped run still posts its
 * totals.
 */
#include "tools/ToolDiff.h"

#include <cstddef>
#include <string>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"
#include "resources/PackMap.h"
#include "tools/WorkerLaunch.h"

namespace {

bool OpenForComparison(PackFile& package, const std::string& path)
{
    if (package.OpenPackage(path, true) && package.IsPackageValid())
        return true;
    platform::ShowMessageBox(CUtil::LoadFormat(IDS_CANT_OPEN_PATH, path), platform::MB_OK);
    return false;
}

void PostStep(const std::string& text, const char* counter)
{
    CUtil::PostStatusText(0, text);
    CUtil::PostStatusText(3, counter);
}

// The name of the first item of the key in the package, read from its bytes. The key is
// matched whole: a group or instance of 0 names that item, not the first of any.
std::string ItemName(PackFile& package, const tagBASICITEMSTRUCT& row)
{
    const auto item = package.FindExactItem(row.type, row.group, row.instance);
    return item ? item->GetName() : CUtil::LoadString(IDS_UNTITLED_ITEM);
}

} // namespace

bool CToolDiff::Start(Settings settings, std::shared_ptr<const TaskStop> stop)
{
    auto tool = std::make_unique<CToolDiff>(std::move(settings), std::move(stop));
    return ::RunOnThread(std::move(tool), &CToolDiff::ThreadProc);
}

void CToolDiff::ThreadProc()
{
    const auto pane = CUtil::GetWnd(platform::IDW_DIFF_TOOL);
    CUtil::PostMessageToWnd(pane, platform::UWM_DIFF_TOOL_ENABLE, platform::PackEnable(false));
    // The pane is enabled again however the run ends, an exception included.
    const CUtil::PostAtScopeEnd enableAtEnd(pane, platform::UWM_DIFF_TOOL_ENABLE, platform::PackEnable(true));
    Run();
}

bool CToolDiff::Stopped() const
{
    return m_stop->StopRequested() || platform::IsShuttingDown();
}

void CToolDiff::Run()
{
    // Counted afresh, so a second Run on the same object does not add to the first one's totals.
    m_same = m_different = 0;
    const auto frame = CUtil::GetWnd(platform::IDW_MAIN_FRAME);
    const auto log = CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW);
    CUtil::SendMessageToWnd(log, platform::UWM_TOOL_LOG_CLEAR);
    CUtil::SendMessageToWnd(frame, platform::UWM_STATUS_RESET);

    // A itself names the reported entries: the naming needs nothing of A's records.
    PackFile a, b;
    // B is not opened when A fails, so at most one box appears, and the log gets no totals.
    if (!OpenForComparison(a, m_settings.pathA) || !OpenForComparison(b, m_settings.pathB))
        return;

    std::string report;
    // Lines past the report's bound are not built: the entries are still counted in the totals.
    std::size_t leftOut = 0;
    // The bound is tested before an entry is added, so the entry that crosses it stays whole: with
    // a bound of 1,000 and 990 characters held, an 80-character entry still goes in, and the next
    // is left out.
    const auto fits = [&] {
        if (leftOut == 0 && report.size() < m_settings.reportBound)
            return true;
        ++leftOut;
        return false;
    };
    // A return in here leaves only the lambda, so the status reset, the closes and the totals
    // below still run; with no matching row in A, both totals are 0.
    const auto compare = [&] {
        const Settings& s = m_settings;
        PostStep(CUtil::LoadFormat(IDS_READING_PATH, s.pathA), "1/3");
        const int n = a.LoadIndexRecords(s.type, s.group, s.instance, false);
        if (n == 0 || Stopped())
            return;
        PostStep(CUtil::LoadFormat(IDS_READING_PATH, s.pathB), "2/3");
        if (b.LoadIndexRecords(s.type, s.group, s.instance, true) == 0 || Stopped())
            return;
        PostStep(CUtil::LoadString(IDS_COMPARING), " 3/3");
        CUtil::PostMessageToWnd(frame, platform::UWM_TASK_PROGRESS, 0);

        const std::vector<tagBASICITEMSTRUCT>& rowsA = a.GetIndexRecords();
        const std::vector<tagBASICITEMSTRUCT>& rowsB = b.GetIndexRecords();
        // Find gives positions in rowsB, so the map and the rows must come from the same load.
        const KeyTable& keysB = b.GetKeyMap();
        // Reported entries are named from their bytes: the reads go a block at a time.
        PackFile::StoredRangeScope readAhead(a);
        int percent = 0, lastPosition = 0;
        for (int i = 0; i < n; ++i) {
            // A stop keeps what was compared so far: stopped at i = 4,000, the totals cover rows 0
            // to 3,999.
            if (Stopped())
                break;
            if (i % 100 == 0) {
                const int step = std::max(n / 100, 1);
                if (i - lastPosition > step) {
                    ++percent;
                    lastPosition = i;
                    CUtil::PostMessageToWnd(frame, platform::UWM_TASK_PROGRESS, static_cast<platform::WPARAM>(percent));
                }
                CUtil::PostStatusText(0, CUtil::FormatText("%d / %d", i, n));
            }
            // The last kPrefetchDistance rows have no row that far ahead; the check keeps the
            // index within rowsA.
            if (static_cast<std::size_t>(i) + KeyTable::kPrefetchDistance < rowsA.size()) {
                const tagBASICITEMSTRUCT& ahead = rowsA[static_cast<std::size_t>(i) + KeyTable::kPrefetchDistance];
                keysB.Prefetch({ahead.type, ahead.group, ahead.instance});
            }
            const tagBASICITEMSTRUCT& row = rowsA[static_cast<std::size_t>(i)];
            if (const auto found = keysB.Find({row.type, row.group, row.instance})) {
                const std::uint32_t sizeB = rowsB[*found].size;
                // Only sizes are compared: 512 bytes on both sides count as the same even when the
                // contents differ.
                if (row.size == sizeB) {
                    ++m_same;
                    continue;
                }
                // The count goes up before the bound is asked, so it numbers the entry and takes
                // in unlisted ones as well.
                ++m_different;
                if (fits())
                    report += CUtil::LoadFormat(IDS_DIFF_SIZE, m_different, row.type, row.group, row.instance,
                                                PackMap::FormatTypeName(row.type), ItemName(a, row), row.size, sizeB,
                                                row.size, sizeB);
            } else if (!s.ignoreMissing) {
                ++m_different;
                if (fits())
                    report += CUtil::LoadFormat(IDS_DIFF_MISSING, m_different, row.type, row.group, row.instance,
                                                PackMap::FormatTypeName(row.type), ItemName(a, row), s.pathB);
            }
        }
        CUtil::PostMessageToWnd(frame, platform::UWM_TASK_PROGRESS, 100);
    };
    compare();

    CUtil::PostMessageToWnd(frame, platform::UWM_STATUS_RESET);
    // The read-ahead scope on A ended with compare, so it is gone before A is closed.
    a.Close();
    b.Close();
    // Added without asking the bound, as are the totals, so the posted text can be longer than
    // reportBound.
    if (leftOut > 0)
        report += CUtil::FormatText("\r\nThe report stops here: %zu more differing entries are left out of it. The "
                                    "totals below count them.\r\n",
                                    leftOut);
    report += CUtil::LoadFormat(IDS_DIFF_TOTALS, m_same, m_different);
    CUtil::PostMessageText(log, platform::UWM_TOOL_STATUS_TEXT, 0, report);
}
