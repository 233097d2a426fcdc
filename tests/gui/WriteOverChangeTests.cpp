// Every package writer the program lists, run as its own command against each change another
// program can make to the package between the command's reading and its write: the table of
// WriteOverChange.h, with the cases of the editor's commands and the label writers.
#include "core/files/PackageRewriter.h"
#include "core/format/DbpfFormat.h"
#include "tests/gui/WriteEndActs.h"
#include "tests/gui/WriteOverChange.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/bhav/LabelFile.h"
#include "core/exchange/PackExchange.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/exchange/PackItemBasket.h"
#include "core/writing/PackItemTemp.h"
#include "core/util/ResourceTypes.h"
#include "platform/MessageBox.h"
#include "tests/gui/TestApplication.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageView.h"
#include "tests/support/RowOfKey.h"
#include "tests/support/StrictReadBack.h"
#include "tests/support/TestBytes.h"

namespace writeover {
namespace {

namespace fs = std::filesystem;
using testsupport::Count;
using testsupport::PackageBuilder;

constexpr std::uint32_t kBHAV = 0x42484156, kTPRP = 0x54505250, kTheirs = 0x0BADF00D, kGroup = 0x7F000001;

// ---- The file as the other program sees it: entries and stored bytes, in index order. ----

struct FileItem {
    testsupport::CorpusEntry entry;
    Bytes stored;
};

std::vector<FileItem> ItemsOf(const Bytes& file)
{
    const testsupport::PackageView view(file);
    std::vector<FileItem> items;
    for (const testsupport::CorpusEntry& e : view.entries)
        items.push_back({e, view.Stored(e)});
    return items;
}

bool IsTarget(const testsupport::CorpusEntry& e, const Key& target)
{
    return Key{e.type, e.group, e.instance} == target;
}

std::optional<std::size_t> TargetIn(const std::vector<FileItem>& items, const Key& target)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (IsTarget(items[i].entry, target))
            return i;
    return std::nullopt;
}

// The items written anew, in this order, one after another: the package another program writes.
PackageBuilder Rebuilt(const std::vector<FileItem>& items, std::uint32_t minor = 2)
{
    PackageBuilder builder;
    builder.IndexMinorVersion(minor);
    for (const FileItem& item : items)
        builder.Add(item.entry.type, item.entry.group, item.entry.instance, item.stored, item.entry.instanceHigh);
    return builder;
}

// Bytes of the same length whose 64-bit std::hash is that of bytes, made by changing the two
// 8-byte words at 8 and 16: the hash's rounds can be run backwards, so a collision is easy to
// make on purpose.
Bytes Colliding(const Bytes& bytes)
{
    constexpr std::uint64_t kMul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
    // The inverse of kMul modulo 2^64 (Newton's iteration).
    std::uint64_t inverse = kMul;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - kMul * inverse;
    auto load = [](const Bytes& b, std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[at + static_cast<std::size_t>(i)];
        return v;
    };
    auto store = [](Bytes& b, std::size_t at, std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto shiftMix = [](std::uint64_t v) { return v ^ (v >> 47); };
    auto unShiftMix = [](std::uint64_t v) { return v ^ (v >> 47); }; // 47 > 32: its own inverse
    auto mix = [&](std::uint64_t k) { return shiftMix(k * kMul) * kMul; };
    auto unMix = [&](std::uint64_t d) { return unShiftMix(d * inverse) * inverse; };
    // The state before the word at 8: the seed, the length, and the first word.
    std::uint64_t h = 0xc70f6907ULL ^ (bytes.size() * kMul);
    h = (h ^ mix(load(bytes, 0))) * kMul;
    const std::uint64_t k1 = load(bytes, 8), k2 = load(bytes, 16);
    const std::uint64_t after1 = (h ^ mix(k1)) * kMul;
    const std::uint64_t k1Theirs = k1 ^ 0x5A5A5A5A00000000ULL;
    const std::uint64_t after1Theirs = (h ^ mix(k1Theirs)) * kMul;
    // The second word makes the state after it the same again.
    const std::uint64_t k2Theirs = unMix(after1 ^ after1Theirs ^ mix(k2));
    Bytes theirs = bytes;
    store(theirs, 8, k1Theirs);
    store(theirs, 16, k2Theirs);
    return theirs;
}

std::size_t HashOf(const Bytes& b)
{
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// ---- The changes another program makes. ----

// What the file becomes, from what it is and the target; none when the change cannot be made
// to this file (it does not hold the target). inPlace: written over the file's own bytes,
// leaving its size and, within the clock's tick, its time as they were.
struct Change {
    const char* name;
    std::function<std::optional<Bytes>(const Bytes& file, const Key& target)> make;
    bool inPlace = false;
    // Written as a new file put in the package's place, as editors save: another file then
    // stands at the path, and the package read is no longer there.
    bool byRename = false;
    // Made right after one of the program's own writes of the package (a tool's, through a
    // reading of its own): in place with the time kept, the file's stamp is then the one that
    // write left.
    bool afterOwnWrite = false;
};

std::optional<Bytes> Patched(const Bytes& file, const Key& target, const std::function<Bytes(const Bytes&)>& patch)
{
    const auto items = ItemsOf(file);
    const auto at = TargetIn(items, target);
    if (!at)
        return std::nullopt;
    const testsupport::CorpusEntry& e = items[*at].entry;
    const Bytes theirs = patch(items[*at].stored);
    Bytes changed = file;
    std::copy(theirs.begin(), theirs.end(), changed.begin() + e.offset);
    return changed;
}

std::optional<Bytes> RebuiltWith(const Bytes& file, const Key& target,
                                 const std::function<void(std::vector<FileItem>& items, std::size_t at)>& edit)
{
    auto items = ItemsOf(file);
    const auto at = TargetIn(items, target);
    if (!at)
        return std::nullopt;
    edit(items, *at);
    return Rebuilt(items).Build();
}

std::vector<Change> Changes()
{
    return {
        {"nothing changed", [](const Bytes& file, const Key&) { return std::optional<Bytes>(file); }, true},
        {"the item rewritten in place, same size",
         [](const Bytes& file, const Key& target) {
             return Patched(file, target, [](Bytes b) {
                 for (std::size_t i = b.size() - 4; i < b.size(); ++i)
                     b[i] ^= 0x5A;
                 return b;
             });
         },
         true},
        {"the item rewritten in place, same size, right after one of the program's own writes",
         [](const Bytes& file, const Key& target) {
             return Patched(file, target, [](Bytes b) {
                 b.back() ^= 0x3C;
                 return b;
             });
         },
         true, false, true},
        {"the item rewritten in place with bytes whose 64-bit hash collides",
         [](const Bytes& file, const Key& target) {
             return Patched(file, target, [](const Bytes& b) {
                 Bytes theirs = Colliding(b);
                 EXPECT_NE(theirs, b);
                 EXPECT_EQ(HashOf(theirs), HashOf(b)) << "the fixture is no collision";
                 return theirs;
             });
         },
         true},
        {"the item removed",
         [](const Bytes& file, const Key& target) {
             return RebuiltWith(file, target, [](auto& items, std::size_t at) {
                 items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
             });
         }},
        {"an item of the same key put back",
         [](const Bytes& file, const Key& target) -> std::optional<Bytes> {
             auto items = ItemsOf(file);
             const auto at = TargetIn(items, target);
             Bytes theirs = Count(48, 0x77);
             if (at) {
                 theirs = items[*at].stored;
                 theirs.back() ^= 0x01;
                 items.erase(items.begin() + static_cast<std::ptrdiff_t>(*at));
             }
             const auto [type, group, instance] = target;
             items.push_back({{type, group, instance, 0, 0, 0}, theirs});
             return Rebuilt(items).Build();
         }},
        {"the item re-keyed",
         [](const Bytes& file, const Key& target) {
             return RebuiltWith(file, target, [](auto& items, std::size_t at) { items[at].entry.instance += 0x100; });
         }},
        {"the item grown",
         [](const Bytes& file, const Key& target) {
             return RebuiltWith(file, target, [](auto& items, std::size_t at) {
                 items[at].stored.insert(items[at].stored.end(), 8, 0xEE);
             });
         }},
        {"the item moved",
         [](const Bytes& file, const Key& target) {
             return RebuiltWith(file, target, [](auto& items, std::size_t at) {
                 const FileItem moved = items[at];
                 items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
                 items.push_back(moved);
             });
         }},
        {"the item's bytes named by another entry too",
         [](const Bytes& file, const Key& target) -> std::optional<Bytes> {
             const auto items = ItemsOf(file);
             const auto at = TargetIn(items, target);
             if (!at)
                 return std::nullopt;
             PackageBuilder builder = Rebuilt(items);
             std::uint32_t offset = 96;
             for (std::size_t i = 0; i < *at; ++i)
                 offset += static_cast<std::uint32_t>(items[i].stored.size());
             builder.AddEntryOnly(kTheirs, kGroup, 0x99, offset, static_cast<std::uint32_t>(items[*at].stored.size()));
             return builder.Build();
         }},
        {"another item appended",
         [](const Bytes& file, const Key&) {
             PackageBuilder builder = Rebuilt(ItemsOf(file));
             builder.Add(kTheirs, kGroup, 0x42, Count(30, 3));
             return std::optional<Bytes>(builder.Build());
         }},
        {"another item changed, the file replaced by renaming a new one over it",
         [](const Bytes& file, const Key& target) -> std::optional<Bytes> {
             const auto items = ItemsOf(file);
             for (const FileItem& item : items)
                 if (!IsTarget(item.entry, target) && item.stored.size() >= 4) {
                     Bytes changed = file;
                     changed[item.entry.offset + item.entry.size - 1] ^= 0x3C;
                     return changed;
                 }
             return std::nullopt;
         },
         false, true},
        {"header bytes changed in place (the user version, the modified date, reserved bytes)",
         [](const Bytes& file, const Key&) {
             Bytes theirs = file;
             for (const std::size_t at : {dbpf::kOffReserved1, dbpf::kOffDateModified, std::uint32_t{0x44}})
                 theirs[at] ^= 0x5A;
             return std::optional<Bytes>(theirs);
         },
         true},
        {"the index rewritten with 20-byte entries",
         [](const Bytes& file, const Key&) { return std::optional<Bytes>(Rebuilt(ItemsOf(file), 1).Build()); }},
    };
}

void WriteWhole(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// keepTime: the file's times are put back as they were before the write.
void WriteInPlace(const std::string& path, const Bytes& bytes, bool keepTime)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0) << path;
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())) << path;
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    if (keepTime) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0) << path;
    }
    ::close(fd);
}

