#pragma once
// The handle registry: built-in modules (small service objects that stand for the
// libraries the Windows program loaded: MD5, compression, zip, a language's texts) and opaque handles the GUI
// keeps there (its frames' menus), by 32-bit id. A module that is not built is simply
// absent, which callers handle as a library that failed to load.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

class Module {
public:
    virtual ~Module() = default;

    // A module that carries the program's texts in another language answers here; the
    // current resource module is asked before the built-in string table.
    virtual std::optional<std::string> FindString(int /*id*/) const { return std::nullopt; }
};

using ModuleFactory = std::function<std::shared_ptr<Module>()>;

class HandleRegistry {
public:
    static HandleRegistry& Instance();

    // Makes the built-in module known under the library file name it stands for.
    void RegisterFactory(const std::string& fileName, ModuleFactory factory);
    std::shared_ptr<Module> Create(const std::string& fileName) const;
    // Whether this program has a module standing for that library at all.
    bool Knows(const std::string& fileName) const;

    void Set(std::uint32_t id, std::shared_ptr<Module> handle);
    std::shared_ptr<Module> Get(std::uint32_t id) const;
    void Remove(std::uint32_t id);

    void SetResourceModule(std::shared_ptr<Module> module);
    std::shared_ptr<Module> ResourceModule() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, ModuleFactory> m_factories;
    std::unordered_map<std::uint32_t, std::shared_ptr<Module>> m_handles;
    std::shared_ptr<Module> m_resourceModule;
};

// The text shown when a module cannot be had.
std::string ModuleLoadFailureText(const std::string& fileName);

} // namespace platform

namespace CUtil {

using ModulePtr = std::shared_ptr<platform::Module>;

void SetHandle(std::uint32_t id, ModulePtr handle);
ModulePtr GetHandle(std::uint32_t id);

// The handle under the id when it is a T, else none.
template <typename T>
std::shared_ptr<T> GetModule(std::uint32_t id)
{
    return std::dynamic_pointer_cast<T>(GetHandle(id));
}

// Makes the module of that file name and keeps it under the id; when there is no such
// module, says so in an error box, stores nothing and returns false.
bool LoadModule(const std::string& fileName, std::uint32_t id);

// Releases what the id holds and removes the id, whether or not it held anything.
void FreeModule(std::uint32_t id);

// The module under the id becomes the source of the program's texts; nothing changes when
// the id holds none.
void UseResourceModule(std::uint32_t id);

// The external parser module, for one run, not kept in the registry; none (after an error
// box) when it is not available.
ModulePtr LoadParserLibrary();
void ReleaseLibrary(ModulePtr& module);

} // namespace CUtil
