/*
 * Checks how faults and program errors become text and message boxes. CSeException builds its text
 * from a code and an address, while PackException holds either a message id or a text and goes
 * back to its unset state once reported. ScriptedInteraction stands in for the user: it supplies
 * queued answers and records each box, so a test creates it before anything is reported and
 * compares the recorded list at the end. The last test sends both exception types through a worker
 * thread and expects the same boxes.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/util/CSeException.h"
#include "core/util/CUtilFormat.h"
#include "core/util/PackException.h"
#include "platform/ThreadLauncher.h"
#include "res/StringIds.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using platform::MB_ICONERROR;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;

struct SeTextCase {
    std::uint32_t code;
    std::uint64_t address;
    // The expected return value of BuildExceptionText. The text is filled in either way, so false
    // means only that the code has no name.
    bool known;
    std::string text;
};

TEST(CSeException, TextNamesTheFaultItsCodeAndAddress)
{
    // Addresses are padded to eight lower-case hex digits, so 0xABC prints as 0x00000abc.
    // 0xC0000007 lies between two named codes, 0xC0000006 and 0xC0000008, which shows that the
    // lookup needs an exact match and not a range.
    const SeTextCase cases[] = {
        {0xC0000005u, 0x00401000u, true, "Exception: ACCESS_VIOLATION (0xc0000005)\r\n\r\nAddress: 0x00401000."},
        {0x80000001u, 0x0u, true, "Exception: GUARD_PAGE (0x80000001)\r\n\r\nAddress: 0x00000000."},
        {0xC00000FDu, 0x7FFE1234u, true, "Exception: STACK_OVERFLOW (0xc00000fd)\r\n\r\nAddress: 0x7ffe1234."},
        {0xC0000094u, 0xABCu, true, "Exception: INT_DIVIDE_BY_ZERO (0xc0000094)\r\n\r\nAddress: 0x00000abc."},
        {0x12345678u, 0x1u, false, "Unknown exception."},
        {0xC0000007u, 0x1u, false, "Unknown exception."},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(CSeException(c.code, c.address).BuildExceptionText(text), c.known) << std::hex << c.code;
        EXPECT_EQ(text, c.text) << std::hex << c.code;
    }
}

TEST(CSeException, KnowsTheTwentyTwoFaultNames)
{
    const std::uint32_t codes[] = {0x80000001, 0x80000002, 0x80000003, 0x80000004, 0xC0000005, 0xC0000006,
                                   0xC0000008, 0xC000001D, 0xC0000025, 0xC0000026, 0xC000008C, 0xC000008D,
                                   0xC000008E, 0xC000008F, 0xC0000090, 0xC0000091, 0xC0000092, 0xC0000093,
                                   0xC0000094, 0xC0000095, 0xC0000096, 0xC00000FD};
    for (const auto code : codes)
        EXPECT_FALSE(CSeException::CodeName(code).empty()) << std::hex << code;
    // The loop proves only that a name exists; these two tie a code to its exact name.
    EXPECT_EQ(CSeException::CodeName(0xC0000090u), "FLT_INVALID_OPERATION");
    EXPECT_EQ(CSeException::CodeName(0x80000002u), "DATATYPE_MISALIGNMENT");
}

TEST(CSeException, ErrorMessageNeedsRoomForTheTextAndItsTerminator)
{
    const CSeException fault(0xC0000005u, 0x10u);
    std::string text;
    fault.BuildExceptionText(text);

    // One character short: the text fits but its terminator does not. The call must then return
    // false and leave an empty string, not a cut one, and still overwrite the 99 in the help
    // context with 0.
    std::string exact(text.size(), 'x');
    unsigned helpContext = 99;
    EXPECT_FALSE(fault.GetErrorMessage(exact, &helpContext));
    EXPECT_EQ(exact[0], '\0');
    EXPECT_EQ(helpContext, 0u);

    std::string roomy(text.size() + 1, 'x');
    EXPECT_TRUE(fault.GetErrorMessage(roomy));
    // Going through c_str() drops the terminator that roomy holds as its last character; comparing
    // roomy itself would fail on length.
    EXPECT_EQ(std::string(roomy.c_str()), text);

    std::array<char, 64> buffer{};
    EXPECT_TRUE(CSeException(0x1u, 0).GetErrorMessage(buffer));
    EXPECT_STREQ(buffer.data(), "Unknown exception.");

    // With no room even for a terminator, the call has to fail without writing a first character.
    EXPECT_FALSE(fault.GetErrorMessage(std::span<char>()));
}

TEST(CSeException, ReportErrorShowsTheTextEvenForAnUnknownCode)
{
    ScriptedInteraction boxes;
    // Only one answer is queued. The first report takes it and returns IDCANCEL; the second finds
    // none left and gets IDOK.
    boxes.AnswerBox(platform::IDCANCEL);
    EXPECT_EQ(CSeException(0x42u, 0).ReportError(platform::MB_OKCANCEL | MB_ICONERROR, 0), platform::IDCANCEL);
    EXPECT_EQ(CSeException(0x42u, 0).ReportError(MB_ICONERROR, 0), platform::IDOK);
    EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{"Unknown exception.", platform::MB_OKCANCEL | MB_ICONERROR},
                                                    {"Unknown exception.", MB_ICONERROR}}));
}

TEST(PackException, AnUnsetRecordReportsUndefinedError)
{
    ScriptedInteraction boxes;
    PackException error;
    EXPECT_EQ(error.GetMessageId(), IDS_UNDEFINED_ERROR);
    error.Report();
    EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{"Exception: Undefined error.", MB_ICONERROR}}));
}

TEST(PackException, ReportShowsTheReasonOnceThenForgetsIt)
{
    ScriptedInteraction boxes;
    PackException error;
    error.SetText(CUtil::LoadFormat(IDS_CANNOT_OPEN_FILE, "/home/me/a.package"));
    // Setting a text clears the id to 0, which marks that the text is now the reason to show.
    EXPECT_EQ(error.GetMessageId(), 0);
    error.Report();
    // The first report has already reset the record, so this one falls back to the undefined error
    // instead of repeating the file name.
    error.Report();
    EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{"Exception: Cannot open file /home/me/a.package.", MB_ICONERROR},
                                                    {"Exception: Undefined error.", MB_ICONERROR}}));
    EXPECT_EQ(error.GetMessageId(), IDS_UNDEFINED_ERROR);
    EXPECT_EQ(error.GetText(), "");
}

TEST(PackException, AnEmptyTextKeepsTheMessageId)
{
    ScriptedInteraction boxes;
    PackException error;
    error.SetInvalidAddress();
    // An empty text must not clear the id as a real one does, or the report would lose its reason.
    error.SetText("");
    EXPECT_EQ(error.GetMessageId(), IDS_INVALID_ADDRESS);
    error.Report();
    EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{"Exception: Invalid memory address.", MB_ICONERROR}}));
}

TEST(PackException, SilentRecordShowsNothingButStillForgets)
{
    ScriptedInteraction boxes;
    PackException error;
    error.SetText("gone");
    // Silence suppresses the box only; the text and the id are still reset by the report.
    error.SetSilent(true);
    error.Report();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(error.GetMessageId(), IDS_UNDEFINED_ERROR);
    EXPECT_EQ(error.GetText(), "");
}

// What escapes a worker is told as the guarded block would tell it: the program's own
// exceptions with their own texts, and a silent one not at all.
TEST(WorkerEscapes, TheProgramsOwnExceptionsAreToldWithTheirTexts)
{
    ScriptedInteraction boxes;
    auto& launcher = platform::ThreadLauncher::Instance();
    // The exception leaves the worker's function, which would end the program on a bare
    // std::thread; here the launcher has to turn it into a box.
    launcher.Launch([] {
        PackException error;
        error.SetText("The worker's package is gone.");
        throw error;
    });
    // Joining after each launch ensures that the worker has finished before the next begins, which
    // keeps the order of the recorded boxes fixed.
    launcher.JoinAll();
    launcher.Launch([] {
        PackException error;
        error.SetSilent(true);
        throw error;
    });
    launcher.JoinAll();
    launcher.Launch([] { throw CSeException(0xC0000005u, 0x1000u); });
    launcher.JoinAll();
    std::string fault;
    // The fault text already starts with "Exception: ", so it is expected as built, without a
    // second prefix. The silent worker adds no entry, leaving two boxes for three workers.
    CSeException(0xC0000005u, 0x1000u).BuildExceptionText(fault);
    EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{"Exception: The worker's package is gone.", MB_ICONERROR},
                                                    {fault, MB_ICONERROR}}));
}

} // namespace
