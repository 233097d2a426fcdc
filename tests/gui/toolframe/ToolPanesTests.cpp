// The Tool frame's "Package Dumper", "Map" and "Parser" tabs: their controls to their engines
// and back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/toolframe/CustomSkinTool.h"
#include "app/toolframe/ToolPanes.h"
#include "core/writing/PackFile.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "resources/PackMap.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/PackParser.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

// The ids are four ASCII characters read as one number: 0x42, 0x48, 0x41, 0x56 spell BHAV. The
// panes take and show them as hex digits, here 42484156.
constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kOBJD = 0x4F424A44;

// Leaves the pane resized and shown, so the tests call it as their last step. The folder is made
// on demand, as save() doesn't create one.
void SaveShot(QWidget* pane, const char* name)
{
    pane->resize(560, 420);
    pane->show();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(pane->grab().save(artifacts + "/" + QString::fromLatin1(name)));
}

// A package that doesn't open gives -1, which keeps a missing file apart from one that opens with
// no items.
int ItemCount(const std::string& path)
{
    PackFile package;
    package.DisableProgress();
    return package.OpenPackage(path, false) ? static_cast<int>(package.GetItemCount()) : -1;
}

class ToolPanesTest : public testsupport::MainWindowTest {
protected:
    // The order matters: a worker may still be reading the name maps or reporting to the window,
    // so it is joined before either goes. The maps are shared by the whole process and would
    // otherwise carry over into the next test.
    void TearDown() override
    {
        platform::ThreadLauncher::Instance().JoinAll();
        PackMap::ReleaseMaps();
        MainWindowTest::TearDown();
    }
    template <typename Pane>
    Pane* Find()
    {
        // The check isn't fatal, because a fatal one can't be used in a function that returns a
        // value. Callers test the pointer themselves before using it.
        auto* pane = window->findChild<Pane*>();
        EXPECT_NE(pane, nullptr) << "the Tool frame holds the pane itself";
        return pane;
    }
    // Four resources whose differences the tests count on: two BHAVs with the same instance and
    // size but different groups and content, one STR# and one OBJD. A change here alters the item
    // counts and comparison reports below. The path is the same at each call, within the test's
    // own folder.
    std::string Package()
    {
        const std::string path = Path("source.package");
        EXPECT_TRUE(PackageBuilder()
                        .Add(kBHAV, 0x7F000001, 0x1000, Bytes(90, 1))
                        .Add(kBHAV, 0x7F000002, 0x1000, Bytes(90, 2))
                        .Add(kSTR, 0x7F000001, 0x1, Bytes(40, 3))
                        .Add(kOBJD, 0x7F000001, 0x41A7, Bytes(200, 4))
                        .WriteTo(path));
        return path;
    }

    // Plays the user: an answer is set before the click that asks for it, and message boxes are
    // collected in Boxes() instead of being shown.
    testsupport::ScriptedInteraction port;
};

