// The package comparison: which entries of A it reports against B, the exact report it posts
// to the tool status log, and what the main frame and the pane are told along the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/util/TaskStop.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackMap.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/tools/FolderToolTest.h"
#include "tools/ToolDiff.h"

namespace {

using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

// Runs the comparison on small packages built for each test and checks the whole posted text, so
// numbering, order, line breaks and totals are pinned together. The fixture registers a recording
// pane and hooks the log and the main frame: ids of sent messages land in the fixture's lists,
// while posted ones stay in the targets' own records. Expected reports are put together from the
// line helpers and the totals. Most tests run the tool directly and take the last report posted,
// since reports pile up over the runs of one test.
constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kGroup = 0x7F000001, kOther = 0x7F000002;

// An item whose name, read from its first 64 bytes, is name; size bytes in all.
Bytes Named(const std::string& name, std::size_t size, std::uint8_t fill = 0)
{
    Bytes bytes(size, fill);
    // The first 64 bytes are zeroed whatever the fill, so the name is followed by zeros and the
    // fill shows only behind it: size 90 with fill 7 leaves 26 bytes of 7. The name must fit in
    // size, because the copy below does not check.
    std::fill_n(bytes.begin(), std::min<std::size_t>(64, size), 0);
    std::copy(name.begin(), name.end(), bytes.begin());
    return bytes;
}

std::string SizeLine(int number, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                     const std::string& name, std::uint32_t sizeA, std::uint32_t sizeB)
{
    // Both sizes are passed twice, for the decimal and then the hexadecimal pair: 120 and 60 give
    // "(120 / 60 = 0x78 / 0x3C)". The name goes in as an argument, so the percent sign of "100%
    // longer" is plain text.
    return CUtil::FormatText("%d: 0x%08X-0x%08X-0x%08X, %s, \"%s\", Size different (%u / %u = 0x%X / 0x%X)\r\n\r\n",
                             number, type, group, instance, PackMap::FormatTypeName(type), name, sizeA, sizeB, sizeA,
                             sizeB);
}

std::string MissingLine(int number, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                        const std::string& name, const std::string& pathB)
{
    return CUtil::FormatText("%d: 0x%08X-0x%08X-0x%08X, %s, \"%s\", Missing in %s\r\n\r\n", number, type, group,
                             instance, PackMap::FormatTypeName(type), name, pathB);
}

std::string Totals(int same, int different)
{
    // The leading line break comes on top of the blank line that ends an entry; a report without
    // entries consists of this text alone.
    return CUtil::FormatText("\r\nSame: %d, Different: %d", same, different);
}

class ToolDiffTest : public testsupport::FolderToolTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the hooks below are set on its log and frame.
        FolderToolTest::SetUp();
        CUtil::RegisterWnd(platform::IDW_DIFF_TOOL, m_pane);
        m_log->OnSend([this](platform::Message& message) {
            m_logSent.push_back(message.Id());
            return platform::LRESULT{1};
        });
        m_frame->OnSend([this](platform::Message& message) {
            m_frameSent.push_back(message.Id());
            return platform::LRESULT{1};
        });
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so that a later test does not find this pane under the
        // id.
        CUtil::RegisterWnd(platform::IDW_DIFF_TOOL, nullptr);
        FolderToolTest::TearDown();
    }
    // The reports posted to the log (one per finished run).
    std::vector<std::string> Reports() const { return m_log->PostedTexts(platform::UWM_TOOL_STATUS_TEXT); }
    std::string Compare(CToolDiff::Settings settings, std::shared_ptr<const TaskStop> stop = TaskStop::Make())
    {
        // The tool is a temporary: it is already destroyed when the reports are read.
        CToolDiff(std::move(settings), std::move(stop)).Run();
        const auto reports = Reports();
        // The placeholder tells a run that posted nothing from one that posted an empty text. It
        // comes back only while no run of the test has posted a report.
        return reports.empty() ? std::string("(no report)") : reports.back();
    }
    // The status texts of one pane of the status bar, in order.
    std::vector<std::string> PaneTexts(platform::WPARAM pane) const
    {
        std::vector<std::string> texts;
        for (const auto& posted : m_frame->Posted())
            if (posted.id == platform::UWM_STATUS_TEXT && posted.wParam == pane)
                texts.push_back(posted.text);
        return texts;
    }

    std::shared_ptr<testsupport::RecordingTarget> m_pane = std::make_shared<testsupport::RecordingTarget>();
    // Ids of sent messages only, in order, gathered over all the runs of one test.
    std::vector<unsigned> m_logSent, m_frameSent;
};

