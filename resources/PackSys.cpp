#include "resources/PackSys.h"

#include <array>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "core/util/CUtilFile.h"
#include "core/format/DbpfFormat.h"
#include "core/writing/PackFile.h"
#include "core/files/FileStamp.h"
#include "core/files/PackageRewriter.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kPathKeys[4] = {"Objects", "Global Label", "Semi Global Label", "Private Label"};
constexpr const char* kSwitchKeys[5] = {"NoTPRP", "NoTRCN", "NoSTR", "NoConst", "NoFunc"};
enum Slot { OBJECTS = 0, GLOBAL = 1, SEMI_GLOBAL = 2, PRIVATE = 3 };

// The four program-wide packages, each with its own lock.
struct SharedPackages {
    std::array<std::unique_ptr<PackFile>, 4> packages;
    std::array<std::mutex, 4> locks;
    // A path whose open failed is not tried (nor reported) again until its setting changes.
    std::array<std::string, 4> failedPaths;
    SharedPackages()
    {
        for (auto& p : packages)
            p = std::make_unique<PackFile>();
    }
};

SharedPackages& Shared()
{
    static SharedPackages shared;
    return shared;
}

// What was read of the settings, kept while the profile is unchanged. The paths' files are
// looked at again at most every quarter second, so a look-up costs no file-system calls.
struct SettingsSnapshot {
    std::uint64_t generation = 0;
    std::chrono::steady_clock::time_point checked;
    std::array<std::string, 4> paths;
    std::array<bool, 5> switchedOff{};
};

std::mutex& SnapshotMutex()
{
    static std::mutex mutex;
    return mutex;
}

SettingsSnapshot& Snapshot()
{
    static SettingsSnapshot snapshot;
    return snapshot;
}

constexpr auto kRecheck = std::chrono::milliseconds(250);

SettingsSnapshot ReadSettings()
{
    std::lock_guard lock(SnapshotMutex());
    SettingsSnapshot& snapshot = Snapshot();
    const auto now = std::chrono::steady_clock::now();
    if (snapshot.generation == platform::ProfileGeneration() && now - snapshot.checked < kRecheck)
        return snapshot;
    for (int i = 0; i < 4; ++i) {
        std::string path = platform::GetProfileString(kSection, kPathKeys[i], "");
        // A path whose file is gone is erased from the settings.
        if (!CUtil::FileExists(path)) {
            if (!path.empty())
                platform::WriteProfileString(kSection, kPathKeys[i], "");
            path.clear();
        }
        snapshot.paths[static_cast<std::size_t>(i)] = path;
    }
    for (int i = 0; i < 5; ++i)
        snapshot.switchedOff[static_cast<std::size_t>(i)] = platform::GetProfileInt(kSection, kSwitchKeys[i], 0) != 0;
    snapshot.generation = platform::ProfileGeneration();
    snapshot.checked = now;
    return snapshot;
}

// Opens the setting's package into its slot when it is not open there yet. The open (which
// may ask the user something) runs outside the slot's lock; a cleared setting closes it.
void OpenShared(int slot, const std::string& path)
{
    SharedPackages& shared = Shared();
    const auto s = static_cast<std::size_t>(slot);
    {
        std::lock_guard lock(shared.locks[s]);
        if (path.empty()) {
            // Every look-up comes here for each slot left empty: closing is for a slot in use.
            if (!shared.packages[s]->GetPath().empty())
                shared.packages[s]->Close();
            shared.failedPaths[s].clear();
            return;
        }
        if ((shared.packages[s]->IsOpenAndRead() && shared.packages[s]->GetPath() == path) ||
            shared.failedPaths[s] == path)
            return;
    }
    auto fresh = std::make_unique<PackFile>();
    const bool opened = fresh->OpenPackage(path, false);
    std::unique_ptr<PackFile> old;
    std::lock_guard lock(shared.locks[s]);
    old = std::exchange(shared.packages[s], std::move(fresh));
    shared.failedPaths[s] = opened ? std::string() : path;
}

// Packages a look-up opened on its own path (the package holding the instruction described),
// kept while their file is unchanged so that a worker describing a tree does not read the
// package again for every instruction. A file that did not open is remembered too, so that
// its message is shown once.
struct KeptPackage {
    std::mutex mutex;
    PackFile package;
    std::optional<FileStamp> stamp;
    bool opened = false;
    // When the file was last found unchanged, and how many packages this process had
    // rewritten then (both read and written under the kept packages' lock).
    std::chrono::steady_clock::time_point checked;
    std::uint64_t commits = 0;
};

struct KeptPackages {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::shared_ptr<KeptPackage>>> packages; // oldest first
};

KeptPackages& Kept()
{
    static KeptPackages kept;
    return kept;
}

constexpr std::size_t kKeptPackages = 8;

