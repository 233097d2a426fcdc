// Peak memory and time of selecting the row of a "bomb" of each decoded type, then of Item
// "Split" of it: a package of a few kilobytes whose one item is a RefPack stream that decodes
// to about 16 MB of one record repeated (a CPF counting 0xFFFFFFFF properties, an XML of 4.2
// million elements, a 16 MB CATS or NREF text, 2-byte BCON constants, 20-byte CLST entries,
// 3-byte STR# strings, 4-byte OBJf entries). Selecting measures the current item decoded from
// the package and the pane's fill: the record list's rows and notice on its plain model, the
// XML, CLST and OBJf panes themselves (offscreen, never shown). Split measures the command's
// decoder and the three pieces saved. Each must stay below 200 MB and 2 s. Run each alone
// (--benchmark_filter): a process's peak never goes down.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameCommands.h"
#include "app/MainWindow.h"
#include "app/browser/ItemListPane.h"
#include "app/editors/GridPanes.h"
#include "app/editors/RecordListModel.h"
#include "app/editors/SingleResourcePanes.h"
#include "bench/AnsweringPort.h"
#include "bench/ProcessMemory.h"
#include "bench/TreeFillBench.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "tools/GameDataBuilder.h"
#include "platform/Message.h"
#include "platform/ThreadLauncher.h"
#include "platform/UserInteraction.h"
#include "platform/WindowMessages.h"
#include "resources/Decoders.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"
#include "resources/PackNodeTTAB.h"
#include "resources/PackNodeXML.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"

