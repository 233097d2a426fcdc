/*
 * Registers a factory for each of two modules, keyed by the module's file name.
 */
#include "core/BuiltInModules.h"

#include <memory>

#include "core/Md5Module.h"
#include "core/PackZip.h"

void RegisterBuiltInModules()
{
    auto& registry = platform::HandleRegistry::Instance();
    // No module is constructed here; that happens when its lambda is called.
    registry.RegisterFactory(Md5Module::kFileName, [] { return std::make_shared<Md5Module>(); });
    registry.RegisterFactory(ZipModule::kFileName, [] { return std::make_shared<ZipModule>(); });
}
