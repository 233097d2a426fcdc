#include "platform/HandleRegistry.h"

#include "platform/MessageBox.h"

namespace platform {

HandleRegistry& HandleRegistry::Instance()
{
    static HandleRegistry registry;
    return registry;
}

void HandleRegistry::RegisterFactory(const std::string& fileName, ModuleFactory factory)
{
    std::lock_guard lock(m_mutex);
    m_factories[fileName] = std::move(factory);
}

bool HandleRegistry::Knows(const std::string& fileName) const
{
    std::lock_guard lock(m_mutex);
    return m_factories.count(fileName) != 0;
}

std::shared_ptr<Module> HandleRegistry::Create(const std::string& fileName) const
{
    ModuleFactory factory;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_factories.find(fileName);
        if (it == m_factories.end())
            return nullptr;
        factory = it->second;
    }
    return factory ? factory() : nullptr;
}

void HandleRegistry::Set(std::uint32_t id, std::shared_ptr<Module> handle)
{
    if (id == 0)
        return;
    std::lock_guard lock(m_mutex);
    m_handles[id] = std::move(handle);
}

std::shared_ptr<Module> HandleRegistry::Get(std::uint32_t id) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_handles.find(id);
    return it != m_handles.end() ? it->second : nullptr;
}

void HandleRegistry::Remove(std::uint32_t id)
{
    std::shared_ptr<Module> released;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_handles.find(id);
        if (it == m_handles.end())
            return;
        released = std::move(it->second);
        m_handles.erase(it);
    }
    // released goes here, outside the lock: a module's destructor may take a while.
}

void HandleRegistry::SetResourceModule(std::shared_ptr<Module> module)
{
    std::lock_guard lock(m_mutex);
    m_resourceModule = std::move(module);
}

std::shared_ptr<Module> HandleRegistry::ResourceModule() const
{
    std::lock_guard lock(m_mutex);
    return m_resourceModule;
}

std::string ModuleLoadFailureText(const std::string& fileName)
{
    return "Unable to load " + fileName + ".";
}

} // namespace platform

namespace CUtil {

using platform::HandleRegistry;

void SetHandle(std::uint32_t id, ModulePtr handle)
{
    HandleRegistry::Instance().Set(id, std::move(handle));
}

ModulePtr GetHandle(std::uint32_t id)
{
    return HandleRegistry::Instance().Get(id);
}

namespace {
ModulePtr CreateOrReport(const std::string& fileName)
{
    ModulePtr module = HandleRegistry::Instance().Create(fileName);
    if (!module)
        platform::ShowMessageBox(platform::ModuleLoadFailureText(fileName), platform::MB_ICONERROR);
    return module;
}
} // namespace

bool LoadModule(const std::string& fileName, std::uint32_t id)
{
    ModulePtr module = CreateOrReport(fileName);
    if (!module)
        return false;
    SetHandle(id, std::move(module));
    return true;
}

void FreeModule(std::uint32_t id)
{
    HandleRegistry::Instance().Remove(id);
}

void UseResourceModule(std::uint32_t id)
{
    if (ModulePtr module = GetHandle(id))
        HandleRegistry::Instance().SetResourceModule(std::move(module));
}

ModulePtr LoadParserLibrary()
{
    return CreateOrReport("W32disaSim2.dll");
}

void ReleaseLibrary(ModulePtr& module)
{
    module.reset();
}

} // namespace CUtil
