/*
 * Builds a small package in memory and makes damaged copies of it, and of some corpus files, by
 * overwriting one field in each. The item builders serve both PaneItemOf and BuiltPackage, and the
 * byte offsets in kDamages depend on the layouts they write. PaneWalkPackages gathers the corpus
 * files, the built package and the copies from Damaged. During a walk DecliningInteraction is the
 * installed user-interaction port and keeps box texts behind the port's mutex, while Watchdog's
 * own thread ends the process if too long passes between calls to Step.
 */
#include "tests/support/PaneWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/TestBytes.h"

namespace testsupport {

namespace {

using decodertest::Bytes;
using decodertest::NameField;
using decodertest::Put16;
using decodertest::Put32;
using decodertest::Put8;
using decodertest::PutBytes;
using decodertest::PutText;

constexpr std::uint32_t kOBJf = 0x4F424A66, kSTR = 0x53545223, kBCON = 0x42434F4E, kTPRP = 0x54505250,
                        kTRCN = 0x5452434E, kCATS = 0x43415453, kNREF = 0x4E524546, kOBJD = 0x4F424A44,
                        kGLOB = 0x474C4F42, kTTAB = 0x54544142, kBHAV = 0x42484156, kCLST = 0xE86B1EEF,
                        kCTSS = 0x43545353, kCPF = 0xEBCF3E27, kXML = 0xEBFEE33F, kImage = 0x856DDBAC;
constexpr std::uint32_t kGroup = 0x7F000001;
// Shared by BuiltPackage and Clst, because the directory record must name the same instance as the
// compressed item.
constexpr std::uint32_t kCompressedInstance = 0x81;

// ---- The package built here: an item of every type a pane shows ----

Bytes Objf()
{
    // 200 bytes: the header counting 30 entries, then the 30 entries.
    Bytes b = NameField("Object functions");
    // Zeros up to byte 76 put the count where the OBJf rows of kDamages overwrite it. The header
    // is then 80 bytes, and 30 entries of 4 bytes bring the item to 200.
    b.resize(76, 0);
    Put32(b, 30);
    for (std::uint16_t i = 0; i < 30; ++i)
        Put16(Put16(b, 0), static_cast<std::uint16_t>(0x1000 + i));
    return b;
}

Bytes Bcon()
{
    Bytes b = NameField("Tuning - constants");
    // The count lies at byte 64, right after the name field, and must equal the number of values
    // written below.
    Put16(b, 3);
    for (const std::uint16_t value : {std::uint16_t{0x10}, std::uint16_t{0x20}, std::uint16_t{0x30}})
        Put16(b, value);
    return b;
}

Bytes Trcn()
{
    Bytes b = decodertest::TrcnHeader(2);
    PutBytes(b, decodertest::TrcnRecord(1, 1, "Alpha", 2, 0, 100));
    return PutBytes(b, decodertest::TrcnRecord(1, 2, "Beta", 0, 0, 100));
}

Bytes Cats()
{
    Bytes b = NameField("Catalog");
    PutText(b, "A chair to sit on");
    return Put8(b, 0);
}

Bytes Objd()
{
    Bytes b = NameField("Chair");
    b.resize(280, 0);
    Put32(b, 5);
    return PutText(b, "chair");
}

Bytes Glob()
{
    Bytes b = NameField("Semi-global");
    const std::string name = "ChairGlobals";
    Put8(b, static_cast<std::uint8_t>(name.size()));
    return PutText(b, name);
}

Bytes Cpf()
{
    Bytes b;
    Put32(b, 0xCBE750E0);
    Put16(b, 2);
    // A 4-byte and a 2-byte field come first, so this count lies at byte 6, the offset the
    // property-set damage uses.
    Put32(b, 2);
    Put32(Put32(b, 0x0B8BEA18), 4); // a text property
    PutText(b, "name");
    Put32(b, 5);
    PutText(b, "Bella");
    Put32(Put32(b, 0xEB61E4F7), 4); // a DWORD property
    PutText(b, "guid");
    return Put32(b, 0x0ABCDEF1);
}

Bytes Xml()
{
    const std::string text = "<?xml version=\"1.0\"?>\r\n<cGenePool>\r\n"
                             "  <AnyUint32 type=\"0xEB61E4F7\" key=\"2\">3</AnyUint32>\r\n</cGenePool>\r\n";
    return Bytes(text.begin(), text.end());
}

// A table of format 0x44 (seven motive tables) with one interaction of one motive entry.
Bytes Ttab()
{
    Bytes b = NameField("Interactions");
    Put32(b, 0xFFFFFFFF);
    Put32(b, 0x44);
    Put32(b, 0);
    Put16(b, 1);
    Put16(Put16(b, 0x2007), 0x2008); // action and guard
    // The first table's count lies at byte 82, where the motive damage writes: 64 bytes of name,
    // 12 for three DWORDs, 2 for the interaction count and 4 for action and guard.
    for (int table = 0; table < 7; ++table)
        Put32(b, table == 0 ? 1 : 0);
    PutBytes(b, Count(42 + 6, 0x40));
    const std::string name = "Interactions";
    Put32(b, static_cast<std::uint32_t>(name.size()));
    return PutText(b, name);
}

Bytes Bhav()
{
    // Format 0x8007, two instructions of 12 bytes.
    Bytes b = NameField("Function - Sit");
    Put16(b, 0x8007);
    Put16(b, 2);
    Put8(Put8(Put8(Put8(b, 0), 1), 0), 0);
    Put32(b, 0);
    // Each instruction is 2 + 1 + 1 + 8 = 12 bytes; filling the last 8 with the index makes the
    // two differ.
    for (std::uint16_t i = 0; i < 2; ++i) {
        Put16(b, 0x0002);
        Put8(Put8(b, 0xFD), 0xFE);
        b.insert(b.end(), 8, static_cast<std::uint8_t>(i));
    }
    return b;
}

// A catalog text list (listed as a text list), stored compressed.
Bytes CompressedStr()
{
    return decodertest::MakeStr(0xFFFD, {{1, "packed one", "kept compressed"}, {1, "packed two"}});
}

Bytes Nref()
{
    Bytes b;
    return PutText(b, "JobData_Chair");
}

Bytes Clst()
{
    // The directory of the one compressed item, in 20-byte records.
    Bytes b;
    Put32(b, kCTSS);
    Put32(b, kGroup);
    Put32(b, kCompressedInstance);
    Put32(b, 0);
    // CompressedStr returns the list before packing, so this is the unpacked size. As the fifth
    // DWORD it lies at byte 16, where the CLST damage writes.
    return Put32(b, static_cast<std::uint32_t>(CompressedStr().size()));
}

Bytes Str()
{
    return decodertest::MakeStr(0xFFFD, {{1, "one", "first"}, {1, "two"}, {3, "un", "premier"}});
}

Bytes Tprp()
{
    return decodertest::MakeTprp(3, 1, {"p0", "p1", "p2", "l0"});
}

// The item of each type the built package holds.
struct PaneItem {
    std::uint32_t type;
    Bytes (*make)();
};
// The image that BuiltPackage adds from raw bytes has no row here, so PaneItemOf returns empty
// bytes for its type.
constexpr PaneItem kPaneItems[] = {{kOBJf, Objf}, {kSTR, Str},   {kCTSS, CompressedStr}, {kBCON, Bcon}, {kTPRP, Tprp},
                                   {kTRCN, Trcn}, {kCATS, Cats}, {kNREF, Nref},          {kOBJD, Objd}, {kGLOB, Glob},
                                   {kCPF, Cpf},   {kXML, Xml},   {kTTAB, Ttab},          {kBHAV, Bhav}, {kCLST, Clst}};

// Must equal the number of Add and AddCompressed calls in BuiltPackage, since it is passed on as
// the rows a walk selects.
constexpr int kBuiltItems = 16;

Bytes BuiltPackage()
{
    PackageBuilder builder;
    builder.Add(kOBJf, kGroup, 0x41, Objf())
        .Add(kSTR, kGroup, 0x80, Str())
        .AddCompressed(kCTSS, kGroup, kCompressedInstance, CompressedStr())
        .Add(kBCON, kGroup, 0x1000, Bcon())
        .Add(kTPRP, kGroup, 0x1000, Tprp())
        .Add(kTRCN, kGroup, 0x1000, Trcn())
        .Add(kCATS, kGroup, 0x1, Cats())
        .Add(kNREF, kGroup, 0x1, Nref())
        .Add(kOBJD, kGroup, 0x41A7, Objd())
        .Add(kGLOB, kGroup, 0x1, Glob())
        .Add(kCPF, 0x7F000002, 0x1, Cpf())
        .Add(kXML, 0x7F000002, 0x2, Xml())
        .Add(kTTAB, kGroup, 0x41A7, Ttab())
        .Add(kBHAV, kGroup, 0x1000, Bhav())
        .Add(kImage, 0x7F000002, 0x3, Count(48, 0x89))
        .Add(kCLST, kCLST, 0x286B1F03, Clst());
    return builder.Build();
}

// ---- The damage ----

enum class Field { Header, EntryOffset, EntrySize, Item };

// The field decides which members count: Header ignores type, EntryOffset and EntrySize ignore at,
// and Item uses both.
struct Damage {
    const char* what;
    const char* base; // a corpus file, or nullptr for the package built here
    Field field;
    std::uint32_t type; // of the first entry or item to change
    std::uint32_t at;   // in the package header, or in the item's stored bytes
    int width;          // bytes written, little-endian
    std::uint32_t value;
};

// Item offsets count from the first stored byte and follow from the builders: the BHAV count is at
// 66, after a 64-byte name and a 2-byte format. Moving a field in a builder means changing its row
// here, or the row damages other bytes without notice.
const Damage kDamages[] = {
    {"an OBJf of 200 bytes claiming 30,000,001 entries", nullptr, Field::Item, kOBJf, 76, 4, 30000001},
    {"an OBJf claiming 0x7FFFFFFF entries", nullptr, Field::Item, kOBJf, 76, 4, 0x7FFFFFFF},
    {"an STR# claiming 0xFFFF strings", nullptr, Field::Item, kSTR, 66, 2, 0xFFFF},
    {"a BCON claiming 0x7FFF constants", nullptr, Field::Item, kBCON, 64, 2, 0x7FFF},
    {"a TRCN claiming 0xFFFFFFFF labels", nullptr, Field::Item, kTRCN, 76, 4, 0xFFFFFFFF},
    {"a TPRP claiming 0xFFFFFFFF locals", nullptr, Field::Item, kTPRP, 80, 4, 0xFFFFFFFF},
    {"a property set claiming 0xFFFFFFFF properties", nullptr, Field::Item, kCPF, 6, 4, 0xFFFFFFFF},
    {"a TTAB interaction counting 0xFFFFFFFF motive entries", nullptr, Field::Item, kTTAB, 82, 4, 0xFFFFFFFF},
    {"a BHAV claiming 0xFFFF instructions", nullptr, Field::Item, kBHAV, 66, 2, 0xFFFF},
    // The block's unpacked size is 24 bits, big-endian, from byte 6: about 16 MB.
    {"a compressed item whose block claims 16 MB", nullptr, Field::Item, kCTSS, 6, 2, 0xFFFF},
    {"a CLST record claiming 4 GB unpacked", nullptr, Field::Item, kCLST, 16, 4, 0xFFFFFFFF},
    {"a header counting 0xFFFFFFFF index entries", nullptr, Field::Header, 0, 0x24, 4, 0xFFFFFFFF},
    {"a header placing the index past the end", nullptr, Field::Header, 0, 0x28, 4, 0xFFFFFF00},
    {"an entry whose size runs past the end", nullptr, Field::EntrySize, kBCON, 0, 4, 0xFFFFFFF0},
    {"an entry whose offset lies past the end", nullptr, Field::EntryOffset, kTRCN, 0, 4, 0xFFFFFFF0},
    {"an entry of no bytes", nullptr, Field::EntrySize, kOBJf, 0, 4, 0},
    {"mixed-objects with its OBJf claiming 30,000,001 entries", "mixed-objects.package", Field::Item, kOBJf, 76, 4,
     30000001},
    {"index71-compressed counting 0xFFFFFFFF index entries", "index71-compressed.package", Field::Header, 0, 0x24, 4,
     0xFFFFFFFF},
    {"labels-globals with a TRCN entry running past the end", "labels-globals.package", Field::EntrySize, kTRCN, 0, 4,
     0xFFFFFFF0},
};

std::uint32_t Read32(const Bytes& bytes, std::size_t at)
{
    return decodertest::Dword(bytes, at);
}

void Write(Bytes& bytes, std::size_t at, int width, std::uint32_t value)
{
    // Low byte first: 0xFFFFFFF0 at width 4 becomes F0 FF FF FF. Bytes past the end are dropped,
    // so the buffer keeps its size. The width must not exceed 4, as shifting a 32-bit value by 32
    // is undefined.
    for (int i = 0; i < width && at + static_cast<std::size_t>(i) < bytes.size(); ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Where the first index entry of the type lies, and where its offset field is.
std::optional<std::size_t> EntryOf(const Bytes& package, std::uint32_t type, std::size_t& offsetField)
{
    const std::uint32_t count = Read32(package, 0x24);
    const std::size_t index = Read32(package, 0x28);
    // Offset and size are the last two DWORDs of an entry in both forms, so the offset field lies
    // 16 bytes into a 24-byte entry and 12 into a 20-byte one.
    const std::size_t size = Read32(package, 0x3C) >= 2 ? 24 : 20;
    offsetField = size - 8;
    // The second condition ends the search at an index that is cut short or counted too high,
    // before an entry is read past the end.
    for (std::size_t i = 0; i < count && index + (i + 1) * size <= package.size(); ++i)
        if (Read32(package, index + i * size) == type)
            return index + i * size;
    return std::nullopt;
}

// Returns nothing when the package has no entry of the type, or when an item's field would run
// past the end of the file; the caller then leaves that copy out.
std::optional<Bytes> Damaged(Bytes package, const Damage& damage)
{
    std::size_t offsetField = 0;
    if (damage.field == Field::Header) {
        Write(package, damage.at, damage.width, damage.value);
        return package;
    }
    const auto entry = EntryOf(package, damage.type, offsetField);
    if (!entry)
        return std::nullopt;
    switch (damage.field) {
    case Field::EntryOffset: Write(package, *entry + offsetField, damage.width, damage.value); break;
    case Field::EntrySize: Write(package, *entry + offsetField + 4, damage.width, damage.value); break;
    case Field::Item: {
        // The offset leads to the bytes as stored, so a compressed item is damaged in its packed
        // block: FF FF at bytes 6 and 7 sets the top two of three size bytes and claims at least
        // 0xFFFF00, or 16,776,960.
        const std::size_t item = Read32(package, *entry + offsetField);
        if (item + damage.at + static_cast<std::size_t>(damage.width) > package.size())
            return std::nullopt;
        Write(package, item + damage.at, damage.width, damage.value);
        break;
    }
    case Field::Header: break;
    }
    return package;
}

} // namespace

std::vector<std::uint8_t> PaneItemOf(std::uint32_t type)
{
    for (const PaneItem& item : kPaneItems)
        if (item.type == type)
            return item.make();
    return {};
}

std::vector<WalkPackage> PaneWalkPackages()
{
    std::vector<WalkPackage> packages;
    if (const auto folder = CorpusPath("")) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(*folder))
            if (entry.is_regular_file() && entry.path().extension() == ".package")
                files.push_back(entry.path());
        // Directory iteration has no specified order; sorting keeps the walk order the same from
        // run to run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            packages.push_back({file.filename().string(), ReadWholeFile(file.string())});
    }
    const Bytes built = BuiltPackage();
    // Copied, not moved, because the damage rows below start from the same bytes. Corpus files and
    // damaged copies keep the default row count of -1.
    packages.push_back({"the package built here", built, kBuiltItems});
    for (const Damage& damage : kDamages) {
        Bytes base = built;
        if (damage.base) {
            const auto path = CorpusPath(damage.base);
            if (!path)
                continue;
            base = ReadWholeFile(*path);
        }
        if (auto bytes = Damaged(std::move(base), damage))
            packages.push_back({std::string("damaged: ") + damage.what, std::move(*bytes)});
    }
    return packages;
}

// ---- The port ----

class DecliningInteraction::Port final : public platform::UserInteraction {
public:
    mutable std::mutex mutex;
    std::vector<std::string> boxes;

