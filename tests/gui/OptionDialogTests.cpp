// The options sheet: its pages show the stored settings, and only Apply writes them — the pages
// that were shown, the paths that name a file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <fstream>
#include <string>

#include "app/OptionDialog.h"
#include "core/writing/PackFile.h"
#include "platform/Profile.h"
#include "resources/PackSys.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using app::OptionSettings;

// Each test writes settings to the profile, opens a sheet over them, drives its widgets and reads
// the profile back with LoadOptionSettings to see what was written. The page helpers cast without
// a check, so an index must stay paired with its page class. Labels and Switches show their page
// before returning it, because those two do not exist until shown, and that showing also makes
// Apply write them.
class OptionDialogTest : public testsupport::GuiProfileTest {
protected:
    // A package file that exists.
    std::string Package(const std::string& name)
    {
        const std::string path = Path(name);
        // The 0x100 is the number the label look-up test later passes to GetLabelPackage.
        EXPECT_TRUE(testsupport::PackageBuilder().Add(0x54505250, 0x7F000001, 0x100, testsupport::Count(8)).WriteTo(path));
        return path;
    }
    // Writes every key, so nothing from an earlier pass of a loop survives. The key names are
    // spelled out here, which checks LoadOptionSettings against them; the switches are stored as
    // integers, true as 1.
    static void Store(const OptionSettings& s)
    {
        const std::string section = platform::kSettingsSection;
        platform::WriteProfileString(section, "Objects", s.objects);
        platform::WriteProfileString(section, "Global Label", s.globalLabel);
        platform::WriteProfileString(section, "Semi Global Label", s.semiGlobalLabel);
        platform::WriteProfileString(section, "Private Label", s.privateLabel);
        platform::WriteProfileInt(section, "No Tree Auto Refresh", s.noTreeAutoRefresh);
        platform::WriteProfileInt(section, "No Label Auto Refresh", s.noLabelAutoRefresh);
        platform::WriteProfileInt(section, "No Line Drawing", s.noLineDrawing);
    }
    // Needs no ShowPage: the first page exists as soon as the sheet does.
    app::OptionPage1& Objects(app::OptionDlg& sheet) { return *static_cast<app::OptionPage1*>(sheet.Page(0)); }
    app::OptionPage2& Labels(app::OptionDlg& sheet)
    {
        sheet.ShowPage(1);
        return *static_cast<app::OptionPage2*>(sheet.Page(1));
    }
    app::OptionTreeLabel& Switches(app::OptionDlg& sheet)
    {
        sheet.ShowPage(2);
        return *static_cast<app::OptionTreeLabel*>(sheet.Page(2));
    }
};

TEST_F(OptionDialogTest, ThePagesShowTheStoredValuesAndArePlacedByTheirCaptions)
{
    // Four paths, then three switches. The false between two trues exposes a box tied to its
    // neighbour's setting.
    const OptionSettings stored{Package("objects.package"), Package("global.package"), Package("semi.package"),
                                Package("private.package"), true, false, true};
    Store(stored);
    // Checked before a sheet exists, so that a later mismatch points at the pages and not at the
    // loading.
    EXPECT_EQ(app::LoadOptionSettings(), stored);
    app::OptionDlg sheet;
    ASSERT_NE(sheet.Page(0), nullptr) << "the first page is shown at once";
    // Must come before the first call of Labels, which would build this page.
    EXPECT_EQ(sheet.Page(1), nullptr) << "the others are built when first shown";
    EXPECT_EQ(Objects(sheet).ObjectsEdit()->text().toStdString(), stored.objects);
    EXPECT_EQ(Labels(sheet).LabelEdit(1)->text().toStdString(), stored.semiGlobalLabel);
    EXPECT_TRUE(Switches(sheet).Box(0)->isChecked());
    EXPECT_FALSE(Switches(sheet).Box(1)->isChecked());
    EXPECT_TRUE(Switches(sheet).Box(2)->isChecked());
    // Building and filling all three pages must not count as a change.
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled()) << "nothing changed yet";

    QTreeWidget* tree = sheet.Navigation();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "File");
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "Reference");
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->child(0)->text(0), "Refresh Options");
    // Switches left page 2 in front, so page 1 can only come forward through this selection.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    EXPECT_EQ(sheet.findChild<QStackedWidget*>()->currentWidget(), sheet.Page(1));
    sheet.resize(640, 380);
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // Saving an image does not create missing folders.
    QDir().mkpath(artifacts);
    EXPECT_TRUE(sheet.grab().save(artifacts + "/options-dialog.png"));
}