// ---- Judging a run. ----

using FullKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;

// Every key of the file with what a strict reader reads under it (its entries' bytes, sorted).
std::map<FullKey, std::vector<Bytes>> ReadBackByKey(const Bytes& file)
{
    std::map<FullKey, std::vector<Bytes>> byKey;
    for (const auto& item : testsupport::ReadBackAll(testsupport::PackageView(file))) {
        const auto& e = item.entry;
        byKey[{e.type, e.group, e.instance, e.instanceHigh}].push_back(item.bytes.value_or(Bytes{0xDE, 0xAD}));
    }
    for (auto& [key, all] : byKey)
        std::sort(all.begin(), all.end());
    return byKey;
}

std::string KeyText(const FullKey& key)
{
    char text[64];
    std::snprintf(text, sizeof text, "%08X-%08X-%08X", std::get<0>(key), std::get<1>(key), std::get<2>(key));
    return text;
}

// Every key whose items another program changed holds, after the write, what they left.
void ExpectTheirChangeKept(const Bytes& before, const Bytes& theirs, const Bytes& after, const std::string& name)
{
    const auto was = ReadBackByKey(before), their = ReadBackByKey(theirs), now = ReadBackByKey(after);
    std::set<FullKey> keys;
    for (const auto& [key, bytes] : was)
        keys.insert(key);
    for (const auto& [key, bytes] : their)
        keys.insert(key);
    auto at = [](const auto& map, const FullKey& key) {
        const auto found = map.find(key);
        return found == map.end() ? std::vector<Bytes>{} : found->second;
    };
    for (const FullKey& key : keys) {
        if (at(was, key) != at(their, key)) {
            EXPECT_EQ(at(now, key), at(their, key)) << name << ": the other program's change of " << KeyText(key)
                                                    << " is lost";
        }
    }
    // So does every header byte they changed but the index's count, place, size, holes and
    // minor version, which a write lays anew.
    for (std::size_t b = 0; b < dbpf::kHeaderSize && b < before.size() && b < theirs.size() && b < after.size(); ++b) {
        if ((b < dbpf::kOffIndexCount || b >= dbpf::kOffReserved2) && before[b] != theirs[b]) {
            EXPECT_EQ(after[b], theirs[b]) << name << ": the other program's change of header byte " << b << " is lost";
        }
    }
}