namespace {

using namespace benchsupport;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kGroup = 0x7F000001;
constexpr std::uint32_t kInstance = 0x1000;
constexpr std::uint32_t kPlainSize = 0xFFFFF0; // about as large as one RefPack block holds
constexpr double kMostMegabytes = 200.0;
constexpr double kMostSeconds = 2.0;

Bytes Le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// head, then unit repeated to fill about kPlainSize, then tail, as one RefPack block: the
// head and a few units as literals, the rest copied from the unit before.
Bytes PackedRepeat(const Bytes& head, const Bytes& unit, const Bytes& tail, std::uint32_t plainSize = kPlainSize)
{
    Bytes prefix = head;
    do
        prefix.insert(prefix.end(), unit.begin(), unit.end());
    while (prefix.size() % 4 != 0);
    testsupport::RefPackWriter writer;
    for (std::size_t at = 0; at < prefix.size(); at += 112)
        writer.LiteralRun(Bytes(prefix.begin() + static_cast<std::ptrdiff_t>(at),
                                prefix.begin() + static_cast<std::ptrdiff_t>(std::min(prefix.size(), at + 112))));
    const std::uint64_t room = plainSize - prefix.size() - tail.size();
    std::uint32_t left = static_cast<std::uint32_t>(room - room % unit.size());
    const auto distance = static_cast<std::uint32_t>(unit.size());
    while (left > 0) {
        const std::uint32_t copy = left >= 1028 + 5 || left <= 1028 ? std::min<std::uint32_t>(left, 1028) : left - 5;
        writer.LongCopy({}, copy, distance);
        left -= copy;
    }
    const std::size_t whole = tail.size() - tail.size() % 4;
    if (whole > 0)
        writer.LiteralRun(Bytes(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(whole)));
    writer.Stop(Bytes(tail.begin() + static_cast<std::ptrdiff_t>(whole), tail.end()));
    return writer.Block();
}

Bytes NameField()
{
    Bytes field(64, 0);
    const std::string name = "bomb";
    std::copy(name.begin(), name.end(), field.begin());
    return field;
}

struct Bomb {
    std::uint32_t type;
    Bytes packed;
};

Bomb MakeBomb(const std::string& kind)
{
    if (kind == "CPF")
        return {0xEBCF3E27, PackedRepeat(Join({Le32(cpf::kSignature), {2, 0}, Le32(0xFFFFFFFF)}),
                                         Join({Le32(cpf::kTypeBool), Le32(0), {1}}), {})};
    if (kind == "XML")
        return {0xEBFEE33F, PackedRepeat(Text("<?xml version=\"1.0\"?><r>"), Text("<a/>"), Text("</r>"))};
    if (kind == "XML value") // one value of 16 MB
        return {0xEBFEE33F, PackedRepeat(Text("<?xml version=\"1.0\"?><r><a type=\"0x0B8BEA18\" key=\"k\">"),
                                         Text("v"), Text("</a></r>"))};
    if (kind == "CATS")
        return {0x43415453, PackedRepeat(NameField(), Text("a"), {0})};
    if (kind == "NREF")
        return {0x4E524546, PackedRepeat({}, Text("a"), {})};
    if (kind == "BCON")
        return {0x42434F4E, PackedRepeat(Join({NameField(), {0xFF, 0x7F}}), {1, 0}, {})};
    if (kind == "CLST")
        return {0xE86B1EEF, PackedRepeat({}, Join({Le32(0x42484156), Le32(kGroup), Le32(0x1001), Le32(0), Le32(64)}), {})};
    if (kind == "STR#")
        return {0x53545223, PackedRepeat(Join({NameField(), {0xFD, 0xFF, 0xFF, 0xFF}}), {1, 0, 0}, {})};
    if (kind == "BHAV" || kind == "BHAV honest") {
        // The header counts one instruction, the body holds 730,000; the honest tree counts
        // as many as it holds, the most a header can count.
        const bool honest = kind == "BHAV honest";
        const Bytes head = Join({NameField(), {0x07, 0x80}, honest ? Bytes{0xFF, 0xFF} : Bytes{1, 0}, Bytes(8, 0)});
        const Bytes instruction = {0x02, 0x00, 0xFD, 0xFF, 0xFE, 0xFF, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        if (honest)
            return {0x42484156, PackedRepeat(head, instruction, {}, static_cast<std::uint32_t>(head.size() + 0xFFFF * instruction.size()))};
        return {0x42484156, PackedRepeat(head, instruction, {})};
    }
    if (kind == "TTAB") {
        const Bytes interaction = Join({Bytes(46, 1), Le32(0), Le32(0)});
        return {0x54544142, PackedRepeat(Join({NameField(), Le32(0xFFFFFFFF), Le32(0x54), Le32(0), {0, 0}}),
                                         interaction, Join({Le32(4), Text("bomb")}))};
    }
    if (kind == "TPRP")
        return {0x54505250, PackedRepeat(Join({NameField(), Le32(0x54505250), Le32(0), Le32(1), Le32(0xFFFF)}),
                                         {1, 'l'}, Bytes(13, 0))};
    if (kind == "TRCN")
        return {0x5452434E, PackedRepeat(Join({NameField(), Le32(0x5452434E), Le32(0), Le32(0), Le32(0xFFFFFFFF)}),
                                         Bytes(15, 0), {})};
    if (kind == "OBJD")
        return {0x4F424A44, PackedRepeat(NameField(), {0}, {})};
    if (kind == "GLOB")
        return {0x474C4F42, PackedRepeat(NameField(), Text("a"), {0})};
    if (kind == "TTAB honest") {
        // As many interactions as are read of a table, the most files its selection writes.
        const Bytes head = Join({NameField(), Le32(0xFFFFFFFF), Le32(0x54), Le32(0), {0, 0}});
        const Bytes interaction = Join({Bytes(46, 1), Le32(0), Le32(0)});
        const Bytes tail = Join({Le32(4), Text("bomb")});
        return {0x54544142, PackedRepeat(head, interaction, tail,
                                         static_cast<std::uint32_t>(head.size() + ttab::kMostInteractions * interaction.size() + tail.size()))};
    }
    if (kind == "OBJf") {
        Bytes head = NameField();
        head.resize(76, 0);
        return {0x4F424A66, PackedRepeat(Join({head, Le32(0xFFFFFFFF)}), {0x00, 0x10, 0x01, 0x10}, {})};
    }
    return {0, {}};
}

// The pane of the type fills itself from the current item; rows, the rows it shows.
void ShowPane(const std::string& kind, std::uint32_t type, PackItemTemp& current, std::size_t& rows)
{
    platform::Message show(platform::UWM_SHOW_ITEM, platform::PackShowItem({type, 0}).wParam, 0);
    if (kind == "CPF" || kind == "XML" || kind == "XML value") {
        PackNodeCPF cpf;
        PackNodeXML xml;
        app::PluginXMLForm pane(current, cpf, xml, nullptr);
        pane.HandleMessage(show);
        rows = static_cast<std::size_t>(pane.Rows()->rowCount() > 0 ? pane.Rows()->rowCount(pane.Rows()->index(0, 0)) : 0);
        return;
    }
    if (kind == "CLST") {
        app::PluginCLST pane(current);
        pane.HandleMessage(show);
        rows = static_cast<std::size_t>(pane.TextEdit()->blockCount());
        return;
    }
    if (kind == "OBJf") {
        PackNodeOBJf decoder;
        app::PluginOBJfList pane(current, decoder);
        pane.HandleMessage(show);
        rows = static_cast<std::size_t>(decoder.GetRecordCount(0));
        return;
    }
    // The record list: every row's texts, as scrolling through or "Save List" reads them.
    PackNodeSTR str;
    PackNodeTPRP tprp;
    PackNodeTRCN trcn;
    PackNodeBCON bcon;
    PackNodeNREF nref;
    PackNodeCATS cats;
    PackNodeOBJD objd;
    app::RecordListModel records(app::RecordDecoders{&str, &tprp, &trcn, &bcon, &nref, &cats, &objd}, current);
    const std::uint32_t listType = kind == "STR#" ? app::restypes::kSTR : type;
    records.SetType(listType);
    records.Bind();
    const std::string notice = records.CountClaim();
    const int columns = static_cast<int>(app::RecordListModel::ColumnsFor(listType).size());
    std::vector<app::RecordRow> shown;
    for (int row = 0; row < records.RowCount(); ++row)
        if (auto texts = records.Row(row, columns))
            shown.push_back(std::move(*texts));
    rows = shown.size();
}

// Opens the package in each run with the row listed, then measures the peak growth and time
// of step on the row selected.
void Measure(benchmark::State& state, const std::string& kind,
             const std::function<const char*(std::uint32_t type, PackItemTemp& current, std::size_t& rows)>& step)
{
    OffscreenApplication();
    QTemporaryDir folder;
    const std::string path = folder.filePath("bomb.package").toStdString();
    const Bomb bomb = MakeBomb(kind);
    if (bomb.packed.empty()) {
        state.SkipWithError(("no resource of too many records is made for " + kind).c_str());
        return;
    }
    if (!testsupport::PackageBuilder().Add(bomb.type, kGroup, kInstance, bomb.packed).WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    double growthMB = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        PackFile package;
        package.DisableProgress();
        if (!package.OpenPackage(path, false) || package.LoadAllItems(0, bomb.type, kGroup, kInstance, false) != 1) {
            state.SkipWithError("cannot open the package");
            return;
        }
        const char* failure = nullptr;
        const double cpuBefore = CpuSeconds();
        const auto run = RunMeasured([&] {
            PackItemTemp current;
            current.SetPackFile(&package);
            failure = current.LoadRow(0) ? step(bomb.type, current, rows) : "the row cannot be selected";
        });
        if (!run || failure) {
            state.SkipWithError(run ? failure : "the peak resident size cannot be reset");
            return;
        }
        growthMB = run->growthMB;
        seconds = run->seconds;
        cpuSeconds = CpuSeconds() - cpuBefore;
    }
    state.counters["packed_KB"] = static_cast<double>(bomb.packed.size()) / 1024.0;
    state.counters["peak_growth_MB"] = growthMB;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["seconds"] = seconds;
    state.counters["cpu_seconds"] = cpuSeconds;
    state.counters["rows"] = static_cast<double>(rows);
    const bool below = static_cast<double>(PeakResidentKilobytes()) / 1024.0 < kMostMegabytes &&
                       seconds < kMostSeconds && cpuSeconds < kMostSeconds;
    state.SetLabel(below ? "below 200 MB and 2 s" : "AT OR ABOVE 200 MB and 2 s");
}

void BM_SelectBomb(benchmark::State& state, const std::string& kind)
{
    Measure(state, kind, [&kind](std::uint32_t type, PackItemTemp& current, std::size_t& rows) -> const char* {
        ShowPane(kind, type, current, rows);
        return nullptr;
    });
}

// Item "Split" of the row: the command's decoder of the type, and its pieces saved each to a
// file. A type that is not split is refused with a box.
void BM_SplitBomb(benchmark::State& state, const std::string& kind)
{
    QTemporaryDir pieces;
    const auto port = std::make_shared<AnsweringPort>([folder = pieces.path().toStdString(), n = 0]() mutable {
        return folder + "/piece" + std::to_string(n++) + ".splitted";
    });
    const auto previous = platform::SetUserInteraction(port);
    Measure(state, kind, [&port](std::uint32_t type, PackItemTemp& current, std::size_t& rows) -> const char* {
        const std::unique_ptr<PackNode> node = app::LoadSplitPieces(type, current);
        if (!node) // not split: the command says so
            return nullptr;
        node->SavePiecesAs();
        rows = static_cast<std::size_t>(node->GetRecordCount(0));
        return port->FilesChosen() > 0 && port->Boxes() == 0 ? nullptr : "the pieces were not saved";
    });
    platform::SetUserInteraction(previous);
}

// The program's own list of decoders, each over a bomb of its kind: the row selected (its
// decoder reads it) and stored back. A decoder added to the list without a bomb above fails
// its run, so it is measured too.
void BM_DecodeBomb(benchmark::State& state, const std::string& kind)
{
    Measure(state, kind, [](std::uint32_t, PackItemTemp& current, std::size_t& rows) -> const char* {
        const auto node = decoders::NewDecoderForItem(current);
        if (!node)
            return "no decoder reads the row";
        node->LoadNode(&current);
        for (int list = 0; list < node->GetListCount(); ++list)
            rows += static_cast<std::size_t>(node->GetRecordCount(list));
        return node->StoreNode(false, false) ? nullptr : "the item was not stored";
    });
}

const bool kSweepRegistered = [] {
    for (const decoders::DecoderKind& kind : decoders::DecoderKinds())
        benchmark::RegisterBenchmark((std::string("BM_DecodeBomb/") + kind.name).c_str(), BM_DecodeBomb,
                                     std::string(kind.name))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

// Selecting a TTAB row: the frame's decoder bound and its pieces extracted into a folder, the
// files written on their worker. Beside it the honest table of as many interactions as are read.
// Answers the folder question with one folder.
class FolderPort final : public AnsweringPort {
public:
    explicit FolderPort(std::string folder) : AnsweringPort([] { return std::string(); }), m_folder(std::move(folder)) {}
    std::optional<std::string> ChooseFolder() override { return m_folder; }

private:
    std::string m_folder;
};

void BM_SelectTtabAndExtract(benchmark::State& state, const std::string& kind)
{
    QTemporaryDir pieces;
    const auto port = std::make_shared<FolderPort>(pieces.path().toStdString());
    const auto previous = platform::SetUserInteraction(port);
    Measure(state, kind, [](std::uint32_t, PackItemTemp& current, std::size_t& rows) -> const char* {
        PackNodeTTAB ttab;
        ttab.LoadNodeIfItem(&current);
        ttab.ExtractPieces();
        platform::ThreadLauncher::Instance().JoinAll();
        rows = static_cast<std::size_t>(ttab.GetRecordCount(0));
        return nullptr;
    });
    platform::SetUserInteraction(previous);
}
BENCHMARK_CAPTURE(BM_SelectTtabAndExtract, Bomb, std::string("TTAB"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SelectTtabAndExtract, Honest, std::string("TTAB honest"))->Unit(benchmark::kMillisecond)->Iterations(1);

#define MORVEK_BOMB(kind, name)                                                                                        \
    BENCHMARK_CAPTURE(BM_SelectBomb, name, std::string(kind))->Unit(benchmark::kMillisecond)->Iterations(1);           \
    BENCHMARK_CAPTURE(BM_SplitBomb, name, std::string(kind))->Unit(benchmark::kMillisecond)->Iterations(1)

MORVEK_BOMB("CPF", Cpf);
MORVEK_BOMB("XML", Xml);
MORVEK_BOMB("CATS", Cats);
MORVEK_BOMB("NREF", Nref);
MORVEK_BOMB("BCON", Bcon);
MORVEK_BOMB("CLST", Clst);
MORVEK_BOMB("STR#", Str);
MORVEK_BOMB("OBJf", Objf);
BENCHMARK_CAPTURE(BM_SelectBomb, XmlValue, std::string("XML value"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SplitBomb, Bhav, std::string("BHAV"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SplitBomb, BhavHonest, std::string("BHAV honest"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_DecodeBomb, BhavHonest, std::string("BHAV honest"))->Unit(benchmark::kMillisecond)->Iterations(1);

// morvek-gamedata over 1,314 global trees: sharing one block that decodes to a tree of
// 730,000 instructions, beside as many honest trees each in its own block.
void BM_GameDataOfGlobalTrees(benchmark::State& state, bool shared)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("trees.package").toStdString();
    testsupport::PackageBuilder package;
    const Bomb bomb = MakeBomb("BHAV");
    const Bomb honest = MakeBomb("BHAV honest");
    constexpr std::uint32_t kTrees = 1314;
    if (shared) {
        package.Add(bomb.type, 0x7FD46CD0, 0x100, bomb.packed);
        for (std::uint32_t tree = 1; tree < kTrees; ++tree)
            package.AddEntryOnly(bomb.type, 0x7FD46CD0, 0x100 + tree, testsupport::PackageBuilder::HeaderSize,
                                 static_cast<std::uint32_t>(bomb.packed.size()));
    } else {
        for (std::uint32_t tree = 0; tree < kTrees; ++tree)
            package.Add(honest.type, 0x7FD46CD0, 0x100 + tree, honest.packed);
    }
    if (!package.WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    double seconds = 0;
    double cpuSeconds = 0;
    double growthMB = 0;
    std::size_t skipped = 0;
    std::string named;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        const auto run = RunMeasured([&] {
            const auto report = gamedatabuild::BuildGameData({path}, folder.filePath("data").toStdString());
            skipped = report.skipped.size();
            for (const std::string& line : report.written)
                if (line.find("global-bhav-names") != std::string::npos)
                    named = line;
        });
        if (!run) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        seconds = run->seconds;
        growthMB = run->growthMB;
        cpuSeconds = CpuSeconds() - cpuBefore;
    }
    state.counters["file_KB"] = static_cast<double>(package.Build().size()) / 1024.0;
    state.counters["peak_growth_MB"] = growthMB;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["seconds"] = seconds;
    state.counters["cpu_seconds"] = cpuSeconds;
    state.counters["skipped"] = static_cast<double>(skipped);
    state.SetLabel(std::string(cpuSeconds < 10 && static_cast<double>(PeakResidentKilobytes()) / 1024.0 < kMostMegabytes
                                   ? "below 200 MB and 10 s"
                                   : "AT OR ABOVE 200 MB and 10 s") +
                   "; " + named);
}
BENCHMARK_CAPTURE(BM_GameDataOfGlobalTrees, SharedBlock, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_GameDataOfGlobalTrees, Honest, false)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
