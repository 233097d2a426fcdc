#pragma once
// The BHAV editor's pages as a test reads and drives them in the main window: the page chosen
// with a click on its tab, the flow tree's lines and the label grid's rows as shown.

#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/MainWindow.h"
#include "app/bhav/ItemTreeView.h"
#include "app/bhav/PluginBHAVTPRP.h"
#include "app/layout/FrameWidgets.h"
#include "tests/gui/TestApplication.h"

namespace testsupport {

inline constexpr int kBhavTabs = 114; // the BHAV page's "List" (0), "Tree" (1) and "Label" (2)

// A click on the page's tab.
inline void ShowBhavPage(app::MainWindow& window, int page)
{
    app::TabWindow* tabs = window.GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(kBhavTabs);
    ASSERT_NE(tabs, nullptr);
    QTabBar* strip = tabs->Strip();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(page).center());
    Settle();
    ASSERT_EQ(tabs->CurrentPage(), page);
}

// The flow tree's lines in the order shown with every node open, each with its depth.
inline std::vector<std::string> FlowLines(const app::ItemTreeView& flow)
{
    std::vector<std::string> lines;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = flow.Tree()->topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(flow.Tree()->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* node = stack.back();
        stack.pop_back();
        lines.push_back(std::to_string(app::FlowTreeControl::DepthOf(node)) + " " + node->text(0).toStdString());
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.push_back(node->child(i));
    }
    return lines;
}

// The label grid's rows, title row first: number, parameter label, local label.
inline std::vector<std::vector<std::string>> LabelRows(const app::PluginBHAVTPRPList& labels)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < labels.Cells().RowCount(); ++row)
        rows.push_back({labels.Cells().GetItemText(row, 0), labels.Cells().GetItemText(row, 1),
                        labels.Cells().GetItemText(row, 2)});
    return rows;
}

} // namespace testsupport
