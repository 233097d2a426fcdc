// The instruction grid's figures, drawn offscreen at a device pixel ratio of 1: filling its rows
// for a tree of 1,000 and of 65,535 instructions, against describing the same 1,000 lines alone,
// and painting the grid with its flow lines scrolled to the middle of the tree; and showing the
// whole tree as the BHAV page does: the grid, its lines in view and the "Tree" page's flow tree.
//
// The tree is a 0x8007 BHAV of the package's own group: half its instructions are expressions,
// a quarter call private trees of the open package (the main frame's, in memory: the look-ups
// find their names there), a quarter are other primitives; no label packages are set. Every
// true target is the next instruction (the last returns true), every false target jumps one to
// eight instructions back.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/bhav/ItemTreeView.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/browser/ItemListPane.h" // before the fill bench's window, which needs it whole
#include "bench/TreeFillBench.h"
#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "platform/DataFolder.h"
#include "platform/MessageTarget.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/BhavDescription.h"
#include "resources/LookupCache.h"
#include "resources/PackMap.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackSys.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"

namespace {

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kOwnGroup = 0xFFFFFFFF;
constexpr std::uint32_t kTreeInstance = 0x1000;
constexpr int kCalledTrees = 64;
constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 768;

std::vector<testsupport::BhavNode> Instructions(int count)
{
    std::mt19937 random(20261215);
    std::vector<testsupport::BhavNode> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    static constexpr std::uint16_t kOthers[] = {0x00, 0x07, 0x08, 0x0B, 0x0C, 0x11, 0x16, 0x1B};
    static constexpr std::uint8_t kOwners[] = {0x00, 0x01, 0x07, 0x08, 0x09, 0x19};
    for (int i = 0; i < count; ++i) {
        testsupport::BhavNode node;
        for (auto& b : node.operands)
            b = static_cast<std::uint8_t>(random() & 0x0F);
        switch (i % 4) {
        case 0:
        case 2:
            node.opcode = 0x02;
            node.operands[5] = static_cast<std::uint8_t>(random() % 0x16); // the operator
            node.operands[6] = kOwners[random() % std::size(kOwners)];
            node.operands[7] = kOwners[random() % std::size(kOwners)];
            break;
        case 1:
            node.opcode = static_cast<std::uint16_t>(kTreeInstance + 1 + random() % kCalledTrees);
            break;
        default: node.opcode = kOthers[random() % std::size(kOthers)]; break;
        }
        node.trueTarget = static_cast<std::uint16_t>(i + 1 < count ? i + 1 : 0xFFFD);
        node.falseTarget = static_cast<std::uint16_t>(i > 0 ? std::max(0, i - 1 - i % 8) : 0);
        nodes.push_back(node);
    }
    return nodes;
}

// The main frame as the describer's look-ups see it: its open package, on its own thread.
class FrameWithPackage : public platform::MessageTarget, public OpenPackageOwner {
public:
    bool Exists() const override { return true; }
    bool Post(platform::Message) override { return true; }
    platform::LRESULT Send(platform::Message&) override { return 0; }
    PackFile* OpenPackageForCallingThread() override
    {
        return std::this_thread::get_id() == m_owner ? &package : nullptr;
    }
    PackFile package;

private:
    std::thread::id m_owner = std::this_thread::get_id();
};

// The package, the open frame and the grid of a tree of that many instructions, shown with a
// viewport of 1024 x 768.
class GridBench {
public:
    explicit GridBench(int count)
    {
        benchsupport::OffscreenApplication();
        platform::SetProfileFolder(m_folder.filePath("profile").toStdString());
        platform::SetDataFolder(m_folder.filePath("data").toStdString());
        PackSys::ResetSharedPackages();
        PackMap::BuildNameMaps();
        bhavtext::InstallBhavDescriber();
        const std::string path = m_folder.filePath("grid.package").toStdString();
        testsupport::PackageBuilder builder;
        builder.Add(kBHAV, kOwnGroup, kTreeInstance, testsupport::BhavTreeOf("The tree", Instructions(count)));
        for (int t = 1; t <= kCalledTrees; ++t)
            builder.Add(kBHAV, kOwnGroup, kTreeInstance + static_cast<std::uint32_t>(t),
                        testsupport::BhavTree("Called tree " + std::to_string(t), {0x0002}));
        if (!builder.WriteTo(path) || !m_frame->package.OpenPackage(path, false) ||
            m_frame->package.LoadAllItems(0, kBHAV, kOwnGroup, kTreeInstance, false) < 1)
            return;
        static_cast<PackItem&>(m_current) = *m_frame->package.GetItemAt(0);
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, m_frame);
        m_form = std::make_unique<app::PluginBHAVForm>(m_current, m_decoder);
        m_form->resize(kViewWidth, kViewHeight);
        m_form->show();
        QCoreApplication::processEvents();
        const QSize viewport = m_form->Grid()->viewport()->size();
        m_form->resize(m_form->size() + QSize(kViewWidth, kViewHeight) - viewport);
        QCoreApplication::processEvents();
        m_ready = m_form->Grid()->viewport()->size() == QSize(kViewWidth, kViewHeight) &&
                  m_form->devicePixelRatioF() == 1.0;
    }
    ~GridBench()
    {
        m_flow.reset();
        m_form.reset();
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
        SetBhavDescriber({});
        PackMap::ReleaseMaps();
        PackSys::ResetSharedPackages();
        LookupCache::Clear();
        platform::SetDataFolder({});
    }
    bool Ready() const { return m_ready; }
    app::PluginBHAVForm& Form() { return *m_form; }
    // The "Tree" page, made at the first call.
    app::ItemTreeView& Flow()
    {
        if (!m_flow)
            m_flow = std::make_unique<app::ItemTreeView>(m_decoder);
        return *m_flow;
    }
    PackNodeBHAV& Decoder() { return m_decoder; }
    PackItemTemp& Current() { return m_current; }