TEST_F(ToolPanesTest, TheDumperCopiesWhatPassesItsFiltersIntoTheFileTheUserNames)
{
    auto* dumper = Find<app::DumperTool>();
    ASSERT_NE(dumper, nullptr);
    EXPECT_NE(CUtil::GetWnd(platform::IDW_DUMPER_TOOL), nullptr);
    EXPECT_EQ(dumper->InstanceEdit()->text().toStdString(), "00000000");
    EXPECT_FALSE(dumper->FolderEdit()->isEnabled());
    EXPECT_FALSE(dumper->SelectFolderButton()->isEnabled()) << "the folder dump is not offered";

    // Choosing a type's row shows its id in the edit field.
    const int bhavRow = dumper->TypeCombo()->findData(QVariant::fromValue(kBHAV));
    // Above 0 rules out both -1, which findData gives when nothing matches, and the first row.
    ASSERT_GT(bhavRow, 0);
    dumper->TypeCombo()->setCurrentIndex(bhavRow);
    // Setting the index from code doesn't emit the combo box's activated signal, which stands for
    // a user's choice, so the handler is called directly.
    dumper->OnTypeSelChange();
    EXPECT_EQ(dumper->TypeCombo()->currentText().toStdString(), "42484156");

    // Cancel empties the package path.
    dumper->PackageEdit()->setText(QStringLiteral("/somewhere/else.package"));
    port.CancelFile();
    dumper->BrowseButton()->click();
    EXPECT_TRUE(dumper->PackageEdit()->text().isEmpty());
    dumper->DumpButton()->click(); // no package: nothing asked, nothing written

    const std::string source = Package();
    port.AnswerFile(source);
    dumper->BrowseButton()->click();
    EXPECT_EQ(dumper->PackageEdit()->text().toStdString(), source);

    // BHAV of group 0x7F000001 (typed), any instance.
    dumper->GroupCombo()->setEditText(QStringLiteral("7F000001"));
    port.AnswerFile(Path("bhav.package"));
    dumper->DumpButton()->click();
    EXPECT_EQ(ItemCount(Path("bhav.package")), 1);

    // Every filter empty or 0: every resource.
    dumper->GroupCombo()->setEditText(QString());
    dumper->TypeCombo()->setEditText(QStringLiteral("0"));
    // An empty text and a 0 both switch a filter off, so all four resources of the source are
    // copied.
    dumper->InstanceEdit()->setText(QString());
    port.AnswerFile(Path("all.package"));
    dumper->DumpButton()->click();
    EXPECT_EQ(ItemCount(Path("all.package")), 4);

    // A text longer than the limit, set other than by typing, is refused when read.
    dumper->InstanceEdit()->setText(QStringLiteral("1234567890"));
    dumper->DumpButton()->click();
    ASSERT_FALSE(port.Boxes().empty());
    EXPECT_EQ(port.Boxes().back().text, "Please enter no more than 9 characters");
    SaveShot(dumper, "dumper-pane.png");
}

TEST_F(ToolPanesTest, TheMapLooksUpEachDictionary)
{
    auto* map = Find<app::DicTool>();
    ASSERT_NE(map, nullptr);
    EXPECT_NE(CUtil::GetWnd(platform::IDW_DIC_TOOL), nullptr);
    // The searches read these maps, so they are built before the first one.
    PackMap::BuildNameMaps();
    using Search = app::DicTool::Search;
    // Fills the input that belongs to the search, clicks its button and returns the result, so
    // each line below goes the way a user would.
    auto search = [&](Search which, const char* input) {
        map->Input(which)->setText(QString::fromLatin1(input));
        map->SearchButton(which)->click();
        return map->Result();
    };
    // The expected group names come from the dictionary itself, so the checks below follow it if a
    // name changes.
    std::string accessory, group0;
    PackMap::GetGroupName(0x7FE6EE0D, accessory);
    PackMap::GetGroupName(0, group0);
    EXPECT_EQ(search(Search::ObjectGuid, "0D6B4BB9"), "Zits Controller");
    EXPECT_EQ(search(Search::ObjectGuid, "12345678"), "") << "a GUID not in the dictionary";
    EXPECT_EQ(search(Search::SemiGroup, "7FE6EE0D"), accessory);
    // A group that isn't found gives a text, whereas a GUID that isn't found gives an empty
    // result.
    EXPECT_EQ(search(Search::SemiGroup, "0000007F"), "Unknown Group");
    // This search gives two lines, the id it found and that id's name. 7F000001 leads to id 0, so
    // its second line is the name of group 0.
    EXPECT_EQ(search(Search::GroupSemi, "7FB95B4F"), "0x7FE6EE0D\r\n" + accessory);
    EXPECT_EQ(search(Search::GroupSemi, "7F000001"), "0x00000000\r\n" + group0);
    EXPECT_EQ(search(Search::GroupObject, "7FA516A2"), "Zits Tracker");
    EXPECT_EQ(search(Search::GroupObject, "7FA516A2 and more"), "Zits Tracker") << "read up to the first non-digit";
    EXPECT_EQ(map->ResultEdit()->toPlainText().toStdString(), "Zits Tracker");

    // QPlainTextEdit gives its text back with bare line feeds, so the \r\n of the result reads as
    // \n here, while Result() keeps both characters.
    search(Search::GroupSemi, "7FB95B4F");
    EXPECT_EQ(map->ResultEdit()->toPlainText().toStdString(), "0x7FE6EE0D\n" + accessory);
    SaveShot(map, "map-pane.png");
}

