// Packages the in-place writers must refuse before they do any work: an entry that claims
// more bytes than the file holds. Every writer that rewrites a package in place (and keeps
// its CLST in step) refuses at once with the package's layout message, leaves the file byte
// for byte as it was, and never allocates what the entry claims.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/files/PackageRewriter.h"
#include "core/writing/PackageWriters.h"
#include "platform/MessageBox.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"
#include "tools/PackFileHelper.h"

namespace {

using testsupport::Count;
using testsupport::PackageBuilder;
using testsupport::ReadWholeFile;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBHAV = 0x42484156, kGroup = 0x7F000001, kCloneGroup = 0x1C050000;
// What the CLST entry claims: about 4 GB, in a package of a few hundred bytes.
constexpr std::uint32_t kClaimed = 0xFFFFFF00u;

// A plain item, a clone item (the declone removes it) and, last in the index, a CLST
// directory whose entry claims kClaimed bytes.
PackageBuilder ClaimingFourGigabytes()
{
    PackageBuilder builder;
    builder.Add(kBHAV, kGroup, 0x1000, Count(40, 1))
        .Add(kBHAV, kCloneGroup, 0x2000, Count(30, 50))
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 0x1000, 0, 40}}, clst::kRecordSize))
        .LastEntrySize(kClaimed);
    return builder;
}

std::string LayoutRefusal(const std::string& path)
{
    return "Exception: The package " + path +
           " is not laid out as this program changes packages in place (an item's bytes lie outside the data area "
           "before its index). Let the package fix rewrite it first; the package was not changed.";
}

// The address space of this process now, in bytes; 0 when it cannot be read.
rlim_t AddressSpaceNow()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// A process may map at most headroom more bytes than it has: what a claimed size of 4 GB
// allocates fails then, and under a sanitizer ends the process.
bool LimitAddressSpace(rlim_t headroom)
{
    const rlim_t now = AddressSpaceNow();
    const rlimit limit{now + headroom, now + headroom};
    return now > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}

struct Writer {
    const char* name;
    std::function<void(PackFile&, const std::string& path)> run;
};

PackItem CopyOfRow(const PackFile& package, int row)
{
    PackItem copy;
    copy.CopyFrom(*package.GetItemAt(row));
    copy.SetRow(row);
    return copy;
}

PackItem NewItem(std::uint32_t instance)
{
    PackItem item;
    item.SetFromEntry({kBHAV, kGroup, instance, 0, 0, 0});
    item.SetData(Count(20, 9), 20);
    return item;
}

std::vector<Writer> InPlaceWriters()
{
    return {
        {"append", [](PackFile& p, const std::string&) {
             PackItem item = NewItem(0x3000);
             p.AppendItem(item, true);
         }},
        {"restore", [](PackFile& p, const std::string&) {
             PackItem item = NewItem(0x3001);
             item.SetTrashed(true);
             p.RestoreItem(item);
         }},
        {"insert copy", [](PackFile& p, const std::string&) {
             testsupport::FakeItemList list;
             list.selected = {0};
             p.InsertCopies(list);
         }},
        {"delete", [](PackFile& p, const std::string&) { p.DeleteItemFromFile(CopyOfRow(p, 0)); }},
        {"save in place", [](PackFile& p, const std::string&) {
             PackItem current = CopyOfRow(p, 0);
             current.GetMutableData()[0] ^= 0xFF;
             p.SaveItemInPlace(current, true);
         }},
        {"declone", [](PackFile& p, const std::string& path) {
             p.Close();
             PackFileHelper::DecloneFile(path);
         }},
        {"the DNA fixer's rewrite (remove, and append the kept one)", [](PackFile& p, const std::string&) {
             PackItem kept = CopyOfRow(p, 0);
             kept.SetInstance(1);
             p.RewriteItems({p.GetItemAt(0)}, {}, {&kept});
         }},
    };
}

// Runs the writer on the package in a process whose address space has room for the writer's
// work, never for the bytes the entry claims, and ends that process: 0 when the writer
// refused with the layout message alone and left the file as it was.
[[noreturn]] void WriteWithoutRoomForTheClaim(const Writer& writer, const std::string& path, const Bytes& before)
{
    if (!LimitAddressSpace(rlim_t{512} << 20)) {
        std::fprintf(stderr, "cannot limit the address space\n");
        std::_Exit(2);
    }
    ScriptedInteraction port;
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false) || package.LoadAllItems(0, 0, 0, 0, false) != 2) {
        std::fprintf(stderr, "the package does not open with its two rows\n");
        std::_Exit(3);
    }
    writer.run(package, path);
    const std::vector<ShownBox> expected = {{LayoutRefusal(path), platform::MB_ICONERROR}};
    if (port.Boxes() != expected) {
        for (const ShownBox& box : port.Boxes())
            std::fprintf(stderr, "shown: %s\n", box.text.c_str());
        std::_Exit(4);
    }
    std::_Exit(ReadWholeFile(path) == before ? 0 : 5);
}

class InPlaceRefusalTest : public testsupport::PackageFolderTest {
protected:
    void SetUp() override { InstallClstRebuilder(); }
    void TearDown() override
    {
        PackFile::SetClstRebuilder({});
        PackFile::SetClstUpdater({});
    }
};

TEST_F(InPlaceRefusalTest, AnEntryClaimingMoreThanTheFileIsRefusedByEveryWriterBeforeAnythingIsAllocated)
{
    for (const Writer& writer : InPlaceWriters()) {
        const std::string path = Write(ClaimingFourGigabytes());
        const Bytes before = ReadWholeFile(path);
        EXPECT_EXIT(WriteWithoutRoomForTheClaim(writer, path, before), ::testing::ExitedWithCode(0), "")
            << writer.name;
        EXPECT_EQ(ReadWholeFile(path), before) << writer.name;
        EXPECT_EQ(FileNames(), std::set<std::string>{"test.package"}) << writer.name;
    }
}

TEST_F(InPlaceRefusalTest, ASizeBeyondTheFileIsReadAsNothing)
{
    const std::string path = Write(ClaimingFourGigabytes());
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    const auto size = static_cast<std::uint32_t>(package.GetFileSize());
    const struct {
        std::uint32_t offset, size;
        bool read;
    } cases[] = {
        {96, kClaimed, false},          // what the entry claims
        {96, size - 96, true},          // up to the last byte
        {96, size - 95, false},         // one byte past it
        {0xFFFFFFFFu, 0xFFFFFFFFu, false}, // the sum past 32 bits
        {size, 0, true},                // nothing, at the end
    };
    for (const auto& c : cases) {
        const auto bytes = package.ReadFileBytes(c.offset, c.size);
        EXPECT_EQ(bytes.has_value(), c.read) << c.offset << " + " << c.size;
        if (bytes) {
            EXPECT_EQ(bytes->size(), c.size);
        }
    }
}

} // namespace
