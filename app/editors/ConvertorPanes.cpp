/*
 * Builds the Qt panes over the converter and calculator models, plus a pane of eight bits and a
 * log. In Convertor a user's edit runs ReadFields, then the model handler for that field, then
 * WriteFields, with the Field index tying each line edit to its text. CalculatorWidget turns
 * clicks into engine keys and raises a notice when the engine reports a second "=", which
 * CalcCtrlForm answers by passing the value to a Convertor looked up at that moment. The bits pane
 * rereads its boxes on each click, and the log pane appends the messages it receives.
 */
#include "app/editors/ConvertorPanes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdio>

#include "app/widgets/TextLineEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

namespace app {
namespace {

struct FieldSpec {
    int limit;       // typed characters; -1 for any
    bool upperCase;  // a number field
    const char* initial;
};
// Indexed by Convertor::Field, so the rows must stay in the order of the enum; a row out of place
// gives another field its limit and first text.
constexpr std::array<FieldSpec, Convertor::kFieldCount> kFields = {{
    {19, true, "0"},    // Signed
    {19, true, "0"},    // Unsigned: shows 20 digits when the program writes them
    {16, true, "0"},    // Hexadecimal
    {-1, true, "0"},    // Bin
    {-1, true, "0"},    // Octal
    {-1, true, "0"},    // Ascii
    {4, true, "0000"},  // Const instance
    {2, true, "00"},    // Const index
    {4, true, "0000"},  // WORD
    {-1, false, ""},    // group name
    {8, false, "0"},    // group id
    {-1, false, ""},    // type name
    {8, false, "0"},    // type id
}};

// Maps a Field to its member by position, so the array has to follow the enum too. The pointer
// leads into the given struct and lasts as long as it does; kFieldCount is no valid argument.
std::string* Text(ConvertorFields& fields, Convertor::Field field)
{
    std::string* texts[] = {&fields.signedText,    &fields.unsignedText, &fields.hexText,     &fields.binText,
                            &fields.octalText,     &fields.asciiText,    &fields.constInstance, &fields.constIndex,
                            &fields.constWord,     &fields.groupName,    &fields.groupId,     &fields.typeName,
                            &fields.typeId};
    return texts[field];
}

// The ASCII field's characters are bytes of any value: shown one character per byte.
QString FromBytes(const std::string& text, Convertor::Field field)
{
    // Latin-1 maps each byte from 0 to 255 to one character. Read as UTF-8, a lone byte such as
    // 0xE9 would be invalid and its value lost.
    if (field == Convertor::Ascii)
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromStdString(text);
}

std::string ToBytes(const QString& text, Convertor::Field field)
{
    // The reverse of FromBytes, so a byte shown in the ASCII field is read back as the same byte.
    if (field == Convertor::Ascii)
        return text.toLatin1().toStdString();
    return text.toStdString();
}

} // namespace

// ---- The converter ----

Convertor::Convertor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Convertor"));
    for (int field = 0; field < kFieldCount; ++field) {
        auto* edit = new QLineEdit(QString::fromLatin1(kFields[static_cast<std::size_t>(field)].initial));
        CUtil::LimitTyping(edit, kFields[static_cast<std::size_t>(field)].limit,
                           kFields[static_cast<std::size_t>(field)].upperCase);
        MarkNotAStoredText(edit); // numbers and names typed to be converted: no item's text
        m_edits[static_cast<std::size_t>(field)] = edit;
        // textEdited comes from typing and not from setText, so WriteFields can fill the other
        // edits without calling OnEdited again. The index is captured by value because the loop
        // goes on changing it.
        connect(edit, &QLineEdit::textEdited, this, [this, field] { OnEdited(static_cast<Field>(field)); });
    }
    // Brings the model in line with the initial texts. It reads through every entry of m_edits, so
    // it has to follow the loop that fills them.
    ReadFields();
    auto* numbers = new QGridLayout;
    const std::pair<const char*, Field> rows[] = {{"Signed", Signed}, {"Unsigned", Unsigned}, {"Hexadecimal", Hex},
                                                  {"Bin", Bin},       {"Octal", Octal},       {"Ascii", Ascii}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        numbers->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        // The edits were created without a parent; once their layouts are installed on this pane
        // or its group boxes, Qt parents them there and deletes them along with it.
        numbers->addWidget(Edit(field), row++, 1);
    }
    auto* constants = new QGroupBox(QStringLiteral("Const <-> WORD"));
    auto* constRow = new QHBoxLayout(constants);
    constRow->addWidget(Edit(ConstInstance));
    constRow->addWidget(new QLabel(QStringLiteral(":")));
    constRow->addWidget(Edit(ConstIndex));
    constRow->addWidget(new QLabel(QStringLiteral("<->")));
    constRow->addWidget(Edit(ConstWord));
    auto* groups = new QGroupBox(QStringLiteral("Global Group Name -> ID"));
    auto* groupRow = new QHBoxLayout(groups);
    groupRow->addWidget(Edit(GroupName), 2);
    groupRow->addWidget(Edit(GroupId), 1);
    auto* types = new QGroupBox(QStringLiteral("Type Name <-> ID"));
    auto* typeRow = new QHBoxLayout(types);
    typeRow->addWidget(Edit(TypeName), 2);
    typeRow->addWidget(Edit(TypeId), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(numbers);
    layout->addWidget(constants);
    layout->addWidget(groups);
    layout->addWidget(types);
    layout->addStretch(1);
}

void Convertor::ReadFields()
{
    for (int field = 0; field < kFieldCount; ++field)
        *Text(m_fields, static_cast<Field>(field)) = ToBytes(m_edits[static_cast<std::size_t>(field)]->text(),
                                                             static_cast<Field>(field));
}

void Convertor::WriteFields(QLineEdit* typing)
{
    for (int field = 0; field < kFieldCount; ++field) {
        QLineEdit* edit = m_edits[static_cast<std::size_t>(field)];
        const QString text = FromBytes(*Text(m_fields, static_cast<Field>(field)), static_cast<Field>(field));
        // The edit being typed in is passed over, and an unchanged text is not set again, since
        // setText would move the cursor and drop the selection and undo history.
        if (edit != typing && edit->text() != text)
            edit->setText(text);
    }
}

void Convertor::OnEdited(Field field)
{
    // All fields are read, not just the edited one, because a handler may need a second input:
    // OnConstChange combines the instance and the index.
    ReadFields();
    switch (field) {
    case Signed: m_fields.OnSignedChange(); break;
    case Hex: m_fields.OnHexChange(); break;
    case ConstInstance:
    case ConstIndex: m_fields.OnConstChange(); break;
    case ConstWord: m_fields.OnWordChange(); break;
    case GroupName: m_fields.OnGroupNameChange(); break;
    case TypeName: m_fields.OnTypeNameChange(); break;
    case TypeId: m_fields.OnTypeIdChange(); break;
    // What was typed into such a field is already in m_fields, but no other edit is rewritten.
    default: return; // the output fields feed nothing
    }
    WriteFields(m_edits[field]);
}

void Convertor::TakeSignedText(const std::string& text)
{
    ReadFields();
    m_fields.signedText = text;
    // Called directly, since setting a text from the program raises no textEdited.
    m_fields.OnSignedChange();
    // Nobody is typing here, so no edit is left out and the Signed field shows the new text as
    // well.
    WriteFields(nullptr);
}

// ---- The calculator ----

CalculatorWidget::CalculatorWidget(QWidget* parent) : QWidget(parent), m_display(new QLineEdit)
{
    setObjectName(QStringLiteral("Calculator 1"));
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setObjectName(QStringLiteral("CalculatorDisplay"));
    auto* keys = new QGridLayout;
    using Key = CalculatorEngine::Key;
    // One line per button: its caption, the engine key, the digit and the grid position. The digit
    // has a meaning for Key::Digit alone and is 0 elsewhere.
    const struct {
        const char* text;
        Key key;
        int digit;
        int row;
        int column;
    } buttons[] = {{"7", Key::Digit, 7, 0, 0},    {"8", Key::Digit, 8, 0, 1},    {"9", Key::Digit, 9, 0, 2},
                   {"/", Key::Divide, 0, 0, 3},    {"4", Key::Digit, 4, 1, 0},    {"5", Key::Digit, 5, 1, 1},
                   {"6", Key::Digit, 6, 1, 2},     {"*", Key::Multiply, 0, 1, 3}, {"1", Key::Digit, 1, 2, 0},
                   {"2", Key::Digit, 2, 2, 1},     {"3", Key::Digit, 3, 2, 2},    {"-", Key::Subtract, 0, 2, 3},
                   {"C", Key::Clear, 0, 3, 0},     {"0", Key::Digit, 0, 3, 1},    {"=", Key::Equals, 0, 3, 2},
                   {"+", Key::Add, 0, 3, 3}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text));
        button->setObjectName(QStringLiteral("Key") + QString::fromLatin1(b.text));
        keys->addWidget(button, b.row, b.column);
        // Copied out of the table because the buttons array ends with the constructor, while the
        // connected lambda runs on later clicks.
        const Key key = b.key;
        const int digit = b.digit;
        connect(button, &QPushButton::clicked, this, [this, key, digit] { Press(key, digit); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_display);
    layout->addLayout(keys);
    layout->addStretch(1);
}

QPushButton* CalculatorWidget::Button(const QString& text) const
{
    // Relies on the object names given in the constructor, such as "Key7" or "Key=". A caption
    // that no button has gives null.
    return findChild<QPushButton*>(QStringLiteral("Key") + text);
}

void CalculatorWidget::ShowDisplay()
{
    m_display->setText(QString::fromStdString(m_engine.Display()));
}

void CalculatorWidget::Press(CalculatorEngine::Key key, int digit)
{
    // The display is refreshed before the notice goes out, so whoever receives it finds the widget
    // already showing the result. The notice needs both the switch and a callback, as calling an
    // empty std::function throws.
    const bool second = m_engine.Press(key, digit);
    ShowDisplay();
    if (second && m_notify && m_notice)
        m_notice(kControlId);
}

void CalculatorWidget::SetValue(double value)
{
    m_engine.SetValue(value);
    ShowDisplay();
}

void CalculatorWidget::ClearDisplay()
{
    // Blanks the text only; the engine keeps its value and its pending operation.
    m_engine.ClearDisplay();
    ShowDisplay();
}

void CalculatorWidget::SetDisplayTextColour(const QColor& colour)
{
    // A light text on the display's own dark ground, so it stays readable.
    QPalette colours = m_display->palette();
    colours.setColor(QPalette::Text, colour);
    colours.setColor(QPalette::Base, QColor(40, 40, 40));
    m_display->setPalette(colours);
}

QString CalculatorWidget::DisplayText() const
{
    return m_display->text();
}

CalcCtrlForm::CalcCtrlForm(std::function<Convertor*()> convertor, QWidget* parent)
    : QWidget(parent), m_calculator(new CalculatorWidget), m_convertor(std::move(convertor))
{
    setObjectName(QStringLiteral("CalcCtrlForm"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calculator);
    m_calculator->SetParentNotice([this](int controlId) { OnCalcResult(controlId); });
    m_calculator->SetNotifyParent(true);
    // The format is set before SetValue, which renders with it. ClearDisplay then blanks the "0"
    // just rendered, so the pane opens with an empty display and a value of 0.
    m_calculator->SetDisplayFormat("%0.f");
    m_calculator->SetValue(0);
    m_calculator->ClearDisplay();
    m_calculator->SetDisplayTextColour(QColor(0xFF, 0xFF, 0xFF));
}

// A second "=": the value, without decimals, becomes the converter's Signed number.
void CalcCtrlForm::OnCalcResult(int controlId)
{
    if (controlId != CalculatorWidget::kControlId)
        return;
    // The converter is asked for at each result instead of being kept as a pointer. With no
    // function given, or none found, the result is dropped.
    Convertor* convertor = m_convertor ? m_convertor() : nullptr;
    if (!convertor)
        return;
    char text[64];
    // Rounds to a whole number, whatever format the display uses: 11 / 4 is 2.75 and arrives as
    // "3".
    std::snprintf(text, sizeof text, "%0.f", m_calculator->Value());
    convertor->TakeSignedText(text);
}

// The same result can also arrive as a message with the control's id in WParam; it takes the path
// of the direct notice. The return is 0 either way.
platform::LRESULT CalcCtrlForm::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_CALC_RESULT)
        return 0;
    OnCalcResult(static_cast<int>(message.WParam()));
    return 0;
}

