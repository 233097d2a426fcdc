#pragma once
// The label packages named in the settings ("Objects", "Global Label", "Semi Global Label",
// "Private Label"), the five look-up switches, and the choice of the package a look-up
// searches. Every look-up makes its own PackSys, so a changed setting counts at the next
// look-up; the four packages stay open for the program's life.
//
// Threads: the four packages are shared by every thread that describes instructions. A
// look-up has its package to itself: GetLabelPackage hands it out with the package's own
// lock, held until the handle goes. Opening a package (which may show a message) happens
// outside any lock. A worker never gets the main frame's live package: FindOpenPackage gives
// it only to the frame's own thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class PackFile;

// What the main frame's window offers: its open package, to its own thread only.
class OpenPackageOwner {
public:
    virtual ~OpenPackageOwner() = default;
    virtual PackFile* OpenPackageForCallingThread() = 0;
};

class PackSys {
public:
    enum Kind : std::uint8_t { KIND_OBJECTS = 0, KIND_LABELS = 1 };

    PackSys();

    void LoadSettings();
    std::uint8_t GetLanguage() const { return m_language; }
    bool UseTprpLabels() const { return m_useTprp; }
    bool UseTrcnLabels() const { return m_useTrcn; }
    bool UseStringTexts() const { return m_useStrings; }
    bool UseConstantLabels() const { return m_useConstants; }
    bool UseFunctionNames() const { return m_useFunctions; }
    const std::string& GetObjectsPath() const { return m_objectsPath; }
    const std::string& GetGlobalLabelPath() const { return m_globalPath; }
    const std::string& GetSemiGlobalLabelPath() const { return m_semiGlobalPath; }
    const std::string& GetPrivateLabelPath() const { return m_privatePath; }

    // A package a look-up searches, to itself for the handle's life (its lock is held, and a
    // package kept apart stays alive); empty when there is none.
    class LabelPackage {
    public:
        LabelPackage() = default;
        LabelPackage(std::unique_lock<std::mutex> lock, PackFile* package, std::shared_ptr<void> keepAlive = {})
            : m_keepAlive(std::move(keepAlive)), m_lock(std::move(lock)), m_package(package) {}
        explicit operator bool() const { return m_package != nullptr; }
        PackFile* operator->() const { return m_package; }
        PackFile& operator*() const { return *m_package; }
        PackFile* get() const { return m_package; }

    private:
        std::shared_ptr<void> m_keepAlive; // released last: it owns the lock's mutex
        std::unique_lock<std::mutex> m_lock;
        PackFile* m_package = nullptr;
    };
    // One of the four packages; empty for another kind, a tree id outside the label ranges,
    // or a package that is not open.
    LabelPackage GetLabelPackage(std::uint8_t kind, std::uint32_t treeId) const;

    // The package a look-up searches. A deciding group other than the package's own
    // (0xFFFFFFFF) takes the setting's package (GetLabelPackage); the own group takes the
    // package open in the main frame (FindOpenPackage). When that gives none, the package at
    // the path is searched, opened apart and kept for the look-ups that follow while its
    // file is unchanged (looked at again after a quarter second, or at once after this
    // process rewrote a package). Empty when that package does not open either.
    LabelPackage ChoosePackage(std::uint32_t decidingGroup, std::uint8_t kind, std::uint32_t treeId,
                               const std::string& path) const;
    // The choice for the package's own group: the main frame's package, else the one at path.
    static LabelPackage ChooseOwnPackage(const std::string& path);

    // The main frame's package when its path is exactly this one, it is valid, and the
    // calling thread is the frame's own; else none.
    static PackFile* FindOpenPackage(const std::string& path);

    // For tests: closes the four packages and the ones kept apart, and forgets what was read
    // of the settings.
    static void ResetSharedPackages();

private:
    static LabelPackage ChooseKept(const std::string& path);

    std::uint8_t m_language = 1;
    std::string m_objectsPath, m_globalPath, m_semiGlobalPath, m_privatePath;
    bool m_useTprp = true, m_useTrcn = true, m_useStrings = true, m_useConstants = true, m_useFunctions = true;
};
