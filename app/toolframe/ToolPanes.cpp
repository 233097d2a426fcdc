/*
 * Builds the panes that dump, look up, parse and compare package contents, and turns their fields
 * into plain values for the code that does the work. The dump and the ID lookups are called
 * straight from the button's click, while the parser and the two comparisons are started as
 * separate runs with copies of the fields. The parser and file comparison panes disable their
 * start button before a run and enable it when a message reaches HandleMessage or the start fails.
 * The helpers at the top make the edits, buttons and filter boxes that several panes share.
 */
#include "app/toolframe/ToolPanes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/ListUtilities.h"
#include "app/widgets/TextLineEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/util/CUtilPrompt.h"
#include "core/exchange/PackDumper.h"
#include "core/util/TaskStop.h"
#include "platform/WindowMessages.h"
#include "res/StringIds.h"
#include "resources/PackMap.h"
#include "tools/PackFileHelper.h"
#include "tools/PackParser.h"
#include "tools/ToolDiff.h"
#include "tools/WorkerLaunch.h"

namespace app {

namespace {

// The default text 00000000 has 8 characters and fits; the same value written 0x00000000 has 10
// and is over the limit.
constexpr int kFilterLimit = 9;
constexpr int kPathLimit = 260;
// For the two paths of DiffTool, where going over it brings a warning but does not stop the run;
// DumperTool::OnDump does stop at its own limits.
constexpr int kDiffPathLimit = 200;

// Qt takes and gives UTF-8 in fromStdString and toStdString, so a path with non-ASCII letters
// survives the way through Text and back through Q.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// Used in constructor initializer lists, before there is a layout, so the edit has no parent yet;
// the layout it is later added to gives it one, and with it an owner. The limit is on typing: text
// set by code can be longer, which is why handlers test it again with WithinLimits.
QLineEdit* LimitedEdit(const QString& text, int limit, const char* name)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    CUtil::LimitTyping(edit, limit, false);
    return edit;
}

QPushButton* Button(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The "Filter" box of group, type (editable combos, each with an empty first entry) and instance.
QGroupBox* FilterBox(QComboBox* group, QComboBox* type, QLineEdit* instance)
{
    // The instance edit comes already named by LimitedEdit; the combos are created plain, so they
    // get their names here.
    group->setObjectName(QStringLiteral("group"));
    type->setObjectName(QStringLiteral("type"));
    // This has to come before the lineEdit() calls below: a combo that is not editable has no line
    // edit, and lineEdit() would return null.
    group->setEditable(true);
    type->setEditable(true);
    // A group or type is chosen or typed as a number or a name to look up.
    MarkNotAStoredText(group->lineEdit());
    MarkNotAStoredText(type->lineEdit());
    CUtil::FillGroupCombo(group);
    CUtil::FillTypeCombo(type);
    auto* filter = new QGroupBox(QStringLiteral("Filter"));
    auto* grid = new QGridLayout(filter);
    grid->addWidget(new QLabel(QStringLiteral("Group")), 0, 0);
    grid->addWidget(group, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Type")), 1, 0);
    grid->addWidget(type, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Instance")), 2, 0);
    grid->addWidget(instance, 2, 1);
    grid->setColumnStretch(1, 1);
    return filter;
}

} // namespace

// ---- Package Dumper ----

DumperTool::DumperTool(QWidget* parent)
    : QWidget(parent), m_group(new QComboBox), m_type(new QComboBox),
      m_instance(LimitedEdit(QStringLiteral("00000000"), kFilterLimit, "instance")),
      m_package(LimitedEdit(QString(), kPathLimit, "package")), m_folder(LimitedEdit(QString(), kPathLimit, "folder")),
      m_browse(Button(QStringLiteral("Browse"), "browse")), m_dump(Button(QStringLiteral("Dump"), "dump")),
      m_selectFolder(Button(QStringLiteral("Select Folder"), "selectFolder"))
{
    setObjectName(QStringLiteral("DumperTool"));
    // The folder dump is not offered: its controls stay as the form creates them.
    m_folder->setEnabled(false);
    m_selectFolder->setEnabled(false);

    auto* filter = FilterBox(m_group, m_type, m_instance);

    auto* grid = new QGridLayout(this);
    grid->addWidget(filter, 0, 0, 1, 2);
    grid->addWidget(m_package, 1, 0);
    grid->addWidget(m_browse, 1, 1);
    grid->addWidget(m_folder, 2, 0);
    grid->addWidget(m_selectFolder, 2, 1);
    grid->addWidget(m_dump, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(4, 1);

    // The activated signal comes from a user's choice and not from an index set by code, so
    // filling the combos does not run these handlers.
    connect(m_group, &QComboBox::activated, this, &DumperTool::OnGroupSelChange);
    connect(m_type, &QComboBox::activated, this, &DumperTool::OnTypeSelChange);
    connect(m_browse, &QPushButton::clicked, this, &DumperTool::OnBrowse);
    connect(m_dump, &QPushButton::clicked, this, &DumperTool::OnDump);
    connect(m_selectFolder, &QPushButton::clicked, this, &DumperTool::OnSelectFolder);
}

void DumperTool::OnGroupSelChange()
{
    CUtil::ShowComboSelDword(m_group);
}

void DumperTool::OnTypeSelChange()
{
    CUtil::ShowComboSelDword(m_type);
}

void DumperTool::OnBrowse()
{
    CUtil::BrowsePackage(m_package);
}

// A text over its limit ends the dump before anything is read. The group and type are not in the
// test, since their combos are given no limit.
void DumperTool::OnDump()
{
    if (!CUtil::WithinLimits({{m_instance, kFilterLimit}, {m_package, kPathLimit}}))
        return;
    const std::uint32_t group = CUtil::GetWindowHex(m_group);
    const std::uint32_t type = CUtil::GetWindowHex(m_type);
    const std::uint32_t instance = CUtil::HexToUInt(Text(m_instance));
    const std::string path = Text(m_package);
    if (path.empty())
        return;
    // The type goes before the group here, the reverse of the form's order. Both are 32-bit
    // numbers, so swapping them would still compile and filter by the wrong values.
    PackDumper().DumpPackage(path, type, group, instance, std::string());
}

void DumperTool::OnSelectFolder()
{
    std::string folder;
    if (CUtil::PromptFolder(folder))
        m_folder->setText(Q(folder));
}

// ---- Map ----

DicTool::DicTool(QWidget* parent) : QWidget(parent), m_resultEdit(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("DicTool"));
    m_resultEdit->setObjectName(QStringLiteral("result"));
    m_resultEdit->setReadOnly(true);
    // Row s takes title s and searches with static_cast<Search>(s), so the titles must stand in
    // the order of the Search values.
    static const char* const kTitles[4] = {"Object ID to Name", "Semi Global Group ID to Name",
                                           "Group ID to Belonging Semi Global Group",
                                           "Group ID to Representing Object Name"};
    auto* layout = new QVBoxLayout(this);
    for (int s = 0; s < 4; ++s) {
        auto* box = new QGroupBox(QString::fromLatin1(kTitles[s]));
        auto* row = new QHBoxLayout(box);
        m_inputs[s] = LimitedEdit(QStringLiteral("00000000"), kFilterLimit, "input");
        m_buttons[s] = Button(QStringLiteral("Search"), "search");
        row->addWidget(m_inputs[s], 1);
        row->addWidget(m_buttons[s]);
        layout->addWidget(box);
        // The row number is captured by value, because the loop variable is gone by the time a
        // button is clicked. Passing this as the context object ends the connection when the pane
        // is destroyed.
        connect(m_buttons[s], &QPushButton::clicked, this, [this, s] { OnSearch(static_cast<Search>(s)); });
    }
    layout->addWidget(m_resultEdit, 1);
}

// The search value picks both the input edit and the lookup, so one handler serves the four rows.
// Each search replaces the previous result.
void DicTool::OnSearch(Search search)
{
    QLineEdit* input = m_inputs[search];
    if (!CUtil::WithinLimits({{input, kFilterLimit}}))
        return;
    const std::uint32_t id = CUtil::HexToUInt(Text(input));
    std::string result;
    switch (search) {
    case ObjectGuid: PackMap::GetObjectName(id, result); break;
    case SemiGroup: PackMap::GetGroupName(id, result); break;
    case GroupSemi: {
        // Two lookups in a row: from the group to its semi-global group, then from that to a name.
        // The number starts at 0 and is shown whatever the first lookup returns, so a lookup that
        // leaves it alone gives 0x00000000 as the first line.
        std::uint32_t semiGlobal = 0;
        PackMap::GetSemiGlobalGroup(id, semiGlobal);
        std::string name;
        PackMap::GetGroupName(semiGlobal, name);
        // The number is padded to eight digits: 0x1A2B is shown as 0x00001A2B, with the name on
        // the next line.
        result = CUtil::FormatText("0x%08X", semiGlobal) + "\r\n" + name;
        break;
    }
    case GroupObject: PackMap::GetGroupObjectName(id, result); break;
    }
    // Keeps the text as it was built, with its \r\n; the edit gets what CUtil::EditText makes of
    // it.
    m_result = result;
    m_resultEdit->setPlainText(CUtil::EditText(result));
}

// ---- Parser ----

ToolParserView::ToolParserView(QWidget* parent)
    : QWidget(parent), m_package(new QLineEdit), m_text(new QLineEdit),
      m_browsePackage(Button(QStringLiteral("Browse"), "browsePackage")),
      m_browseOutput(Button(QStringLiteral("Browse"), "browseOutput")), m_scan(Button(QStringLiteral("Scan"), "scan"))
{
    setObjectName(QStringLiteral("ToolParserView"));
    m_package->setObjectName(QStringLiteral("package"));
    m_text->setObjectName(QStringLiteral("text"));
    // Paths of files to read and to write.
    for (QLineEdit* path : {m_package, m_text})
        MarkNotAStoredText(path);
    // Indexed by Option, so a new option needs its label at the same position. The label also
    // serves as the object name of the box, so rewording one changes the name the widget is found
    // by.
    static const char* const kLabels[OptionCount] = {"Dump BHAV operands", "BCON", "BHAV", "GLOB", "CTSS", "NREF",
                                                     "OBJD", "PTBP", "STR#", "TTAs", "Parse using disaSim2"};
    for (int o = 0; o < OptionCount; ++o) {
        m_options[o] = new QCheckBox(QString::fromLatin1(kLabels[o]));
        m_options[o]->setObjectName(QString::fromLatin1(kLabels[o]));
    }
    m_options[BHAV]->setChecked(true);
    m_options[STR]->setChecked(true);
    // The external parser library is not part of this system: its choice is shown, unticked
    // and closed, so that every scan runs the program's own dump.
    m_options[External]->setChecked(false);
    m_options[External]->setEnabled(false);
    m_options[External]->setToolTip(
        QStringLiteral("The disaSim2 parser library is not part of this program; the program's own dump is used."));

    auto* packageBox = new QGroupBox(QStringLiteral("Package file to scan"));
    auto* packageRow = new QHBoxLayout(packageBox);
    packageRow->addWidget(m_package, 1);
    packageRow->addWidget(m_browsePackage);
    auto* textBox = new QGroupBox(QStringLiteral("Text file to save"));
    auto* textRow = new QHBoxLayout(textBox);
    textRow->addWidget(m_text, 1);
    textRow->addWidget(m_browseOutput);
    auto* typeBox = new QGroupBox(QStringLiteral("Type"));
    auto* typeGrid = new QGridLayout(typeBox);
    // Three boxes to a row, counted from BCON: BCON itself lands at (0, 0), CTSS, 3 places on, at
    // (1, 0), and TTAs, 8 places on, at (2, 2). The type boxes must therefore stay consecutive in
    // Option.
    for (int o = BCON; o <= TTAs; ++o)
        typeGrid->addWidget(m_options[o], (o - BCON) / 3, (o - BCON) % 3);

    auto* layout = new QGridLayout(this);
    layout->addWidget(packageBox, 0, 0, 1, 2);
    layout->addWidget(textBox, 1, 0, 1, 2);
    // Spans three rows, so that the operands box, the external parser box and Scan can stand one
    // below the other beside it.
    layout->addWidget(typeBox, 2, 0, 3, 1);
    layout->addWidget(m_options[Operands], 2, 1);
    layout->addWidget(m_options[External], 3, 1);
    layout->addWidget(m_scan, 4, 1, Qt::AlignBottom);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(5, 1);

    connect(m_browsePackage, &QPushButton::clicked, this, &ToolParserView::OnBrowsePackage);
    connect(m_browseOutput, &QPushButton::clicked, this, &ToolParserView::OnBrowseOutput);
    connect(m_options[External], &QCheckBox::clicked, this, &ToolParserView::OnParseUsingExternal);
    connect(m_scan, &QPushButton::clicked, this, &ToolParserView::OnScan);
    // The clicked signal does not fire for setChecked, so the state set above has to be applied by
    // hand once.
    EnableOptions(m_options[External]->isChecked());
}

// A cancelled chooser leaves the earlier path in place, whereas ToolBHAVDiff::Browse empties its
// edit.
void ToolParserView::OnBrowsePackage()
{
    std::string path;
    if (CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE), true) &&
        !path.empty())
        m_package->setText(Q(path));
}

void ToolParserView::OnBrowseOutput()
{
    std::string path;
    if (!CUtil::PromptFilePath("txt", path, CUtil::LoadString(824), false))
        return;
    // Only the file-name part is made safe: "/" separates the folders.
    path = CUtil::SanitizeFileNameInPath(path, false);
    // When cleaning leaves nothing of the path, the edit keeps what it had.
    if (!path.empty())
        m_text->setText(Q(path));
}

void ToolParserView::OnParseUsingExternal()
{
    EnableOptions(m_options[External]->isChecked());
}

// The range from Operands to TTAs leaves out the External box, which must not be closed by its own
// tick. The other boxes are greyed but keep their ticks, so they come back as they were.
void ToolParserView::EnableOptions(bool external)
{
    for (int o = Operands; o <= TTAs; ++o)
        m_options[o]->setEnabled(!external);
}

// Copies the pane into plain values for use away from the GUI thread. A disabled box still reports
// its tick, so greying an option does not clear it here. The External choice is not part of the
// result; OnScan reads it for itself.
ParserOptions ToolParserView::Options() const
{
    ParserOptions options;
    options.packagePath = Text(m_package);
    options.textPath = Text(m_text);
    auto on = [this](Option o) { return m_options[o]->isChecked(); };
    options.dumpOperands = on(Operands);
    options.bcon = on(BCON);
    options.bhav = on(BHAV);
    options.glob = on(GLOB);
    options.ctss = on(CTSS);
    options.nref = on(NREF);
    options.objd = on(OBJD);
    options.ptbp = on(PTBP);
    options.str = on(STR);
    options.ttas = on(TTAs);
    return options;
}

void ToolParserView::OnScan()
{
    m_scan->setEnabled(false);
    // Read before any thread starts, since widgets may be used on the GUI thread only; later edits
    // in the pane do not reach the running scan.
    const ParserOptions options = Options();
    if (m_options[External]->isChecked()) {
        ::RunOnThread([options] { RunExternalParser(options); });
        m_scan->setEnabled(true);
        return;
    }
    // "Scan" is offered again when the dump ends (UWM_PARSER_TOOL_ENABLE), so that no second
    // dump writes the same text file meanwhile.
    if (!StartParserThread(options))
        m_scan->setEnabled(true);
}

// The other end of a started dump: the message carries the state for Scan in its lParam, so it
// could close the button as well as open it. A return of 0 means the message was not for this
// pane.
platform::LRESULT ToolParserView::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_PARSER_TOOL_ENABLE)
        return 0;
    m_scan->setEnabled(platform::UnpackEnable(message.LParam()));
    return 1;
}