    // What the frame's dispatch sends the grid when the tree is selected.
    void Show()
    {
        const auto shown = platform::PackShowItem({kBHAV, 0});
        platform::Message message(platform::UWM_SHOW_ITEM, shown.wParam, shown.lParam);
        m_form->HandleMessage(message);
    }
    void ScrollToMiddle()
    {
        QCoreApplication::processEvents();
        QScrollBar& bar = *m_form->Grid()->verticalScrollBar();
        bar.setValue((bar.minimum() + bar.maximum()) / 2);
        QCoreApplication::processEvents();
    }
    int Rows() const { return m_form->Cells().RowCount() - 1; }

private:
    QTemporaryDir m_folder;
    std::shared_ptr<FrameWithPackage> m_frame = std::make_shared<FrameWithPackage>();
    PackItemTemp m_current;
    PackNodeBHAV m_decoder;
    std::unique_ptr<app::PluginBHAVForm> m_form;
    std::unique_ptr<app::ItemTreeView> m_flow;
    bool m_ready = false;
};

// The bench of the run's tree size, with the tree shown and scrolled to its middle when asked;
// none (the run skipped) when it could not be set up.
std::unique_ptr<GridBench> ReadyBench(benchmark::State& state, bool showTree)
{
    auto bench = std::make_unique<GridBench>(static_cast<int>(state.range(0)));
    if (!bench->Ready()) {
        state.SkipWithError("the grid could not be set up");
        return nullptr;
    }
    if (showTree) {
        bench->Show();
        bench->ScrollToMiddle();
    }
    return bench;
}

void BM_FillInstructionGrid(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const auto made = ReadyBench(state, true);
    if (!made)
        return;
    GridBench& bench = *made;
    for (auto _ : state) {
        bench.Show();
        state.PauseTiming();
        if (bench.Rows() != count) {
            state.SkipWithError("the rows were not filled");
            return;
        }
        bench.ScrollToMiddle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FillInstructionGrid)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);