TEST_F(ToolPanesTest, TheParserCopiesItsChoicesAndScanWaitsForTheDump)
{
    auto* parser = Find<app::ToolParserView>();
    ASSERT_NE(parser, nullptr);
    EXPECT_NE(CUtil::GetWnd(platform::IDW_TOOL_PARSER_VIEW), nullptr);
    using Option = app::ToolParserView::Option;
    EXPECT_FALSE(parser->OptionBox(Option::External)->isChecked());
    EXPECT_FALSE(parser->OptionBox(Option::External)->isEnabled()) << "the external library is not here";
    EXPECT_FALSE(parser->OptionBox(Option::External)->toolTip().isEmpty());
    // The loop needs the options from Operands to TTAs to have consecutive values. Of these, BHAV
    // and STR are the ones ticked at the start.
    for (int o = Option::Operands; o <= Option::TTAs; ++o) {
        EXPECT_TRUE(parser->OptionBox(static_cast<Option>(o))->isEnabled()) << o;
        EXPECT_EQ(parser->OptionBox(static_cast<Option>(o))->isChecked(), o == Option::BHAV || o == Option::STR) << o;
    }
    // The argument runs against the name: true disables the box and false enables it again.
    parser->EnableOptions(true);
    EXPECT_FALSE(parser->OptionBox(Option::BCON)->isEnabled());
    parser->EnableOptions(false);
    EXPECT_TRUE(parser->OptionBox(Option::BCON)->isEnabled());

    const std::string source = Package();
    port.AnswerFile(source);
    parser->BrowsePackageButton()->click();
    EXPECT_EQ(parser->PackageEdit()->text().toStdString(), source);
    // The question mark can't stand in every system's file names; the pane puts an underscore in
    // its place, so dump?text.txt becomes dump_text.txt.
    port.AnswerFile(Path("dump?text.txt"));
    parser->BrowseOutputButton()->click();
    const std::string text = Path("dump_text.txt");
    EXPECT_EQ(parser->TextEdit()->text().toStdString(), text) << "the file name made safe";

    parser->OptionBox(Option::OBJD)->setChecked(true);
    parser->OptionBox(Option::STR)->setChecked(false);
    // BHAV keeps its tick from the start, OBJD was added and STR taken away, so the options must
    // show both the untouched default and the two changes.
    const ParserOptions options = parser->Options();
    EXPECT_EQ(options.packagePath, source);
    EXPECT_EQ(options.textPath, text);
    EXPECT_TRUE(options.bhav && options.objd);
    EXPECT_FALSE(options.str || options.bcon || options.dumpOperands);

    parser->ScanButton()->click();
    EXPECT_FALSE(parser->ScanButton()->isEnabled()) << "no second dump while one runs";
    parser->PackageEdit()->setText(QStringLiteral("/changed/meanwhile.package")); // the run took its copy
    // Joining works here because the run doesn't wait for this thread; its end reaches the button
    // through the event loop, which therefore runs after the join.
    platform::ThreadLauncher::Instance().JoinAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(parser->ScanButton()->isEnabled());
    // Fatal, since file_size throws for a file that doesn't exist. The file has the name read
    // before the scan, as the run works on its copy of the options.
    ASSERT_TRUE(fs::exists(text));
    EXPECT_GT(fs::file_size(text), 0u);
    SaveShot(parser, "parser-pane.png");
}

