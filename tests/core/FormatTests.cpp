/*
 * Checks printf-style formatting with fixed integer widths, and the numbered string table that
 * supplies texts and formats. Formatting is compared with written results and, for integers, with
 * snprintf itself. The table tests cover lookup by id, filling in arguments, and a replaceable
 * language module that is asked before the program's own texts. That module registry is shared by
 * the whole process, so the test that changes it saves and restores it. The last test scans the id
 * range to find own ids with no text or with a text another id also holds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

struct FormatCase {
    const char* name;
    // Holds the finished result: the formatting calls run while the table is being built, before
    // the loop compares anything.
    std::string actual;
    std::string expected;
};

TEST(FormatText, FormatsLikePrintfWithTheProgramsIntegerWidths)
{
    // The conversion, not the argument's type, sets the width: %hd keeps the low 16 bits of
    // 0x1FFFF, which are 0xFFFF and print as -1, and %lX cuts 0x123456789 to 23456789. Arguments
    // of the wrong kind, missing or surplus ones have defined results here, unlike in printf, so a
    // bad format in a translated text still yields a string.
    const FormatCase cases[] = {
        {"hex of a 32-bit value", CUtil::FormatText("%X", 0xFFFFFFFFu), "FFFFFFFF"},
        {"padded hex", CUtil::FormatText("0x%08X", 0x1Au), "0x0000001A"},
        {"lower-case hex with precision", CUtil::FormatText("0x%.8x", 0xC0000005u), "0xc0000005"},
        {"%d takes 32 bits, signed", CUtil::FormatText("%d", 0xFFFFFFFFu), "-1"},
        {"%u takes 32 bits, unsigned", CUtil::FormatText("%u", -1), "4294967295"},
        {"%X of a 64-bit value keeps 32 bits", CUtil::FormatText("%X", std::uint64_t{0x123456789}), "23456789"},
        {"%lX is 32 bits as well", CUtil::FormatText("%lX", std::uint64_t{0x123456789}), "23456789"},
        {"%llX keeps 64 bits", CUtil::FormatText("%llX", std::uint64_t{0x123456789}), "123456789"},
        {"%I64d keeps 64 bits", CUtil::FormatText("%I64d", std::int64_t{-5000000000}), "-5000000000"},
        {"%hd takes 16 bits", CUtil::FormatText("%hd", 0x1FFFF), "-1"},
        {"%hhu takes 8 bits", CUtil::FormatText("%hhu", 0x1FF), "255"},
        {"%02d pads with zeros", CUtil::FormatText("%d%02d%02d", 2026, 3, 14), "20260314"},
        {"width", CUtil::FormatText("[%5d]", 42), "[   42]"},
        {"left-justified width", CUtil::FormatText("[%-5d]", 42), "[42   ]"},
        {"width from an argument", CUtil::FormatText("[%*d]", 4, 7), "[   7]"},
        {"text", CUtil::FormatText("%s.", std::string("Copied")), "Copied."},
        {"text of a string view and a literal", CUtil::FormatText("%s %s", std::string_view("a"), "b"), "a b"},
        {"text precision cuts", CUtil::FormatText("%.3s", "abcdef"), "abc"},
        {"text width pads", CUtil::FormatText("[%-4s][%4s]", "ab", "cd"), "[ab  ][  cd]"},
        {"a character", CUtil::FormatText("%c%c", 'O', 75), "OK"},
        {"a real", CUtil::FormatText("%.2f", 1.5), "1.50"},
        {"a percent sign", CUtil::FormatText("100%%"), "100%"},
        {"a missing argument prints nothing", CUtil::FormatText("%s and %s", "x"), "x and "},
        {"a surplus argument is ignored", CUtil::FormatText("%d", 1, 2, 3), "1"},
        {"a text given to %d prints 0", CUtil::FormatText("%d", "12"), "0"},
        {"a number given to %s prints its digits", CUtil::FormatText("%s", 12), "12"},
        {"an unknown conversion stays as written", CUtil::FormatText("%y %d", 5), "%y 5"},
        {"a trailing percent stays", CUtil::FormatText("50%"), "50%"},
        {"no conversion at all", CUtil::FormatText("plain"), "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Integers are written the way printf writes them, at every width, flag and extreme value.
TEST(FormatText, IntegersMatchPrintf)
{
    // snprintf serves as the reference, so each flag and width is checked without writing out the
    // results by hand. The longest of these outputs is far shorter than the 64-byte buffer.
    const char* formats[] = {"%d", "%i", "%5d", "%-5d", "%05d", "%1d", "%u", "%x", "%X", "%08X", "%-8x", "%o",
                             "%03o", "%+d", "% d", "%#x", "%.3d", "%hd", "%hhu"};
    const std::int32_t values[] = {0, 1, -1, 42, -42, 255, 65535, -65536, INT32_MIN, INT32_MAX};
    for (const char* format : formats)
        for (const std::int32_t value : values) {
            char expected[64];
            std::snprintf(expected, sizeof expected, format, value);
            EXPECT_EQ(CUtil::FormatText(format, value), expected) << format << " of " << value;
        }
    // INT64_MIN takes 20 characters with its sign, so it exactly fills the width of 20, while the
    // other values need padding.
    for (const char* format : {"%lld", "%20lld", "%-20lld", "%020lld", "%llX", "%016llx", "%llu"})
        for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
            char expected[64];
            // The cast is needed because std::int64_t may be long on some platforms, whereas %lld
            // expects long long.
            std::snprintf(expected, sizeof expected, format, static_cast<long long>(value));
            EXPECT_EQ(CUtil::FormatText(format, value), expected) << format << " of " << value;
        }
}

TEST(FormatText, NeverCutsALongText)
{
    // 70000 is more than 16 bits can count, so a fixed buffer or a short length field would show
    // up as a cut text. The next check reaches a large size through padding instead: one digit and
    // 4999 spaces.
    const std::string longText(70000, 'a');
    EXPECT_EQ(CUtil::FormatText("<%s>", longText), "<" + longText + ">");
    EXPECT_EQ(CUtil::FormatText("%5000d", 1).size(), 5000u);
}

TEST(StringTable, LoadsNumberedTextsAndFormatsThem)
{
    EXPECT_EQ(CUtil::LoadString(IDS_EXCEPTION), "Exception: ");
    EXPECT_EQ(CUtil::LoadString(IDS_INDEX_CHANGED),
              "File can't be saved because index has been changed by other process and is no longer valid.");
    // Mixes a literal and a std::string, since %s has to accept both in one call.
    EXPECT_EQ(CUtil::LoadFormat(IDS_CANNOT_COPY_FILE, "/a/x.package", std::string("/b/y.package")),
              "Cannot copy /a/x.package to /b/y.package. Files are probably locked or used by other programs.");
    EXPECT_EQ(CUtil::LoadFormat(IDS_FILE_NOT_FOUND, "/tmp/z.package"), "Cannot find /tmp/z.package file.");
}

TEST(StringTable, AnIdWithoutATextGivesAnEmptyText)
{
    EXPECT_EQ(CUtil::LoadString(880), "");
    EXPECT_EQ(CUtil::LoadString(0), "");
    // A missing format is an empty format, so the 5 is a surplus argument and is ignored.
    EXPECT_EQ(CUtil::LoadFormat(-1, 5), "");
}

} // namespace

#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"

namespace {

// A language module that gives the three possible answers: a translated text, a text that is held
// but empty, and no text at all. The loader has to fall back to the program's text for the last
// two.
class TranslatedTexts : public platform::Module {
public:
    std::optional<std::string> FindString(int id) const override
    {
        if (id == IDS_UNDEFINED_ERROR)
            return std::string("Fehler unbekannt.");
        if (id == IDS_EXCEPTION || id == IDS_TARGET_IS_LINK)
            return std::string(); // held, but left empty
        return std::nullopt;
    }
};

// Puts the module registry back as it was, so the test can run again, in any order.
struct RestoreModules {
    // These initializers take the snapshot when the object is created, so it must exist before the
    // first change to the registry. The shared pointers keep the replaced modules alive until they
    // are put back.
    std::shared_ptr<platform::Module> exe = CUtil::GetHandle(platform::MODID_EXE);
    std::shared_ptr<platform::Module> language = CUtil::GetHandle(platform::MODID_LANGUAGE);
    std::shared_ptr<platform::Module> current = platform::HandleRegistry::Instance().ResourceModule();
    // Restoring in the destructor covers an early return from the test as well as its normal end.
    ~RestoreModules()
    {
        CUtil::SetHandle(platform::MODID_EXE, exe);
        CUtil::SetHandle(platform::MODID_LANGUAGE, language);
        platform::HandleRegistry::Instance().SetResourceModule(current);
    }
};

TEST(StringTable, ACurrentLanguageModuleSpeaksFirst)
{
    // It has to be a named variable: an unnamed temporary would restore at the end of this
    // statement, before the changes below.
    RestoreModules restore;
    // Empties the slot so that the next selection finds nothing to switch to and the program's own
    // text is still expected.
    CUtil::SetHandle(platform::MODID_LANGUAGE, nullptr);
    platform::HandleRegistry::Instance().SetResourceModule(nullptr);
    CUtil::UseResourceModule(platform::MODID_LANGUAGE); // nothing stored there: nothing changes
    EXPECT_EQ(CUtil::LoadString(IDS_UNDEFINED_ERROR), "Undefined error.");

    CUtil::SetHandle(platform::MODID_EXE, std::make_shared<platform::Module>());
    CUtil::SetHandle(platform::MODID_LANGUAGE, std::make_shared<TranslatedTexts>());
    // Storing a module does not make it current; this call does, so it has to follow the SetHandle
    // above.
    CUtil::UseResourceModule(platform::MODID_LANGUAGE);
    EXPECT_EQ(CUtil::LoadString(IDS_UNDEFINED_ERROR), "Fehler unbekannt.");
    EXPECT_EQ(CUtil::LoadString(IDS_EXCEPTION), "Exception: ") << "texts it leaves empty come from the program";
    EXPECT_EQ(CUtil::LoadString(IDS_TARGET_IS_LINK), "it is a symbolic link, which is never written through")
        << "an empty reason would read as none, and the link would be written through";
    EXPECT_EQ(CUtil::LoadString(IDS_UNKNOWN_EXCEPTION), "Unknown exception.") << "texts it lacks come from the program";

    // The language module stays stored but is no longer current, and its translation must stop
    // being used.
    CUtil::UseResourceModule(platform::MODID_EXE);
    EXPECT_EQ(CUtil::LoadString(IDS_UNDEFINED_ERROR), "Undefined error.");
}

// Built from the program's own names: an id added to res/OwnStringIds.h later is checked too.
// Each names a text, and a text said twice has one id, so a box cannot drift from its twin.
TEST(StringTable, EveryOwnIdNamesATextThatNoOtherIdHolds)
{
    std::map<std::string, std::vector<int>> idsOfText;
    // Scans every 16-bit id, not just the own ones, so a clash with an id outside the own range is
    // found too. Going upwards keeps each list of ids in ascending order.
    for (int id = 0; id <= 0xFFFF; ++id)
        if (std::string text = CUtil::LoadString(id); !text.empty())
            idsOfText[text].push_back(id);
    // The range is half-open: kOwnStringIdsEnd itself is not checked.
    for (int id = kFirstOwnStringId; id < kOwnStringIdsEnd; ++id) {
        const std::string text = CUtil::LoadString(id);
        EXPECT_FALSE(text.empty()) << id << " has no text in res/StringTable.inc";
        // Names the twin and not the id itself. If ids 12 and 900 shared a text, 900 would be
        // reported with 12, the front, and 12 with 900, the back. An empty text was never added to
        // the map, so its list is empty and only the missing text is reported.
        if (const auto& ids = idsOfText[text]; ids.size() > 1)
            ADD_FAILURE() << id << " and " << (ids.front() != id ? ids.front() : ids.back()) << " both hold \""
                          << text << "\"";
    }
}

} // namespace
