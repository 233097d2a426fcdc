/*
 * Checks the two guards that run a block of code and turn exceptions into message boxes.
 * RunGuarded catches whatever the body throws, shows one error box and returns a failure value;
 * RunFileGuarded catches a FileError only, shows a plain box and lets other exceptions pass on to
 * its caller. Each test puts a ScriptedInteraction in place first, because that object records the
 * boxes the guards show.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "core/util/CSeException.h"
#include "core/util/GuardedBlock.h"
#include "core/util/PackException.h"
#include "platform/FileError.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using platform::MB_ICONERROR;
using platform::MB_OK;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;

// Builds the exception with its text already set, so that a case can throw it in a single
// expression.
PackException OpenFailure()
{
    PackException error;
    error.SetText("Cannot open file /x.package.");
    return error;
}

struct ThrowCase {
    const char* name;
    // Throws the case's exception when called; box is the one box the guard must then show, text
    // and icon together.
    std::function<void()> raise;
    ShownBox box;
};

// Each handler of the guarded block, and what the user sees through it. A CSeException is
// also a std::exception and a FileError a std::runtime_error: their own texts show that their
// own handlers come before the general one.
TEST(RunGuarded, ReportsEveryKindOfFailureInOneBoxAndReturnsTheFailureValue)
{
    // The fault code is shown by name and number, and the address is padded to eight digits:
    // 0x1234 becomes 0x00001234. An exception without a text still gets a readable one.
    const ThrowCase cases[] = {
        {"processor fault", [] { throw CSeException(0xC0000005u, 0x1234u); },
         {"Exception: ACCESS_VIOLATION (0xc0000005)\r\n\r\nAddress: 0x00001234.", MB_ICONERROR}},
        {"package failure", [] { throw OpenFailure(); }, {"Exception: Cannot open file /x.package.", MB_ICONERROR}},
        {"unset package failure", [] { throw PackException(); }, {"Exception: Undefined error.", MB_ICONERROR}},
        {"text thrown as a character pointer", [] { throw "Something broke."; }, {"Something broke.", MB_ICONERROR}},
        {"out of memory", [] { throw std::bad_alloc(); }, {"Out of memory.", MB_ICONERROR}},
        {"file error", [] { throw platform::FileError("Cannot write /x.package: disk full.", "/x.package"); },
         {"Cannot write /x.package: disk full.", MB_ICONERROR}},
        {"other standard exception", [] { throw std::out_of_range("index 7 is past the end"); },
         {"index 7 is past the end", MB_ICONERROR}},
        {"anything else", [] { throw 42; }, {"Unknown exception.", MB_ICONERROR}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so that the comparison below sees this case's boxes alone.
        ScriptedInteraction boxes;
        bool reachedEnd = false;
        const bool ok = RunGuarded([&] {
            c.raise();
            // Reached only if the throw did not leave the body.
            reachedEnd = true;
        });
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(reachedEnd) << c.name;
        EXPECT_EQ(boxes.Boxes(), std::vector<ShownBox>{c.box}) << c.name;
    }
}

TEST(RunGuarded, GivesTheBodysResultWhenNothingIsThrown)
{
    ScriptedInteraction boxes;
    EXPECT_TRUE(RunGuarded([] {}));
    // A body with a result hands it through, while one without a result gives true. The failure
    // value -1 in the next check goes unused because nothing is thrown.
    EXPECT_EQ(RunGuarded([] { return 7; }), 7);
    EXPECT_EQ(RunGuarded([] { return 7; }, -1), 7);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(RunGuarded, GivesTheChosenFailureValue)
{
    ScriptedInteraction boxes;
    // The return type is spelled out because a body that only throws would otherwise count as
    // void. With no failure value given, an int body yields 0.
    EXPECT_EQ(RunGuarded([]() -> int { throw PackException(); }), 0);
    EXPECT_EQ(RunGuarded([]() -> unsigned { throw PackException(); }, 0x9A7B5C3Du), 0x9A7B5C3Du);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST(RunGuarded, KeepsWhatTheBodyDidBeforeTheThrow)
{
    ScriptedInteraction boxes;
    int steps = 0;
    // The guard undoes nothing: the step counted before the throw stays counted.
    RunGuarded([&] {
        ++steps;
        throw PackException();
    });
    EXPECT_EQ(steps, 1);
}

TEST(RunFileGuarded, ShowsAFileErrorInAPlainBoxAndGoesOn)
{
    ScriptedInteraction boxes;
    // A FileError is reported with MB_OK alone here, where RunGuarded would show the same text
    // with the error icon.
    EXPECT_FALSE(RunFileGuarded([] { throw platform::FileError("Cannot create /ro/list.txt.", "/ro/list.txt"); }));
    EXPECT_TRUE(RunFileGuarded([] {}));
    EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{"Cannot create /ro/list.txt.", MB_OK}}));
}

TEST(RunFileGuarded, LetsEveryOtherExceptionThrough)
{
    ScriptedInteraction boxes;
    EXPECT_THROW(RunFileGuarded([] { throw PackException(); }), PackException);
    EXPECT_THROW(RunFileGuarded([] { throw std::runtime_error("not a file error"); }), std::runtime_error);
    EXPECT_THROW(RunFileGuarded([] { throw CSeException(0xC0000005u, 0); }), CSeException);
    EXPECT_THROW(RunFileGuarded([] { throw "text"; }), const char*);
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