// A: four entries over two groups and two types; B: the same keys but one stored at another
// size, one missing, and one of its own.
struct Pair {
    std::string a, b;
};

class ToolDiffReportTest : public ToolDiffTest {
protected:
    Pair Packages(std::uint32_t minorVersionA = 2)
    {
        PackageBuilder a, b;
        // Only A's index version varies; B keeps the builder's default.
        a.IndexMinorVersion(minorVersionA);
        a.Add(kBHAV, kGroup, 0x1000, Named("Same tree", 90));
        a.Add(kBHAV, kGroup, 0x1001, Named("100% longer", 120));
        a.Add(kSTR, kOther, 0x85, Named("Gone text", 80));
        a.Add(kBHAV, kOther, 0x1000, Named("Other group", 70));
        // B is written in another order than A, so a match by position instead of by key would
        // change the reports. This entry also shares type and instance with "Same tree", so the
        // group has to take part in the match.
        b.Add(kBHAV, kOther, 0x1000, Named("Other group", 70));
        b.Add(kBHAV, kGroup, 0x1001, Named("100% longer", 60));
        // Same key and size as in A, but the bytes after the name are 7 instead of 0. It counts as
        // the same, because only sizes are compared.
        b.Add(kBHAV, kGroup, 0x1000, Named("Same tree", 90, 7));
        // Never appears in a report: the comparison goes through A's entries and looks each up in
        // B.
        b.Add(kSTR, kGroup, 0x99, Named("Only in B", 30));
        return {Write("a.package", a), Write("b.package", b)};
    }
};

