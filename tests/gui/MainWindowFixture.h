#pragma once
// A test of the main window as the program has it: the window registered as the main frame
// (its progress codes recorded on the way), its tree and list, and waits that run the GUI
// thread until a walk of the tree has ended.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/browser/ItemInfoPanes.h"
#include "app/browser/ItemListPane.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "app/browser/TreeViewPane.h"
#include "app/CommandIds.h"
#include "app/FrameCommands.h"
#include "core/files/FileWriteClaim.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "tests/gui/TestApplication.h"

namespace testsupport {

class MainWindowTest : public GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        window = std::make_unique<app::MainWindow>(recent);
        frameTarget = std::make_shared<platform::QtWindowTarget>(window.get(), [this](platform::Message& message) {
            if (message.Id() == platform::UWM_BLOCKING_PROGRESS) {
                std::lock_guard lock(codesMutex);
                codes.push_back(platform::UnpackProgress(message.WParam()));
            }
            return window->HandleMessage(message);
        });
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frameTarget);
        tree = window->Tree();
        list = window->ItemList();
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        if (window)
            window->hide();
        window.reset();
        frameTarget.reset();
        GuiProfileTest::TearDown();
    }

    // The window shown at the size the tests draw it, and active, as the user has it.
    void ShowWindow()
    {
        window->resize(1400, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        Settle();
    }

    // Typed at the end of the name in the title pane, as the user types it.
    void TypeIntoName(const QString& typed)
    {
        auto* title = window->findChild<app::ItemViewTitle*>();
        ASSERT_NE(title, nullptr);
        QLineEdit* edit = title->NameEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, typed);
        Settle();
    }

    // Runs the GUI thread until the walk has ended and the main frame has heard the end.
    void WaitForTask()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((tree->IsTaskRunning() || window->Progress().IsBusy()) && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
        ASSERT_FALSE(tree->IsTaskRunning());
        ASSERT_FALSE(window->Progress().IsBusy());
    }
    // A command has ended: its walk, its tools' workers and their writes, and what they posted.
    void WaitForCommand()
    {
        Settle();
        WaitForTask();
        for (int wait = 0; wait < 200 && FileWriteClaim::AnyClaimed(); ++wait) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QTest::qWait(5);
        }
        QTest::qWait(20);
        Settle();
    }
    void Load(const std::string& file)
    {
        ASSERT_TRUE(tree->LoadPackage(file));
        WaitForTask();
    }
    void Choose(QTreeWidgetItem* node)
    {
        ASSERT_NE(node, nullptr);
        tree->setCurrentItem(node);
        WaitForTask();
    }
    // Lists the group's items of the type and selects the one of the instance.
    void ShowListedItem(std::uint32_t group, std::uint32_t type, std::uint32_t instance)
    {
        ListType(group, type);
        for (int row = 0; row < window->Package().GetRowCount(); ++row)
            if (window->Package().GetItemAt(row)->GetInstance() == instance) {
                SelectRow(row);
                Settle();
                ASSERT_EQ(window->CurrentItem().GetInstance(), instance);
                return;
            }
        FAIL() << "no item of that instance";
    }
    QTreeWidgetItem* Root() const { return tree->topLevelItem(0); }
    // The node of the group under its category; null when the tree has none.
    QTreeWidgetItem* GroupNode(std::uint32_t group) const
    {
        for (int c = 0; Root() && c < Root()->childCount(); ++c)
            for (int g = 0; g < Root()->child(c)->childCount(); ++g)
                if (app::TreeViewPane::NodeData(Root()->child(c)->child(g)) == group)
                    return Root()->child(c)->child(g);
        return nullptr;
    }
    // Chooses the group, then its type, so that the list shows that type's rows.
    void ListType(std::uint32_t group, std::uint32_t type)
    {
        QTreeWidgetItem* node = GroupNode(group);
        ASSERT_NE(node, nullptr);
        Choose(node);
        for (int t = 0; t < node->childCount(); ++t)
            if (app::TreeViewPane::NodeData(node->child(t)) == type)
                return Choose(node->child(t));
        FAIL() << "no such type node";
    }
    // The first type node of that type, choosing each group in turn until one has it; null
    // when none has.
    QTreeWidgetItem* FindTypeNode(std::uint32_t type)
    {
        for (int c = 0; Root() && c < Root()->childCount(); ++c)
            for (int g = 0; g < Root()->child(c)->childCount(); ++g) {
                QTreeWidgetItem* group = Root()->child(c)->child(g);
                Choose(group);
                for (int t = 0; t < group->childCount(); ++t)
                    if (app::TreeViewPane::NodeData(group->child(t)) == type)
                        return group->child(t);
            }
        return nullptr;
    }
    // A writable copy of a file of the real package corpus, loaded; empty without the corpus.
    std::string LoadCorpusCopy(const std::string& name)
    {
        const char* corpus = std::getenv("MORVEK_CORPUS");
        if (!corpus)
            return {};
        const std::string copy = Path(name);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(std::string(corpus) + "/" + name), QString::fromStdString(copy)));
        QFile(QString::fromStdString(copy)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Load(copy);
        return copy;
    }
    // A package built by the test support, written under the test's folder and loaded; gives
    // its path.
    std::string LoadBuilt(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = Path(name);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
        file.close();
        Load(path);
        return path;
    }
    // Selects the row as a click would, whatever modifier keys an earlier test left pressed.
    void SelectRow(int row)
    {
        list->selectionModel()->select(list->Model().index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCoreApplication::processEvents(); // the main frame hears of the selection
    }
    // Every command of the program's command table once: the actions of its menus, popups and
    // toolbars, and the commands only a key runs (held with no action: RunCommand runs them).
    std::map<int, QAction*> EveryCommand() const
    {
        std::map<int, QAction*> commands;
        for (QAction* action : window->AllCommandActions())
            commands.emplace(action->property(app::cmd::kCommandProperty).toInt(), action);
        for (const app::KeyBinding& key : app::EditorAccelerators())
            if (key.command != app::kNextPane && key.command != app::kPreviousPane)
                commands.emplace(key.command, nullptr);
        return commands;
    }
    std::vector<int> Codes()
    {
        std::lock_guard lock(codesMutex);
        return codes;
    }

    app::RecentFileList recent;
    std::unique_ptr<app::MainWindow> window;
    std::shared_ptr<platform::QtWindowTarget> frameTarget;
    app::TreeViewPane* tree = nullptr;
    app::ItemListPane* list = nullptr;
    std::mutex codesMutex;
    std::vector<int> codes;
};

} // namespace testsupport
