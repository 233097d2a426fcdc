/*
 * Registers a factory for each built-in module in the shared registry; a module is constructed
 * only when its factory is called, not during registration.
 */
#include "core/exchange/BuiltInModules.h"

#include <memory>

#include "core/util/Md5Module.h"
#include "core/exchange/PackZip.h"
#include "core/format/RefPackEncoder.h"

void RegisterBuiltInModules()
{
    auto& registry = platform::HandleRegistry::Instance();
    registry.RegisterFactory(Md5Module::kFileName, [] { return std::make_shared<Md5Module>(); });
    registry.RegisterFactory(ZipModule::kFileName, [] { return std::make_shared<ZipModule>(); });
    registry.RegisterFactory(CompressionModule::kFileName, [] { return std::make_shared<RefPackCompression>(); });
}
