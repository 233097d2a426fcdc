/*
 * Checks the helpers that carry values between dialog widgets and variables: hex fields in both
 * directions, a length limit, the text of different widgets, and the ids held by combo rows. A
 * DataExchange made with false loads the variable into the field, and one made with true saves the
 * field into the variable. A refused field marks the exchange as failed and leaves the variable
 * alone. Hex refusals reach the user as a status text sent to the registered main frame, which is
 * why the fixture registers a recording one, while a text that is too long is told in a message
 * box.
 */
#include "app/widgets/WidgetHelpers.h"

#include <memory>
#include <optional>
#include <string>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

// Also the text for a number too large for its field when the caller's message is 0xF117.
constexpr const char* kBadDigitText = "Please enter a positive integer.";
// Chosen by the message 0xF116 and not by the field's width: a four-digit field with that message
// reports 0x10000 with this text too.
constexpr const char* kByteTooLargeText = "Please enter an integer between 0 and 255.";

class WidgetHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::EnsureApplication();
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, m_mainFrame);
    }
    // The registry outlives the test, so the frame is taken out again and cannot receive texts
    // from a later one.
    void TearDown() override { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr); }

    // The status texts the main frame was sent, checking that each went to pane 0.
    std::vector<std::string> StatusTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& posted : m_mainFrame->Posted()) {
            EXPECT_EQ(posted.id, platform::UWM_STATUS_TEXT);
            EXPECT_EQ(posted.wParam, 0u);
            texts.push_back(posted.text);
        }
        return texts;
    }

    // Replaceable within a test; StatusTexts() reads whichever frame is held here, so a new one
    // must also be registered to receive anything.
    std::shared_ptr<testsupport::RecordingTarget> m_mainFrame = std::make_shared<testsupport::RecordingTarget>();
};

// sendEvent() delivers before it returns, so the events can live on the stack and the widget has
// dealt with the key when this ends.
void TypeKey(QWidget* widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// The character travels as the event's text, which is what a line edit inserts, so the key code
// does not matter. One press per character lets the field judge each of them in turn.
void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        TypeKey(widget, Qt::Key_unknown, QString(c));
}

