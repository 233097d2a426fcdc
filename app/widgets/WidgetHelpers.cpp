#include "app/widgets/WidgetHelpers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QValidator>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilPrompt.h"
#include "core/util/CUtilNumber.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"

namespace CUtil {

namespace {

std::size_t CharacterCount(const QString& text)
{
    return CountCharacters(text.toStdString());
}

// A field's typing limit. Only the user's growing of the text is refused: a text that the
// program sets stays whole (setText leaves the field unmodified), and a text that is over the
// limit may still be shortened. The exchange's saving side is what finally refuses it.
class MaxCharsValidator final : public QValidator {
public:
    MaxCharsValidator(int limit, QLineEdit* edit, bool upperCase = false)
        : QValidator(edit), m_edit(edit), m_limit(limit), m_upperCase(upperCase), m_shown(CharacterCount(edit->text()))
    {
        // The validator sees the new text only, so the length it grows from is kept here.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_shown = CharacterCount(text); });
    }

    void SetLimit(int limit) { m_limit = limit; }

    State validate(QString& input, int& /*pos*/) const override
    {
        if (m_upperCase)
            input = input.toUpper();
        const std::size_t count = CharacterCount(input);
        if (m_limit < 0 || count <= static_cast<std::size_t>(m_limit) || !m_edit->isModified() || count <= m_shown)
            return Acceptable;
        return Invalid;
    }

private:
    QLineEdit* m_edit; // the parent, which outlives the validator
    int m_limit;
    bool m_upperCase;
    std::size_t m_shown;
};

template <typename T>
void DDX_HexOfWidth(int formatId, DataExchange& dx, QLineEdit* edit, int messageId, T& value)
{
    std::uint32_t wide = value;
    DDX_Hex(formatId, dx, edit, messageId, wide);
    if (dx.saving && !dx.failed)
        value = static_cast<T>(wide); // the field's width check has kept it in range
}

void ShowComboSel(QComboBox* combo, std::string (*format)(std::uint32_t))
{
    if (!combo)
        return;
    const int row = combo->currentIndex();
    if (row <= 0)
        return;
    const std::uint32_t value = ComboItemValue(combo, row);
    combo->setItemText(0, QString::fromStdString(format(value)));
    combo->setItemData(0, QVariant::fromValue<quint32>(0));
    combo->setCurrentIndex(0);
}

} // namespace

void DataExchange::Fail(QWidget* field)
{
    failed = true;
    failedField = field;
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

void DDX_Hex(int formatId, DataExchange& dx, QLineEdit* edit, int messageId, std::uint32_t& value)
{
    if (dx.failed || !edit)
        return;
    if (!dx.saving) {
        edit->setText(QString::fromStdString(FormatHexField(formatId, value)));
        return;
    }
    const HexFieldResult result = ParseHexField(edit->text().toStdString(), formatId, messageId);
    if (!result.value) {
        PostStatusText(result.statusText);
        dx.Fail(edit);
        return;
    }
    value = *result.value;
}

void DDX_HexByte(DataExchange& dx, QLineEdit* edit, std::uint8_t& value)
{
    DDX_HexOfWidth(IDS_HEX_BYTE, dx, edit, IDS_FRAMEWORK_PARSE_BYTE, value);
}

void DDX_HexWord(DataExchange& dx, QLineEdit* edit, std::uint16_t& value)
{
    DDX_HexOfWidth(IDS_HEX_WORD, dx, edit, IDS_FRAMEWORK_PARSE_UINT, value);
}

void DDX_HexDword(DataExchange& dx, QLineEdit* edit, std::uint32_t& value, int formatId)
{
    DDX_Hex(formatId, dx, edit, IDS_FRAMEWORK_PARSE_UINT, value);
}

void DDV_MaxChars(DataExchange& dx, int limit, const QString& text, QLineEdit* edit)
{
    if (dx.failed)
        return;
    if (dx.saving) {
        if (const auto warning = CheckMaxChars(text.toStdString(), limit)) {
            platform::ShowMessageBox(*warning, platform::MB_ICONWARNING);
            dx.Fail(edit);
        }
        return;
    }
    if (!edit)
        return;
    // An exchange loads a dialog more than once: the limit is updated, not stacked.
    if (const auto* current = dynamic_cast<const MaxCharsValidator*>(edit->validator()))
        const_cast<MaxCharsValidator*>(current)->SetLimit(limit); // the edit hands it out const only
    else
        edit->setValidator(new MaxCharsValidator(limit, edit)); // owned by the edit
}

void LimitTyping(QLineEdit* edit, int limit, bool upperCase)
{
    if (edit)
        edit->setValidator(new MaxCharsValidator(limit, edit, upperCase)); // owned by the edit
}

void GetWindowText(const QWidget* widget, std::string& out)
{
    out.clear();
    if (!widget)
        return;
    QString text;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text();
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        text = spin->text();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        text = plain->toPlainText();
    else if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        text = rich->toPlainText();
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        text = group->title();
    else
        text = widget->windowTitle();
    out = text.toStdString();
}

std::uint32_t GetWindowHex(const QWidget* widget)
{
    std::string text;
    GetWindowText(widget, text);
    return HexToUInt(text);
}

bool WithinLimits(std::initializer_list<std::pair<QLineEdit*, int>> edits)
{
    DataExchange dx;
    dx.saving = true;
    for (const auto& [edit, limit] : edits) {
        DDV_MaxChars(dx, limit, edit->text(), edit);
        if (dx.failed)
            return false;
    }
    return true;
}

void BrowsePackage(QLineEdit* edit)
{
    std::string path;
    if (!PromptOpenFile(LoadString(IDS_PACKAGE_FILE), LoadString(IDS_PACKAGE_EXTENSION), path))
        path.clear();
    edit->setText(QString::fromStdString(path));
}

QString EditText(const std::string& text)
{
    QString converted = QString::fromStdString(text);
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return converted;
}

void ShowNotAvailable(const char* what)
{
    platform::ShowMessageBox(std::string(what) + " is not available in this version of Morvek.",
                             platform::MB_OK | platform::MB_ICONINFORMATION);
}

std::uint32_t ComboItemValue(const QComboBox* combo, int row)
{
    if (!combo || row < 0 || row >= combo->count())
        return 0;
    bool ok = false;
    // Ids are stored as quint32, but a row added as a plain int (or a negative one) reads the
    // same 32 bits back.
    const qulonglong value = combo->itemData(row).toULongLong(&ok);
    return ok ? static_cast<std::uint32_t>(value & 0xFFFFFFFFu) : 0;
}

std::uint32_t GetComboSelData(const QComboBox* combo)
{
    return combo ? ComboItemValue(combo, combo->currentIndex()) : 0;
}

void ShowComboSelDword(QComboBox* combo)
{
    ShowComboSel(combo, &FormatComboSelDword);
}

void ShowComboSelWord(QComboBox* combo)
{
    ShowComboSel(combo, &FormatComboSelWord);
}

} // namespace CUtil