// Every row that is not in the trash can and whose key the file still has stands for the entry
// at its place: its key, offset, size and bytes; and every entry of the file has a row. A row
// whose item another program removed keeps what it held (a write of it is refused).
void ExpectRowsShowTheFile(const PackFile& package, const std::string& path, const std::vector<Key>& withoutARow,
                           const std::string& name)
{
    const testsupport::PackageView view(path);
    const std::uint32_t entrySize = view.minor >= 2 ? 24 : 20;
    std::map<FullKey, int> rowsOfKey;
    for (int row = 0; row < package.GetRowCount(); ++row) {
        const PackItem& item = *package.GetItemAt(row);
        const auto& key = item.GetKeyInFile();
        ++rowsOfKey[{key.type, key.group, key.instance, key.instanceHigh}];
        if (item.IsTrashed())
            continue;
        const bool inFile = std::any_of(view.entries.begin(), view.entries.end(), [&](const auto& e) {
            return FullKey{e.type, e.group, e.instance, e.instanceHigh} ==
                   FullKey{key.type, key.group, key.instance, key.instanceHigh};
        });
        if (!inFile)
            continue;
        const std::uint32_t position = item.GetOffsetInIndex();
        ASSERT_EQ(position % entrySize, 0u) << name << ", row " << row;
        ASSERT_LT(position / entrySize, view.entries.size()) << name << ", row " << row;
        const testsupport::CorpusEntry& e = view.entries[position / entrySize];
        const tagBASICITEMSTRUCT shown = item.GetRawEntry();
        EXPECT_EQ(FullKey(shown.type, shown.group, shown.instance, shown.instanceHigh),
                  FullKey(e.type, e.group, e.instance, e.instanceHigh))
            << name << ", row " << row;
        EXPECT_EQ(item.GetOffset(), e.offset) << name << ", row " << row;
        if (!item.IsPacked()) {
            EXPECT_EQ(item.GetStoredSize(), e.size) << name << ", row " << row;
            EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()),
                      testsupport::ReadBack(view.Stored(e)).value_or(Bytes{}))
                << name << ", row " << row;
        }
    }
    std::map<FullKey, int> entriesOfKey;
    for (const auto& e : view.entries)
        ++entriesOfKey[{e.type, e.group, e.instance, e.instanceHigh}];
    for (const auto& [key, count] : entriesOfKey) {
        if (std::find(withoutARow.begin(), withoutARow.end(),
                      Key{std::get<0>(key), std::get<1>(key), std::get<2>(key)}) == withoutARow.end()) {
            EXPECT_GE(rowsOfKey[key], count) << name << ": an item of the file has no row, " << KeyText(key);
        }
    }
}