// ---- BHAV comparison ----

ToolBHAVDiff::ToolBHAVDiff(QWidget* parent)
    : QWidget(parent), m_group(new QLineEdit(QStringLiteral("0x00000000"))),
      m_instance(new QLineEdit(QStringLiteral("0x00000000"))), m_pathA(new QLineEdit), m_pathB(new QLineEdit),
      m_browseA(Button(QStringLiteral("..."), "browseA")), m_browseB(Button(QStringLiteral("..."), "browseB")),
      m_compare(Button(QStringLiteral("Compare"), "compare"))
{
    setObjectName(QStringLiteral("ToolBHAVDiff"));
    m_group->setObjectName(QStringLiteral("group"));
    m_instance->setObjectName(QStringLiteral("instance"));
    m_pathA->setObjectName(QStringLiteral("pathA"));
    m_pathB->setObjectName(QStringLiteral("pathB"));
    // Two paths of packages to compare, and the group and instance to compare them by.
    for (QLineEdit* edit : {m_group, m_instance, m_pathA, m_pathB})
        MarkNotAStoredText(edit);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pathA, 0, 0, 1, 4);
    grid->addWidget(m_browseA, 0, 4);
    grid->addWidget(m_pathB, 1, 0, 1, 4);
    grid->addWidget(m_browseB, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Group")), 2, 0);
    grid->addWidget(m_group, 2, 1);
    // The field filters by instance; the form labels it "Type" (the type is always BHAV).
    grid->addWidget(new QLabel(QStringLiteral("Type")), 3, 0);
    grid->addWidget(m_instance, 3, 1);
    grid->addWidget(m_compare, 3, 4);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);

    connect(m_browseA, &QPushButton::clicked, this, &ToolBHAVDiff::OnBrowseA);
    connect(m_browseB, &QPushButton::clicked, this, &ToolBHAVDiff::OnBrowseB);
    connect(m_compare, &QPushButton::clicked, this, &ToolBHAVDiff::OnCompare);
}