TEST_F(ToolDiffReportTest, EntriesOfADifferingInSizeOrMissingInBAreReportedInIndexOrder)
{
    const Pair p = Packages();
    const std::string size = SizeLine(1, kBHAV, kGroup, 0x1001, "100% longer", 120, 60);
    const std::string missing = MissingLine(2, kSTR, kOther, 0x85, "Gone text", p.b);
    struct Case {
        const char* what;
        // Filled by position: the two paths, the group, type and instance filters with 0 for no
        // filter, then whether missing entries are ignored, which they are when the flag is left
        // out.
        CToolDiff::Settings settings;
        std::string report;
    };
    // Ignored missing entries are in neither total: 2 + 1 covers three of A's four entries, and 2
    // + 2 all of them once they are reported. Numbers count reported lines, so "Gone text" is 2
    // without a filter and 1 under the group filter. When nothing in B passes, nothing is
    // compared: instance 0x85 gives 0 and 0 although A's "Gone text" passes, whereas the type
    // filter still finds "Only in B" and reports the same entry as missing.
    const std::vector<Case> cases = {
        {"missing entries ignored", {p.a, p.b}, SizeLine(1, kBHAV, kGroup, 0x1001, "100% longer", 120, 60) + Totals(2, 1)},
        {"missing entries reported", {p.a, p.b, 0, 0, 0, false}, size + missing + Totals(2, 2)},
        {"group filter", {p.a, p.b, kOther, 0, 0, false}, MissingLine(1, kSTR, kOther, 0x85, "Gone text", p.b) + Totals(1, 1)},
        {"type filter", {p.a, p.b, 0, kSTR, 0, false}, MissingLine(1, kSTR, kOther, 0x85, "Gone text", p.b) + Totals(0, 1)},
        {"instance filter", {p.a, p.b, 0, 0, 0x1000, false}, Totals(2, 0)},
        {"all three filters", {p.a, p.b, kGroup, kBHAV, 0x1001, false}, size + Totals(0, 1)},
        {"B has nothing that passes", {p.a, p.b, 0, 0, 0x85, false}, Totals(0, 0)},
        {"A has nothing that passes", {p.a, p.b, 0, 0, 0x99, false}, Totals(0, 0)},
        {"a package against itself", {p.a, p.a, 0, 0, 0, false}, Totals(4, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compare(c.settings), c.report) << c.what;
}

TEST_F(ToolDiffReportTest, AReportPastItsBoundSaysHowManyEntriesItLeftOutAndTheTotalsCountThem)
{
    const Pair p = Packages();
    CToolDiff::Settings settings{p.a, p.b, 0, 0, 0, false};
    settings.reportBound = 1; // the first line reaches it
    // The first entry is let in whole although the bound is 1. "Gone text" comes after it and is
    // only counted, hence 1 left out while Different stays 2.
    EXPECT_EQ(Compare(settings), SizeLine(1, kBHAV, kGroup, 0x1001, "100% longer", 120, 60) +
                                     "\r\nThe report stops here: 1 more differing entries are left out of it. The "
                                     "totals below count them.\r\n" +
                                     Totals(2, 2));
    EXPECT_EQ(CToolDiff::Settings{}.reportBound, ToolLog::kBound) << "the tool log's bound";
}

TEST_F(ToolDiffReportTest, APackageOfTwentyByteEntriesIsComparedWhole)
{
    const Pair p = Packages(1);
    // The totals add up to A's four entries, so the walk over the shorter index entries neither
    // skipped nor misread one.
    EXPECT_EQ(Compare({p.a, p.b, 0, 0, 0, false}), SizeLine(1, kBHAV, kGroup, 0x1001, "100% longer", 120, 60) +
                                                       MissingLine(2, kSTR, kOther, 0x85, "Gone text", p.b) +
                                                       Totals(2, 2));
}

TEST_F(ToolDiffTest, AnEntryStoredCompressedInBDiffersInSizeThoughItsBytesAreEqual)
{
    const Bytes bytes = Named("Packed", 400, 'x');
    const std::string a = Write("plain.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, bytes));
    const std::string b = Write("packed.package", PackageBuilder().AddCompressed(kBHAV, kGroup, 0x1000, bytes));
    PackFile packed;
    ASSERT_TRUE(packed.OpenPackage(b, false));
    // The stored size is read from the index of the written file, so the expected text does not
    // depend on how well the bytes compress.
    ASSERT_EQ(packed.LoadIndexRecords(0, 0, 0, false), 1);
    const std::uint32_t storedSize = packed.GetIndexRecords().front().size;
    // With a stored size of 400 the two entries would count as the same and the test would prove
    // nothing.
    ASSERT_NE(storedSize, 400u) << "the stream and its header are stored";
    EXPECT_EQ(Compare({a, b}), SizeLine(1, kBHAV, kGroup, 0x1000, "Packed", 400, storedSize) + Totals(0, 1));
}

TEST_F(ToolDiffTest, AnEntryWhoseBytesDoNotDecodeIsReportedAsUntitled)
{
    // A compressed stream that claims 100 bytes and stops after 8.
    const Bytes broken = testsupport::RefPackWriter().LiteralRun(Bytes(8, 'a')).Stop().Block(100);
    const std::string a = Write("a.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, broken));
    // B needs some entry that passes the filters, or the run would end with totals of 0 and 0. Its
    // other type keeps it from matching A's entry.
    const std::string b = Write("b.package", PackageBuilder().Add(kSTR, kGroup, 1, Bytes(10)));
    EXPECT_EQ(Compare({a, b, 0, 0, 0, false}), MissingLine(1, kBHAV, kGroup, 0x1000, "Untitled item", b) + Totals(0, 1));
}

TEST_F(ToolDiffTest, AnEntryOfInstanceOrGroupZeroIsNamedAfterItself)
{
    // A 0 in a key is a number here: the entry is not named after the first of any instance.
    const std::string a = Write("a.package", PackageBuilder()
                                                 .Add(kBHAV, kGroup, 0x1005, Named("Five", 70))
                                                 .Add(kBHAV, kGroup, 0, Named("Zero", 70))
                                                 .Add(kBHAV, 0, 0x1005, Named("Group zero", 70)));
    // "Five" comes first in A and matches in B, so only the two entries with a zero are reported.
    // A lookup taking 0 for "any" would name both of them "Five".
    const std::string b = Write("b.package", PackageBuilder().Add(kBHAV, kGroup, 0x1005, Named("Five", 70)));
    EXPECT_EQ(Compare({a, b, 0, 0, 0, false}), MissingLine(1, kBHAV, kGroup, 0, "Zero", b) +
                                                   MissingLine(2, kBHAV, 0, 0x1005, "Group zero", b) + Totals(1, 2));
}

TEST_F(ToolDiffTest, APackageThatDoesNotOpenIsNamedAndNoReportFollows)
{
    const std::string good = Write("good.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, Bytes(40)));
    const std::string gone = Path("gone.package");
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{{gone, good}, {good, gone}}) {
        // A fresh port for each pass, in place before the run, so that its boxes are those of this
        // pass alone.
        testsupport::ScriptedInteraction port;
        EXPECT_EQ(Compare({a, b}), "(no report)");
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{{"Can't open " + gone + ".", platform::MB_OK}}));
    }
    EXPECT_EQ(m_logSent, (std::vector<unsigned>{platform::UWM_TOOL_LOG_CLEAR, platform::UWM_TOOL_LOG_CLEAR}))
        << "the log is cleared before the packages are opened";
    // The reset at the start is sent and the one at the end is posted, which is how the two are
    // told apart here.
    EXPECT_EQ(m_frameSent, (std::vector<unsigned>{platform::UWM_STATUS_RESET, platform::UWM_STATUS_RESET}));
    EXPECT_TRUE(m_frame->PostedParams(platform::UWM_STATUS_RESET).empty()) << "no reset at the end";
    // In the second pass A opens and still no "Reading" text appears: both packages are opened
    // before the first step is shown.
    EXPECT_TRUE(PaneTexts(0).empty());
}

TEST_F(ToolDiffTest, TheStepsAndEveryHundredthRowAreShownAndTheStatusBarResetAtTheEnd)
{
    PackageBuilder a, b;
    for (std::uint32_t i = 0; i < 250; ++i) {
        a.Add(kBHAV, kGroup, 0x1000 + i, Bytes(8));
        b.Add(kBHAV, kGroup, 0x1000 + i, Bytes(8));
    }
    const std::string pathA = Write("a.package", a), pathB = Write("b.package", b);
    EXPECT_EQ(Compare({pathA, pathB}), Totals(250, 0));
    // Rows 0, 100 and 200 are shown; there is no closing "250 / 250".
    EXPECT_EQ(PaneTexts(0), (std::vector<std::string>{"Reading " + pathA + "...", "Reading " + pathB + "...",
                                                      "Comparing...", "0 / 250", "100 / 250", "200 / 250"}));
    EXPECT_EQ(PaneTexts(3), (std::vector<std::string>{"1/3", "2/3", " 3/3"}));
    // After the two index reads' own progress: 0, then a step at rows 100 and 200, then 100.
    const auto progress = Progress();
    // Keeps end() - 4 below from reaching before the first element.
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(std::vector<platform::WPARAM>(progress.end() - 4, progress.end()),
              (std::vector<platform::WPARAM>{0, 1, 2, 100}));
    EXPECT_EQ(m_frame->PostedParams(platform::UWM_STATUS_RESET).size(), 1u);
}

TEST_F(ToolDiffTest, AStopRequestedEndsTheRunWithTheTotalsSoFar)
{
    const std::string a = Write("a.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, Bytes(40)));
    const auto stop = TaskStop::Make();
    stop->RequestStop();
    // A package against itself would give 1 and 0; the stop was requested before the run, so no
    // row is compared, yet a report is still posted.
    EXPECT_EQ(Compare({a, a}, stop), Totals(0, 0));
    // The run ends within the first step, but unlike a failed open it still posts the closing
    // reset.
    EXPECT_EQ(PaneTexts(3), (std::vector<std::string>{"1/3"}));
    EXPECT_EQ(m_frame->PostedParams(platform::UWM_STATUS_RESET).size(), 1u);
}

TEST_F(ToolDiffTest, ThePaneIsDisabledForTheRunAndEnabledAgainHoweverItEnds)
{
    const std::string a = Write("a.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, Bytes(40)));
    // ThreadProc is called here instead of Run, on the test's own thread, so its exception can be
    // caught below.
    CToolDiff({a, a}).ThreadProc();
    EXPECT_EQ(m_pane->PostedParams(platform::UWM_DIFF_TOOL_ENABLE).size(), 2u);
    EXPECT_EQ(Reports().size(), 1u);

    // Clearing the log is a sent message, so from here on a run fails at its start, after the pane
    // was disabled.
    m_log->OnSend([](platform::Message&) -> platform::LRESULT { throw std::runtime_error("the log failed"); });
    EXPECT_THROW(CToolDiff({a, a}).ThreadProc(), std::runtime_error);
    std::vector<bool> enables;
    for (const auto& posted : m_pane->Posted())
        if (posted.id == platform::UWM_DIFF_TOOL_ENABLE)
            enables.push_back(platform::UnpackEnable(posted.lParam));
    // The pane's record spans both runs: the second pair shows it is enabled again even as the
    // exception passes through.
    EXPECT_EQ(enables, (std::vector<bool>{false, true, false, true}));
}

} // namespace
