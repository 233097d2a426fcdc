// Every row of every package in every pane, the way a user clicks through a download: each
// package of the corpus and each damaged copy is opened in the main window, every group and type
// node of the tree is chosen, and every row of the item list is selected, so that each item
// reaches every pane its type goes to; for a sample of rows the bottom tabs are switched, so that
// the hidden pages draw it too. Every question is answered No. A pane that stalls on what a
// header claims ends the run, naming the package and the row.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTreeWidgetItem>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/ChildFrame.h"
#include "app/layout/FrameWidgets.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/PaneWalk.h"

namespace {

// The tabs under the tree and the list: the item's page, the hex view, the properties and the
// header, the converter, the log; and those inside the item's pages.
constexpr int kBottomTabs[] = {106, 110, 613, 114};
// Every so many rows of a list, the bottom tabs are switched.
constexpr int kTabSample = 64;
constexpr auto kStall = std::chrono::seconds(5);

class PaneWalkTest : public testsupport::MainWindowTest {
protected:
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Runs the GUI thread until the tree's walk has ended; the watchdog judges how long.
    void AwaitTask()
    {
        while (tree->IsTaskRunning() || window->Progress().IsBusy()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        Settle();
    }

    void Choose(QTreeWidgetItem* node, const std::string& step)
    {
        watchdog->Step(step);
        tree->setCurrentItem(node);
        AwaitTask();
    }

    void SwitchBottomTabs()
    {
        window->setUpdatesEnabled(true);
        app::ChildFrame* frame = window->GetChildFrame(app::MainWindow::FRAME_EDITOR);
        for (const int id : kBottomTabs) {
            app::TabWindow* tabs = frame->FindTabWindow(id);
            if (!tabs)
                continue;
            const int shown = tabs->CurrentPage();
            for (int page = 0; page < tabs->TabCount(); ++page) {
                tabs->SelectTab(page);
                Settle();
                // Drawn at once: the window's own drawing waits for the next sample.
                if (QWidget* shownPage = tabs->ShownPage())
                    shownPage->grab();
            }
            tabs->SelectTab(shown);
        }
        window->setUpdatesEnabled(false);
        Settle();
    }

    // Selects every row the list now shows.
    void SelectEveryRow(const std::string& where)
    {
        const int rows = list->Model().ItemCount();
        selected += rows;
        for (int row = 0; row < rows; ++row) {
            watchdog->Step(where + ", row " + std::to_string(row));
            SelectRow(row);
            Settle();
            if (row % kTabSample == 0)
                SwitchBottomTabs();
        }
    }

    // Every group node (the node of all entries among them) and every type node under it; the
    // rows of each type are selected under the node of all entries, which lists every item once.
    void WalkTree(const std::string& name)
    {
        QTreeWidgetItem* root = tree->topLevelItem(0);
        if (!root)
            return;
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* category = root->child(c);
            const bool allEntries = app::TreeViewPane::NodeData(category) == 0;
            for (int g = 0; g < category->childCount(); ++g) {
                QTreeWidgetItem* group = category->child(g);
                const std::string groupStep = name + ": " + group->text(0).toStdString();
                Choose(group, groupStep);
                for (int t = 0; t < group->childCount(); ++t) {
                    const std::string typeStep = groupStep + " / " + group->child(t)->text(0).toStdString();
                    Choose(group->child(t), typeStep);
                    if (allEntries)
                        SelectEveryRow(typeStep);
                }
            }
        }
    }

    std::unique_ptr<testsupport::Watchdog> watchdog;
    int selected = 0;
};

TEST_F(PaneWalkTest, EveryRowOfEveryPackageReachesEveryPaneWithoutAStallOrAnEscapedError)
{
    testsupport::DecliningInteraction port;
    watchdog = std::make_unique<testsupport::Watchdog>(kStall);
    app::PostInitialLayoutState();
    Settle();
    window->resize(1200, 800);
    window->show();
    // Drawn only for the sample of rows: drawing the window at every step would take most of the
    // walk's time.
    window->setUpdatesEnabled(false);
    const std::vector<testsupport::WalkPackage> packages = testsupport::PaneWalkPackages();
    ASSERT_FALSE(packages.empty());
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const testsupport::WalkPackage& package = packages[i];
#if defined(__SANITIZE_ADDRESS__)
        // Under AddressSanitizer the window walks the packages made here and the damaged copies,
        // of corpus packages too; the corpus's packages as they are, which take eight times as
        // long to walk there, are walked under it by the panes' model walk (tests/panes), and
        // here in the tree without it.
        if (package.name.ends_with(".package"))
            continue;
#endif
        const std::string path = Path("walk-" + std::to_string(i) + ".package");
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(package.bytes.data()),
                             static_cast<qint64>(package.bytes.size())),
                  static_cast<qint64>(package.bytes.size()));
        file.close();
        const std::size_t errorsBefore = port.EscapedErrors().size();
        watchdog->Step(package.name + ": opening");
        if (!tree->LoadPackage(path))
            continue;
        AwaitTask();
        selected = 0;
        WalkTree(package.name);
        if (package.rows >= 0) {
            EXPECT_EQ(selected, package.rows) << package.name;
        }
        const std::vector<std::string> errors = port.EscapedErrors();
        EXPECT_EQ(std::vector<std::string>(errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore), errors.end()),
                  std::vector<std::string>())
            << package.name;
    }
    window->hide();
    watchdog.reset();
}

} // namespace
