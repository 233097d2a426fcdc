#include "app/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTranslator>

#include "app/ChildFrame.h"
#include "app/MainWindow.h"
#include "app/bhav/CalledTreeViewer.h"
#include "app/bhav/ViewBHAV.h"
#include "app/SettingsRepair.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/WizardOpcodeSheet.h"
#include "app/widgets/OpcodeChooser.h"
#include "bhavtext/BhavDescriber.h"
#include "core/exchange/BuiltInModules.h"
#include "core/util/CSeException.h"
#include "core/util/GuardedBlock.h"
#include "core/exchange/PackDumper.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/GuardedHandler.h"
#include "platform/gui/QtWindowTarget.h"
#include "resources/PackMap.h"
#include "resources/PackSys.h"
#include "tables/GlobalStringTables.h"
#include "tables/SecondTableSet.h"
#include "tables/SemiBHavLabelTables.h"
#include "tables/WantTable.h"
#include "tools/PackFileHelper.h"

namespace app {
namespace {

// The program's own module: the texts of the built-in string table.
class ProgramModule final : public platform::Module {};

// The language library: the program's texts looked up in the translation by their number.
class LanguageModule final : public platform::Module {
public:
    explicit LanguageModule(const QTranslator& translator) : m_translator(translator) {}
    std::optional<std::string> FindString(int id) const override
    {
        const QString text = m_translator.translate("Morvek", QByteArray::number(id).constData());
        return text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
    }

private:
    const QTranslator& m_translator;
};

// The main frame's window as the libraries reach it: its messages, and its open package for
// the look-ups that run on its own thread.
class MainFrameTarget final : public platform::MessageTarget, public OpenPackageOwner {
public:
    explicit MainFrameTarget(MainWindow* window)
        : m_target(window, [window](platform::Message& message) { return window->HandleMessage(message); }),
          m_window(window)
    {
    }
    bool Exists() const override { return m_target.Exists(); }
    bool Post(platform::Message message) override { return m_target.Post(std::move(message)); }
    platform::LRESULT Send(platform::Message& message) override { return m_target.Send(message); }
    PackFile* OpenPackageForCallingThread() override
    {
        if (!Exists() || QThread::currentThread() != m_window->thread())
            return nullptr;
        return &m_window->Package();
    }

private:
    platform::QtWindowTarget m_target;
    MainWindow* m_window;
};

} // namespace

Application::Application() = default;

Application::~Application()
{
    if (m_started)
        ExitInstance();
}

bool Application::InitInstance()
{
    m_appTarget = std::make_shared<platform::QtWindowTarget>(QCoreApplication::instance(),
                                                             [](platform::Message&) { return platform::LRESULT{0}; });
    CUtil::RegisterWnd(platform::IDW_APP, m_appTarget);
    if (!LoadSettings())
        return false;
    m_started = true;
    return CreateFrames();
}

bool Application::LoadSettings()
{
    // The steps that read the settings and the game data, which the user or a download may
    // have made huge or endless, run in the guarded block one by one: one that throws (out of
    // memory above all) is reported as any failure at start is, and the program goes on
    // without what that step would have read.
    RunGuarded([] { RepairSettings(); });
    m_recentFilesLoaded = RunGuarded([this] { m_recentFiles.Load(); });
    if (!m_recentFilesLoaded)
        m_recentFiles.Clear();
    TranslateStructuredException();
    RegisterBuiltInModules();
    CUtil::SetHandle(platform::MODID_EXE, std::make_shared<ProgramModule>());
    LoadLanguageLibrary(QLocale::system().language(), QCoreApplication::applicationDirPath());
    // A library this program has no module for is left out without a word: the user could do
    // nothing about it. One that is there but fails is reported, and the program goes on.
    for (const auto& [file, id] : {std::pair<const char*, std::uint32_t>{"W32DBPF.dll", platform::MODID_DBPF},
                                   std::pair<const char*, std::uint32_t>{"W32MD5.dll", platform::MODID_MD5}})
        if (platform::HandleRegistry::Instance().Knows(file))
            CUtil::LoadModule(file, id);

    // The seams the libraries leave to the program.
    InstallPackageFixer();
    InstallClstRebuilder();
    InstallOpcodeChooser();
    // Game data the user supplies; what is missing leaves its look-ups empty.
    RunGuarded([] { tables::LoadSemiGlobalLabels(); });
    RunGuarded([] { tables::LoadWantTable(); });
    RunGuarded([] { tables::LoadGlobalRunTreeNames(); });
    RunGuarded([] { tables::LoadGlobalDialogStrings(); });
    RunGuarded([] { tables::BuildSecondTableSet(); });
    bhavtext::InstallBhavDescriber();
    // The instruction editor's operand dialogs.
    app::InstallOperandWizards();
    return true;
}

bool Application::LoadLanguageLibrary(QLocale::Language systemLanguage, const QString& folder)
{
    if (systemLanguage != QLocale::Korean)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!QFile::exists(QDir(folder).filePath(QStringLiteral("MorvekKOR.dll"))) ||
        !translator->load(QStringLiteral("MorvekKOR.dll"), folder))
        return false;
    QCoreApplication::installTranslator(translator.get());
    auto module = std::make_shared<LanguageModule>(*translator);
    CUtil::SetHandle(platform::MODID_LANGUAGE, module);
    platform::HandleRegistry::Instance().SetResourceModule(module);
    m_translator = std::move(translator);
    return true;
}

bool Application::CreateFrames()
{
    m_mainWindow = std::make_unique<MainWindow>(m_recentFiles);
    if (!m_mainWindow->FramesBuilt()) {
        m_mainWindow.reset();
        return false;
    }
    PostInitialLayoutState();
    m_frameTarget = std::make_shared<MainFrameTarget>(m_mainWindow.get());
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, m_frameTarget);
    // The instruction editor's "View" shows the called tree over the frame's package.
    SetCalledTreeViewer([window = m_mainWindow.get()](const CalledTreeRequest& request) {
        ViewBHAV view(&window->Package(), request.opcode, request.itemIndex, window);
        view.exec();
    });
    // The name maps are built with the main frame, which the label look-ups reach. Their game
    // data is read in the guarded block too: the program goes on without what it could not read.
    RunGuarded([] { PackMap::BuildNameMaps(); });
    m_mainWindow->show();
    return true;
}

int Application::ExitInstance()
{
    if (!m_started)
        return 0;
    m_started = false;
    platform::BeginGuiShutdown();
    // Every worker sees the shutdown (its questions return at once) and ends before the frame
    // and its package go.
    platform::ThreadLauncher::Instance().JoinAll();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    m_frameTarget.reset();
    // What start-up installed goes with the frame: a later start (or a test after this one)
    // finds the editor's hooks as a fresh program has them.
    SetCalledTreeViewer({});
    SetOpcodeChooser({});
    UninstallOperandWizards();
    // The name dictionaries go first, then the frame with its package and current item.
    PackMap::ReleaseMaps();
    m_mainWindow.reset();
    tables::TearDownSecondTableSet();
    platform::HandleRegistry::Instance().SetResourceModule(nullptr);
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    CUtil::FreeModule(platform::MODID_LANGUAGE);
    m_translator.reset();
    CUtil::FreeModule(platform::MODID_DBPF);
    CUtil::FreeModule(platform::MODID_MD5);
    CUtil::RegisterWnd(platform::IDW_APP, nullptr);
    m_appTarget.reset();
    // A list that could not be read is not written over with an empty one.
    if (m_recentFilesLoaded)
        m_recentFiles.Save();
    return 0;
}

} // namespace app
