/*
 * Turns the chosen resource types of one package into a text that is built on disk and put in its
 * place at the end. Run scans the package per wanted type; the scanner hands entries to a Dump
 * function, which decodes them and gives lines back through AppendText. Spill moves held text to
 * the spool, FlushText makes it final by moving m_kept forward, and ClearText cuts back to that
 * mark. Once the budget is reached, Stop sets m_stopped, which later appends, the BHAV loop and
 * the type loop check. StartParserThread runs all this on a worker, one dump at a time.
 */
#include "tools/PackParser.h"

#include <array>
#include <limits>
#include <atomic>
#include <cstdint>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/files/FileWriteClaim.h"
#include "core/util/GuardedBlock.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/package/PackScanner.h"
#include "core/files/PackageRewriter.h"
#include "platform/HandleRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"
#include "resources/PackMap.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackSys.h"
#include "tools/WorkerLaunch.h"

namespace {

constexpr const char* kLineEnd = "\r\n";

// The first lines of every block: the key, the type's name and the item's name.
void AppendHeading(PackParser& parser, const PackItem& item)
{
    parser.AppendText("###\r\n");
    parser.AppendText(CUtil::FormatText("# Group = 0x%X, Instance = 0x%X\r\n", item.GetGroup(), item.GetInstance()));
    parser.AppendText(CUtil::FormatText("# Type = %s\r\n# Name = \"%s\"\r\n", PackMap::FormatTypeName(item.GetType()),
                                        item.GetName()));
}

// Items of every type but BHAV are passed over once their package file is gone.
bool StillThere(const PackItem& item)
{
    return item.HasData() && CUtil::FileExists(item.GetFileName());
}

// The decoder bound to the item, when it has content to dump.
template <typename Node>
bool Bind(Node& node, PackItem& item)
{
    node.LoadNode(&item);
    return node.HasContent();
}

} // namespace

void DumpBconItem(PackItem& item, PackScanner&, PackParser& parser)
{
    PackNodeBCON node;
    // Both checks come before the heading, so an entry with nothing to decode adds no lines here;
    // the other Dump functions keep the same order.
    if (!StillThere(item) || !Bind(node, item))
        return;
    AppendHeading(parser, item);
    parser.AppendText(kLineEnd);
    for (int i = 0; i < node.GetConstantCount(); ++i)
        parser.AppendText("0x" + node.DescribeConstant(i) + kLineEnd);
    parser.AppendText(kLineEnd);
}

void DumpBhavItem(PackItem& item, PackScanner&, PackParser& parser)
{
    PackNodeBHAV node;
    if (!item.HasData() || !Bind(node, item))
        return;
    AppendHeading(parser, item);
    parser.AppendText("#\r\n");
    parser.AppendText(CUtil::FormatText("# Format = %X, Params = %d, Locals = %d\r\n", node.GetFormat(),
                                        static_cast<int>(node.GetArgCount()), static_cast<int>(node.GetLocalCount())));
    parser.AppendText(CUtil::FormatText("# Tree type = %X, Header flag = %X, Tree version = %X\r\n\r\n",
                                        node.GetTreeType(), node.GetHeaderFlag(), node.GetTreeVersion()));
    // Appends after the stop would add nothing, but the instructions left would still be decoded
    // and formatted, so the loop ends as well.
    for (int i = 0; i < node.GetInstructionCount() && !parser.Stopped(); ++i) {
        // The line stays open here and is ended below, with or without operands. Its own number is
        // decimal while the targets are hexadecimal: a jump to instruction 12 reads C.
        parser.AppendText(CUtil::FormatText("%d: %s; true: %X, false: %X", i, node.DescribeInstruction(i),
                                            node.GetTrueTarget(i), node.GetFalseTarget(i)));
        std::array<std::uint8_t, 16> operands{};
        // The 16 bytes become 32 digits in array order, 0x0A then 0x00 giving 0A00. When the node
        // has no operands to give, the line still gets its end.
        if (parser.DumpOperands() && node.GetOperands(i, operands)) {
            std::string digits;
            for (const std::uint8_t byte : operands)
                digits += CUtil::FormatText("%02X", byte);
            parser.AppendText(" (" + digits + ")\r\n");
        } else {
            parser.AppendText(kLineEnd);
        }
    }
    parser.AppendText(kLineEnd);
}