// ---- The editor's commands and the label writers. ----

PackageBuilder Trees()
{
    PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, 0x1000, testsupport::BhavTree("Alpha", {0x0002, 0x0003}))
        .Add(kBHAV, kGroup, 0x1001, testsupport::BhavTree("Bravo", {0x0002, 0x0003}))
        .Add(kBHAV, kGroup, 0x1002, testsupport::BhavTree("Charlie", {0x0002, 0x0003}))
        .Add(kTPRP, kGroup, 0x1001, decodertest::MakeTprp(2, 1, {"a", "b", "c"}, "Bravo labels"));
    return builder;
}

void OpenRows(PackFile& package, const std::string& path)
{
    ASSERT_TRUE(package.OpenPackage(path, false)) << path;
    package.LoadAllItems(0, 0, 0, 0, false);
}

int RowOf(const PackFile& package, const Key& key)
{
    return testsupport::RowOfKey(package, key);
}

testsupport::FakeItemList Selecting(int row)
{
    testsupport::FakeItemList list;
    list.selected = {row};
    return list;
}

// A second package the commands that bring an item in take it from.
std::string Source(const std::string& folder)
{
    const std::string path = folder + "/source.package";
    PackageBuilder().IndexMinorVersion(2).Add(kBHAV, kGroup, 0x1001, testsupport::BhavTree("Delta", {0x0002, 0x0003})).WriteTo(path);
    return path;
}

