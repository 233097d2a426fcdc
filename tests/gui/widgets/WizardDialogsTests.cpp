// The question, answer and format dialogs, run from the GUI thread and from a worker, and the
// hex strings dialog with its listings at the ends of the range.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/toolframe/CustomSkinTool.h"
#include "app/widgets/WizardDialogs.h"
#include "app/widgets/WizardInteraction.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/UserInteraction.h"
#include "platform/gui/GuiThreadCall.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/PackFileHelper.h"

namespace {

using app::WizardArrayWriter;

// Lets a test play the user of a modal dialog. The test queues actions with Answer and then opens
// the dialog, a call that does not return until the dialog closes. Meanwhile the event loop keeps
// running the timer of Poll, which finds the dialog and passes it to the next action.
class WizardDialogsTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        // Asking needs a dialog runner: with none installed a dialog answers IDCANCEL at once, and
        // the queued actions would see no dialog.
        platform::InstallGuiDialogRunner(qApp);
    }
    void TearDown() override
    {
        platform::SetDialogRunner(nullptr);
        GuiProfileTest::TearDown();
    }
    // The next modal dialogs, as they open, are handed to the actions in turn.
    void Answer(std::vector<std::function<void(QDialog&)>> actions)
    {
        // Replaces whatever an earlier call left unused. A timer from that call may still be
        // pending, so two polls can share this list. Both run on the GUI thread and take an action
        // out before running it, so no action runs twice.
        m_actions = std::move(actions);
        m_last = nullptr; // a new dialog may stand where the last one stood
        Poll();
    }
    // Checks once after 10 ms and then arms itself again, so it needs a running event loop: the
    // dialog's own, or the processEvents loop of a test that waits for a worker.
    void Poll()
    {
        // Tied to the fixture: a poll still pending when the test ends goes with it.
        QTimer::singleShot(10, &m_pollContext, [this] {
            // An empty list ends the chain of timers; the next Answer starts a new one.
            if (m_actions.empty())
                return;
            // The comparison with m_last keeps a dialog that its action left open from using up
            // the action meant for the next dialog.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog != m_last) {
                m_last = dialog;
                auto action = m_actions.front();
                // The action is copied and taken off the list before it runs, so a poll that fires
                // while it is still running finds the next action and not this one again.
                m_actions.erase(m_actions.begin());
                action(*dialog);
                // A dialog the action closed is gone: the next one may stand where it stood.
                if (!dialog->isVisible())
                    m_last = nullptr;
            }
            // Arms the timer again whether or not a dialog was found, since the next one may open
            // much later.
            Poll();
        });
    }
    static void Save(QDialog& dialog, const char* name)
    {
        const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
        QDir().mkpath(artifacts);
        EXPECT_TRUE(dialog.grab().save(artifacts + "/" + name));
    }

    std::vector<std::function<void(QDialog&)>> m_actions;
    // Compared by address and not dereferenced, so it may outlast the dialog it points to.
    QDialog* m_last = nullptr;
    // Declared last and so destroyed first: pending timers are dropped while the list and pointer
    // they use still exist.
    QObject m_pollContext;
};

TEST_F(WizardDialogsTest, AQuestionShowsItsMembersAndGivesBackTheAnswerOnlyAfterOk)
{
    // In order: prompt, preset answer, caption, option label and option state. The answer and the
    // state are also outputs, overwritten when the dialog ends with OK.
    app::WizardQuestion::Members members{"What to look for?\r\n\r\nKeep it short.", "lamp", "Wizard: Question",
                                         "Dump all items into package.", 1};
    // Queued before Ask, because Ask blocks this thread until the dialog is closed.
    Answer({[](QDialog& dialog) {
        auto& question = static_cast<app::WizardQuestion&>(dialog);
        EXPECT_EQ(question.windowTitle(), "Wizard: Question");
        // The prompt's CRLF pairs reach the label as single line feeds.
        EXPECT_EQ(question.PromptLabel()->text(), "What to look for?\n\nKeep it short.");
        EXPECT_EQ(question.AnswerEdit()->text(), "lamp");
        EXPECT_TRUE(question.OptionBox()->isChecked());
        EXPECT_EQ(question.OptionBox()->text(), "Dump all items into package.");
        question.AnswerEdit()->setText(QStringLiteral("chair"));
        question.OptionBox()->setChecked(false);
        Save(dialog, "wizard-question.png");
        dialog.accept();
    }});
    EXPECT_EQ(app::WizardQuestion::Ask(members), platform::IDOK);
    EXPECT_EQ(members.m_strAnswer, "chair");
    EXPECT_EQ(members.m_bCheck, 0);

    Answer({[](QDialog& dialog) {
        static_cast<app::WizardQuestion&>(dialog).AnswerEdit()->setText(QStringLiteral("dropped"));
        dialog.reject();
    }});
    // This second dialog starts from "chair", the answer the first one wrote back, and the
    // rejected "dropped" must not replace it.
    EXPECT_EQ(app::WizardQuestion::Ask(members), platform::IDCANCEL);
    EXPECT_EQ(members.m_strAnswer, "chair") << "Cancel changes nothing";
}