    // The lock lets Boxes read the list while another thread shows a box. A box that asks nothing
    // is acknowledged with IDOK.
    int MessageBox(const std::string& text, unsigned type) override
    {
        std::lock_guard lock(mutex);
        boxes.push_back(text);
        return platform::IsQuestion(type) ? platform::DecliningAnswer(type) : platform::IDOK;
    }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}
};

// m_port is declared before m_previous and so is made first; with the members swapped,
// SetUserInteraction would receive a pointer not yet constructed.
DecliningInteraction::DecliningInteraction()
    : m_port(std::make_shared<Port>()), m_previous(platform::SetUserInteraction(m_port))
{
}

DecliningInteraction::~DecliningInteraction()
{
    // Nested instances must end in reverse order of creation, or an outer port would be put back
    // too late.
    platform::SetUserInteraction(m_previous);
}

std::vector<std::string> DecliningInteraction::Boxes() const
{
    std::lock_guard lock(m_port->mutex);
    return m_port->boxes;
}

std::vector<std::string> DecliningInteraction::EscapedErrors() const
{
    // The guarded handlers' texts for memory running out and for what they cannot name, and the
    // standard library's own texts (a qualified name: "vector::reserve"), which no message of
    // the program holds.
    std::vector<std::string> escaped;
    for (const std::string& box : Boxes())
        if (box == "Out of memory." || box == "Unknown exception." || box.find("::") != std::string::npos)
            escaped.push_back(box);
    return escaped;
}

