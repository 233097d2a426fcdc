// Names are bytes: the text shown for them, and the bytes an edit of that text gives.
#include <gtest/gtest.h>

#include <string>

#include "app/widgets/NameText.h"

namespace {

using app::EditedNameBytes;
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

} // namespace