std::map<PackageWriter, WriterCase> EditorCases()
{
    const Key bravo{kBHAV, kGroup, 0x1001};
    // Where the commands that append a tree of the group put it: after the highest instance.
    const Key next{kBHAV, kGroup, 0x1003};
    std::map<PackageWriter, WriterCase> cases;
    cases[PackageWriter::ItemSave] = {Trees(), bravo, [bravo](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        PackItemTemp current;
        current.SetPackFile(&package);
        package.SetCurrentItem(&current);
        const int row = RowOf(package, bravo);
        EXPECT_TRUE(current.LoadRow(row));
        current.GetMutableData()[70] ^= 0x11;
        current.SetDirty(true);
        run.theyChange();
        auto list = Selecting(row);
        package.SaveCurrentItem(list, current);
        package.SetCurrentItem(nullptr);
        run.expectRowsShowTheFile(package, {});
        return run.path;
    }};
    cases[PackageWriter::LabelSave] = {Trees(), {kTPRP, kGroup, 0x1001}, [](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        PackItemTemp current;
        current.SetPackFile(&package);
        package.SetCurrentItem(&current);
        auto label = app::ReadLabelItem(current, run.path, kGroup, 0x1001);
        EXPECT_TRUE(label);
        if (label) {
            label->GetMutableData()[2] ^= 0x01; // a letter of its name
            run.theyChange();
            app::WriteLabelItem(app::LabelContext{&current, {}}, *label, app::LabelWrite::ReplaceOrAppend);
        }
        package.SetCurrentItem(nullptr);
        run.expectRowsShowTheFile(package, {});
        return run.path;
    }};
    WriterCase makeLabel{Trees(), {kTPRP, kGroup, 0x1002}, [](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        PackItemTemp current;
        current.SetPackFile(&package);
        package.SetCurrentItem(&current);
        PackItem label;
        EXPECT_TRUE(app::MakeLabelItem(*package.GetItemAt(RowOf(package, {kBHAV, kGroup, 0x1002})), 2, 1, label));
        run.theyChange();
        app::WriteLabelItem(app::LabelContext{&current, {}}, label, app::LabelWrite::AppendOnly);
        package.SetCurrentItem(nullptr);
        run.expectRowsShowTheFile(package, {{kTPRP, kGroup, 0x1002}});
        return run.path;
    }};
    cases[PackageWriter::MakeLabel] = makeLabel;
    // A command of the Item menu on Bravo's row, chosen once the other program has changed the
    // file.
    const auto onBravo = [bravo](void (PackFile::*command)(ItemListView&)) {
        return [bravo, command](Run& run) {
            PackFile package;
            OpenRows(package, run.path);
            run.theyChange();
            auto list = Selecting(RowOf(package, bravo));
            (package.*command)(list);
            run.expectRowsShowTheFile(package, {});
            return run.path;
        };
    };
    cases[PackageWriter::InsertCopy] = {Trees(), bravo, onBravo(&PackFile::InsertCopies)};
    cases[PackageWriter::Delete] = {Trees(), bravo, onBravo(&PackFile::DeleteSelected)};
    cases[PackageWriter::Restore] = {Trees(), bravo, [bravo](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        auto list = Selecting(RowOf(package, bravo));
        package.DeleteSelected(list);
        run.theyChange();
        package.RestoreSelected(list);
        run.expectRowsShowTheFile(package, {});
        return run.path;
    }};
    cases[PackageWriter::ItemAdd] = {Trees(), next, [](Run& run) {
        PackFile source;
        OpenRows(source, Source(run.folder));
        run.port.AnswerFile(run.folder + "/item.simpe");
        ExtractSelectedSimPE(source, Selecting(0));
        PackFile package;
        OpenRows(package, run.path);
        run.theyChange();
        testsupport::FakeItemList list;
        AddItemFromFile(package, list, run.folder + "/item.simpe.xml");
        run.expectRowsShowTheFile(package, {});
        return run.path;
    }};
    cases[PackageWriter::BasketGet] = {Trees(), next, [](Run& run) {
        PackFile source;
        OpenRows(source, Source(run.folder));
        PackItemBasket basket;
        basket.Put(Selecting(0), source);
        PackFile package;
        OpenRows(package, run.path);
        run.theyChange();
        basket.Get(package);
        basket.Flush();
        run.expectRowsShowTheFile(package, {});
        return run.path;
    }};
    // The commands that write a file the user names, given the package itself.
    cases[PackageWriter::ItemDump] = {Trees(), bravo, [bravo](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        run.port.AnswerFileThen(run.path, run.theyChange);
        package.DumpSelected(Selecting(RowOf(package, bravo)));
        return run.path;
    }};
    cases[PackageWriter::Append] = {Trees(), bravo, [](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        run.port.AnswerFile(Source(run.folder));
        run.port.AnswerFileThen(run.path, run.theyChange);
        package.AppendPackage();
        return run.path;
    }};
    // The commands that write another file: a copy of the file as it is then, or a new package.
    WriterCase saveAs{Trees(), bravo, [](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        const std::string copy = run.folder + "/copy.package";
        run.port.AnswerFileThen(copy, run.theyChange);
        package.SaveAs(true);
        return copy;
    }};
    saveAs.copiesThePackage = true;
    cases[PackageWriter::SaveAs] = saveAs;
    WriterCase backup{Trees(), bravo, [](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        run.theyChange();
        std::set<std::string> had;
        for (const auto& entry : fs::directory_iterator(run.folder))
            had.insert(entry.path().string());
        package.BackupFile();
        for (const auto& entry : fs::directory_iterator(run.folder))
            if (!had.count(entry.path().string()))
                return entry.path().string();
        return std::string();
    }};
    backup.copiesThePackage = true;
    cases[PackageWriter::Backup] = backup;
    WriterCase newPackage{Trees(), bravo, [](Run& run) {
        PackFile package;
        OpenRows(package, run.path);
        const std::string made = run.folder + "/new.package";
        run.port.AnswerFileThen(made, run.theyChange);
        package.NewPackage();
        return made;
    }};
    cases[PackageWriter::NewPackage] = newPackage;
    return cases;
}