// The describer's lines of the same tree of 1,000, in the same program.
void BM_DescribeTree(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const auto bench = ReadyBench(state, false);
    if (!bench)
        return;
    PackNodeBHAV tree;
    tree.LoadNode(&bench->Current());
    std::size_t characters = 0;
    for (auto _ : state)
        for (int i = 0; i < tree.GetInstructionCount(); ++i)
            characters += tree.DescribeInstruction(i).size();
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DescribeTree)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PaintInstructionGrid(benchmark::State& state)
{
    const auto bench = ReadyBench(state, true);
    if (!bench)
        return;
    const std::size_t links = bench->Form().LinksInView().size();
    if (links == 0) {
        state.SkipWithError("no lines in view");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(bench->Form().grab());
    state.counters["segments_in_view"] = static_cast<double>(links);
}
BENCHMARK(BM_PaintInstructionGrid)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);

// The tree shown as a command leaves it: the grid filled, the lines in view worked out as the
// next paint draws them, and the flow tree rebuilt.
void BM_ShowTree(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const auto made = ReadyBench(state, true);
    if (!made)
        return;
    GridBench& bench = *made;
    app::ItemTreeView& flow = bench.Flow();
    std::size_t links = 0;
    for (auto _ : state) {
        bench.Show();
        links = bench.Form().LinksInView().size();
        const auto shown = platform::PackShowItem({kBHAV, 0});
        platform::Message message(platform::UWM_SHOW_ITEM, shown.wParam, shown.lParam);
        flow.HandleMessage(message);
        state.PauseTiming();
        if (bench.Rows() != count || links == 0 || flow.Tree()->topLevelItemCount() != 1) {
            state.SkipWithError("the tree was not shown");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["segments_in_view"] = static_cast<double>(links);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ShowTree)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond)->UseRealTime();

// The "Tree" page after a label "Save", as the page meets it: shown, every row open, every line
// naming labels (a parameter's and a local's), and one label changed. The rows keep their
// places and read their texts again; the page measures its column once for all of them.
void BM_TreeAfterLabelSave(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const auto made = ReadyBench(state, false);
    if (!made)
        return;
    GridBench& bench = *made;
    std::string label = "param 0";
    SetBhavDescriber([&label](const BhavInstructionContext& context) {
        return CUtil::FormatText("op %X (%s, local 1)", unsigned{context.opcode}, label);
    });
    bench.Show(); // the grid loads the tree the page is built from
    app::ItemTreeView& flow = bench.Flow();
    flow.resize(kViewWidth, kViewHeight);
    flow.show();
    QCoreApplication::processEvents();
    const auto shown = platform::PackShowItem({kBHAV, 0});
    platform::Message show(platform::UWM_SHOW_ITEM, shown.wParam, shown.lParam);
    flow.HandleMessage(show);
    flow.Tree()->expandAll();
    QCoreApplication::processEvents();
    if (flow.Tree()->topLevelItemCount() != 1) {
        state.SkipWithError("the tree was not shown");
        return;
    }
    int saves = 0;
    for (auto _ : state) {
        label = "param " + std::to_string(++saves);
        platform::Message saved(platform::UWM_SHOW_ITEM, 0x54505250, 0); // the labels' page showed its TPRP
        flow.HandleMessage(saved);
        QCoreApplication::processEvents();
    }
    const QString expected = QString::fromStdString(label);
    if (!flow.Tree()->topLevelItem(0)->text(0).contains(expected))
        state.SkipWithError("the rows did not read the saved label");
    int rows = 0, open = 0;
    for (QTreeWidgetItemIterator it(flow.Tree()); *it; ++it) {
        ++rows;
        open += (*it)->isExpanded() ? 1 : 0;
    }
    state.counters["rows"] = rows;
    state.counters["open_rows"] = open;
    state.SetItemsProcessed(state.iterations() * count);
}
// One save, RelWithDebInfo, offscreen, every row open: 500 instructions (1,001 rows) 15.9-17.8 ms
// wall, 15.0-16.5 ms CPU; 2,000 (4,001 rows) 21.9-26.1 ms wall, 20.4-21.8 ms CPU. While each row
// made the page measure its column again, the window held 1.8 s / 4.9 s in the release build.
BENCHMARK(BM_TreeAfterLabelSave)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