// ---- The watchdog ----

Watchdog::Watchdog(std::chrono::seconds stall)
    : m_stall(stall), m_since(std::chrono::steady_clock::now()), m_step("the start"), m_thread([this] { Watch(); })
{
}

// The lock is dropped before the join, because Watch must retake the mutex to leave its wait;
// joining while holding it would hang.
Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Watchdog::Step(std::string what)
{
    // Name and time change under one lock, so Watch cannot pair a new step's name with the old
    // step's start.
    std::lock_guard lock(m_mutex);
    m_step = std::move(what);
    m_since = std::chrono::steady_clock::now();
}

void Watchdog::Watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        // Waiting releases the mutex, which lets Step and the destructor in. An early wake does no
        // harm, since the flag and the elapsed time are checked again. With a stall of 30 seconds,
        // the report comes roughly a tenth of a second after the limit at the latest.
        m_wake.wait_for(lock, std::chrono::milliseconds(100));
        if (!m_done && std::chrono::steady_clock::now() - m_since > m_stall) {
            std::fprintf(stderr, "Failure: the walk stalled for more than %lld seconds at %s\n",
                         static_cast<long long>(m_stall.count()), m_step.c_str());
            std::fflush(stderr);
            // Leaves without running destructors or exit handlers, which could block on the
            // stalled work. The flush comes first because _Exit need not write out buffered
            // output.
            std::_Exit(EXIT_FAILURE);
        }
    }
}

} // namespace testsupport
