// The instruction list's edits in the main window, as the user makes them, on a tree of 65,535
// instructions in format 0x8002 (12-byte records, byte targets) beside the same tree in 0x8007:
// the package opened in a window of 1600 x 900 (the grid's link column in view), its tree
// shown, the instruction in the middle clicked in the grid, then one after the other "Clr" of
// its operands, "Move" of it 16 places on, "Del" of the instruction then selected and "Del" of
// two rows chosen together (Del2). Each edit is timed from its click until the window has shown
// the result (the grid, its lines, the fields and the flow tree), in processor seconds. Every
// edit must stay below 1 s, and near the 0x8007 figure.
//
// The first 252 instructions form a chain (each true target is the next one), the others end
// the tree (True, else Error): no edit of the middle renumbers a target. In a tree this long
// the exits are below the count, so they read as jumps above the view: a byte format's always
// (FD to FF), 0x8007's (FFFC to FFFE) until Del2 leaves 65,532. lines_in_view counts the
// segments the geometry gives after the chain.
//
// Release, six runs, processor seconds per edit, Clr / Move / Del / Del2:
//   0x8002: 0.016-0.021 / 0.08-0.12 / 0.08-0.13 / 0.08-0.14
//   0x8007: 0.019-0.025 / 0.08-0.13 / 0.08-0.13 / 0.08-0.13
// Two paints an edit. While each drew every line the geometry gives (65,548 with 0x8002), as
// often as it gives it: 0x8002 0.26-0.41 / 0.57-0.71 / 0.59-0.83 / 0.61-0.88, 0x8007 the same
// until Del2 leaves its exits past its count (0.08-0.12). Each crossing lane is now drawn once.
#include <benchmark/benchmark.h>

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/PluginBHAVForm.h"
#include "bench/AnsweringPort.h"
#include "bench/ProcessMemory.h"
#include "bench/TreeFillBench.h"
#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackItemTemp.h"
#include "platform/Profile.h"
#include "platform/UserInteraction.h"
#include "resources/BhavDescription.h"
#include "resources/PackMap.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"

namespace {

using namespace benchsupport;
using app::ItemEdit;

constexpr std::uint32_t kInstance = 0x1000;
constexpr int kCount = 0xFFFF;
constexpr int kChain = 0xFC;
constexpr int kMiddle = 0x7FFF;
constexpr int kMoveBy = 0x10;
constexpr double kMostSeconds = 1.0;

std::vector<std::uint8_t> TreeIn(std::uint16_t format)
{
    std::vector<testsupport::BhavNode> nodes(kCount);
    for (int i = 0; i < kCount; ++i) {
        testsupport::BhavNode& node = nodes[static_cast<std::size_t>(i)];
        node.opcode = 0x0002;
        node.trueTarget = static_cast<std::uint16_t>(i < kChain ? i + 1 : 0xFFFD);
        node.falseTarget = 0xFFFC;
        // Operands for the Clr to clear.
        node.operands = {static_cast<std::uint8_t>(i), 0, 1, 0, 0, 0x01, 0x08, 0x07};
    }
    return testsupport::BhavTreeIn("List edits", {.format = format}, nodes);
}

enum Edit { kClr, kMove, kDel, kDel2, kEdits };
constexpr const char* kEditNames[kEdits] = {"Clr_s", "Move_s", "Del_s", "Del2_s"};

void Run(benchmark::State& state, std::uint16_t format)
{
    OffscreenApplication();
    QTemporaryDir folder;
    platform::SetProfileFolder(folder.filePath("profile").toStdString());
    const std::string path = folder.filePath("tree.package").toStdString();
    testsupport::PackageBuilder package;
    package.Add(kFillType, kFillGroup, kInstance, TreeIn(format));
    if (!package.WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    const auto port = std::make_shared<AnsweringPort>([] { return std::string(); });
    const auto previous = platform::SetUserInteraction(port);
    bhavtext::InstallBhavDescriber();
    PackMap::BuildNameMaps();
    double seconds[kEdits] = {};
    int left = -1;
    int links = -1;
    for (auto _ : state) {
        FramedWindow framed(1600, 900);
        app::MainWindow& window = framed.window;
        auto* editor = window.findChild<ItemEdit*>();
        auto* form = window.findChild<app::PluginBHAVForm*>();
        if (!editor || !form || !framed.ListFillType(path)) {
            state.SkipWithError("the package was not opened");
            break;
        }
        framed.SelectRow(0);
        if (form->Cells().RowCount() != kCount + 1) {
            state.SkipWithError("the tree was not shown");
            break;
        }
        const auto click = [&](int instruction) {
            form->Grid()->setCurrentIndex(form->Grid()->Model().index(instruction + 1, 1));
            framed.Settle();
        };
        const auto timed = [&](Edit edit, int button) {
            const double start = CpuSeconds();
            editor->Button(button)->click();
            framed.Settle();
            seconds[edit] = CpuSeconds() - start;
        };
        click(kMiddle);
        timed(kClr, ItemEdit::IDC_CLEAR);
        QLineEdit& moveTarget = *editor->Edit(ItemEdit::IDC_MOVE_TARGET);
        moveTarget.setText(QString::fromStdString(CUtil::FormatText("%X", kMiddle + kMoveBy)));
        emit moveTarget.textEdited(moveTarget.text());
        timed(kMove, ItemEdit::IDC_MOVE);
        click(kMiddle);
        timed(kDel, ItemEdit::IDC_DELETE);
        click(kMiddle);
        form->Grid()->selectionModel()->select(form->Grid()->Model().index(kMiddle + 3, 1),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        framed.Settle();
        timed(kDel2, ItemEdit::IDC_DELETE);
        left = form->Cells().RowCount() - 1;
        links = static_cast<int>(form->LinksInView().size());
        // The window closes without asking to save.
        window.CurrentItem().SetDirty(false);
    }
    platform::SetUserInteraction(previous);
    PackMap::ReleaseMaps();
    SetBhavDescriber({});
    double most = 0;
    for (int edit = 0; edit < kEdits; ++edit) {
        state.counters[kEditNames[edit]] = seconds[edit];
        most = std::max(most, seconds[edit]);
    }
    // Three instructions deleted, and nothing refused.
    state.counters["instructions_left"] = left;
    state.counters["boxes"] = port->Boxes();
    state.counters["lines_in_view"] = links;
    state.SetLabel(most < kMostSeconds ? "every edit below 1 s" : "AN EDIT AT OR ABOVE 1 S");
}

const bool kRegistered = [] {
    for (const std::uint16_t format : {std::uint16_t{0x8002}, std::uint16_t{0x8007}})
        benchmark::RegisterBenchmark(CUtil::FormatText("BM_ListEditChain/%04X", unsigned{format}).c_str(), Run, format)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

} // namespace