using WriteOverChangeTest = testsupport::GuiProfileTest;

TEST_F(WriteOverChangeTest, EveryWriterEndsAskedOrRefusedWithTheFileAsTheyLeftItOrKeepsTheirChange)
{
    std::map<PackageWriter, WriterCase> cases = EditorCases();
    for (auto& [writer, c] : ToolCases())
        cases.emplace(writer, std::move(c));
    const std::vector<Change> changes = Changes();
    int runs = 0;
    for (const PackageWriterKind& kind : PackageWriterKinds()) {
        const auto found = cases.find(kind.writer);
        if (found == cases.end()) {
            ADD_FAILURE() << "no case for " << kind.name;
            continue;
        }
        const WriterCase& c = found->second;
        // A change in place also with the file's times put back (a tool that keeps them, or a
        // change within the clock's tick): only the bytes tell it.
        std::vector<std::pair<const Change*, bool>> variants;
        for (const Change& change : changes)
            for (const bool keepTime : {false, true})
                if (!keepTime || change.inPlace)
                    variants.emplace_back(&change, keepTime);
        for (const auto& [changeOf, keepTime] : variants) {
            const Change& change = *changeOf;
            const std::string name =
                std::string(kind.name) + ", " + change.name + (keepTime ? ", the file's time kept" : "");
            SCOPED_TRACE(name);
            const fs::path folder = Path(std::to_string(runs));
            fs::create_directories(folder);
            const std::string path = (folder / "package.package").string();
            ASSERT_TRUE(c.original.WriteTo(path));
            testsupport::ScriptedInteraction port;
            port.AnswerEveryOtherQuestion(platform::IDNO);
            int called = 0;
            bool made = false;
            Bytes before, theirs;
            writeover::Run run{folder.string(), path, port, [&] {
                        ++called;
                        before = testsupport::ReadWholeFile(path);
                        const auto changed = change.make(before, c.target);
                        if (!changed) {
                            theirs = before;
                            return;
                        }
                        made = true;
                        theirs = *changed;
                        if (theirs == before)
                            return; // nothing changed: the file is not touched
                        if (change.afterOwnWrite) {
                            // Called from the command's own write at times: that write's hook,
                            // which brought us here, is not asked again by this one.
                            PackageRewriter::SetFaultHookForTests({});
                            PackageRewriter own(path);
                            own.AddBytes(before);
                            own.Commit();
                        }
                        if (change.byRename) {
                            WriteWhole(path + ".new", theirs);
                            fs::rename(path + ".new", path);
                        } else if (change.inPlace && theirs.size() == before.size()) {
                            WriteInPlace(path, theirs, keepTime);
                        } else {
                            WriteWhole(path, theirs);
                        }
                    },
                    [&](const PackFile& package, const std::vector<Key>& withoutARow) {
                        ExpectRowsShowTheFile(package, path, withoutARow, name);
                    }};
            const std::string written = c.run(run);
            ++runs;
            EXPECT_EQ(called, 1) << "the command let the other program change the file once";
            if (called != 1 || (!made && std::string(change.name) != "nothing changed"))
                continue; // the change does not apply to this case
            const Bytes after = testsupport::ReadWholeFile(written);
            const auto boxes = port.Boxes();
            if (std::string(change.name) == "nothing changed") {
                EXPECT_NE(after, written == path ? theirs : Bytes{}) << "the command wrote";
                for (const auto& box : boxes)
                    EXPECT_NE(box.type & platform::MB_ICONERROR, platform::MB_ICONERROR) << box.text;
                continue;
            }
            if (written == path && after == theirs) {
                EXPECT_FALSE(boxes.empty()) << "nothing was written and nothing said";
                // After a write of the program's own that landed meanwhile, a copy made before it
                // is kept: the package is not as copied.
                for (const auto& entry : fs::directory_iterator(folder))
                    EXPECT_FALSE(!change.afterOwnWrite && entry.path().string().ends_with(".bak"))
                        << "a backup for a write that did not land: " << entry.path();
                continue;
            }
            if (written == path || c.copiesThePackage)
                ExpectTheirChangeKept(before, theirs, after, name);
        }
    }
    EXPECT_GT(runs, 0);
}

