// Names are bytes: the text shown for them, and the bytes an edit of that text gives.
#include <gtest/gtest.h>

#include <string>

#include "app/widgets/NameText.h"

namespace {

using app::EditedNameBytes;
using app::EditedNameLinesBytes;
using app::NameLinesText;
using app::NameText;

TEST(NameText, EachByteThatIsNoPartOfAUtf8CharacterShowsAsOneReplacementCharacter)
{
    struct Case {
        std::string bytes;
        QString shown;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", QStringLiteral(u"Caf\u00E9")},
        {"Caf\xE9", QStringLiteral(u"Caf\uFFFD")},
        {"\xE2\x82", QStringLiteral(u"\uFFFD\uFFFD")},         // cut short
        {"\xC0\x80", QStringLiteral(u"\uFFFD\uFFFD")},         // overlong
        {"\xED\xA0\x80", QStringLiteral(u"\uFFFD\uFFFD\uFFFD")}, // a surrogate
        {"\xF0\x9F\x8C\xB3", QStringLiteral(u"\U0001F333")},
        {"\xEF\xBF\xBD", QStringLiteral(u"\uFFFD")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameText(c.bytes), c.shown) << c.bytes;
}

TEST(NameText, AnEditKeepsTheBytesOfWhatItLeftAndWritesWhatWasTypedAsUtf8)
{
    struct Case {
        std::string stored;
        QString edited;
        std::string bytes;
    };
    const Case cases[] = {
        {"Caf\xE9 tree", QStringLiteral(u"Caf\uFFFD tree"), "Caf\xE9 tree"},
        {"Caf\xE9 tree", QStringLiteral(u"Caf\uFFFD trees"), "Caf\xE9 trees"},
        {"Caf\xE9 tree", QStringLiteral(u"Caf\uFFFD oak"), "Caf\xE9 oak"},
        {"Caf\xE9 tree", QStringLiteral(u"Caf\u00E9 tree"), "Caf\xC3\xA9 tree"},
        {"Caf\xE9 tree", QStringLiteral(u"\uFFFD"), "\xEF\xBF\xBD"}, // what was typed, whatever it is
        {"\xE9\xE9", QStringLiteral(u"\uFFFD"), "\xE9"},
        {"a\xEF\xBF\xBD\xE9", QStringLiteral(u"a\uFFFD\uFFFD!"), "a\xEF\xBF\xBD\xE9!"},
        {"", QStringLiteral("new"), "new"},
        {"aaa", QStringLiteral("aa"), "aa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditedNameBytes(c.stored, c.edited), c.bytes) << c.stored << " -> " << c.edited.toStdString();
}

// A multi-line editor gives back every line break as "\n" and a no-break space as a space: an
// edit keeps the bytes of each break and character it left, whatever kind, and a break typed
// is written as the text's first break is. Once the kept start ended at the first break, and
// every "\n" took the first break's kind.
TEST(NameText, ALinesEditKeepsEachBreakItLeftAndWritesTypedBreaksAsTheFirstStoredOne)
{
    struct Case {
        std::string stored;
        QString shown;
        QString edited;
        std::string bytes;
    };
    const Case cases[] = {
        {"a\rb\xE9", QStringLiteral(u"a\nb\uFFFD"), QStringLiteral(u"a\nb\uFFFD 2\u00E9"), "a\rb\xE9 2\xC3\xA9"},
        {"a\r\nb\nc\xE9", QStringLiteral(u"a\nb\nc\uFFFD"), QStringLiteral(u"a\nb\nc\uFFFD!"), "a\r\nb\nc\xE9!"},
        {"a\r\nb\nc\xE9", QStringLiteral(u"a\nb\nc\uFFFD"), QStringLiteral(u"aQ\nb\nc\uFFFD"), "aQ\r\nb\nc\xE9"},
        {"a\nb\r\nc", QStringLiteral("a\nb\nc"), QStringLiteral("a\nb\nc\nd"), "a\nb\r\nc\nd"},
        {"a\rb", QStringLiteral("a\nb"), QStringLiteral("a\nb\nc"), "a\rb\rc"},
        {"a\r\nb", QStringLiteral("a\nb"), QStringLiteral("a\nb\nc"), "a\r\nb\r\nc"},
        {"ab", QStringLiteral("ab"), QStringLiteral("a\nb"), "a\nb"},
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9", QStringLiteral("a\nb\n"), QStringLiteral("a\nb\n!"),
         "a\xE2\x80\xA8" "b\xE2\x80\xA9!"},
        {"a\xC2\xA0" "b", QStringLiteral("a b"), QStringLiteral("a b!"), "a\xC2\xA0" "b!"},
        {std::string("a\0b\r", 4), QStringLiteral(u"a\u0000b\n"), QStringLiteral(u"a\u0000b\n2"),
         std::string("a\0b\r2", 5)},
        {"a\r\n\r\nb", QStringLiteral("a\n\nb"), QStringLiteral("a\nb"), "a\r\nb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameLinesText(c.stored), c.shown) << c.stored;
        EXPECT_EQ(EditedNameLinesBytes(c.stored, c.shown), c.stored) << c.stored;
        EXPECT_EQ(EditedNameLinesBytes(c.stored, c.edited), c.bytes) << c.stored << " -> " << c.edited.toStdString();
    }
}

} // namespace