TEST_F(ToolPanesTest, TheBhavComparisonTakesItsTextsAndReportsInTheLog)
{
    auto* diff = Find<app::ToolBHAVDiff>();
    ASSERT_NE(diff, nullptr);
    EXPECT_NE(CUtil::GetWnd(platform::IDW_TOOL_BHAV_DIFF), nullptr);
    EXPECT_EQ(diff->GroupEdit()->text().toStdString(), "0x00000000");
    EXPECT_EQ(diff->InstanceEdit()->text().toStdString(), "0x00000000");
    EXPECT_TRUE(diff->PathAEdit()->text().isEmpty());

    const std::string source = Package();
    port.AnswerFile(source);
    diff->BrowseAButton()->click();
    port.AnswerFile(source);
    diff->BrowseBButton()->click();
    EXPECT_EQ(diff->PathBEdit()->text().toStdString(), source);
    // A text is put in first, so that the emptied field can be told from one the cancel left
    // alone. The path has to be chosen again afterwards.
    diff->PathBEdit()->setText(QStringLiteral("/stale/choice.package"));
    port.CancelFile();
    diff->BrowseBButton()->click();
    EXPECT_TRUE(diff->PathBEdit()->text().isEmpty()) << "Cancel empties the path";
    port.AnswerFile(source);
    diff->BrowseBButton()->click();

    // Looked up by object name, because the window holds other text fields of this type, such as
    // the result field of the map pane.
    auto* log = window->findChild<QPlainTextEdit*>(QStringLiteral("edit658")); // the tool status log
    ASSERT_NE(log, nullptr);
    diff->CompareButton()->click();
    // This pane's button stays enabled during a run, so it can't tell when the run ends; the loop
    // below watches the status text instead.
    EXPECT_TRUE(diff->CompareButton()->isEnabled());
    // The worker clears the log with a sent message, which this thread must serve: wait by
    // running the event loop, not by joining.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window->PaneText(0) != "Task completed." && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    platform::ThreadLauncher::Instance().JoinAll();
    QCoreApplication::processEvents();
    // The package against itself: with the group filter at 0 each tree of instance 0x1000 is
    // paired with the first of that instance, so the second group's tree differs from it.
    EXPECT_TRUE(log->toPlainText().contains(QStringLiteral("1 different BHAV in total."))) << log->toPlainText().toStdString();
    EXPECT_EQ(window->PaneText(0), "Task completed.");
    SaveShot(diff, "bhav-diff-pane.png");
}