TEST_F(WizardDialogsTest, AWorkerAsksAndGetsTheMembersBack)
{
    app::WizardQuestion::Members members{"Keyword?", "", "Wizard: Question", "", 0};
    Answer({[](QDialog& dialog) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread()) << "the dialog runs on the GUI thread";
        auto& question = static_cast<app::WizardQuestion&>(dialog);
        EXPECT_EQ(question.OptionBox()->text(), "") << "an empty label, the box still there";
        question.AnswerEdit()->setText(QStringLiteral("from the worker"));
        question.OptionBox()->setChecked(true);
        dialog.accept();
    }});
    std::atomic<int> result{0};
    std::atomic<bool> done{false};
    // The worker writes to members through Ask; this thread reads them again after the join, so
    // they need no lock.
    std::thread worker([&] {
        result = app::WizardQuestion::Ask(members);
        done = true;
    });
    // The dialog asked for by the worker runs on this thread, so events must be processed while
    // waiting. Joining straight away would deadlock, each thread waiting for the other.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_EQ(members.m_strAnswer, "from the worker");
    EXPECT_EQ(members.m_bCheck, 1);

    // While the program shuts down a worker's dialog answers at once, declining.
    platform::ThreadLauncher::Instance().SetShuttingDown(true);
    // No events are processed for this worker. The join returns because Ask declines during
    // shutdown without waiting for the GUI thread.
    std::thread late([&] { result = app::WizardQuestion::Ask(members); });
    late.join();
    // The flag sits in a shared instance, so leaving it set would make workers' dialogs in later
    // tests decline too.
    platform::ThreadLauncher::Instance().SetShuttingDown(false);
    EXPECT_EQ(result, platform::IDCANCEL);
    // Without a window side, no dialog runs.
    platform::SetDialogRunner(nullptr);
    EXPECT_EQ(app::WizardAnswer::Show({"text", "caption"}), platform::IDCANCEL);
}

TEST_F(WizardDialogsTest, TheAnswerShowsItsTextEditableAndTheFormatterReadsAWord)
{
    Answer({[](QDialog& dialog) {
        auto& answer = static_cast<app::WizardAnswer&>(dialog);
        EXPECT_EQ(answer.windowTitle(), "Wizard: Result");
        EXPECT_EQ(answer.TextEdit()->toPlainText(), "line one\nline two");
        EXPECT_FALSE(answer.TextEdit()->isReadOnly()) << "selectable and copyable";
        Save(dialog, "wizard-answer.png");
        dialog.accept();
    }});
    EXPECT_EQ(app::WizardAnswer::Show({"line one\r\nline two", "Wizard: Result"}), platform::IDOK);

    struct Case {
        const char* typed; // nullptr: left as shown
        std::uint16_t format;
    };
    // The text is read as hex with or without the prefix, and the low 16 bits are kept: 0x18009
    // gives 0x8009. "zz9" does not start with a hex digit and gives 0, its final 9 ignored, yet OK
    // is still returned.
    for (const Case c : {Case{nullptr, 0x8007}, Case{"8009", 0x8009}, Case{"0x18009", 0x8009}, Case{"abc", 0x0ABC},
                         Case{"zz9", 0}}) {
        // Fresh members in each round, so a format read in one case cannot pass for the result of
        // the next.
        app::WizardFormatter::Members members;
        Answer({[&](QDialog& dialog) {
            auto& formatter = static_cast<app::WizardFormatter&>(dialog);
            EXPECT_EQ(formatter.FormatEdit()->text(), "0x8007");
            if (c.typed)
                formatter.FormatEdit()->setText(QString::fromLatin1(c.typed));
            if (!c.typed)
                Save(dialog, "wizard-formatter.png");
            dialog.accept();
        }});
        EXPECT_EQ(app::WizardFormatter::Ask(members), platform::IDOK);
        EXPECT_EQ(members.m_wFormat, c.format) << (c.typed ? c.typed : "as shown");
    }
    app::WizardFormatter::Members cancelled;
    Answer({[](QDialog& dialog) { dialog.reject(); }});
    EXPECT_EQ(app::WizardFormatter::Ask(cancelled), platform::IDCANCEL);
    // Cancel gives 0, not the 0x8007 that the dialog shows at the start.
    EXPECT_EQ(cancelled.m_wFormat, 0);
}

