/*
 * Covers the calls by which code tells or asks the user something, and the scripted port that
 * stands in for the user. While a ScriptedInteraction lives, it receives these calls, records them
 * and gives out its queued answers in order. HeldBoxes scopes keep boxes that only tell from
 * reaching the port, for their own thread alone, and the shutdown flag makes calls return before
 * they reach it. Both the installed port and the flag are shared state, so each test must leave
 * them as it found them.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/HeldBoxes.h"
#include "platform/ThreadLauncher.h"
#include "platform/UserInteraction.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;

TEST(ScriptedInteraction, RecordsWhatItShowsAndAnswersFromItsScript)
{
    ScriptedInteraction port;
    port.AnswerBox(IDYES);
    port.AnswerText("chair", true);
    port.AnswerFile("/home/me/a.package");
    port.CancelFolder();

    // The queued IDYES is not used up here: a plain MB_OK box returns IDOK by itself, which leaves
    // the answer for the question that follows.
    EXPECT_EQ(ShowMessageBox("Saved.", MB_OK), IDOK) << "a box that only tells needs no script";
    EXPECT_EQ(ShowMessageBox("Fix it?", MB_YESNO | MB_ICONQUESTION), IDYES);

    // The question itself comes back with answer and check filled in, so its caption can still be
    // read from the result.
    const auto answered = AskText({"Wizard: Question", "Keyword?", "", "Dump all items into package.", false});
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->answer, "chair");
    EXPECT_TRUE(answered->check);
    EXPECT_EQ(answered->caption, "Wizard: Question");

    EXPECT_EQ(ChooseFile({true, "Package File(*.package)|*.package|All Files(*.*)|*.*||", "", "", 0x1004}),
              "/home/me/a.package");
    // A scripted cancel is an answer too: it gives no path but, unlike an unscripted dialog, does
    // not fail the test.
    EXPECT_EQ(ChooseFolder(), std::nullopt);
    ShowResultText("Result", "two lines\r\nof text");

    EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{"Saved.", MB_OK}, {"Fix it?", MB_YESNO | MB_ICONQUESTION}}));
    ASSERT_EQ(port.Questions().size(), 1u);
    EXPECT_EQ(port.Questions()[0].prompt, "Keyword?");
    ASSERT_EQ(port.FileChoices().size(), 1u);
    EXPECT_EQ(port.FileChoices()[0].flags, 0x1004u);
    EXPECT_EQ(port.ResultTexts(), (std::vector<std::pair<std::string, std::string>>{{"Result", "two lines\r\nof text"}}));
}

TEST(ScriptedInteraction, AnUnscriptedQuestionFailsTheTestAndIsDeclined)
{
    ScriptedInteraction port;
    int answer = 0;
    // The macro catches the failure the port raises and passes only if its text contains the given
    // words; the call still returns, with No.
    EXPECT_NONFATAL_FAILURE(answer = ShowMessageBox("Overwrite?", MB_YESNO), "Unscripted question: Overwrite?");
    EXPECT_EQ(answer, IDNO);

    // Starts with a value, so that finding nullopt afterwards proves the call ran and declined.
    std::optional<std::string> path = "unchanged";
    EXPECT_NONFATAL_FAILURE(path = ChooseFile({}), "Unscripted file dialog");
    EXPECT_EQ(path, std::nullopt);

    // The folder answer must survive the text prompt that cannot use it. ChooseFolder then takes
    // it, which also keeps the port from failing the test at its end for an answer left over.
    port.AnswerFolder("/tmp");
    std::optional<TextQuestion> text;
    // The next answer is of another kind, so the prompt is unscripted.
    EXPECT_NONFATAL_FAILURE(text = AskText({}), "Unscripted text prompt");
    EXPECT_EQ(ChooseFolder(), "/tmp");
}

TEST(ScriptedInteraction, AnAnswerNeverAskedForFailsTheTest)
{
    // The port is made inside the block so that its destructor, which reports the unused answer,
    // runs while the macro is still catching failures.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction port;
            port.AnswerBox(IDOK);
        },
        "never asked for");
}

// Held boxes: what only tells waits for the action's own box, questions still reach the user,
// the inner of two scopes holds, and another thread's boxes are shown as ever.
TEST(UserInteraction, HeldBoxesKeepWhatOnlyTellsOnTheirOwnThread)
{
    ScriptedInteraction port;
    port.AnswerBox(IDYES);
    std::vector<std::string> outerTexts;
    {
        HeldBoxes outer;
        // The caller gets IDOK at once although the box never reaches the port; the question after
        // it passes through and takes the scripted IDYES.
        EXPECT_EQ(ShowMessageBox("Refused.", MB_ICONERROR), IDOK);
        EXPECT_EQ(ShowMessageBox("Go on?", MB_YESNO | MB_ICONQUESTION), IDYES);
        {
            HeldBoxes inner;
            ShowMessageBox("Broken.", MB_ICONERROR);
            // Joined at once, so the worker's box has a fixed place in the port's list. The worker
            // has no scope of its own, and its box goes straight to the port.
            std::thread([] { ShowMessageBox("From a worker.", MB_OK); }).join();
            EXPECT_EQ(inner.Boxes(), (std::vector<HeldBoxes::Box>{{"Broken.", MB_ICONERROR}}));
        }
        // The inner scope has ended, so the outer one holds again. It now has "Refused." twice,
        // which DistinctTexts gives once; "Broken." stayed with the inner scope.
        ShowMessageBox("Refused.", MB_ICONERROR);
        outerTexts = outer.DistinctTexts();
    }
    ShowMessageBox("Shown.", MB_OK);
    EXPECT_EQ(outerTexts, (std::vector<std::string>{"Refused."}));
    EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{"Go on?", MB_YESNO | MB_ICONQUESTION},
                                                   {"From a worker.", MB_OK},
                                                   {"Shown.", MB_OK}}));
}

TEST(UserInteraction, WhileShuttingDownEveryCallReturnsAtOnceDeclining)
{
    ScriptedInteraction port;
    // The flag belongs to a process-wide instance and must be set back before the test ends, or
    // later tests would have their questions declined. The port has no script, so a question that
    // reached it would fail the test.
    ThreadLauncher::Instance().SetShuttingDown(true);
    // The declining answer depends on the buttons: Cancel where there is one, otherwise No, and OK
    // for a box that only tells.
    EXPECT_EQ(ShowMessageBox("Save changes?", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(ShowMessageBox("Overwrite?", MB_YESNO), IDNO);
    EXPECT_EQ(ShowMessageBox("Done.", MB_OK), IDOK);
    EXPECT_EQ(AskText({}), std::nullopt);
    EXPECT_EQ(ChooseFile({}), std::nullopt);
    EXPECT_EQ(ChooseFolder(), std::nullopt);
    ShowResultText("x", "y");
    ThreadLauncher::Instance().SetShuttingDown(false);
    EXPECT_TRUE(port.Boxes().empty());
    EXPECT_TRUE(port.ResultTexts().empty());
}

TEST(UserInteraction, WithoutAPortQuestionsAreDeclined)
{
    // Nothing installed: the console port answers, and it never agrees to anything.
    EXPECT_EQ(ShowMessageBox("Delete the file?", MB_YESNO), IDNO);
    EXPECT_EQ(ShowMessageBox("Go on?", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(ChooseFile({}), std::nullopt);
    EXPECT_EQ(AskText({}), std::nullopt);
}

TEST(UserInteraction, AConsoleShowsEachMessageAsOneLine)
{
    struct Case {
        const char* text;
        const char* line;
    };
    // How a line break is joined depends on the text before it: after the bare path it becomes a
    // colon and a space, after a full stop just a space. Breaks and spaces at the ends are
    // dropped, and empty text stays empty.
    for (const Case c : {Case{"Warning - /games/x.package\r\n\r\nThe index is damaged.", "Warning - /games/x.package: The index is damaged."},
                         Case{"First sentence.\nSecond one", "First sentence. Second one"},
                         Case{"  padded  \n\n\n", "padded"}, Case{"", ""}, Case{"one line", "one line"}})
        EXPECT_EQ(platform::OneLine(c.text), c.line) << c.text;
}

} // namespace
