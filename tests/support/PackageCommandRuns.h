#pragma once
// Every whole-package command run as the program runs it, from the program's own lists of them:
// the commands that write a package (PackageWriterKinds) and the tools that only read packages
// (PackageReaderKinds). A test and a benchmark sweep walk these lists with these runs, so a
// command added to a list without a run here is reported by both.
//
// Each run gets a folder holding the package (package.package), a second package to compare with
// or take items into (other.package), and an answering port: every question is answered Yes,
// every file question with the run's own answers and then with out.package, every folder
// question with the folder, every text question with the word "shared".

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/FrameCommands.h"
#include "app/bhav/LabelFile.h"
#include "core/exchange/PackExchange.h"
#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "core/exchange/PackItemBasket.h"
#include "core/writing/PackItemTemp.h"
#include "core/writing/PackageWriters.h"
#include "core/format/RefPackEncoder.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "platform/MessageBox.h"
#include "platform/MessageTarget.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNode.h"
#include "tests/support/FakeItemList.h"
#include "tools/GameDataBuilder.h"
#include "tools/PackFileHelper.h"
#include "tools/PackParser.h"
#include "tools/PackageReaders.h"
#include "tools/ToolCustomSkintone.h"
#include "tools/ToolDNAFixer.h"
#include "tools/ToolDiff.h"

namespace testsupport::commandruns {

inline constexpr std::uint32_t kBHAV = 0x42484156, kGroup = 0x7F000001;

// One run's files.
struct Files {
    QTemporaryDir folder;
    std::string dir = folder.path().toStdString();
    std::string path = dir + "/package.package";
    std::string other = dir + "/other.package";
    std::string out = dir + "/out.package";
};

// The answers of a run's questions.
class Port final : public platform::UserInteraction {
public:
    Port(std::vector<std::string> files, std::string fallback, std::string folder)
        : m_files(std::move(files)), m_fallback(std::move(fallback)), m_folder(std::move(folder))
    {
    }
    int MessageBox(const std::string& text, unsigned) override
    {
        ++boxes;
        texts.push_back(text);
        return platform::IDYES;
    }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion& question) override
    {
        platform::TextQuestion answered = question;
        answered.answer = "shared";
        answered.check = false;
        return answered;
    }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override
    {
        if (m_next < m_files.size())
            return m_files[m_next++];
        return m_fallback;
    }
    std::optional<std::string> ChooseFolder() override { return m_folder; }
    void ShowResultText(const std::string&, const std::string&) override {}
    int boxes = 0;
    std::vector<std::string> texts; // of every box, in order

private:
    std::vector<std::string> m_files;
    std::size_t m_next = 0;
    std::string m_fallback, m_folder;
};

