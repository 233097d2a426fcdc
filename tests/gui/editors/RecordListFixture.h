#pragma once
// The STR# page's record list and its partner in the main window, shown, each list paired with
// its partner as start-up does, for tests that click rows and the partner's buttons.

#include <QApplication>
#include <QRect>
#include <QTableView>
#include <QTest>

#include "app/ChildFrame.h"
#include "app/editors/RecordListPanes.h"
#include "app/layout/FrameWidgets.h"
#include "tests/gui/MainWindowFixture.h"

namespace testsupport {

class RecordListTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        strings = window->findChild<app::PluginStrView*>();
        editor = window->findChild<app::EditBoxView*>();
        ASSERT_TRUE(strings && editor);
        app::PostInitialLayoutState();
        ShowWindow();
    }
    void TearDown() override
    {
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }
    QPoint CellCentre(int row, int column) const
    {
        return strings->List()->visualRect(strings->Table().index(row, column)).center();
    }
    void ClickCell(int row, int column)
    {
        QTest::mouseClick(strings->List()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(row, column));
        Settle();
    }

    app::PluginStrView* strings = nullptr;
    app::EditBoxView* editor = nullptr;
};

} // namespace testsupport