void DumpGlobItem(PackItem& item, PackScanner&, PackParser& parser)
{
    PackNodeGLOB node;
    if (!StillThere(item) || !Bind(node, item))
        return;
    AppendHeading(parser, item);
    parser.AppendText(kLineEnd);
    std::string name;
    std::string idText;
    // Without a group name the block keeps its heading and is otherwise empty.
    if (node.GetGroupName(name, idText))
        parser.AppendText("Group = " + name + "\r\nCRC = " + idText + kLineEnd);
    parser.AppendText(kLineEnd);
}

void DumpNrefItem(PackItem& item, PackScanner&, PackParser& parser)
{
    PackNodeNREF node;
    if (!StillThere(item) || !Bind(node, item))
        return;
    AppendHeading(parser, item);
    parser.AppendText(kLineEnd);
    // As the item's page shows it: a longer name is cut, and the dump says how much it left out.
    const std::string shown = node.GetName(kMostShownTextBytes);
    // The index is a fixed 0, as one name is read; the line then has the shape of a string row.
    parser.AppendText(CUtil::FormatText("0x%X: %s\r\n", 0, shown));
    if (const std::size_t size = node.GetNameSize(); size > shown.size())
        parser.AppendText(CUtil::FormatText("# The name is %llu bytes long: only its first %llu are written here.\r\n",
                                            static_cast<unsigned long long>(size),
                                            static_cast<unsigned long long>(shown.size())));
    parser.AppendText(kLineEnd);
}

void DumpObjdItem(PackItem& item, PackScanner&, PackParser& parser)
{
    PackNodeOBJD node;
    if (!StillThere(item) || !Bind(node, item))
        return;
    AppendHeading(parser, item);
    parser.AppendText(kLineEnd);
    // Rows 0 to 94 are tried, and one that DescribeField turns down is left out. The description
    // is filled in by the call but not written.
    for (int row = 0; row < 95; ++row) {
        ObjdFieldText text;
        std::string description;
        if (node.DescribeField(row, text, description))
            parser.AppendText(CUtil::FormatText("0x%s (%s): %s\r\n", text.rowText, text.label, text.value));
    }
    parser.AppendText(kLineEnd);
}

void DumpStrItem(PackItem& item, PackScanner&, PackParser& parser)
{
    PackNodeSTR node;
    if (!StillThere(item) || !Bind(node, item))
        return;
    AppendHeading(parser, item);
    parser.AppendText(kLineEnd);
    // The language of the label-package settings, asked for each resource.
    const int language = PackSys().GetLanguage();
    // The count is for this language alone. Row numbers are hexadecimal: the eleventh string is
    // written as 0xA.
    for (int i = 0; i < node.GetRecordCount(language); ++i) {
        std::string value;
        std::string description;
        node.GetString(language, i, value, description);
        parser.AppendText(CUtil::FormatText("0x%X: %s\r\n", i, value));
    }
    parser.AppendText(kLineEnd);
}

// The size is capped before the multiplication, so a huge one cannot wrap round to a small budget.
// A package of 1,000,000 bytes gets 10,000,000; one of 100,000 would get 1,000,000 and is raised
// to the least, 8,388,608.
std::uint64_t PackParser::TextBudgetFor(std::uint64_t packageSize)
{
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max() / kTextPerPackageByte;
    return std::max(kLeastTextBudget, std::min(packageSize, kMost) * kTextPerPackageByte);
}

