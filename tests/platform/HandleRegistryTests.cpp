/*
 * Checks the process-wide table that maps numeric ids to shared modules, and the building of
 * modules by library name through registered factories. CUtil's static calls and
 * HandleRegistry::Instance() work on the same state, so a factory registered on the instance
 * serves CUtil::LoadModule, and what one test stores can outlive it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;

class Md5Stub : public Module {};

TEST(HandleRegistry, StoresAndReplacesHandlesButNotUnderIdZero)
{
    auto first = std::make_shared<Module>();
    auto second = std::make_shared<Module>();
    CUtil::SetHandle(0, first);
    EXPECT_EQ(CUtil::GetHandle(0), nullptr);
    CUtil::SetHandle(101, first);
    CUtil::SetHandle(101, second);
    EXPECT_EQ(CUtil::GetHandle(101), second);
    EXPECT_EQ(CUtil::GetHandle(104), nullptr);
}

TEST(HandleRegistry, FreeModuleRemovesTheIdWhetherOrNotItHeldAnything)
{
    std::weak_ptr<Module> watch;
    {
        auto module = std::make_shared<Module>();
        watch = module;
        // Moved in, so the test keeps no strong reference after the block and watch can expire
        // only once the registry lets go.
        CUtil::SetHandle(MODID_DBPF, std::move(module));
    }
    CUtil::FreeModule(MODID_DBPF);
    EXPECT_TRUE(watch.expired()) << "the module is released";
    EXPECT_EQ(CUtil::GetHandle(MODID_DBPF), nullptr);
    CUtil::FreeModule(MODID_DBPF); // holds nothing now: nothing happens
    CUtil::FreeModule(777);
}

TEST(HandleRegistry, LoadModuleMakesABuiltInModuleOrReportsItMissing)
{
    ScriptedInteraction boxes;
    // Only this name gets a factory, so the load of W32Zip.dll below has nothing to build from and
    // fails.
    HandleRegistry::Instance().RegisterFactory("W32MD5.dll", [] { return std::make_shared<Md5Stub>(); });

    EXPECT_TRUE(CUtil::LoadModule("W32MD5.dll", MODID_MD5));
    EXPECT_NE(CUtil::GetModule<Md5Stub>(MODID_MD5), nullptr);
    EXPECT_TRUE(HandleRegistry::Instance().Knows("W32MD5.dll"));
    EXPECT_FALSE(HandleRegistry::Instance().Knows("W32Zip.dll")) << "asking makes nothing and says nothing";

    EXPECT_FALSE(CUtil::LoadModule("W32Zip.dll", MODID_ZIP));
    EXPECT_EQ(CUtil::GetHandle(MODID_ZIP), nullptr);
    EXPECT_EQ(CUtil::GetModule<Md5Stub>(MODID_ZIP), nullptr);

    auto parser = CUtil::LoadParserLibrary();
    EXPECT_EQ(parser, nullptr);
    CUtil::ReleaseLibrary(parser);

    // Exactly two boxes: one per failed load. Neither Knows nor releasing a null parser added one.
    EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{"Unable to load W32Zip.dll.", MB_ICONERROR},
                                                    {"Unable to load W32disaSim2.dll.", MB_ICONERROR}}));
}

} // namespace