// ---- The program's port ----

// The port as the program installs it, over the scripted one of the test: questions and result
// texts are the program's dialogs; boxes and choosers still answer from the script.
class WizardPortOverScript {
public:
    // SetUserInteraction hands back the port it replaces. Passing null takes out the test's
    // scripted port, which is then wrapped and installed again, so the scripted port must already
    // be in place when this object is made.
    WizardPortOverScript()
        : m_scripted(platform::SetUserInteraction(nullptr))
    {
        platform::SetUserInteraction(std::make_shared<app::WizardInteraction>(m_scripted));
    }
    // Puts the scripted port back. Declared after that port in a test, this object is destroyed
    // first, so the wrapper is gone before the port it forwards to.
    ~WizardPortOverScript() { platform::SetUserInteraction(m_scripted); }
    // A copy would restore the port a second time from its own destructor, perhaps while the
    // wrapper is still needed.
    WizardPortOverScript(const WizardPortOverScript&) = delete;
    WizardPortOverScript& operator=(const WizardPortOverScript&) = delete;

private:
    std::shared_ptr<platform::UserInteraction> m_scripted;
};

// Runs the routine on a worker thread while this thread shows what it asks.
void RunOnWorker(const std::function<void()>& routine)
{
    // Set once the routine has returned, which ends the loop below. Call this from the GUI thread,
    // since processEvents serves the dialogs of the thread that calls it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        routine();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
}