// Callers may pass parts of lines, and need not ask Stopped first, since text given after the stop
// is ignored. A piece is taken whole or handed to Stop, so m_length does not pass a budget once
// one is set.
void PackParser::AppendText(std::string_view text)
{
    if (m_stopped)
        return;
    // Written as a subtraction so that no sum can overflow; m_length stays within the budget, so
    // it cannot wrap either. With a budget of 100 and 95 bytes written, 5 more fit and 6 stop the
    // dump.
    if (m_budget != 0 && text.size() > m_budget - m_length) {
        Stop(text);
        return;
    }
    m_text.append(text);
    m_length += text.size();
    // Measured before the spill, when the held text is at its longest.
    m_mostHeld = std::max(m_mostHeld, m_text.size());
    if (m_text.size() >= kSpillAt)
        Spill(false);
}

// Runs for the first piece that would pass the budget. With a budget of 100 and 90 bytes written,
// the first 10 bytes of the piece are searched; a last line end at index 4 lets 5 bytes in and
// makes the length 95.
void PackParser::Stop(std::string_view text)
{
    // The text ends at a line: what fits of this text up to its last line end, or else the
    // line begun before it goes (the spool always ends at a line end, so it is all held here).
    const std::size_t lineEnd = text.substr(0, static_cast<std::size_t>(m_budget - m_length)).rfind('\n');
    if (lineEnd != std::string_view::npos) {
        m_text.append(text.substr(0, lineEnd + 1));
        m_length += lineEnd + 1;
    } else {
        const std::size_t begun = m_text.rfind('\n');
        // If 6 bytes are held and their last line end is at index 2, 3 are kept and m_length falls
        // by 3. With no line end held, all held text belongs to the open line and goes.
        const std::size_t keep = begun == std::string::npos ? 0 : begun + 1;
        m_length -= m_text.size() - keep;
        m_text.resize(keep);
    }
    m_stopped = true;
    // Added straight to m_text, because AppendText refuses text from here on. The notice is
    // therefore outside the budget and not part of the byte count it reports.
    m_text += CUtil::FormatText("# The dump stops here, in the entry %s: its text reached %llu bytes, the most a dump "
                                "of this package writes (ten times its size, and at least 8 MiB). The rest is not "
                                "dumped.\r\n",
                                m_dumping, static_cast<unsigned long long>(m_length));
    m_mostHeld = std::max(m_mostHeld, m_text.size());
}

// Moves held text to the spool, which is made on the first call, and tells whether the spool still
// holds everything. A failure sticks: later text is erased from memory and written nowhere, so
// memory stays small, and Run reports the failure after the scans.
bool PackParser::Spill(bool whole)
{
    if (!m_spool && !m_spoolFailed) {
        m_spool.reset(std::tmpfile());
        m_spoolFailed = !m_spool;
    }
    // Short of a flush, a line begun stays held: a dump that stops leaves no part of a line.
    const std::size_t lineEnd = m_text.rfind('\n');
    const std::size_t size = whole ? m_text.size() : lineEnd == std::string::npos ? 0 : lineEnd + 1;
    // A short write, as on a full disk, counts as a failure.
    if (!m_spoolFailed && size != 0)
        m_spoolFailed = std::fwrite(m_text.data(), 1, size, m_spool.get()) != size;
    m_text.erase(0, size);
    return !m_spoolFailed;
}

void PackParser::FlushText()
{
    // Everything held has been written, so the stream position is the new end of the kept text.
    // After a failure m_kept stays where it was.
    if (Spill(true))
        m_kept = static_cast<std::uint64_t>(std::ftell(m_spool.get()));
}

void PackParser::ClearText()
{
    m_text.clear();
    m_length = m_kept;
    // Text spilled since the last flush goes too.
    if (m_spool && !m_spoolFailed) {
        // The order matters: without the fflush first, bytes still in the stdio buffer could be
        // written after the cut, and without the seek the next write would start at the old
        // position and leave a gap of zero bytes.
        m_spoolFailed = std::fflush(m_spool.get()) != 0 ||
                        ::ftruncate(fileno(m_spool.get()), static_cast<off_t>(m_kept)) != 0 ||
                        std::fseek(m_spool.get(), static_cast<long>(m_kept), SEEK_SET) != 0;
    }
}

