#include "platform/gui/QtUserInteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "platform/gui/GuardedHandler.h"
#include "platform/gui/GuiThreadCall.h"

namespace platform {
namespace {

constexpr unsigned kIconMask = 0x000000F0u;

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Asks on the GUI thread and waits there for the answer; the declining answer when the program
// shuts down, when there is no GUI thread, or when asking failed.
template <typename Answer>
Answer AskOnGuiThread(Answer declined, const std::function<Answer()>& ask)
{
    if (IsGuiShuttingDown())
        return declined;
    Answer answer = declined;
    CallOnThreadOf(QCoreApplication::instance(), [&] { answer = ask(); });
    return answer;
}

// Dialogs are modal over the window the user works in, when there is one.
QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

// ---- Message boxes ----

QMessageBox::StandardButtons ButtonsOf(unsigned type)
{
    switch (type & MB_BUTTONS_MASK) {
    case MB_OK: return QMessageBox::Ok;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // MB_OKCANCEL, and the Windows kinds nobody here asks with: Cancel is their declining answer.
    default: return QMessageBox::Ok | QMessageBox::Cancel;
    }
}

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & kIconMask) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton FirstButtonOf(unsigned type)
{
    const unsigned buttons = type & MB_BUTTONS_MASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? QMessageBox::Yes : QMessageBox::Ok;
}

QMessageBox::StandardButton ButtonOf(int answer)
{
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::Cancel;
    }
}

int AnswerOf(QMessageBox::StandardButton button, unsigned type)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return DecliningAnswer(type);
    }
}

int ShowBox(const std::string& text, unsigned type)
{
    QMessageBox box(IconOf(type), QGuiApplication::applicationDisplayName(), FromUtf8(text), ButtonsOf(type),
                    DialogParent());
    // As on Windows: the first button is the default one, and Escape or closing the box declines.
    box.setDefaultButton(FirstButtonOf(type));
    box.setEscapeButton(ButtonOf(DecliningAnswer(type)));
    box.exec();
    return AnswerOf(box.standardButton(box.clickedButton()), type);
}

// ---- Text question ----

// QInputDialog has no place for the question's option box, so the prompt is a small dialog of
// its own: the prompt, the answer field, the option box when the question has one, OK and Cancel.
std::optional<TextQuestion> AskInDialog(const TextQuestion& question)
{
    QDialog dialog(DialogParent());
    dialog.setWindowTitle(FromUtf8(question.caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* prompt = new QLabel(FromUtf8(question.prompt), &dialog);
    auto* answer = new QLineEdit(FromUtf8(question.answer), &dialog);
    prompt->setBuddy(answer);
    layout->addWidget(prompt);
    layout->addWidget(answer);
    QCheckBox* check = nullptr;
    if (!question.checkLabel.empty()) {
        check = new QCheckBox(FromUtf8(question.checkLabel), &dialog);
        check->setChecked(question.check);
        layout->addWidget(check);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    answer->selectAll();

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    TextQuestion answered = question;
    answered.answer = answer->text().toStdString();
    if (check)
        answered.check = check->isChecked();
    return answered;
}

// ---- File and folder choosers ----

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const auto end = text.find(separator);
        fields.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return fields;
        text.remove_prefix(end + 1);
    }
}

// The description without the pattern list that Windows filters show at its end: Qt reads its
// patterns from that place, so it is rebuilt from the real ones.
std::string_view DescriptionOf(std::string_view field)
{
    const auto open = field.rfind('(');
    if (!field.empty() && field.back() == ')' && open != std::string_view::npos)
        field = field.substr(0, open);
    return Trimmed(field);
}

std::string PatternsOf(std::string_view field)
{
    std::string patterns;
    for (std::string_view pattern : SplitAt(field, ';')) {
        pattern = Trimmed(pattern);
        if (pattern.empty())
            continue;
        if (!patterns.empty())
            patterns += ' ';
        patterns += pattern == "*.*" ? std::string_view("*") : pattern;
    }
    return patterns;
}

std::optional<std::string> ChooseInDialog(const FileChoice& choice)
{
    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(choice.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    const bool mustExist = choice.open && (choice.flags & OFN_FILEMUSTEXIST);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(choice.flags & OFN_OVERWRITEPROMPT));
    const auto filters = QtNameFilters(choice.filter);
    if (!filters.empty())
        dialog.setNameFilter(FromUtf8(filters));
    dialog.setDefaultSuffix(FromUtf8(choice.defaultExtension));
    if (!choice.initialName.empty())
        dialog.selectFile(FromUtf8(choice.initialName));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

std::optional<std::string> ChooseFolderInDialog()
{
    const QString folder = QFileDialog::getExistingDirectory(DialogParent());
    if (folder.isEmpty())
        return std::nullopt;
    return folder.toStdString();
}

// ---- Result text ----

void ShowTextInDialog(const std::string& caption, const std::string& text)
{
    QDialog dialog(DialogParent());
    dialog.setWindowTitle(FromUtf8(caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(FromUtf8(text), &dialog);
    view->setReadOnly(true);
    // Result texts are dumps and tables whose columns line up only in a fixed font.
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 480);
    dialog.exec();
}

} // namespace

std::string QtNameFilters(std::string_view windowsFilter)
{
    const auto fields = SplitAt(windowsFilter, '|');
    std::string filters;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        // Windows ends the list at the first empty field, the "||" at its end.
        if (fields[i].empty())
            break;
        const auto description = DescriptionOf(fields[i]);
        const auto patterns = PatternsOf(fields[i + 1]);
        if (patterns.empty())
            continue;
        if (!filters.empty())
            filters += ";;";
        filters += description;
        filters += description.empty() ? "(" : " (";
        filters += patterns;
        filters += ')';
    }
    return filters;
}

int QtUserInteraction::MessageBox(const std::string& text, unsigned type)
{
    return AskOnGuiThread<int>(DecliningAnswer(type), [&] { return ShowBox(text, type); });
}

std::optional<TextQuestion> QtUserInteraction::AskText(const TextQuestion& question)
{
    return AskOnGuiThread<std::optional<TextQuestion>>(std::nullopt, [&] { return AskInDialog(question); });
}

std::optional<std::string> QtUserInteraction::ChooseFile(const FileChoice& choice)
{
    return AskOnGuiThread<std::optional<std::string>>(std::nullopt, [&] { return ChooseInDialog(choice); });
}

std::optional<std::string> QtUserInteraction::ChooseFolder()
{
    return AskOnGuiThread<std::optional<std::string>>(std::nullopt, [] { return ChooseFolderInDialog(); });
}

void QtUserInteraction::ShowResultText(const std::string& caption, const std::string& text)
{
    AskOnGuiThread<bool>(false, [&] {
        ShowTextInDialog(caption, text);
        return true;
    });
}

} // namespace platform
