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

    // One of the four packages, locked for the handle's life; empty for another kind, a tree
    // id outside the label ranges, or a package that is not open.
    class LabelPackage {
    public:
        LabelPackage() = default;
        LabelPackage(std::unique_lock<std::mutex> lock, PackFile* package)
            : m_lock(std::move(lock)), m_package(package) {}
        explicit operator bool() const { return m_package != nullptr; }
        PackFile* operator->() const { return m_package; }
        PackFile& operator*() const { return *m_package; }
        PackFile* get() const { return m_package; }

    private:
        std::unique_lock<std::mutex> m_lock;
        PackFile* m_package = nullptr;
    };
    LabelPackage GetLabelPackage(std::uint8_t kind, std::uint32_t treeId) const;

    // The main frame's package when its path is exactly this one, it is valid, and the
    // calling thread is the frame's own; else none.
    static PackFile* FindOpenPackage(const std::string& path);

    // For tests: closes the four packages and forgets what was read of the settings.
    static void ResetSharedPackages();

private:
    std::uint8_t m_language = 1;
    std::string m_objectsPath, m_globalPath, m_semiGlobalPath, m_privatePath;
    bool m_useTprp = true, m_useTrcn = true, m_useStrings = true, m_useConstants = true, m_useFunctions = true;
};