// A kept package's file is looked at again at most every quarter second, as the settings
// are, so that a look-up costs no file-system call; a package this process rewrote is looked
// at again at once.
std::shared_ptr<KeptPackage> KeptFor(const std::string& path)
{
    KeptPackages& kept = Kept();
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t commits = PackageRewriter::CommitCount();
    {
        std::lock_guard lock(kept.mutex);
        for (const auto& [keptPath, package] : kept.packages)
            if (keptPath == path && package->commits == commits && now - package->checked < kRecheck)
                return package;
    }
    // Only a regular file is opened: a FIFO where a label package is expected would hold the
    // describer's thread.
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    const FileStamp stamp = StampOf(status);
    {
        std::lock_guard lock(kept.mutex);
        for (const auto& [keptPath, package] : kept.packages)
            if (keptPath == path && package->stamp == stamp) {
                package->checked = now;
                package->commits = commits;
                return package;
            }
    }
    // Opened outside every lock: an open may show a message and wait for the user.
    auto fresh = std::make_shared<KeptPackage>();
    fresh->package.DisableProgress();
    fresh->stamp = stamp;
    fresh->checked = now;
    fresh->commits = commits;
    fresh->opened = fresh->package.OpenPackage(path, false) && fresh->package.IsPackageValid();
    std::lock_guard lock(kept.mutex);
    std::erase_if(kept.packages, [&](const auto& entry) { return entry.first == path; });
    if (kept.packages.size() >= kKeptPackages)
        kept.packages.erase(kept.packages.begin());
    kept.packages.emplace_back(path, fresh);
    return fresh;
}

} // namespace

PackSys::PackSys()
{
    LoadSettings();
    const std::string* paths[4] = {&m_objectsPath, &m_globalPath, &m_semiGlobalPath, &m_privatePath};
    for (int i = 0; i < 4; ++i)
        OpenShared(i, *paths[i]);
}

void PackSys::LoadSettings()
{
    const SettingsSnapshot settings = ReadSettings();
    m_objectsPath = settings.paths[OBJECTS];
    m_globalPath = settings.paths[GLOBAL];
    m_semiGlobalPath = settings.paths[SEMI_GLOBAL];
    m_privatePath = settings.paths[PRIVATE];
    bool* switches[5] = {&m_useTprp, &m_useTrcn, &m_useStrings, &m_useConstants, &m_useFunctions};
    for (std::size_t i = 0; i < 5; ++i)
        if (settings.switchedOff[i])
            *switches[i] = false;
}

PackSys::LabelPackage PackSys::GetLabelPackage(std::uint8_t kind, std::uint32_t treeId) const
{
    int slot;
    if (kind == KIND_OBJECTS)
        slot = OBJECTS;
    else if (kind == KIND_LABELS && treeId >= 0x100 && treeId <= 0xFFF)
        slot = GLOBAL;
    else if (kind == KIND_LABELS && treeId >= 0x2000 && treeId <= 0x2FFF)
        slot = SEMI_GLOBAL;
    else if (kind == KIND_LABELS && treeId >= 0x1000 && treeId <= 0x1FFF)
        slot = PRIVATE;
    else
        return {};
    // The package follows its setting: a path chosen since the last look-up is opened now, a
    // cleared one closes the slot (both cheap while the settings are unchanged).
    OpenShared(slot, ReadSettings().paths[static_cast<std::size_t>(slot)]);
    SharedPackages& shared = Shared();
    const auto s = static_cast<std::size_t>(slot);
    std::unique_lock lock(shared.locks[s]);
    PackFile* package = shared.packages[s].get();
    if (!package->IsOpenAndRead())
        return {};
    // Items an earlier look-up loaded are freed, so memory does not grow with look-ups.
    if (package->GetRowCount() != 0)
        package->ClearItems();
    return LabelPackage(std::move(lock), package);
}

PackFile* PackSys::FindOpenPackage(const std::string& path)
{
    const auto frame = CUtil::GetWnd(platform::IDW_MAIN_FRAME);
    auto* owner = dynamic_cast<OpenPackageOwner*>(frame.get());
    PackFile* package = owner ? owner->OpenPackageForCallingThread() : nullptr;
    if (!package || package->GetPath() != path || !package->IsPackageValid())
        return nullptr;
    return package;
}

PackSys::LabelPackage PackSys::ChoosePackage(std::uint32_t decidingGroup, std::uint8_t kind, std::uint32_t treeId,
                                             const std::string& path) const
{
    if (decidingGroup != dbpf::kGroupLocal) {
        if (auto package = GetLabelPackage(kind, treeId))
            return package;
        return ChooseKept(path);
    }
    return ChooseOwnPackage(path);
}

PackSys::LabelPackage PackSys::ChooseOwnPackage(const std::string& path)
{
    // The frame's package is used by the frame's own thread only, which needs no lock.
    if (PackFile* open = FindOpenPackage(path))
        return LabelPackage({}, open);
    return ChooseKept(path);
}

PackSys::LabelPackage PackSys::ChooseKept(const std::string& path)
{
    const auto kept = KeptFor(path);
    if (!kept || !kept->opened)
        return {};
    std::unique_lock lock(kept->mutex);
    if (kept->package.GetRowCount() != 0)
        kept->package.ClearItems();
    return LabelPackage(std::move(lock), &kept->package, kept);
}

void PackSys::ResetSharedPackages()
{
    {
        std::lock_guard lock(Kept().mutex);
        Kept().packages.clear();
    }
    SharedPackages& shared = Shared();
    for (std::size_t s = 0; s < 4; ++s) {
        std::lock_guard lock(shared.locks[s]);
        shared.packages[s]->Close();
        shared.failedPaths[s].clear();
    }
    std::lock_guard lock(SnapshotMutex());
    Snapshot() = SettingsSnapshot{};
}