// The end of every writer's write, each run on its own case (a package it has work in), with
// another program acting on the folder at each late point of it (WriteEndActs.h): every version
// it left is found whole, at its path or where a message says. A file made at a new output's
// name is left to the table of every command: here it would meet the files a case makes to set
// itself up (Item Add's exchange file), whose refusal the case does not script.
TEST_F(WriteOverChangeTest, EveryWriterLeavesWholeEveryFileAnotherProgramWroteAtTheEndOfItsWrite)
{
    std::map<PackageWriter, WriterCase> cases = EditorCases();
    for (auto& [writer, c] : ToolCases())
        cases.emplace(writer, std::move(c));
    int runs = 0;
    std::map<std::string, int> acted;
    std::vector<writeend::Act> acts = writeend::Acts();
    std::erase_if(acts, [](const writeend::Act& act) { return act.madeAtANewName; });
    for (const writeend::Act& act : acts)
        for (const PackageWriterKind& kind : PackageWriterKinds()) {
            const auto found = cases.find(kind.writer);
            if (found == cases.end()) {
                ADD_FAILURE() << "no case for " << kind.name;
                continue;
            }
            SCOPED_TRACE(std::string(kind.name) + ", " + act.name);
            const fs::path folder = Path("end-" + std::to_string(runs++));
            fs::create_directories(folder);
            const std::string path = (folder / "package.package").string();
            ASSERT_TRUE(found->second.original.WriteTo(path));
            testsupport::ScriptedInteraction port;
            port.AnswerEveryOtherQuestion(platform::IDNO);
            writeover::Run run{folder.string(), path, port, [] {}, [](const PackFile&, const std::vector<Key>&) {}};
            const writeend::Run end(act, path);
            found->second.run(run);
            if (!end.Acted())
                continue;
            ++acted[act.name];
            std::vector<std::string> told;
            for (const auto& box : port.Boxes())
                told.push_back(box.text);
            end.ExpectTheirsWhole(folder.string(), told);
        }
    for (const writeend::Act& act : acts)
        EXPECT_GT(acted[act.name], 0) << act.name << ": no writer's write met it";
}

} // namespace
} // namespace writeover