TEST_F(ToolPanesTest, ThePackageComparisonIsDisabledWhileItRunsAndPutsItsReportInTheLog)
{
    auto* diff = Find<app::DiffTool>();
    ASSERT_NE(diff, nullptr);
    EXPECT_NE(CUtil::GetWnd(platform::IDW_DIFF_TOOL), nullptr);
    EXPECT_EQ(diff->InstanceEdit()->text().toStdString(), "00000000");
    EXPECT_TRUE(diff->IgnoreMissingBox()->isChecked());
    EXPECT_EQ(diff->GroupCombo()->currentText(), QString()) << "the empty first entry";
    EXPECT_EQ(diff->TypeCombo()->currentText(), QString());
    EXPECT_EQ(diff->BrowseAButton()->text(), QStringLiteral("Browse"));

    const std::string a = Package();
    const std::string b = Path("other.package");
    // The same type, group and instance as the first BHAV of the other package, but 60 bytes
    // instead of 90, so that one differs in size and the second has no counterpart.
    ASSERT_TRUE(PackageBuilder().Add(kBHAV, 0x7F000001, 0x1000, Bytes(60, 1)).WriteTo(b));
    port.AnswerFile(a);
    diff->BrowseAButton()->click();
    // One path is still empty: the click must leave the pane as it was.
    diff->CompareButton()->click();
    EXPECT_TRUE(diff->CompareButton()->isEnabled()) << "no run without both paths";
    port.AnswerFile(b);
    diff->BrowseBButton()->click();
    EXPECT_EQ(diff->PathBEdit()->text().toStdString(), b);

    auto* log = window->findChild<QPlainTextEdit*>(QStringLiteral("edit658"));
    ASSERT_NE(log, nullptr);
    // With the box ticked the BHAV that b lacks would be passed over; it is cleared so that the
    // report names it.
    diff->IgnoreMissingBox()->setChecked(false);
    diff->TypeCombo()->setEditText(QStringLiteral("42484156"));
    diff->CompareButton()->click();
    // Read straight after the click, before any event is served: the pane disables itself within
    // the click and not through a message from the worker.
    EXPECT_FALSE(diff->CompareButton()->isEnabled());
    EXPECT_FALSE(diff->PathAEdit()->isEnabled());
    EXPECT_FALSE(diff->PathBEdit()->isEnabled());
    EXPECT_TRUE(diff->IgnoreMissingBox()->isEnabled()) << "the filters stay usable";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The button is enabled again when the run ends, which makes it the sign to wait for. The
    // events must be served meanwhile, since the end of the run is handled on this thread.
    while (!diff->CompareButton()->isEnabled() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    platform::ThreadLauncher::Instance().JoinAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(diff->PathAEdit()->isEnabled());
    // Of A's two BHAVs, the one in group 0x7F000001 differs in size and the other is missing;
    // the STR# and OBJD pass no type filter.
    const QString report = log->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("1: 0x42484156-0x7F000001-0x00001000"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Size different (90 / 60 = 0x5A / 0x3C)"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QString::fromStdString("2: 0x42484156-0x7F000002-0x00001000"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QString::fromStdString("Missing in " + b))) << report.toStdString();
    // A missing resource counts as different: one of other size plus one missing makes 2. The
    // summary has to be the last text in the log, so nothing may be written after it.
    EXPECT_TRUE(report.endsWith(QStringLiteral("Same: 0, Different: 2"))) << report.toStdString();
    SaveShot(diff, "package-diff-pane.png");
}

TEST_F(ToolPanesTest, TheSkintoneScanTakesItsPathsAndIsDisabledUntilTheRunEnds)
{
    auto* skin = Find<app::CustomSkinTool>();
    ASSERT_NE(skin, nullptr);
    EXPECT_NE(CUtil::GetWnd(platform::IDW_CUSTOM_SKIN_TOOL), nullptr);
    EXPECT_TRUE(skin->FolderEdit()->text().isEmpty());
    EXPECT_TRUE(skin->SelectorEdit()->text().isEmpty());
    EXPECT_FALSE(skin->PromptBox()->isChecked());
    EXPECT_EQ(skin->PromptBox()->text(), " Prompt for Menu Name");

    const std::string folder = Path("skins");
    fs::create_directories(folder);
    port.AnswerFolder(folder);
    skin->BrowseFolderButton()->click();
    EXPECT_EQ(skin->FolderEdit()->text().toStdString(), folder);
    skin->ScanButton()->click();
    EXPECT_TRUE(skin->ScanButton()->isEnabled()) << "no scan without the selector";
    port.CancelFolder();
    skin->BrowseFolderButton()->click();
    EXPECT_TRUE(skin->FolderEdit()->text().isEmpty()) << "Cancel empties the folder";
    // The cancel emptied the field, so the folder is put back by hand; the scan needs both paths.
    skin->FolderEdit()->setText(QString::fromStdString(folder));

    // A selector that does not open: the run ends with its message, and the pane comes back.
    const std::string selector = Path("missing-selector.package");
    // The pane takes the path without opening it. The file is missed only in the run, so this also
    // shows that a failed run enables the controls again.
    port.AnswerFile(selector);
    skin->BrowseSelectorButton()->click();
    EXPECT_EQ(skin->SelectorEdit()->text().toStdString(), selector);
    skin->ScanButton()->click();
    EXPECT_FALSE(skin->ScanButton()->isEnabled());
    EXPECT_FALSE(skin->FolderEdit()->isEnabled());
    EXPECT_FALSE(skin->SelectorEdit()->isEnabled());
    EXPECT_TRUE(skin->PromptBox()->isEnabled()) << "the browse buttons and the box stay usable";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!skin->ScanButton()->isEnabled() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    platform::ThreadLauncher::Instance().JoinAll();
    EXPECT_TRUE(skin->FolderEdit()->isEnabled());
    // The whole list is compared, so this also proves that the earlier click without a selector
    // showed no box.
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{{"Can't open skintone selector template file", 0}}));

    // A folder longer than the form takes is refused before anything starts.
    skin->FolderEdit()->setText(QString(201, QLatin1Char('f')));
    skin->ScanButton()->click();
    EXPECT_TRUE(skin->ScanButton()->isEnabled());
    EXPECT_EQ(port.Boxes().back().text, "Please enter no more than 200 characters");
    // Puts a plain path back for the picture.
    skin->FolderEdit()->setText(QString::fromStdString(folder));
    SaveShot(skin, "custom-skintone-pane.png");
}

} // namespace