// Shared by both path buttons. A cancelled prompt ends the condition at once, so FileExists is
// asked about accepted paths alone. Either failure clears the string, and the setText that follows
// then empties the edit.
void ToolBHAVDiff::Browse(QLineEdit* path)
{
    std::string chosen;
    // Cancel, or a file that is not there, empties the path.
    if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), chosen, CUtil::LoadString(IDS_PACKAGE_FILE),
                               true) ||
        !CUtil::FileExists(chosen))
        chosen.clear();
    path->setText(Q(chosen));
}

void ToolBHAVDiff::OnBrowseA()
{
    Browse(m_pathA);
}

void ToolBHAVDiff::OnBrowseB()
{
    Browse(m_pathB);
}

void ToolBHAVDiff::OnCompare()
{
    // The group and instance go along as text, with the 0x of the defaults still in it, where
    // DumperTool and DiffTool turn theirs into numbers first. The lambda holds its own copy,
    // because the click handler may return before the worker reads it.
    const PackFileHelper::BhavDiffInput input{Text(m_pathA), Text(m_pathB), Text(m_group), Text(m_instance)};
    ::RunOnThread([input] { PackFileHelper::DiffBhav(input); });
}

// ---- Scan File Diff > File ----

DiffTool::DiffTool(QWidget* parent)
    : QWidget(parent), m_pathA(LimitedEdit(QString(), kDiffPathLimit, "pathA")),
      m_pathB(LimitedEdit(QString(), kDiffPathLimit, "pathB")), m_browseA(Button(QStringLiteral("Browse"), "browseA")),
      m_browseB(Button(QStringLiteral("Browse"), "browseB")), m_group(new QComboBox), m_type(new QComboBox),
      m_instance(LimitedEdit(QStringLiteral("00000000"), kFilterLimit, "instance")),
      m_compare(Button(QStringLiteral("Compare"), "compare")),
      m_ignoreMissing(new QCheckBox(QStringLiteral("Ignore Missing Files")))
{
    setObjectName(QStringLiteral("DiffTool"));
    m_ignoreMissing->setObjectName(QStringLiteral("ignoreMissing"));
    // Set before the user sees the pane, so a first comparison ignores missing files unless the
    // box is unticked.
    m_ignoreMissing->setChecked(true);

    auto* filter = FilterBox(m_group, m_type, m_instance);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pathA, 0, 0);
    grid->addWidget(m_browseA, 0, 1);
    grid->addWidget(m_pathB, 1, 0);
    grid->addWidget(m_browseB, 1, 1);
    grid->addWidget(filter, 2, 0, 1, 2);
    grid->addWidget(m_ignoreMissing, 3, 0);
    grid->addWidget(m_compare, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(4, 1);

    connect(m_browseA, &QPushButton::clicked, this, &DiffTool::OnBrowseA);
    connect(m_browseB, &QPushButton::clicked, this, &DiffTool::OnBrowseB);
    connect(m_group, &QComboBox::activated, this, &DiffTool::OnGroupSelChange);
    connect(m_type, &QComboBox::activated, this, &DiffTool::OnTypeSelChange);
    connect(m_compare, &QPushButton::clicked, this, &DiffTool::OnCompare);
}