// A window that takes what is posted to it (the logs, the sorter's dialog) and keeps its texts.
class Sink final : public platform::MessageTarget {
public:
    bool Exists() const override { return true; }
    bool Post(platform::Message message) override
    {
        Keep(CUtil::TakeMessageText(message));
        return true;
    }
    platform::LRESULT Send(platform::Message& message) override
    {
        Keep(CUtil::TakeMessageText(message));
        return 1;
    }
    std::vector<std::string> Texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    void Keep(std::string text)
    {
        if (text.empty())
            return;
        std::lock_guard lock(m_mutex);
        m_texts.push_back(std::move(text));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// The package open and its trees listed as the window lists a type: the rows hold their bytes
// decoded up to the list's budget, past it as the file stores them.
inline void OpenRows(PackFile& package, const std::string& path)
{
    package.DisableProgress();
    package.OpenPackage(path, false);
    package.ForEachRow(kBHAV, kGroup, PackFile::kRowBytesBudget, [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
        item->SetRow(package.GetRowCount());
        package.AddItem(std::move(item));
        return true;
    });
}

inline FakeItemList Rows(const PackFile& package, bool every)
{
    FakeItemList list;
    for (int row = 0; row < (every ? package.GetRowCount() : std::min(package.GetRowCount(), 1)); ++row)
        list.selected.push_back(row);
    return list;
}

// A run: the files its questions are answered with first, then the command.
struct Run {
    std::function<std::vector<std::string>(const Files&)> answers;
    std::function<void(const Files&)> run;
};

inline std::vector<std::string> None(const Files&)
{
    return {};
}

inline std::vector<std::string> ThePackage(const Files& f)
{
    return {f.path};
}

inline std::vector<std::string> BothPackages(const Files& f)
{
    return {f.path, f.other};
}

// A run of a command over the package opened as the window lists it.
inline std::function<void(const Files&)> OnPackage(std::function<void(PackFile&, const Files&)> command)
{
    return [command = std::move(command)](const Files& f) {
        PackFile package;
        OpenRows(package, f.path);
        command(package, f);
    };
}

// The same with the package's first row as the current item, as the editor shows it.
inline std::function<void(const Files&)> OnCurrentItem(std::function<void(PackFile&, PackItemTemp&)> command)
{
    return OnPackage([command = std::move(command)](PackFile& package, const Files&) {
        PackItemTemp current;
        current.SetPackFile(&package);
        package.SetCurrentItem(&current);
        if (current.LoadRow(0) && current.HasData())
            command(package, current);
        package.SetCurrentItem(nullptr);
    });
}

inline std::map<PackageWriter, Run> WriterRuns()
{
    std::map<PackageWriter, Run> runs;
    runs[PackageWriter::ItemSave] = {None, OnCurrentItem([](PackFile& package, PackItemTemp& current) {
        current.GetMutableData()[70] ^= 0x11;
        current.SetDirty(true);
        auto list = Rows(package, false);
        package.SaveCurrentItem(list, current);
    })};
    const auto label = [](app::LabelWrite mode) {
        return OnCurrentItem([mode](PackFile&, PackItemTemp& current) {
            PackItem made;
            if (app::MakeLabelItem(current, 2, 1, made))
                app::WriteLabelItem(app::LabelContext{&current, {}}, made, mode);
        });
    };
    runs[PackageWriter::LabelSave] = {None, label(app::LabelWrite::ReplaceOrAppend)};
    runs[PackageWriter::MakeLabel] = {None, label(app::LabelWrite::AppendOnly)};
    const auto everyRow = [](void (PackFile::*command)(ItemListView&)) {
        return OnPackage([command](PackFile& package, const Files&) {
            auto list = Rows(package, true);
            (package.*command)(list);
        });
    };
    runs[PackageWriter::InsertCopy] = {None, everyRow(&PackFile::InsertCopies)};
    runs[PackageWriter::Delete] = {None, everyRow(&PackFile::DeleteSelected)};
    runs[PackageWriter::Restore] = {None, OnPackage([](PackFile& package, const Files&) {
        auto list = Rows(package, true);
        package.DeleteSelected(list);
        package.RestoreSelected(list);
    })};
    runs[PackageWriter::ItemAdd] = {[](const Files& f) { return std::vector<std::string>{f.dir + "/item.simpe"}; },
                                    OnPackage([](PackFile& package, const Files& f) {
                                        ExtractSelectedSimPE(package, Rows(package, false));
                                        FakeItemList list;
                                        AddItemFromFile(package, list, f.dir + "/item.simpe.xml");
                                    })};
    runs[PackageWriter::BasketGet] = {None, OnPackage([](PackFile& package, const Files&) {
        PackItemBasket basket;
        basket.Put(Rows(package, true), package);
        basket.Get(package);
        basket.Flush();
    })};
    runs[PackageWriter::ItemDump] = {None, OnPackage([](PackFile& package, const Files&) {
        package.DumpSelected(Rows(package, true));
    })};
    runs[PackageWriter::NewPackage] = {None, OnPackage([](PackFile& package, const Files&) { package.NewPackage(); })};
    runs[PackageWriter::SaveAs] = {None, OnPackage([](PackFile& package, const Files&) { package.SaveAs(true); })};
    runs[PackageWriter::Backup] = {None, OnPackage([](PackFile& package, const Files&) { package.BackupFile(); })};
    runs[PackageWriter::Append] = {ThePackage, OnPackage([](PackFile& package, const Files&) { package.AppendPackage(); })};
    runs[PackageWriter::CheckAndFix] = {None, [](const Files& f) { PackDumper().CheckAndFixPackage(f.path, true, false); }};
    runs[PackageWriter::FixClst] = {None, [](const Files& f) { PackFileHelper::FixClst(f.path, false); }};
    runs[PackageWriter::DnaFixer] = {None, [](const Files& f) {
        std::string line;
        ToolDNAFixer::FixFile(f.path, 1, line);
    }};
    runs[PackageWriter::SkintoneRewrite] = {None, [](const Files& f) {
        const std::string skins = f.dir + "/skins";
        std::filesystem::create_directories(skins);
        CToolCustomSkintone({skins, f.path, false}, {}).ThreadProc();
    }};
    runs[PackageWriter::Declone] = {None, [](const Files& f) { PackFileHelper::DecloneFolder(f.dir); }};
    runs[PackageWriter::FormatBhav] = {ThePackage, [](const Files&) { PackFileHelper::FormatBhav(0x8008); }};
    runs[PackageWriter::SortBhav] = {ThePackage, [](const Files&) { PackFileHelper::SortBhav(kGroup); }};
    runs[PackageWriter::PackItems] = {ThePackage, [](const Files&) { PackFileHelper::PackItems(); }};
    runs[PackageWriter::DumpPackage] = {None, [](const Files& f) { PackDumper().DumpPackage(f.path, 0, 0, 0, std::string()); }};
    return runs;
}

inline std::map<PackageReader, Run> ReaderRuns()
{
    std::map<PackageReader, Run> runs;
    runs[PackageReader::Parser] = {None, [](const Files& f) {
        ParserOptions options{f.path, f.dir + "/parsed.txt"};
        options.bhav = options.dumpOperands = true;
        PackParser(options).Run();
    }};
    runs[PackageReader::ScanFileDiffBhav] = {None, [](const Files& f) {
        PackFileHelper::DiffBhav({f.path, f.other, "0x00000000", "0x00000000"});
    }};
    runs[PackageReader::ScanFileDiff] = {None, [](const Files& f) {
        CToolDiff::Settings settings;
        settings.pathA = f.path;
        settings.pathB = f.other;
        CToolDiff(settings).Run();
    }};
    // Every name is a hit, and Yes to the first dumps its group into out.package.
    runs[PackageReader::SearchBhav] = {ThePackage, [](const Files&) { PackFileHelper::SearchBhav(); }};
    runs[PackageReader::SearchObject] = {ThePackage, [](const Files&) { PackFileHelper::SearchObject(); }};
    runs[PackageReader::GameData] = {None, [](const Files& f) {
        gamedatabuild::BuildGameData({f.path}, f.dir + "/data");
    }};
    runs[PackageReader::ItemExtract] = {None, OnPackage([](PackFile& package, const Files&) {
        ExtractSelectedSimPE(package, Rows(package, true));
    })};
    runs[PackageReader::ItemListXml] = {[](const Files& f) { return std::vector<std::string>{f.dir + "/items.xml"}; },
                                        OnPackage([](PackFile& package, const Files&) { SaveItemListXml(package); })};
    runs[PackageReader::FileSplit] = {[](const Files& f) {
                                          return std::vector<std::string>{f.dir + "/header.part", f.dir + "/data.part",
                                                                          f.dir + "/index.part"};
                                      },
                                      OnPackage([](PackFile& package, const Files&) { package.SplitPackage(); })};
    // As the window splits the item it shows.
    runs[PackageReader::ItemSplit] = {[](const Files& f) {
                                          return std::vector<std::string>{f.dir + "/head.part", f.dir + "/body.part",
                                                                          f.dir + "/foot.part"};
                                      },
                                      OnCurrentItem([](PackFile&, PackItemTemp& current) {
                                          if (const auto node = app::LoadSplitPieces(current.GetType(), current))
                                              node->SavePiecesAs();
                                      })};
    return runs;
}

// Every command of both lists, by name, with its run; a command of a list without a run here
// is named in missing.
struct Listed {
    std::string name;
    Run run;
};
template <typename Kinds, typename Key>
void AddListed(const Kinds& kinds, const std::map<Key, Run>& runs, Key (*keyOf)(const typename Kinds::value_type&),
               std::vector<Listed>& commands, std::vector<std::string>& missing)
{
    for (const auto& kind : kinds) {
        if (const auto run = runs.find(keyOf(kind)); run != runs.end())
            commands.push_back({kind.name, run->second});
        else
            missing.emplace_back(kind.name);
    }
}

inline std::vector<Listed> EveryCommand(std::vector<std::string>& missing)
{
    std::vector<Listed> commands;
    AddListed(PackageWriterKinds(), WriterRuns(), +[](const PackageWriterKind& k) { return k.writer; }, commands, missing);
    AddListed(PackageReaderKinds(), ReaderRuns(), +[](const PackageReaderKind& k) { return k.reader; }, commands, missing);
    return commands;
}

// Runs the command with its answers, its logs and the sorter's dialog taking what they are sent,
// and the program's RefPack compression; around, when given, runs the command itself (what a
// benchmark measures). The boxes it showed; told, when given, receives their texts.
inline int RunCommand(const Run& run, const Files& files,
                      const std::function<void(const std::function<void()>&)>& around = {},
                      std::vector<std::string>* told = nullptr)
{
    const auto port = std::make_shared<Port>(run.answers(files), files.out, files.dir);
    const auto before = platform::SetUserInteraction(port);
    const auto sink = std::make_shared<Sink>();
    for (const std::uint16_t id : {platform::IDW_TOOL_STATUS_VIEW, platform::IDW_WIZARD_SORTER})
        CUtil::RegisterWnd(id, sink);
    const auto compression = CUtil::GetHandle(platform::MODID_DBPF);
    CUtil::SetHandle(platform::MODID_DBPF, std::make_shared<RefPackCompression>());
    const auto command = [&] { run.run(files); };
    if (around)
        around(command);
    else
        command();
    CUtil::SetHandle(platform::MODID_DBPF, compression);
    for (const std::uint16_t id : {platform::IDW_TOOL_STATUS_VIEW, platform::IDW_WIZARD_SORTER})
        CUtil::RegisterWnd(id, nullptr);
    platform::SetUserInteraction(before);
    if (told) {
        *told = port->texts;
        for (std::string& text : sink->Texts())
            told->push_back(std::move(text));
    }
    return port->boxes;
}

} // namespace testsupport::commandruns