TEST_F(WidgetHelperTest, LoadingShowsTheValueInTheFieldsFormat)
{
    struct Case {
        int formatId;
        std::uint32_t value;
        const char* text;
    };
    // The formats come in pairs, the second with a "0x" prefix: 449 and 450 show two digits, 459
    // and 460 four, 451 and 452 eight. For 450, 0x1FF is reduced to its low byte, 0xFF.
    const Case cases[] = {
        {449, 0x7F, "7F"},
        {450, 0x1FF, "0xFF"}, // a byte field never shows more than its byte
        {459, 0xBEEF, "BEEF"},
        {460, 0xA, "0x000A"},
        {451, 0x1234, "00001234"},
        {452, 0xDEADBEEF, "0xDEADBEEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QLineEdit edit;
        CUtil::DataExchange dx{false};
        // A copy, because the exchange takes a variable it could write to, and the case is const.
        std::uint32_t value = c.value;
        CUtil::DDX_Hex(c.formatId, dx, &edit, 0xF117, value);
        EXPECT_EQ(edit.text().toStdString(), c.text);
        EXPECT_FALSE(dx.failed);
    }
    EXPECT_TRUE(StatusTexts().empty());
}

TEST_F(WidgetHelperTest, SavingReadsHexOrRefusesWithAStatusText)
{
    struct Case {
        int formatId;
        int messageId;
        const char* text;
        std::optional<std::uint32_t> value; // none: refused
        const char* status = "";
    };
    // One prefix in either case is accepted, even by a format that shows none, and an empty field
    // or a bare "0x" reads as 0. Spaces, signs and a second prefix are bad digits. The format sets
    // the upper limit: 0xFF for 449, 0xFFFF for 459 and 0xFFFFFFFF for 451, so "100000000" is one
    // too many.
    const Case cases[] = {
        {451, 0xF117, "1A2B", 0x1A2B},
        {451, 0xF117, "0x1a2b", 0x1A2B},
        {451, 0xF117, "0X1A2B", 0x1A2B},
        {451, 0xF117, "", 0},
        {451, 0xF117, "0x", 0},
        {451, 0xF117, "0", 0},
        {451, 0xF117, "FFFFFFFF", 0xFFFFFFFF},
        {452, 0xF117, "0xDEADBEEF", 0xDEADBEEF},
        {449, 0xF116, "FF", 0xFF},
        {459, 0xF117, "FFFF", 0xFFFF},
        {451, 0xF117, "12G4", std::nullopt, kBadDigitText},
        {451, 0xF117, " 1", std::nullopt, kBadDigitText},
        {451, 0xF117, "-1", std::nullopt, kBadDigitText},
        {451, 0xF117, "0x0x1", std::nullopt, kBadDigitText},
        // A bad digit is told with the framework's text whatever the caller's message is.
        {449, 0xF116, "x1", std::nullopt, kBadDigitText},
        {449, 0xF116, "100", std::nullopt, kByteTooLargeText},
        {459, 0xF117, "10000", std::nullopt, kBadDigitText},
        {451, 0xF117, "100000000", std::nullopt, kBadDigitText},
        {459, 0xF116, "0x10000", std::nullopt, kByteTooLargeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as format " + std::to_string(c.formatId));
        // The recorder keeps all it was sent, so each case gets a new one; otherwise a refusal
        // would also find the texts of the cases before it.
        auto frame = std::make_shared<testsupport::RecordingTarget>();
        m_mainFrame = frame;
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
        QLineEdit edit(QString::fromUtf8(c.text));
        CUtil::DataExchange dx{true};
        // A value that no case reads, so an untouched variable can be told from a written one.
        std::uint32_t value = 0x55555555;
        CUtil::DDX_Hex(c.formatId, dx, &edit, c.messageId, value);
        if (c.value) {
            EXPECT_FALSE(dx.failed);
            EXPECT_EQ(value, *c.value);
            EXPECT_TRUE(StatusTexts().empty());
        } else {
            EXPECT_TRUE(dx.failed);
            EXPECT_EQ(dx.failedField, &edit);
            EXPECT_EQ(value, 0x55555555u);
            EXPECT_EQ(StatusTexts(), std::vector<std::string>{c.status});
        }
    }
}

TEST_F(WidgetHelperTest, TypedFieldsKeepTheirWidthAndMessage)
{
    // 0x1FF is 511, too large for a byte.
    QLineEdit byteEdit("1FF");
    QLineEdit wordEdit("0xABCD");
    QLineEdit dwordEdit("0x0000BEEF");
    CUtil::DataExchange dx{true};
    std::uint8_t byte = 0x11;
    CUtil::DDX_HexByte(dx, &byteEdit, byte);
    EXPECT_TRUE(dx.failed);
    EXPECT_EQ(byte, 0x11);
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{kByteTooLargeText});

    // A new exchange, because one that has failed does not go on to further fields.
    CUtil::DataExchange ok{true};
    byteEdit.setText("0xfe");
    std::uint16_t word = 0;
    std::uint32_t dword = 0;
    CUtil::DDX_HexByte(ok, &byteEdit, byte);
    CUtil::DDX_HexWord(ok, &wordEdit, word);
    CUtil::DDX_HexDword(ok, &dwordEdit, dword, 452);
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(byte, 0xFE);
    EXPECT_EQ(word, 0xABCD);
    EXPECT_EQ(dword, 0xBEEFu);

    CUtil::DataExchange load{false};
    dword = 0xBEEF;
    word = 0x12;
    CUtil::DDX_HexDword(load, &dwordEdit, dword, 452);
    CUtil::DDX_HexWord(load, &wordEdit, word);
    // With no format given, a dword is shown as eight digits without a prefix.
    CUtil::DDX_HexDword(load, &byteEdit, dword);
    EXPECT_EQ(dwordEdit.text(), "0x0000BEEF");
    EXPECT_EQ(wordEdit.text(), "0012");
    EXPECT_EQ(byteEdit.text(), "0000BEEF");
}

TEST_F(WidgetHelperTest, TheFirstRefusedFieldEndsTheExchange)
{
    QLineEdit first("zz");
    // This text is valid, yet b must stay 2: after the first refusal the later fields are not read
    // at all.
    QLineEdit second("1F");
    QLineEdit third("zz");
    CUtil::DataExchange dx{true};
    std::uint32_t a = 1;
    std::uint32_t b = 2;
    std::uint32_t c = 3;
    CUtil::DDX_HexDword(dx, &first, a);
    CUtil::DDX_HexDword(dx, &second, b);
    CUtil::DDX_HexDword(dx, &third, c);
    EXPECT_EQ(dx.failedField, &first);
    EXPECT_EQ(b, 2u);
    // The refused text is left selected, so typing replaces it.
    EXPECT_EQ(first.selectedText(), "zz");
    // The third field is bad as well, but the user is told just once.
    EXPECT_EQ(StatusTexts().size(), 1u);
}

TEST_F(WidgetHelperTest, RefusalWithoutAMainFrameStillFails)
{
    // Undoes the registration made in SetUp. With nowhere to send the status text, the refusal
    // must still mark the exchange and keep the value.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    QLineEdit edit("q");
    CUtil::DataExchange dx{true};
    std::uint32_t value = 7;
    CUtil::DDX_HexDword(dx, &edit, value);
    EXPECT_TRUE(dx.failed);
    EXPECT_EQ(value, 7u);
}

TEST_F(WidgetHelperTest, MaxCharsRefusesALongTextWithAWarning)
{
    testsupport::ScriptedInteraction interaction;
    QLineEdit edit;
    CUtil::DataExchange fits{true};
    // The literal is split because "d" would otherwise be read as one more hex digit of \xA9.
    CUtil::DDV_MaxChars(fits, 5, QString::fromUtf8("ab\xC3\xA9" "d"), &edit); // 5 characters, 6 bytes
    EXPECT_FALSE(fits.failed);
    EXPECT_TRUE(interaction.Boxes().empty());

    CUtil::DataExchange tooLong{true};
    // Six characters against a limit of five.
    CUtil::DDV_MaxChars(tooLong, 5, "abcdef", &edit);
    EXPECT_TRUE(tooLong.failed);
    EXPECT_EQ(tooLong.failedField, &edit);
    const std::vector<testsupport::ShownBox> expected{
        {"Please enter no more than 5 characters", platform::MB_ICONWARNING}};
    EXPECT_EQ(interaction.Boxes(), expected);
}

TEST_F(WidgetHelperTest, MaxCharsLimitsTypingButNotTheProgramsText)
{
    QLineEdit edit;
    CUtil::DataExchange load{false};
    CUtil::DDV_MaxChars(load, 4, {}, &edit);
    CUtil::DDV_MaxChars(load, 5, {}, &edit); // loaded again: the newer limit, one validator
    ASSERT_NE(edit.validator(), nullptr);
    // The validator is a child of the edit, so a second load that added one without removing the
    // first would leave two here.
    EXPECT_EQ(edit.findChildren<QValidator*>().size(), 1);

    TypeText(&edit, "abcdefg");
    EXPECT_EQ(edit.text().toStdString(), "abcde");

    // Text set by the program is not held to the limit and stays at ten characters.
    edit.setText("0123456789");
    EXPECT_EQ(edit.text().toStdString(), "0123456789");
    TypeText(&edit, "x");
    EXPECT_EQ(edit.text().toStdString(), "0123456789");
    // Nine characters are still over the limit of five, but deleting must work, or a long text
    // could never be shortened by hand.
    TypeKey(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text().toStdString(), "012345678");

    edit.clear();
    TypeText(&edit, "12345");
    EXPECT_EQ(edit.text().toStdString(), "12345");
}

TEST_F(WidgetHelperTest, WindowTextOfEachKindOfWidget)
{
    QLineEdit edit("0x1F");
    QComboBox combo;
    combo.addItems({"first", "second"});
    combo.setCurrentIndex(1);
    QLabel label("label");
    QPushButton button("button");
    QWidget plain;
    plain.setWindowTitle("title");

    // Starts filled, to show that the text is replaced and not added to.
    std::string text = "stale";
    CUtil::GetWindowText(&edit, text);
    EXPECT_EQ(text, "0x1F");
    CUtil::GetWindowText(&combo, text);
    EXPECT_EQ(text, "second");
    CUtil::GetWindowText(&label, text);
    EXPECT_EQ(text, "label");
    CUtil::GetWindowText(&button, text);
    EXPECT_EQ(text, "button");
    // A widget with no text of its own kind gives its window title.
    CUtil::GetWindowText(&plain, text);
    EXPECT_EQ(text, "title");
    // A null widget empties the string, so nothing from an earlier call is left in it.
    CUtil::GetWindowText(nullptr, text);
    EXPECT_EQ(text, "");

    EXPECT_EQ(CUtil::GetWindowHex(&edit), 0x1Fu);
    label.setText("zz");
    // Text that is no hex number reads as 0, with no failure reported, so it looks the same as a
    // real zero.
    EXPECT_EQ(CUtil::GetWindowHex(&label), 0u);
}

// Rows: the empty first row, then two ids as the combos are filled.
void FillIds(QComboBox& combo)
{
    combo.addItem("", QVariant::fromValue<quint32>(0));
    combo.addItem("Global", QVariant::fromValue<quint32>(0x7FD46CD0));
    combo.addItem("Word", QVariant::fromValue<quint32>(0xABCD));
    // Stored as a signed int, unlike the others; read as an id it must come out as 0xFFFFFFFF.
    combo.addItem("Signed", QVariant::fromValue<int>(-1));
}

TEST_F(WidgetHelperTest, ComboSelectionDataIsTheRowsValue)
{
    QComboBox combo;
    EXPECT_EQ(CUtil::GetComboSelData(&combo), 0u);
    FillIds(combo);
    combo.setCurrentIndex(1);
    EXPECT_EQ(CUtil::GetComboSelData(&combo), 0x7FD46CD0u);
    combo.setCurrentIndex(3);
    EXPECT_EQ(CUtil::GetComboSelData(&combo), 0xFFFFFFFFu);
    // Rows exist but none is current, which gives 0 just as an empty combo does.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(CUtil::GetComboSelData(&combo), 0u);
}

TEST_F(WidgetHelperTest, ShowComboSelPutsTheChosenIdInTheFirstRow)
{
    struct Case {
        void (*show)(QComboBox*);
        int chosen;
        const char* firstRow;
    };
    const Case cases[] = {
        {&CUtil::ShowComboSelDword, 1, "7FD46CD0"},
        {&CUtil::ShowComboSelDword, 2, "0000ABCD"},
        {&CUtil::ShowComboSelWord, 2, "ABCD"},
        {&CUtil::ShowComboSelWord, 1, "7FD46CD0"}, // "%04X" is a minimum width
        {&CUtil::ShowComboSelWord, 0, ""},
        {&CUtil::ShowComboSelDword, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRow);
        QComboBox combo;
        FillIds(combo);
        // Puts an older choice in the first row, so a helper that left its text or its value
        // behind would be caught.
        combo.setItemText(0, c.chosen == 0 ? "" : "earlier");
        combo.setItemData(0, QVariant::fromValue<quint32>(c.chosen == 0 ? 0 : 0x99));
        combo.setCurrentIndex(c.chosen);
        c.show(&combo);
        // Still four rows: the first is rewritten in place, and none is inserted.
        EXPECT_EQ(combo.count(), 4);
        EXPECT_EQ(combo.currentIndex(), 0);
        EXPECT_EQ(combo.itemText(0).toStdString(), c.firstRow);
        // The chosen id appears in the first row as text alone. Choosing row 1 shows "7FD46CD0"
        // there, while the row's value is 0 and row 1 keeps its own id.
        EXPECT_EQ(CUtil::ComboItemValue(&combo, 0), 0u);
        EXPECT_EQ(combo.itemText(1), "Global");
        EXPECT_EQ(CUtil::ComboItemValue(&combo, 1), 0x7FD46CD0u);
        EXPECT_EQ(combo.itemText(2), "Word");
    }
}

} // namespace