TEST_F(OptionDialogTest, ApplyWritesTheShownPagesButOkAndCancelWriteNothing)
{
    const std::string objects = Package("objects.package");
    const std::string other = Package("other.package");
    const OptionSettings stored{objects, "", "", "", false, false, false};
    for (const bool ok : {true, false}) {
        // Stored again for each button, so a write by the first could not pass into the second's
        // check.
        Store(stored);
        app::OptionDlg sheet;
        // Changes on two pages are pending when the button is clicked, so a write of either would
        // show.
        Switches(sheet).Box(2)->click();
        Objects(sheet).ObjectsEdit()->setText(QString::fromStdString(other));
        EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
        (ok ? sheet.OkButton() : sheet.CancelButton())->click();
        EXPECT_EQ(app::LoadOptionSettings(), stored) << (ok ? "OK" : "Cancel");
    }

    app::OptionDlg sheet;
    // The profile still holds the stored values here, so this switch is the one difference Apply
    // can make.
    Switches(sheet).Box(2)->click(); // "Do not draw links."
    sheet.ApplyButton()->click();
    OptionSettings expected = stored;
    expected.noLineDrawing = true;
    EXPECT_EQ(app::LoadOptionSettings(), expected);
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled()) << "applied";
    // The default 7 would come back for a missing key, so 0 proves that the key is there.
    EXPECT_EQ(platform::GetProfileInt(platform::kSettingsSection, "No Tree Auto Refresh", 7), 0) << "written as 0";
}

TEST_F(OptionDialogTest, APathWithoutAFileIsNotWrittenSoAStoredPathStays)
{
    const OptionSettings stored{Package("objects.package"), Package("global.package"), "", "", false, false, false};
    Store(stored);
    app::OptionDlg sheet;
    Objects(sheet).ObjectsEdit()->setText(QString::fromStdString(Path("missing.package")));
    // An empty field names no file either, so the stored global path must survive it. Field 2 is
    // the reverse case: stored empty, it must not take the missing path.
    Labels(sheet).LabelEdit(0)->clear();
    Labels(sheet).LabelEdit(2)->setText(QString::fromStdString(Path("gone.package")));
    // Text set from code does not enable the button, and a click on a disabled one does nothing.
    sheet.ApplyButton()->setEnabled(true);
    sheet.ApplyButton()->click();
    EXPECT_EQ(app::LoadOptionSettings(), stored);
}

TEST_F(OptionDialogTest, APageNeverShownWritesNothing)
{
    // The stored label path's file has gone since; the label page, never shown, leaves it.
    const std::string global = Package("global.package");
    // The true switch would be lost if Apply wrote defaults for a page that was never built.
    const OptionSettings stored{"", global, "", "", false, true, false};
    Store(stored);
    QFile::remove(QString::fromStdString(global));
    platform::WriteProfileString(platform::kSettingsSection, "Semi Global Label", "");
    app::OptionDlg sheet;
    const std::string objects = Package("objects.package");
    Objects(sheet).ObjectsEdit()->setText(QString::fromStdString(objects));
    sheet.ApplyButton()->setEnabled(true);
    sheet.ApplyButton()->click();
    OptionSettings expected = stored;
    expected.objects = objects;
    EXPECT_EQ(app::LoadOptionSettings(), expected);
    // Applying must not build the pages it skips.
    EXPECT_EQ(sheet.Page(1), nullptr);
    EXPECT_EQ(sheet.Page(2), nullptr);
}

TEST_F(OptionDialogTest, BrowsingTakesAnExistingPackageEmptiesForAMissingOneAndCancelKeeps)
{
    testsupport::ScriptedInteraction port;
    const std::string chosen = Package("chosen.package");
    app::OptionDlg sheet;
    QLineEdit* edit = Objects(sheet).ObjectsEdit();
    // This text names no package, so a cancelled browse that checked or replaced the field would
    // be noticed.
    edit->setText(QStringLiteral("kept"));
    port.CancelFile();
    Objects(sheet).BrowseButton()->click();
    EXPECT_EQ(edit->text(), "kept");
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    port.AnswerFile(chosen);
    Objects(sheet).BrowseButton()->click();
    EXPECT_EQ(edit->text().toStdString(), chosen);
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled()) << "a chosen package is a change";
    port.AnswerFile(Path("nowhere.package"));
    Objects(sheet).BrowseButton()->click();
    EXPECT_EQ(edit->text(), "");
    // The cancelled browse counts too: one cancelled, one existing, one missing.
    ASSERT_EQ(port.FileChoices().size(), 3u);
    EXPECT_NE(port.FileChoices()[0].filter.find("Package File"), std::string::npos);
}

TEST_F(OptionDialogTest, AChosenLabelPackageIsTheOneTheNextLookUpOpens)
{
    testsupport::ScriptedInteraction port;
    // Outlives both passes, so a package kept open from the first would be caught in the second.
    PackSys labels;
    for (const char* name : {"first-labels.package", "second-labels.package"}) {
        const std::string path = Package(name);
        app::OptionDlg sheet;
        port.AnswerFile(path);
        Labels(sheet).BrowseButton(0)->click();
        sheet.ApplyButton()->click();
        // Apply wrote to the profile; this object sees the new path after reading it again.
        labels.LoadSettings();
        EXPECT_EQ(labels.GetGlobalLabelPath(), path);
        const auto package = labels.GetLabelPackage(PackSys::KIND_LABELS, 0x100);
        ASSERT_TRUE(package) << name;
        // The path setting alone could be right while the old package is still served, so the
        // opened package is asked for its own path.
        EXPECT_EQ(package->GetPath(), path) << name;
    }
}

} // namespace
