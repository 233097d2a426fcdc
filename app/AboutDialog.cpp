/*
 * Builds a modal-style box with two read-only text panes above an Ok button: the description comes
 * from the string table and the acknowledgements from a literal. The version compiled into the
 * build, if there is one, becomes the caption. The widgets are children of the dialog, so they are
 * destroyed with it.
 */
#include "app/AboutDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/util/CUtilFormat.h"
#include "res/StringIds.h"

namespace app {
namespace {

QPlainTextEdit* ReadOnlyText(const QString& text, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setReadOnly(true);
    return edit;
}

QString WithPlainLineBreaks(const std::string& text)
{
    // Each CR LF pair becomes one line feed, so "a\r\nb" turns into "a\nb"; a lone carriage return
    // stays as it is.
    return QString::fromStdString(text).replace("\r\n", "\n");
}

} // namespace

QString AboutDialog::FileVersion()
{
#ifdef MORVEK_VERSION
    return QStringLiteral(MORVEK_VERSION);
#else
    return {};
#endif
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    // A build without a version gives an empty string here, and the fixed caption takes its place.
    setWindowTitle(FileVersion().isEmpty() ? QStringLiteral("About Morvek") : FileVersion());
    m_description = ReadOnlyText(WithPlainLineBreaks(CUtil::LoadString(IDS_ABOUT_DESCRIPTION)), this);
    m_description->setObjectName(QStringLiteral("edit663"));
    m_acknowledgements = ReadOnlyText(
        QStringLiteral("Morvek is built on Qt 6 (the widgets, settings, files, hashes and XML), libzip for zip "
                       "archives, GoogleTest and Google Benchmark for its tests and measurements, and CMake and "
                       "Ninja for its build. Thanks to everyone who documented the package format of the game."),
        this);
    m_acknowledgements->setObjectName(QStringLiteral("edit662"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_description);
    layout->addWidget(m_acknowledgements);
    layout->addWidget(buttons);
    resize(420, 320);
}

} // namespace app