// Asks a run to stop when its pane goes away, and does not wait for it. The pointer is null until
// the first comparison gets as far as making one, hence the test.
DiffTool::~DiffTool()
{
    if (m_runStop)
        m_runStop->RequestStop();
}

void DiffTool::OnBrowseA()
{
    CUtil::BrowsePackage(m_pathA);
}

void DiffTool::OnBrowseB()
{
    CUtil::BrowsePackage(m_pathB);
}

void DiffTool::OnGroupSelChange()
{
    CUtil::ShowComboSelDword(m_group);
}

void DiffTool::OnTypeSelChange()
{
    CUtil::ShowComboSelDword(m_type);
}

void DiffTool::OnCompare()
{
    // A text over its limit (a browsed path can be) is warned of, and the comparison still
    // runs with it: the limits are the form's, not the file system's.
    CUtil::WithinLimits({{m_pathA, kDiffPathLimit}, {m_pathB, kDiffPathLimit}, {m_instance, kFilterLimit}});
    // Filled in full before the test for empty paths, which returns with the controls still
    // enabled and any earlier stop object untouched.
    CToolDiff::Settings settings;
    settings.pathA = Text(m_pathA);
    settings.pathB = Text(m_pathB);
    settings.group = CUtil::GetWindowHex(m_group);
    settings.type = CUtil::GetWindowHex(m_type);
    settings.instance = CUtil::HexToUInt(Text(m_instance));
    settings.ignoreMissing = m_ignoreMissing->isChecked();
    if (settings.pathA.empty() || settings.pathB.empty())
        return;
    // Disabled at once, not only when the worker says so: a second click meanwhile would start
    // a second run writing into the same log.
    EnableRunControls(false);
    // An earlier run, should one still be going, is told to stop before its stop object is
    // replaced. Each run needs a new one: the old object would carry the stop request over to the
    // new run.
    if (m_runStop)
        m_runStop->RequestStop();
    m_runStop = TaskStop::Make();
    // The pane keeps m_runStop as well, so that the destructor or the next comparison can reach
    // this run. If Start returns false, no run will send the enabling message, so the controls are
    // opened here.
    if (!CToolDiff::Start(std::move(settings), m_runStop))
        EnableRunControls(true);
}

// Covers the two path edits and Compare. The Browse buttons, the filter and the ignore box stay
// usable during a run; what is changed there applies to the next comparison, as the settings were
// copied at the start.
void DiffTool::EnableRunControls(bool enable)
{
    m_pathA->setEnabled(enable);
    m_pathB->setEnabled(enable);
    m_compare->setEnabled(enable);
}

// Opens or closes the run controls as lParam says, which undoes the disabling done in OnCompare
// once a run reports its end. Other messages get 0 and change nothing.
platform::LRESULT DiffTool::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_DIFF_TOOL_ENABLE)
        return 0;
    EnableRunControls(platform::UnpackEnable(message.LParam()));
    return 1;
}

} // namespace app