TEST_F(WizardDialogsTest, AToolOnAWorkerAsksAndAnswersThroughTheProgramsDialogs)
{
    const std::string path = Path("search.package");
    // Two trees of which one has "Lamp" in its name. The search for "LAMP" must find that one
    // alone, which shows that case is ignored.
    ASSERT_TRUE(testsupport::PackageBuilder()
                    .Add(0x42484156, 0x7F000001, 0x1001, testsupport::BhavTree("Floor Lamp - On", {0x02}))
                    .Add(0x42484156, 0x7F000001, 0x1002, testsupport::BhavTree("Chair - Sit", {0x02}))
                    .WriteTo(path));
    testsupport::ScriptedInteraction port;
    const WizardPortOverScript wizards;
    port.AnswerFile(path);
    port.AnswerBox(platform::IDNO); // "Would you like to dump this group?"
    // Plain bools suffice: the actions that set them run on this same thread, inside the event
    // loop of RunOnWorker.
    bool asked = false, answered = false;
    Answer({[&](QDialog& dialog) {
                // The checked cast also tests the order: the question must open first and the
                // result text second.
                auto* question = qobject_cast<app::WizardQuestion*>(&dialog);
                ASSERT_NE(question, nullptr);
                asked = true;
                EXPECT_EQ(QThread::currentThread(), qApp->thread());
                EXPECT_EQ(question->windowTitle(), "Wizard: Question");
                EXPECT_TRUE(question->PromptLabel()->text().startsWith("Please enter string to search"));
                EXPECT_EQ(question->OptionBox()->text(), "Dump all items into package.");
                EXPECT_FALSE(question->OptionBox()->isChecked());
                question->AnswerEdit()->setText(QStringLiteral("LAMP"));
                Save(dialog, "tool-search-question.png");
                dialog.accept();
            },
            [&](QDialog& dialog) {
                auto* answer = qobject_cast<app::WizardAnswer*>(&dialog);
                ASSERT_NE(answer, nullptr);
                answered = true;
                EXPECT_EQ(answer->windowTitle(), "Wizard: Result");
                EXPECT_EQ(answer->TextEdit()->toPlainText(),
                          "1: Name = Floor Lamp - On, Group = 0x7F000001, Instance = 0x1001\n");
                EXPECT_FALSE(answer->TextEdit()->isReadOnly());
                QStringList buttons;
                // The ampersand marks a button's shortcut key and is not part of its visible name.
                // The names are sorted because the order of the buttons is not under test.
                for (const QPushButton* button : answer->findChildren<QPushButton*>())
                    buttons << button->text().remove('&');
                buttons.sort();
                EXPECT_EQ(buttons, (QStringList{"Cancel", "OK"}));
                Save(dialog, "tool-search-answer.png");
                dialog.reject(); // Cancel closes it as OK does
            }});
    RunOnWorker([] { PackFileHelper::SearchBhav(); });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(port.Questions().empty()) << "not the generic question";
    EXPECT_TRUE(port.ResultTexts().empty()) << "not the generic result text";
    ASSERT_EQ(port.Boxes().size(), 1u);
    // The message box did reach the scripted port through the wrapper. Its text keeps the CRLF
    // pairs, as no widget has converted them.
    EXPECT_EQ(port.Boxes()[0].text, "Floor Lamp - On 7F000001 1001\r\n\r\n Would you like to dump this group?");

    // A question without an option label still shows its box, whose state comes back.
    Answer({[](QDialog& dialog) {
        auto& question = static_cast<app::WizardQuestion&>(dialog);
        EXPECT_TRUE(question.OptionBox()->isVisibleTo(&question));
        EXPECT_EQ(question.OptionBox()->text(), "");
        question.OptionBox()->setChecked(true);
        question.AnswerEdit()->setText(QStringLiteral("typed"));
        dialog.accept();
    }});
    std::optional<platform::TextQuestion> reply;
    RunOnWorker([&] { reply = platform::AskText({"Caption", "Prompt", "", "", false}); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->answer, "typed");
    EXPECT_TRUE(reply->check);

    // Cancel is no answer.
    Answer({[](QDialog& dialog) { dialog.reject(); }});
    RunOnWorker([&] { reply = platform::AskText({"Caption", "Prompt", "kept", "", true}); });
    // The reply still held "typed" from the question before, so an empty one shows that cancelling
    // returned no value, not even the preset "kept".
    EXPECT_FALSE(reply);
}

// ---- Hex strings ----

const std::vector<std::uint8_t> kEight = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

// Runs the listing code without a dialog. The members borrow the bytes by pointer, which holds
// because data outlives the call. Types 0 to 3 stand for elements of 1, 2, 4 and 8 bytes.
std::string Build(bool arrayMode, int type, const std::string& offset, const std::string& end, bool hex,
                  bool& refused, const std::vector<std::uint8_t>& data = kEight)
{
    WizardArrayWriter::Members m;
    m.m_pData = data.data();
    m.m_dwSize = static_cast<std::uint32_t>(data.size());
    m.m_bArrayMode = arrayMode ? 1 : 0;
    m.m_nType = type;
    m.m_strName = "data";
    m.m_strOffset = offset;
    m.m_strEnd = end;
    m.m_bHexOffset = hex ? 1 : 0;
    return WizardArrayWriter::BuildResult(m, refused);
}

TEST(HexStrings, ListingsAtTheEndsOfTheRange)
{
    EXPECT_EQ(app::ArrayRangeText(8), "0x0 ~ 0x7 = 0 ~ 7 : 8(8) B");
    EXPECT_EQ(app::ArrayRangeText(0), "no bytes : 0(0) B") << "not 0x0 ~ 0xFFFFFFFF";
    struct Case {
        const char* what;
        bool arrayMode;
        int type;
        const char* offset;
        const char* end;
        bool hex;
        std::string result;
    };
    const std::string sep = "\r\n\r\n";
    // Elements are put together with the lowest byte first, so 0x11, 0x22 becomes the word 0x2211.
    // In the padded case offsets 0 to 2 hold three bytes: the last word has just 0x33 and gets a
    // zero high byte, giving 0x0033.
    const Case cases[] = {
        {"bytes", true, 0, "0x0", "0x7", true,
         "0x0 ~ 0x7 (0x8 B)" + sep +
             "static BYTE data[] = { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88 };" + sep},
        {"words", true, 1, "0x0", "0x7", true,
         "0x0 ~ 0x7 (0x8 B)" + sep + "static WORD data[] = { 0x2211, 0x4433, 0x6655, 0x8877 };" + sep},
        {"double words", true, 2, "0x0", "0x7", true,
         "0x0 ~ 0x7 (0x8 B)" + sep + "static DWORD data[] = { 0x44332211, 0x88776655 };" + sep},
        {"a quad word", true, 3, "0x0", "0x7", true,
         "0x0 ~ 0x7 (0x8 B)" + sep + "static UINT64 data[] = { 0x8877665544332211 };" + sep},
        {"a word cut short is padded", true, 1, "0", "2", true,
         "0x0 ~ 0x2 (0x3 B)" + sep + "static WORD data[] = { 0x2211, 0x0033 };" + sep},
        {"hex from 0 is the whole data", false, 0, "0x0", "0x3", true,
         "0x0 ~ 0x3 (0x4 B)" + sep + "0x11 0x22 0x33 0x44 0x55 0x66 0x77 0x88" + sep},
        {"hex 2 to 5", false, 0, "0x2", "0x5", true, "0x2 ~ 0x5 (0x4 B)" + sep + "0x33 0x44 0x55 0x66" + sep},
        {"hex to the last byte", false, 0, "0x4", "0x7", true, "0x4 ~ 0x7 (0x4 B)" + sep + "0x55 0x66 0x77 0x88" + sep},
        {"hex past the end", false, 0, "0x4", "0x9", true, "0x4 ~ 0x9 (0x6 B)" + sep + sep},
        {"decimal", false, 0, "2", "3", false, "2 ~ 3 (2 B)" + sep + "0x33 0x44" + sep},
    };
    for (const Case& c : cases) {
        // Starts as true so that the check below passes only if BuildResult clears it; the refused
        // cases start from false for the same reason.
        bool refused = true;
        EXPECT_EQ(Build(c.arrayMode, c.type, c.offset, c.end, c.hex, refused), c.result) << c.what;
        EXPECT_FALSE(refused) << c.what;
    }
    // A start behind the end, a negative start, and an end of 8 where the last valid offset is 7.
    for (const auto& [offset, end] : {std::pair{"5", "3"}, std::pair{"-1", "3"}, std::pair{"0", "8"}}) {
        bool refused = false;
        EXPECT_EQ(Build(true, 0, offset, end, false, refused), "") << offset << " " << end;
        EXPECT_TRUE(refused) << offset << " " << end;
    }
    bool refused = true;
    // With no bytes even offset 0 lies outside the data, but this counts as an empty result and
    // not as a refused range.
    EXPECT_EQ(Build(true, 0, "0", "0", true, refused, {}), "") << "no data: nothing to write";
    EXPECT_FALSE(refused);
}

TEST_F(WizardDialogsTest, TheArrayWriterShowsItsResultOrSaysTheRangeIsRefused)
{
    // Collects message boxes for the whole test. The single box expected at the end therefore also
    // proves that the two accepted rounds raised none.
    testsupport::ScriptedInteraction port;
    for (const bool arrayMode : {true, false}) {
        WizardArrayWriter writer;
        writer.members.m_pData = kEight.data();
        writer.members.m_dwSize = 8;
        writer.members.m_bArrayMode = arrayMode ? 1 : 0;
        // Fills the widgets from the members, so the data, size and mode have to be set before it;
        // the end offset 0x7 comes from the size of 8.
        writer.Load();
        EXPECT_EQ(writer.RangeLabel()->text(), "0x0 ~ 0x7 = 0 ~ 7 : 8(8) B");
        EXPECT_EQ(writer.OffsetEdit()->text(), "0x0");
        EXPECT_EQ(writer.EndEdit()->text(), "0x7");
        EXPECT_EQ(writer.windowTitle(), arrayMode ? "WIzard: Array Writer" : "Wizard: To Hex Strings");
        EXPECT_EQ(writer.NameEdit()->isEnabled(), arrayMode);
        EXPECT_EQ(writer.StaticBox()->isEnabled(), arrayMode);
        writer.NameEdit()->setText(QStringLiteral("data"));
        // Selects words, which affects both modes: the hex strings are also grouped in pairs of
        // bytes, as 0x2211 0x4433.
        writer.SetType(1);
        std::string shown;
        // Answers the result dialog, which accept opens further down before it returns.
        Answer({[&](QDialog& dialog) {
            shown = static_cast<app::WizardAnswer&>(dialog).TextEdit()->toPlainText().toStdString();
            EXPECT_EQ(dialog.windowTitle(), "Wizard: Result");
            dialog.accept();
        }});
        if (arrayMode) {
            writer.show();
            Save(writer, "wizard-array-writer.png");
        }
        writer.accept();
        EXPECT_EQ(writer.result(), QDialog::Accepted);
        EXPECT_EQ(shown.rfind("0x0 ~ 0x7 (0x8 B)\n\n", 0), 0u) << shown;
        EXPECT_NE(shown.find(arrayMode ? "static WORD data[] = { 0x2211" : "0x2211 0x4433"), std::string::npos) << shown;
        // The heading "0x0 ~ 0x7 (0x8 B)" is 17 characters long, so the separator starts at index
        // 17. The member keeps CRLF, while the text read back from the widget above has plain line
        // feeds.
        EXPECT_EQ(writer.members.m_strResult.find("\r\n\r\n"), 17u);
    }
    WizardArrayWriter refused;
    refused.members.m_pData = kEight.data();
    refused.members.m_dwSize = 8;
    refused.Load();
    // With the box off, the offsets 5 and 3 are entered as decimal numbers; the start lies behind
    // the end, so the range is refused.
    refused.HexOffsetBox()->setChecked(false);
    refused.OffsetEdit()->setText(QStringLiteral("5"));
    refused.EndEdit()->setText(QStringLiteral("3"));
    // No action is queued here, so accept must report the refusal by message box and not open a
    // result dialog, which nothing would close.
    refused.accept();
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "Entered value is out of range");
    // Masked because the type may carry other flags, such as the choice of buttons, beside the
    // icon.
    EXPECT_EQ(port.Boxes()[0].type & platform::MB_ICONERROR, platform::MB_ICONERROR);
    EXPECT_EQ(refused.members.m_strResult, "");
}