bool PackParser::Run()
{
    // The spool and m_kept are reset together, since m_kept is a position in that file. The budget
    // is 0 until the package size is known, which lets the first empty line through.
    m_spool.reset();
    m_kept = 0;
    m_spoolFailed = false;
    m_length = 0;
    m_budget = 0;
    m_stopped = false;
    m_text.clear();
    AppendText(kLineEnd); // the file begins with one empty line
    FlushText();
    const std::string& package = m_options.packagePath;
    if (package.empty()) {
        platform::ShowMessageBox("Cannot dump: no package is named. " + CUtil::LoadString(IDS_NOTHING_WRITTEN),
                                 platform::MB_ICONERROR);
        return false;
    }
    // Asked before the claim, which would take an empty path for a file another task writes.
    if (m_options.textPath.empty()) {
        platform::ShowMessageBox("Cannot dump " + package + ": no text file is named to write to. " +
                                     CUtil::LoadString(IDS_NOTHING_WRITTEN),
                                 platform::MB_ICONERROR);
        return false;
    }
    if (!CUtil::FileExists(package)) {
        platform::ShowMessageBox("Cannot dump " + package + ": the file does not exist.", platform::MB_ICONERROR);
        return false;
    }
    {
        // A file that is no package gives no text at all, and says why (the reader tells).
        PackFile check;
        check.DisableProgress();
        if (!check.OpenPackage(package, false) || !check.IsPackageValid()) {
            platform::ShowMessageBox("Cannot dump " + package + ": it is not a package.", platform::MB_ICONERROR);
            return false;
        }
        m_budget = TextBudgetFor(check.GetFileSize());
    }
    // Held until Run returns, so it spans the scans as well as the final write.
    const auto claim = FileWriteClaim::Claim(m_options.textPath);
    if (!claim)
        return false;

    using Dump = void (*)(PackItem&, PackScanner&, PackParser&);
    // The order of this table is the order of the types in the text. CTSS and TTAS share the STR
    // dump and PTBP shares the NREF one, so a change to either function reaches those types too.
    const struct {
        bool wanted;
        std::uint32_t type;
        Dump dump;
    } types[] = {
        {m_options.bcon, 0x42434F4E, DumpBconItem}, {m_options.bhav, 0x42484156, DumpBhavItem},
        {m_options.ctss, 0x43545353, DumpStrItem},  {m_options.glob, 0x474C4F42, DumpGlobItem},
        {m_options.nref, 0x4E524546, DumpNrefItem}, {m_options.objd, 0x4F424A44, DumpObjdItem},
        {m_options.ptbp, 0x50544250, DumpNrefItem}, {m_options.str, 0x53545223, DumpStrItem},
        {m_options.ttas, 0x54544173, DumpStrItem},
    };
    for (const auto& type : types) {
        if (!type.wanted || m_stopped)
            continue;
        // Entries of one group that name the same stored bytes give the same lines: they are
        // dumped once, and each later one names the entry whose lines it would repeat.
        std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> dumped;
        PackScanner scanner;
        // The map is captured by reference; it is declared before the scanner and so outlives it.
        scanner.SetCallbacks(
            [this, &dumped, dump = type.dump](PackItem& item, PackScanner& by, std::uint32_t) {
                // Set before anything is appended, because Stop quotes it in the notice and the
                // closing message names it again.
                m_dumping = CUtil::FormatText("Group = 0x%X, Instance = 0x%X of Type = %s", item.GetGroup(),
                                              item.GetInstance(), PackMap::FormatTypeName(item.GetType()));
                // Whatever the entry adds, the walk ends once the text has reached its budget.
                struct EndAtBudget {
                    PackParser& parser;
                    PackScanner& scanner;
                    // Done in a destructor so that both ways out of the callback, the full dump
                    // and the same-bytes note, end the scan.
                    ~EndAtBudget()
                    {
                        if (parser.Stopped())
                            scanner.Stop();
                    }
                } end{*this, by};
                // The key is offset, stored size and group; the value is the first instance met.
                // If instances 1 and 2 of one group both name 200 bytes at offset 0x400, the
                // second gets its heading and a line pointing to 0x1. The group is in the key
                // because that line names an instance alone.
                const auto [first, isNew] =
                    dumped.try_emplace({item.GetOffset(), item.GetStoredSize(), item.GetGroup()}, item.GetInstance());
                if (isNew) {
                    dump(item, by, *this);
                    return;
                }
                AppendHeading(*this, item);
                AppendText(CUtil::FormatText("# Same bytes as Instance = 0x%X above: not dumped again.\r\n\r\n",
                                             first->second));
            },
            [this](PackScanner&, std::uint32_t) { FlushText(); }, 0);
        scanner.Run(type.type, package);
    }
    // Flushed text alone goes into the file: lines of a scan that did not get to its FlushText are
    // cut off here.
    ClearText();
    // The flag is asked first: without a spool the pointer is null, and fflush of null flushes all
    // open output streams instead. The flush itself is needed because the writer below is given
    // the descriptor, which does not see bytes left in the stdio buffer.
    if (m_spoolFailed || std::fflush(m_spool.get()) != 0) {
        m_spool.reset();
        platform::ShowMessageBox("Cannot dump " + package + ": the text could not be held on the disk while it was "
                                 "built. " +
                                     CUtil::LoadString(IDS_NOTHING_WRITTEN),
                                 platform::MB_ICONERROR);
        return false;
    }

    // Written whole beside its place and then put there, or not at all.
    const bool written = RunFileGuarded([&] {
        PackageRewriter writer(m_options.textPath);
        writer.SetOutcomeText("The text file was not written.");
        writer.AddFileRange(fileno(m_spool.get()), 0, m_kept);
        writer.Commit();
    });
    m_spool.reset();
    if (!written)
        return false;
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_STATUS_RESET);
    // A dump cut at its budget is still a file written whole: the result is true, with a warning
    // in place of the plain message.
    if (m_stopped)
        platform::ShowMessageBox(CUtil::LoadString(IDS_TASK_COMPLETED) + " The text stops in the entry " + m_dumping +
                                     ": a dump of this package writes at most ten times its size (at least 8 MiB). "
                                     "Its last line says so.",
                                 platform::MB_ICONWARNING);
    else
        platform::ShowMessageBox(CUtil::LoadString(IDS_TASK_COMPLETED), platform::MB_OK);
    return true;
}

