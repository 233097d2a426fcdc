#pragma once
// The dialogs' exchange of hexadecimal edit fields, the text limit of edit fields, and the
// small readers of widget texts and combo selections that dialogs and panes share. The
// rules of the texts themselves (widths, prefixes, refusals) are core's; this is only the
// widget side.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace CUtil {

// One exchange between a dialog's fields and its members: loading fills the fields, saving
// reads them back. The first field that refuses its text fails the exchange, which keeps the
// dialog open with the focus back on that field; the fields after it are left alone, as the
// exchange ends at the first refusal.
struct DataExchange {
    bool saving = false;
    bool failed = false;
    QWidget* failedField = nullptr;

    void Fail(QWidget* field);
};

// A hexadecimal field whose width follows from formatId (449/450 byte, 459/460 word, 451/452
// double word). Loading shows the value in that format. Saving reads the text: a refused text
// is told in the main frame's status bar (a bad digit with the framework's text 0xF117, a
// value too wide with the text of messageId) and fails the exchange; an empty text is 0.
void DDX_Hex(int formatId, DataExchange& dx, QLineEdit* edit, int messageId, std::uint32_t& value);
void DDX_HexByte(DataExchange& dx, QLineEdit* edit, std::uint8_t& value);
void DDX_HexWord(DataExchange& dx, QLineEdit* edit, std::uint16_t& value);
void DDX_HexDword(DataExchange& dx, QLineEdit* edit, std::uint32_t& value, int formatId = 451);

// Saving: a text longer than limit characters is refused with a warning box. Loading: the
// field takes no more than limit typed characters; a longer text that the program sets is
// kept whole.
void DDV_MaxChars(DataExchange& dx, int limit, const QString& text, QLineEdit* edit);
// Reading a form's edits: the first text longer than its edit's limit (set other than by
// typing) is refused with the warning, and false tells the handler to stop.
bool WithinLimits(std::initializer_list<std::pair<QLineEdit*, int>> edits);

// "Browse" for a package: the package the user picks goes into the edit; Cancel empties it,
// as the forms always did.
void BrowsePackage(QLineEdit* edit);

// The field takes no more than limit characters from the user, typed or pasted (-1: any
// number), and with upperCase shows their letters in capitals; a longer text that the program
// sets is kept whole.
void LimitTyping(QLineEdit* edit, int limit, bool upperCase);

// The text a widget shows: an edit's, a combo's current text, a label's, a button's, a
// plain widget's title. Empty for none.
void GetWindowText(const QWidget* widget, std::string& out);
// The widget's text read as hexadecimal.
std::uint32_t GetWindowHex(const QWidget* widget);

// The item value of the combo's selected row; 0 when no row is selected.
std::uint32_t GetComboSelData(const QComboBox* combo);
// The id combos: when a row other than the first is chosen, the first row shows the chosen
// row's value ("%08X", or "%04X" for the word form), carries the value 0 and becomes the
// selection. With the first row chosen nothing changes.
void ShowComboSelDword(QComboBox* combo);
void ShowComboSelWord(QComboBox* combo);

// A command whose dialog or engine is not in this version says so in a box.
void ShowNotAvailable(const char* what);

// A text of the tools, written with Windows line breaks, as an edit shows it: one "\n" per
// break, so that reading it back gives exactly the lines that were written.
QString EditText(const std::string& text);

// The item value of a combo row, read whatever integer type it was stored with; 0 for none.
std::uint32_t ComboItemValue(const QComboBox* combo, int row);

} // namespace CUtil
