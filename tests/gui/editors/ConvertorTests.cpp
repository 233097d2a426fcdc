// The converter's conversions, the calculator's engine and its second "=", the bits pane and
// the log pane.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "app/editors/ConvertorModel.h"
#include "app/editors/ConvertorPanes.h"
#include "core/util/CUtilName.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/TestApplication.h"
#include "app/ChildFrame.h"
#include "app/layout/FrameWidgets.h"

namespace {

using app::ConvertorFields;

// Starts from default-made fields, stores one text and runs its change handler by hand, so
// whatever else the returned copy holds was derived by that single handler.
ConvertorFields FromSigned(const std::string& text)
{
    ConvertorFields fields;
    fields.signedText = text;
    fields.OnSignedChange();
    return fields;
}

// The same from the hexadecimal side. Returning finished fields by value lets the table below mix
// both directions, since each case holds results and not steps.
ConvertorFields FromHex(const std::string& text)
{
    ConvertorFields fields;
    fields.hexText = text;
    fields.OnHexChange();
    return fields;
}

TEST(ConvertorFields, SignedAndHexadecimalFeedEveryNumberField)
{
    struct Case {
        const char* what;
        ConvertorFields fields;
        const char* signedText;
        const char* unsignedText;
        const char* hex;
        const char* octal;
        // These two are std::string because several expected values are built from a count, such
        // as 63 ones, and could not be plain literals held by pointer.
        std::string bin;
        std::string ascii;
    };
    // The signed text becomes characters by pairs of decimal digits: "255" splits into 25 and 5,
    // bytes 0x19 and 0x05. Hexadecimal text goes by pairs of hex digits: 4142 gives 0x41 and 0x42,
    // "AB". Numbers too large are held at the limit: signed input at 2^63-1, which is 63 ones in
    // binary, hexadecimal input at 2^64-1, which reads as -1 when signed. The typed text itself
    // stays as entered, and the characters still come from all its digits. Minus one shows 16
    // binary ones, not 64.
    const Case cases[] = {
        {"255", FromSigned("255"), "255", "255", "FF", "377", "11111111", std::string("\x19\x05")},
        {"-1", FromSigned("-1"), "-1", "18446744073709551615", "FFFFFFFFFFFFFFFF", "1777777777777777777777",
         "1111111111111111", "\xFF"}, // the pair "-1" reads as -1: its low byte
        {"32-bit top", FromSigned("4294967295"), "4294967295", "4294967295", "FFFFFFFF", "37777777777",
         "11111111111111111111111111111111", "*^`H_"},
        {"past 64 bits", FromSigned("99999999999999999999"), "99999999999999999999", "9223372036854775807",
         "7FFFFFFFFFFFFFFF", "777777777777777777777", std::string(63, '1'), "cccccccccc"},
        {"all ones", FromHex("FFFFFFFFFFFFFFFF"), "-1", "18446744073709551615", "FFFFFFFFFFFFFFFF",
         "1777777777777777777777", std::string(16, '1'), std::string(8, '\xff')},
        {"AB", FromHex("4142"), "16706", "16706", "4142", "40502", "100000101000010", "AB"},
        {"hex past 64 bits", FromHex("1FFFFFFFFFFFFFFFF"), "-1", "18446744073709551615", "1FFFFFFFFFFFFFFFF",
         "1777777777777777777777", std::string(16, '1'), std::string("\x1f") + std::string(7, '\xff') + "\x0f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.fields.signedText, c.signedText);
        EXPECT_EQ(c.fields.unsignedText, c.unsignedText);
        EXPECT_EQ(c.fields.hexText, c.hex);
        EXPECT_EQ(c.fields.octalText, c.octal);
        EXPECT_EQ(c.fields.binText, c.bin);
        EXPECT_EQ(c.fields.asciiText, c.ascii);
    }
    // 65 and 66 are the decimal codes of A and B, so this text reaches the same characters as
    // hexadecimal 4142 does.
    EXPECT_EQ(FromSigned("6566").asciiText, "AB");

    // An emptied input sets its partner to 0 and leaves the rest as they were.
    ConvertorFields fields = FromSigned("255");
    fields.signedText.clear();
    fields.OnSignedChange();
    EXPECT_EQ(fields.hexText, "0");
    // 377 is left from the earlier 255: the handler stops after the partner field when its input
    // is empty.
    EXPECT_EQ(fields.octalText, "377");
    fields = FromHex("FF");
    fields.hexText.clear();
    fields.OnHexChange();
    EXPECT_EQ(fields.signedText, "0");
    EXPECT_EQ(fields.unsignedText, "255");
}

TEST(ConvertorFields, ConstantsGroupsAndTypeNamesBothWays)
{
    ConvertorFields fields;
    // The inputs are hexadecimal texts. The handler writes the word and leaves both inputs alone,
    // so the leading zero of "03" survives here, while the way back from the word below yields a
    // plain "3".
    fields.constInstance = "1045";
    fields.constIndex = "03";
    fields.OnConstChange();
    EXPECT_EQ(fields.constWord, "8283");
    EXPECT_EQ(fields.constInstance, "1045") << "the inputs keep their texts";
    EXPECT_EQ(fields.constIndex, "03");
    fields.constWord = "8283";
    fields.OnWordChange();
    EXPECT_EQ(fields.constInstance, "1045");
    EXPECT_EQ(fields.constIndex, "3");
    // One empty input is enough to make the word 0, although the instance still reads 1045.
    fields.constIndex.clear();
    fields.OnConstChange();
    EXPECT_EQ(fields.constWord, "0");
    fields.constWord.clear();
    fields.OnWordChange();
    EXPECT_EQ(fields.constInstance, "0");
    EXPECT_EQ(fields.constIndex, "0");

    // Three spellings must give one id, so letter case may not take part in the group's number.
    for (const char* name : {"Global", "global", "GLOBAL"}) {
        fields.groupName = name;
        fields.OnGroupNameChange();
        EXPECT_EQ(fields.groupId, "7FD46CD0") << name;
    }
    // No exact id is expected here; the point is that a very long name gets through the handler
    // and still yields one.
    fields.groupName = std::string(10000, 'g'); // pasted, far past any buffer
    fields.OnGroupNameChange();
    EXPECT_FALSE(fields.groupId.empty());
    fields.groupName.clear();
    fields.OnGroupNameChange();
    EXPECT_EQ(fields.groupId, "0");

    struct Name {
        std::string name;
        const char* id;
    };
    // Each character gives two hex digits, first character first: B, H, A, V are 42, 48, 41, 56.
    // Byte E9 checks that characters count as unsigned, since a sign-extended one would bring
    // extra F digits. Short names are not padded, and an empty one gives 0.
    for (const Name& n : {Name{"BHAV", "42484156"}, Name{"A", "41"}, Name{"\xE9t", "E974"}, Name{"", "0"}}) {
        fields.typeName = n.name;
        fields.OnTypeNameChange();
        EXPECT_EQ(fields.typeId, n.id) << n.name;
    }
    struct Id {
        const char* id;
        std::string name;
    };
    // The way back drops zero bytes: 4200FF is 42, 00, FF and gives two characters. An id too long
    // for 32 bits is held at FFFFFFFF, hence four FF bytes. An empty id gives an empty name, not
    // the "0" of the other direction.
    for (const Id& i : {Id{"42484156", "BHAV"}, Id{"41", "A"}, Id{"4200FF", "B\xFF"}, Id{"", ""},
                        Id{"123456789ABCDEF", "\xFF\xFF\xFF\xFF"}}) {
        fields.typeId = i.id;
        fields.OnTypeIdChange();
        EXPECT_EQ(fields.typeName, i.name) << i.id;
    }
}

TEST(CalculatorEngine, OperationsRunInTheOrderTypedAndASecondEqualsIsANotice)
{
    using Key = app::CalculatorEngine::Key;
    app::CalculatorEngine calc;
    // Digits go in one key at a time, so 12 is pressed as 1, then 2.
    auto type = [&](std::initializer_list<int> digits) {
        for (const int d : digits)
            calc.Press(Key::Digit, d);
    };
    type({1, 2});
    calc.Press(Key::Add);
    type({3});
    // Pressing the next operator finishes the waiting one. With multiplication first the result
    // would be 12 + 6 = 18 instead of 30.
    calc.Press(Key::Multiply); // 15, then times
    type({2});
    // Press returns true when the key calls for a notice, which the first = does not.
    EXPECT_FALSE(calc.Press(Key::Equals));
    EXPECT_EQ(calc.Value(), 30);
    EXPECT_EQ(calc.Display(), "30");
    EXPECT_TRUE(calc.Press(Key::Equals)) << "the second = in a row";
    // The result stays in the engine after =, so an operator carries on from it: 30 / 4 = 7.5.
    calc.Press(Key::Divide);
    type({4});
    calc.Press(Key::Equals);
    EXPECT_DOUBLE_EQ(calc.Value(), 7.5);
    EXPECT_EQ(calc.Display(), "8") << "shown without decimals";
    // Dividing 7.5 by zero puts the engine in its error display, and the Clear that follows brings
    // it back to 0.
    calc.Press(Key::Divide);
    type({0});
    calc.Press(Key::Equals);
    EXPECT_EQ(calc.Display(), "E");
    calc.Press(Key::Clear);
    EXPECT_EQ(calc.Value(), 0);
    EXPECT_EQ(calc.Display(), "0");
}

class ConvertorPaneTest : public testsupport::GuiProfileTest {};

TEST_F(ConvertorPaneTest, TypingConvertsAndTheFieldTypedInKeepsItsTextAndCursor)
{
    app::Convertor pane;
    QLineEdit* hex = pane.Edit(app::Convertor::Hex);
    // Selecting everything makes the first key replace the text already in the field instead of
    // adding to it.
    hex->selectAll();
    QTest::keyClicks(hex, "ff");
    EXPECT_EQ(hex->text(), "FF") << "typed letters in capitals";
    EXPECT_EQ(hex->cursorPosition(), 2);
    EXPECT_EQ(pane.Edit(app::Convertor::Signed)->text(), "255");
    // Typing at the front exposes a field that is rewritten after its own change:
    // QLineEdit::setText moves the cursor to the end, which would be 3 here and not 1.
    hex->setCursorPosition(0);
    QTest::keyClicks(hex, "1");
    EXPECT_EQ(hex->text(), "1FF");
    EXPECT_EQ(hex->cursorPosition(), 1) << "the cursor stays where the user typed";
    EXPECT_EQ(pane.Edit(app::Convertor::Signed)->text(), "511");

    QLineEdit* signedEdit = pane.Edit(app::Convertor::Signed);
    signedEdit->selectAll();
    QTest::keyClicks(signedEdit, "-1");
    // QLineEdit cuts texts set by code at its maximum length too, so a converted value needs more
    // room than the typing limit or its twentieth digit would be lost.
    EXPECT_EQ(pane.Edit(app::Convertor::Unsigned)->text(), "18446744073709551615")
        << "twenty digits, though typing there stops at nineteen";
    signedEdit->selectAll();
    QTest::keyClicks(signedEdit, "12345678901234567890123");
    EXPECT_EQ(signedEdit->text().size(), 19) << "typing stops at the limit";

    QLineEdit* type = pane.Edit(app::Convertor::TypeName);
    // Case matters for a type name: "bhav" is 62686176, while "BHAV" would be 42484156.
    QTest::keyClicks(type, "bhav");
    EXPECT_EQ(type->text(), "bhav") << "names keep their case";
    EXPECT_EQ(pane.Edit(app::Convertor::TypeId)->text(), "62686176");
    pane.resize(420, 420);
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // Saving an image does not create directories, so the path has to exist first; mkpath also
    // succeeds when it already does.
    QDir().mkpath(artifacts);
    EXPECT_TRUE(pane.grab().save(artifacts + "/convertor-pane.png"));
}

TEST_F(ConvertorPaneTest, ASecondEqualsCopiesTheRoundedResultIntoSigned)
{
    app::Convertor convertor;
    // The form asks this callback for its converter. The lambda refers to the local one, which is
    // declared first and so outlives the form.
    app::CalcCtrlForm form([&] { return &convertor; });
    app::CalculatorWidget* calc = form.Calculator();
    EXPECT_EQ(calc->DisplayText(), "") << "the display starts cleared";
    for (const char* key : {"7", "/", "2", "="})
        calc->Button(QString::fromLatin1(key))->click();
    EXPECT_EQ(convertor.Edit(app::Convertor::Signed)->text(), "0") << "one = is no notice";
    calc->Button(QStringLiteral("="))->click();
    // The result is written as if entered: 7 / 2 = 3.5 becomes 4, and the hexadecimal field
    // follows.
    EXPECT_EQ(convertor.Edit(app::Convertor::Signed)->text(), "4") << "3.5 rounded";
    EXPECT_EQ(convertor.Edit(app::Convertor::Hex)->text(), "4");
    platform::Message other(platform::UWM_CALC_RESULT, 631);
    // The 9 differs from the calculator's 4, so a notice wrongly accepted would show up as a
    // changed field.
    convertor.Edit(app::Convertor::Signed)->setText(QStringLiteral("9"));
    form.HandleMessage(other);
    EXPECT_EQ(convertor.Edit(app::Convertor::Signed)->text(), "9") << "another control's notice is ignored";
    app::CalcCtrlForm alone([] { return nullptr; });
    alone.Calculator()->Button(QStringLiteral("="))->click();
    alone.Calculator()->Button(QStringLiteral("="))->click(); // no converter: nothing happens
}

TEST_F(ConvertorPaneTest, TheBitsShowAsAByteAndLogLinesAreAppended)
{
    app::CalcForm bits;
    // Buttons are numbered from the left, so index 7 is the lowest bit and index 0 the highest: 1
    // + 4 = 5, and adding 128 gives 133, or 85 in hexadecimal.
    bits.Bit(7)->click(); // Bit0
    bits.Bit(5)->click(); // Bit2
    EXPECT_EQ(bits.BinEdit()->text(), "00000101");
    EXPECT_EQ(bits.DecimalEdit()->text(), "5");
    EXPECT_EQ(bits.HexEdit()->text(), "5");
    bits.Bit(0)->click(); // Bit7
    EXPECT_EQ(bits.DecimalEdit()->text(), "133");
    EXPECT_EQ(bits.HexEdit()->text(), "85");

    app::LogViewer log;
    for (const char* line : {"first", "second"}) {
        platform::Message message(platform::UWM_LOG_LINE, 0, 0, std::make_unique<platform::TextPayload>(line));
        EXPECT_EQ(log.HandleMessage(message), 1);
    }
    EXPECT_EQ(log.LogEdit()->toPlainText(), "first\nsecond\n");
    // With 1 as the second argument the line gets a prefix ending in a colon and a space. The
    // check looks at the end of the text, leaving the prefix itself open.
    platform::Message timed(platform::UWM_LOG_LINE, 1, 0, std::make_unique<platform::TextPayload>("third"));
    log.HandleMessage(timed);
    const QString text = log.LogEdit()->toPlainText();
    EXPECT_TRUE(text.endsWith(": third\n")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("first\nsecond\n"));
}

class ConvertorTabTest : public testsupport::MainWindowTest {};

TEST_F(ConvertorTabTest, PictureOfTheConvertorTab)
{
    auto* convertor = window->findChild<app::Convertor*>();
    auto* calculator = window->findChild<app::CalcCtrlForm*>();
    ASSERT_TRUE(convertor && calculator);
    QTest::keyClicks(convertor->Edit(app::Convertor::Signed), "6566");
    // The calculator in the window sends its result into the window's converter.
    for (const char* key : {"1", "2", "+", "3", "=", "="})
        calculator->Calculator()->Button(QString::fromLatin1(key))->click();
    EXPECT_EQ(convertor->Edit(app::Convertor::Signed)->text(), "15");
    window->resize(1100, 760);
    window->show();
    window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(platform::IDW_EDITOR_TABS)->SelectTab(3);
    // Lets the pending layout and paint work of the shown window run before the picture is taken.
    QCoreApplication::processEvents();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/convertor-tab.png"));
    window->hide();
}

} // namespace