namespace {
std::atomic<bool> g_dumpRunning{false};
} // namespace

bool StartParserThread(const ParserOptions& options)
{
    // exchange reads and sets the flag in one step, so of two calls made at once just one sees
    // false and goes on.
    if (g_dumpRunning.exchange(true)) {
        platform::ShowMessageBox("A dump is running already. Try again when it is done.", platform::MB_ICONWARNING);
        return false;
    }
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_CLEAR);
    // The options are captured by value, since the worker may run on after the caller's object is
    // gone.
    const bool started = RunOnThread([options] {
        // The Parser tab's "Scan" waits for the dump: it is offered again however the dump ends.
        struct Done {
            ~Done()
            {
                // Cleared before the post: a scan started as soon as the tab is enabled would
                // otherwise be refused as already running.
                g_dumpRunning = false;
                CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_TOOL_PARSER_VIEW), platform::UWM_PARSER_TOOL_ENABLE,
                                        platform::PackEnable(true));
            }
        } done;
        PackParser(options).Run();
    });
    // Done lives inside the worker, so when no worker starts the flag has to be given back here,
    // or later dumps would be refused.
    if (!started)
        g_dumpRunning = false;
    return started;
}

void RunExternalParser(const ParserOptions& options)
{
    // The pane is cleared even when the check below ends the call without a message.
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_CLEAR);
    if (!CUtil::FileExists(options.packagePath) || !CUtil::GetWnd(platform::IDW_MAIN_FRAME))
        return;
    // The library is not part of this system: asking for it shows why nothing happens.
    CUtil::LoadParserLibrary();
}