// ---- Bits ----

CalcForm::CalcForm(QWidget* parent)
    : QWidget(parent), m_bin(new QLineEdit(QStringLiteral("00000000"))), m_decimal(new QLineEdit(QStringLiteral("0"))),
      m_hexa(new QLineEdit(QStringLiteral("0")))
{
    setObjectName(QStringLiteral("CalcForm"));
    auto* boxes = new QHBoxLayout;
    // Index 0 is Bit7, so the boxes read from left to right like the digits of a binary number.
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(QStringLiteral("Bit%1").arg(7 - i));
        // clicked comes from the user and not from setChecked, so a box set by the program leaves
        // the three texts as they were.
        connect(box, &QCheckBox::clicked, this, &CalcForm::OnBitChange);
        boxes->addWidget(box);
        m_bits[static_cast<std::size_t>(i)] = box;
    }
    auto* texts = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {{"Bin", m_bin}, {"Decimal", m_decimal}, {"Hexa", m_hexa}};
    int row = 0;
    for (const auto& [label, edit] : rows) {
        edit->setReadOnly(true);
        texts->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        texts->addWidget(edit, row++, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(texts);
    layout->addStretch(1);
}

void CalcForm::OnBitChange()
{
    std::array<bool, 8> flags{};
    // Keeps the order of the boxes: flags[0] is Bit7 and flags[7] is Bit0.
    for (std::size_t i = 0; i < flags.size(); ++i)
        flags[i] = m_bits[i]->isChecked();
    CUtil::FlagTexts texts;
    CUtil::FlagsToText(flags, texts);
    m_bin->setText(QString::fromStdString(texts.binary));
    m_decimal->setText(QString::fromStdString(texts.decimal));
    m_hexa->setText(QString::fromStdString(texts.hexadecimal));
}

// ---- Log ----

LogViewer::LogViewer(QWidget* parent) : QWidget(parent), m_edit(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("LogViewer"));
    m_edit->setObjectName(QStringLiteral("Log"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
}

// Takes log lines and answers 1 for them; other messages are left alone and get 0.
platform::LRESULT LogViewer::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_LOG_LINE)
        return 0;
    const std::string text = CUtil::TakeMessageText(message);
    // A nonzero WParam asks for the current time in front of the text.
    const std::string line = message.WParam() != 0 ? CUtil::FormatNow() + ": " + text + "\n" : text + "\n";
    // At the end, whatever the user selected meanwhile.
    QTextCursor end(m_edit->document());
    // This cursor is separate from the widget's own, so inserting through it does not replace a
    // selected passage.
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(line));
    return 1;
}

} // namespace app