TEST_F(WizardDialogsTest, TheMenuNameDialogEndsWithOkOkForAllOrCancel)
{
    app::ToolCSkinDlg::Members members{"Light.../Tan", "Creator: Tan\r\nFamily: 0a1b"};
    Answer({[](QDialog& dialog) {
        auto& names = static_cast<app::ToolCSkinDlg&>(dialog);
        EXPECT_EQ(names.windowTitle(), "Wizard: Enter Action String Menu Name");
        EXPECT_EQ(names.MenuNameEdit()->text(), "Light.../Tan");
        EXPECT_EQ(names.InfoEdit()->toPlainText(), "Creator: Tan\nFamily: 0a1b");
        EXPECT_TRUE(names.InfoEdit()->isReadOnly());
        names.MenuNameEdit()->setText(QStringLiteral("Tan"));
        Save(dialog, "skintone-menu-name.png");
        dialog.accept();
    }});
    EXPECT_EQ(app::ToolCSkinDlg::Ask(members), platform::IDOK);
    EXPECT_EQ(members.m_strMenuName, "Tan");

    Answer({[](QDialog& dialog) {
        auto& names = static_cast<app::ToolCSkinDlg&>(dialog);
        names.MenuNameEdit()->setText(QStringLiteral("For all"));
        // The third way out: it ends the dialog with its own code, kOkForAll, and writes the
        // edited name back just as OK does.
        names.OkForAllButton()->click();
    }});
    std::atomic<int> result{0};
    std::thread worker([&] { result = app::ToolCSkinDlg::Ask(members); });
    // The result doubles as the signal that the worker is done, which works because the codes Ask
    // can return are not 0.
    while (result == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, app::ToolCSkinDlg::kOkForAll) << "from the scan's worker";
    EXPECT_EQ(members.m_strMenuName, "For all");

    // Both ways to cancel, reject and the Escape key, must give the same code and leave the name
    // from the previous round.
    for (const bool escape : {false, true}) {
        Answer({[escape](QDialog& dialog) {
            static_cast<app::ToolCSkinDlg&>(dialog).MenuNameEdit()->setText(QStringLiteral("dropped"));
            if (escape) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // sendEvent delivers the key before it returns and does not take ownership, so the
                // event can live on the stack. QDialog answers Escape by rejecting itself.
                QCoreApplication::sendEvent(&dialog, &key);
            } else {
                dialog.reject();
            }
        }});
        EXPECT_EQ(app::ToolCSkinDlg::Ask(members), platform::IDCANCEL);
        EXPECT_EQ(members.m_strMenuName, "For all") << "Cancel changes nothing";
    }
}

} // namespace
