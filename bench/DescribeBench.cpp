// Every instruction line of a large package, as the BHAV panes and the text dump write them:
// 5,000 trees of 20 instructions whose opcodes follow the mix of the corpus trees (mostly
// expressions, a quarter tree calls) with every primitive present, data operands of every
// owner, and calls of local, semi-global and global trees. The package holds the constants,
// texts and labels that the lines name. One iteration describes the whole package; the text
// dump's figure writes it, with the other dumped types, as the "Parser" tab does.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "resources/LookupCache.h"
#include "resources/PackMap.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackSys.h"
#include "tables/SemiBHavLabelTables.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tools/PackParser.h"

namespace {

using namespace decodertest;

constexpr std::uint32_t kBHAV = 0x42484156, kBCON = 0x42434F4E, kTPRP = 0x54505250, kTRCN = 0x5452434E,
                        kSTR = 0x53545223;
constexpr std::uint32_t kOwnGroup = 0xFFFFFFFF, kOtherGroup = 0x7F000002;
// kLocalIds bounds both the tree ids handed out and the local calls drawn, so the two stay in
// step: own-group trees fill 0x1000 to 0x1FFF, and a local opcode falls in that same range.
constexpr int kTrees = 5000, kInstructions = 20, kLocalIds = 0x1000;

// One instruction before encoding. Tree writes it as 23 bytes: the opcode, two exits that it adds
// itself, the version byte and the 16 operands.
struct Instruction {
    std::uint16_t opcode;
    std::uint8_t version;
    std::array<std::uint8_t, 16> operands;
};

// The corpus trees' mix: 19 of 32 instructions are expressions, 8 call trees (4 semi-global,
// 3 local, 1 global) and 5 are other primitives (0x00, 0x08, 0x33, 0x7C, 0x7E, one each).
Instruction NextInstruction(std::mt19937& random, std::size_t position)
{
    // Keeps the low 8 bits of a 32-bit draw. Every field comes from the one generator, so adding
    // or removing a draw changes all the instructions after it.
    auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    Instruction in{};
    for (auto& b : in.operands)
        b = byte();
    in.version = static_cast<std::uint8_t>(random() & 1);
    // One draw of 0 to 31 picks the kind by ranges: 0 to 18 expression, 19 to 23 other primitive,
    // 24 to 27 semi-global call, 28 to 30 local call, 31 global call.
    const std::uint32_t pick = random() % 32;
    if (position < bhavtext::kFirstTreeCall) {
        in.opcode = static_cast<std::uint16_t>(position); // every primitive at least once
    } else if (pick < 19) {
        in.opcode = 0x02;
    } else if (pick < 24) {
        static constexpr std::uint16_t others[] = {0x00, 0x08, 0x33, 0x7C, 0x7E};
        // The range starts at 19, so a pick of 19 takes 0x00 and 23 takes 0x7E. The list must keep
        // as many entries as the range has picks.
        in.opcode = others[pick - 19];
    } else if (pick < 28) {
        in.opcode = static_cast<std::uint16_t>(0x2000 + random() % 0x20);
    } else if (pick < 31) {
        in.opcode = static_cast<std::uint16_t>(0x1000 + random() % kLocalIds);
    } else {
        // Gives 0x100 to 0x621, below the local ids that start at 0x1000.
        in.opcode = static_cast<std::uint16_t>(0x100 + random() % 0x522);
    }
    if (in.opcode == 0x02) {
        // Owners cycle so that every one of 0x00 to 0x33 is described; values stay small so
        // that names and labels are found, and constants point at the package's BCONs.
        in.operands[6] = static_cast<std::uint8_t>(position % 0x34);
        in.operands[7] = static_cast<std::uint8_t>(random() % 0x34);
        in.operands[5] = static_cast<std::uint8_t>(random() % 0x16);
        // The word at byte 0 belongs to the owner in byte 6 and the word at byte 2 to the owner in
        // byte 7. Both owners must be set before this loop, since the owner decides how its word
        // is built.
        for (const std::size_t value : {0, 2}) {
            const std::uint8_t owner = in.operands[value == 0 ? 6 : 7];
            // For owner 0x1A the low bits hold a row of 0 to 7 and bits 7 to 10 a BCON number of 0
            // to 15, matching the 16 tables of 8 constants in the package. Row 3 of table 5 is 3 |
            // 5 << 7 = 0x283, stored as 0x83, 0x02.
            const std::uint16_t word = owner == 0x1A ? static_cast<std::uint16_t>((random() % 8) | ((random() % 16) << 7))
                                                     : static_cast<std::uint16_t>(random() % 16);
            in.operands[value] = static_cast<std::uint8_t>(word);
            in.operands[value + 1] = static_cast<std::uint8_t>(word >> 8);
        }
    } else if (in.opcode >= 0x100 && (random() & 1)) {
        // The low bit of a fresh draw sends about half of the calls here; the others keep their
        // random operands.
        for (int i = 0; i < 4; ++i)
            in.operands[i] = 0xFF; // a call without arguments
    }
    return in;
}

// Encodes one BHAV. The position is taken by reference and runs on from tree to tree, because 20
// instructions alone are too few to go through every primitive and every owner.
Bytes Tree(const std::string& name, std::mt19937& random, std::size_t& position)
{
    Bytes b = NameField(name);
    Put16(b, 0x8007);
    // The count must equal the number of records that the loop below appends.
    Put16(b, kInstructions);
    b.push_back(0);
    b.push_back(4); // arguments
    b.push_back(2); // locals
    b.push_back(0);
    Put32(b, 0);
    for (int i = 0; i < kInstructions; ++i) {
        const Instruction in = NextInstruction(random, position++);
        Put16(b, in.opcode);
        // The first exit leads to the next instruction: 0 goes to 1, 18 goes to 19, and the last,
        // 19, gets 0xFFFD instead of an index past the end. The second exit is 0xFFFC throughout.
        Put16(b, static_cast<std::uint16_t>(i + 1 < kInstructions ? i + 1 : 0xFFFD));
        Put16(b, 0xFFFC);
        b.push_back(in.version);
        b.insert(b.end(), in.operands.begin(), in.operands.end());
    }
    return b;
}

// Values run on across the instances, so no constant repeats within the 16 tables: table 5 holds
// 40 to 47.
Bytes Bcon(int instance)
{
    Bytes b = NameField("Tuning " + std::to_string(instance));
    Put16(b, 8);
    for (std::uint16_t i = 0; i < 8; ++i)
        Put16(b, static_cast<std::uint16_t>(instance * 8 + i));
    return b;
}

// Eight labels, one for each constant that Bcon writes; the same bytes are stored beside each of
// the 16 tables under its instance.
Bytes Trcn()
{
    Bytes b = TrcnHeader(8, "constant labels");
    for (std::uint32_t i = 0; i < 8; ++i)
        PutBytes(b, TrcnRecord(1, i, "constant " + std::to_string(i), 0, 0, 100));
    return b;
}

Bytes StrList(int count)
{
    std::vector<StrEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({1, "text " + std::to_string(i)});
    return MakeStr(0xFFFD, entries, "texts");
}

// The 216 bytes after the name differ by instance and wrap at 256: byte 200 of instance 100 is 300
// - 256 = 44.
Bytes Objd(int instance)
{
    Bytes b = NameField("Object " + std::to_string(instance));
    for (std::size_t i = 0; i < 216; ++i)
        b.push_back(static_cast<std::uint8_t>(i + static_cast<std::size_t>(instance)));
    return b;
}

// The name follows its own length byte. Only 64 different names occur, so instance 70 repeats
// "Globals6".
Bytes Glob(int instance)
{
    const std::string name = "Globals" + std::to_string(instance % 64);
    Bytes b = NameField("semi global file");
    b.push_back(static_cast<std::uint8_t>(name.size()));
    return PutText(b, name);
}

// The package of the describer's figures, and with extra the other types the text dump writes:
// 1,000 each of BCON (10 constants), STR# (10 strings), OBJD, GLOB and NREF.
bool WriteDescribedPackage(const std::string& path, bool extra = false)
{
    // The fixed seed gives the same package each time, so that runs of one build can be compared.
    std::mt19937 random(20261214);
    testsupport::PackageBuilder package;
    std::size_t position = 0;
    // Four parameter names and two local names, as many as the header in Tree declares. They are
    // encoded once and added for each own-group tree.
    const Bytes kLabels = MakeTprp(4, 2, {"who", "what", "how many", "where", "counter", "found"}, "labels");
    for (int t = 0; t < kTrees; ++t) {
        // The first 4,096 trees take every local id in the own group; the other 904 start again at
        // 0x1000 in the other group, so no key occurs twice. Tree 4100 becomes 0x1004 there.
        const std::uint32_t group = t < kLocalIds ? kOwnGroup : kOtherGroup;
        const std::uint32_t instance = 0x1000 + static_cast<std::uint32_t>(t % kLocalIds);
        package.Add(kBHAV, group, instance, Tree("Tree " + std::to_string(t), random, position));
        // Trees of the other group get no labels, so lines without parameter and local names are
        // measured too.
        if (group == kOwnGroup)
            package.Add(kTPRP, group, instance, kLabels);
    }
    for (int b = 0; b < 16; ++b) {
        package.Add(kBCON, kOwnGroup, 0x1000 + b, Bcon(b));
        package.Add(kTRCN, kOwnGroup, 0x1000 + b, Trcn());
    }
    for (std::uint32_t set : {0x86u, 0x87u, 0x88u, 0x8Eu, 0x8Fu, 0x95u, 0x96u, 0x97u, 0x118u, 0x12Cu, 0x12Du, 0x12Eu,
                              0x12Fu, 0x130u, 0x132u})
        package.Add(kSTR, kOwnGroup, set, StrList(64));
    if (extra) {
        for (int i = 0; i < 1000; ++i) {
            const auto instance = static_cast<std::uint32_t>(0x4000 + i);
            Bytes constants = NameField("Tuning " + std::to_string(i));
            Put16(constants, 10);
            // Neighbouring tables overlap: table i holds i to i + 9.
            for (std::uint16_t c = 0; c < 10; ++c)
                Put16(constants, static_cast<std::uint16_t>(i + c));
            package.Add(kBCON, kOtherGroup, instance, constants);
            package.Add(kSTR, kOtherGroup, instance, StrList(10));
            package.Add(0x4F424A44, kOtherGroup, instance, Objd(i));
            package.Add(0x474C4F42, kOtherGroup, instance, Glob(i));
            // The NREF data is the bare text, with neither a name field nor a terminator.
            const std::string name = "Name " + std::to_string(i);
            package.Add(0x4E524546, kOtherGroup, instance, Bytes(name.begin(), name.end()));
        }
    }
    return package.WriteTo(path);
}

// Times DescribeInstruction alone: writing, opening and decoding the package come before the loop.
// The library may call this function several times while it settles the iteration count, so the
// shared maps, packages and caches are reset around each measurement.
void BM_DescribeAll(benchmark::State& state, bool withLabels)
{
    // Declared first and so destroyed last: the folder is removed only after the package and the
    // trees below are gone.
    QTemporaryDir dir;
    platform::SetProfileFolder(dir.filePath("profile").toStdString());
    platform::SetDataFolder(dir.filePath("data").toStdString());
    if (withLabels) {
        if (!testsupport::CorpusPath("")) {
            state.SkipWithError("MORVEK_CORPUS is not set");
            return;
        }
        platform::WriteProfileString("Settings", "Global Label", *testsupport::CorpusPath("labels-globals.package"));
        platform::WriteProfileString("Settings", "Semi Global Label",
                                     *testsupport::CorpusPath("labels-semiglobals.package"));
        platform::WriteProfileString("Settings", "Private Label", *testsupport::CorpusPath("labels-private.package"));
    }
    // The folders and label paths are set before this point, so that the loaders below run with
    // this benchmark's settings and not with those of an earlier one.
    PackSys::ResetSharedPackages();
    tables::LoadSemiGlobalLabels();
    PackMap::BuildNameMaps();
    bhavtext::InstallBhavDescriber();

    const std::string path = dir.filePath("described.package").toStdString();
    if (!WriteDescribedPackage(path)) {
        state.SkipWithError("the package could not be written");
        return;
    }
    PackFile package;
    if (!package.OpenPackage(path, false)) {
        state.SkipWithError("the package could not be opened");
        return;
    }
    std::vector<std::unique_ptr<PackNodeBHAV>> trees;
    const int rows = package.LoadAllItems(0, kBHAV, 0, 0, false);
    for (int row = 0; row < rows; ++row) {
        PackItem* item = package.GetItemAt(row);
        if (item->GetType() != kBHAV)
            continue;
        // Each decoder lives on the heap, so its address stays the same when the vector grows.
        trees.push_back(std::make_unique<PackNodeBHAV>());
        trees.back()->LoadNode(item);
    }

    // Both totals add up over all iterations: 5,000 trees of 20 instructions make 100,000 lines an
    // iteration. Summing the lengths also uses each line's text.
    std::size_t lines = 0, characters = 0;
    for (auto _ : state) {
        for (const auto& tree : trees)
            for (int i = 0; i < tree->GetInstructionCount(); ++i) {
                const std::string line = tree->DescribeInstruction(i);
                characters += line.size();
                ++lines;
            }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(lines));
    state.counters["trees"] = static_cast<double>(trees.size());
    state.counters["chars_per_line"] = lines ? static_cast<double>(characters) / static_cast<double>(lines) : 0;

    // The decoded trees go first, then the describer, and then the maps, packages and cache it may
    // draw on.
    trees.clear();
    SetBhavDescriber({});
    PackMap::ReleaseMaps();
    PackSys::ResetSharedPackages();
    LookupCache::Clear();
    platform::SetDataFolder({});
}
BENCHMARK_CAPTURE(BM_DescribeAll, bare, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DescribeAll, labels, true)->Unit(benchmark::kMillisecond);

// The text dump of that package with every type ticked and the operands, written to a file;
// items are the text's lines (each ending CR LF).
void BM_TextDump(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::SetProfileFolder(dir.filePath("profile").toStdString());
    platform::SetDataFolder(dir.filePath("data").toStdString());
    PackSys::ResetSharedPackages();
    tables::LoadSemiGlobalLabels();
    PackMap::BuildNameMaps();
    bhavtext::InstallBhavDescriber();
    const std::string path = dir.filePath("dumped.package").toStdString();
    if (!WriteDescribedPackage(path, true)) {
        state.SkipWithError("the package could not be written");
        return;
    }
    // The source and the text file both lie in the temporary folder, and each iteration dumps to
    // the same path.
    ParserOptions options{path, dir.filePath("dump.txt").toStdString()};
    options.bcon = options.bhav = options.ctss = options.glob = options.nref = options.ptbp = options.ttas =
        options.str = options.objd = true;
    options.dumpOperands = true;
    std::int64_t lines = 0;
    for (auto _ : state) {
        if (!PackParser(options).Run()) {
            // Leaves by break rather than return, so that the shared state below is still
            // released.
            state.SkipWithError("the dump failed");
            break;
        }
        // Reading the text back and counting its lines stays off the clock. A text that cannot be
        // opened adds no lines.
        state.PauseTiming();
        QFile text(QString::fromStdString(options.textPath));
        if (text.open(QIODevice::ReadOnly))
            lines += text.readAll().count("\r\n");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(lines);

    SetBhavDescriber({});
    PackMap::ReleaseMaps();
    PackSys::ResetSharedPackages();
    LookupCache::Clear();
    platform::SetDataFolder({});
}
BENCHMARK(BM_TextDump)->Unit(benchmark::kMillisecond);

} // namespace
