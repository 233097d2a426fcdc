// The game-data builder, end to end: packages shaped like the game's are written, the builder
// runs on them, and the program's own loaders and look-ups then read what it wrote.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DataFolder.h"
#include "resources/PackMap.h"
#include "tables/GlobalStringTables.h"
#include "tables/SemiBHavLabelTables.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/GameDataBuilder.h"

namespace {

using namespace decodertest;
using gamedatabuild::BuildGameData;
using gamedatabuild::GameDataBuildReport;
using testsupport::PackageBuilder;
namespace fs = std::filesystem;

// The first four types are the resource's own four letters read as a big-endian number: 0x42,
// 0x48, 0x41, 0x56 spell BHAV, and the last one ends in the character 0x23. kTXTR stands for a
// type the builder takes nothing from, so a package holding only that type is read but counts as
// one without data.
constexpr std::uint32_t kBHAV = 0x42484156, kOBJD = 0x4F424A44, kGLOB = 0x474C4F42, kSTR = 0x53545223,
                        kTXTR = 0x1C4A276C;
// Trees and text lists of kGlobal are global ones. kOwnGroup is the number a package uses for its
// own group, so the same value means another group in each package; the builder leaves such
// objects out and counts them in a note.
constexpr std::uint32_t kGlobal = 0x7FD46CD0, kOwnGroup = 0xFFFFFFFF;
// Semi-global groups of the built-in list, with 1, 2, 1 and 5 trees.
constexpr std::uint32_t kKeg = 0x7F38969E, kAccessory = 0x7FE6EE0D, kEffectHolder = 0x7F25E399,
                        kCurtain = 0x7F3B9D51;
// Object groups.
constexpr std::uint32_t kLampGroup = 0x7F111111, kFishGroup = 0x7F333333, kSofaGroup = 0x7F444444,
                        kShortGroup = 0x7F555555;
// The builder compares this label exactly. The first test stores it and the group is written; the
// second stores the shorter "Animation - Get Drink" and the whole group is refused.
const std::string kKegLabel = "Animation - Get Drink From Keg"; // what the game names KegGlobals' tree 0x2000

// The OBJD layout: the name field, then the record; the object's GUID is the DWORD at data
// offset 92, read only from a record longer than 148 bytes.
Bytes Objd(std::string_view name, std::uint32_t guid, std::size_t recordSize = 160)
{
    // The name field takes 64 bytes, so data offset 92 is byte 28 of the record. With a recordSize
    // of 100 the resource has 164 bytes and the GUID bytes are still present, so a refusal can
    // come only from the record's stated minimum length and not from reading past the end.
    Bytes b = NameField(name);
    b.resize(64 + recordSize, 0);
    // The GUID is stored lowest byte first: 0x11223344 becomes 44 33 22 11 at offsets 92 to 95.
    for (std::size_t i = 0; i < 4; ++i)
        b[92 + i] = static_cast<std::uint8_t>(guid >> (8 * i));
    return b;
}

// The GLOB layout: the name field, then the semi-global group's name after its length byte.
Bytes Glob(std::string_view semiGlobalName)
{
    // An empty name adds nothing after the name field, not even a length byte of zero, which gives
    // the resource that names no semi-global group. The length is a single byte, so a name must
    // stay within 255 bytes.
    Bytes b = NameField("semi global file");
    if (!semiGlobalName.empty()) {
        Put8(b, static_cast<std::uint8_t>(semiGlobalName.size()));
        PutText(b, semiGlobalName);
    }
    return b;
}

// The text lists the game ships: format 0xFFFD.
Bytes StrList(const std::vector<StrEntry>& entries)
{
    // The caller's entries keep their order and their language numbers, because the position of a
    // string among those of its language becomes its index in the built file.
    return MakeStr(0xFFFD, entries, "Text");
}

// Binary mode keeps line ends and bytes as they are on disk, so two snapshots compare exactly. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every entry of the folder (sub-folders included) with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    // The keys are paths relative to the folder, and a sub-folder is entered as "/" so that one
    // left behind shows up as an extra entry. The folder must exist, since the iterator throws
    // otherwise. Looking up a file that was not written with operator[] gives an empty string, so
    // a search in it fails and the test reports that.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? ReadText(entry.path()) : "/";
    return entries;
}

// The note that holds every fragment; empty when none does.
std::string NoteWith(const GameDataBuildReport& report, const std::vector<std::string>& fragments)
{
    // All fragments must stand in the same note; two notes that hold one each do not count. The
    // first note that fits is returned, and callers compare the result with "" to tell found from
    // not found.
    for (const std::string& note : report.notes) {
        bool all = true;
        for (const std::string& fragment : fragments)
            all = all && note.find(fragment) != std::string::npos;
        if (all)
            return note;
    }
    return {};
}

// Joins a report's lines for the message of a failed check, so the log shows what the builder or
// the loaders said.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The tests use the number of names here, seven, as the number of files a full run must report as
// written. A new output file has to be added here and to the list of names in the first test.
const std::vector<std::string> kBuiltFiles = {
    "semiglobal-labels.tsv",  "global-bhav-names.tsv", "group-semiglobal.tsv", "group-object-names.tsv",
    "object-guids.tsv",       "run-tree-names.tsv",    "dialog-strings.tsv",
};

// Gives each test its own temporary folder for packages and built files, and loads the built files
// into the program's tables. Those tables and the data folder setting outlive a test, so TearDown
// empties them again; a test that loaded data would otherwise change what the next one sees.
class GameDataBuilder : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so nothing is written to a path
    // made from an invalid folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        // The loaders read from the data folder set at the time of the call. They therefore run
        // while it points to a folder no test creates, and the setting is put back only after
        // them.
        PackMap::ReleaseMaps();
        platform::SetDataFolder(Path("no-data")); // no files: nothing stays loaded
        tables::LoadSemiGlobalLabels();
        tables::LoadGlobalRunTreeNames();
        tables::LoadGlobalDialogStrings();
        platform::SetDataFolder({});
    }

    // Only puts the name below the temporary folder; nothing is created. That lets a test name a
    // missing package or a data folder that the builder has to make itself.
    std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }

    // EXPECT_TRUE is used because ASSERT_TRUE can stand only in a function that returns nothing.
    // After a failed write the path is still returned and the test goes on with the failure
    // recorded.
    std::string Write(const std::string& name, const PackageBuilder& package) const
    {
        const std::string path = Path(name);
        EXPECT_TRUE(package.WriteTo(path));
        return path;
    }

    void WriteFile(const std::string& path, const std::string& text) const
    {
        // Creating the parent folders first lets a test fill the data folder before any build has
        // made it. The stream is a temporary, so the file is flushed and closed at the end of its
        // statement and can be read at once.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Loads the data folder as the program does at start.
    void LoadData(const std::string& folder)
    {
        // The folder has to be set before the four loads, which take their files from it. Their
        // reports are kept in the members so that a test can check both that the loaders accepted
        // the files and how much they found.
        platform::SetDataFolder(folder);
        m_semiGlobal = tables::LoadSemiGlobalLabels();
        m_nameMessages = PackMap::BuildNameMaps();
        m_runTreeNames = tables::LoadGlobalRunTreeNames();
        m_dialogStrings = tables::LoadGlobalDialogStrings();
    }

    // Removes the folder with all its files when the fixture is destroyed, after TearDown has
    // turned the tables away from it.
    QTemporaryDir m_dir;
    testsupport::ScriptedInteraction m_boxes; // takes the package model's warnings
    tables::SemiGlobalLoadReport m_semiGlobal;
    std::vector<std::string> m_nameMessages;
    tables::GlobalStringLoadReport m_runTreeNames;
    tables::GlobalStringLoadReport m_dialogStrings;
};

// A full round trip over two packages: build into a folder that already holds files, check what
// changed on disk and in the program, then load the result and ask the look-ups for each kind of
// row.
TEST_F(GameDataBuilder, WritesFilesFromWhichTheLookUpsNameTheTreesObjectsAndStrings)
{
    // The entries are arranged so that wrong choices show. The lamp's instance 0x41A8 comes before
    // 0x41A7, so taking the first OBJD instead of the lowest would name the group "Lamp - Tile 2".
    // The accessory group has only one of its two trees here and is complete only with the second
    // package. The run-tree list mixes in strings of language 0, which must not shift the indexes
    // of language 1. One tree is compressed and has a name beyond ASCII.
    PackageBuilder objects;
    objects.Add(kBHAV, kKeg, 0x2000, EmptyBhav(kKegLabel, 0))
        .Add(kBHAV, kAccessory, 0x2000, EmptyBhav("Accessory - Init", 1))
        .Add(kBHAV, kGlobal, 0x100, EmptyBhav("Balloon - Display Speech Balloon (w/X) of GUID", 4))
        .Add(kBHAV, kGlobal, 0x621, EmptyBhav("Enthusiasm - Boost (Absolute)", 4))
        .AddCompressed(kBHAV, kGlobal, 0x2A0, EmptyBhav("Global - Caf\xC3\xA9", 2))
        .Add(kBHAV, kGlobal, 0x1000, EmptyBhav("A private tree", 0))
        .Add(kOBJD, kLampGroup, 0x41A8, Objd("Lamp - Tile 2", 0x22222222))
        .Add(kOBJD, kLampGroup, 0x41A7, Objd("Lamp", 0x11111111))
        .Add(kOBJD, kFishGroup, 0x41A7, Objd("aquarium", 0x33333333))
        .Add(kGLOB, kLampGroup, 0x1, Glob("Accessory_Globals"))
        .Add(kSTR, kGlobal, 0x12F,
             StrList({{0, "another language"}, {1, "leave neighbor"}, {1, "CT - Update Dirty State"}, {0, "x"},
                      {1, "Carry Bag - Start"}}))
        .Add(kSTR, kGlobal, 0x12D,
             StrList({{1, "Can't you see that I'm in a bad mood? I don't feel like it."}, {1, ""}, {1, "Third"}}));
    // A later game package: it adds trees and objects, and its copy of a resource the first
    // package holds is not used.
    PackageBuilder expansion;
    // Tree 0x100 is the one resource both packages hold, and the first package is named first, so
    // this copy loses. The label of 0x2001 ends in two spaces that must survive the trip through
    // the file.
    expansion.Add(kBHAV, kGlobal, 0x100, EmptyBhav("A copy named differently", 4))
        .AddCompressed(kBHAV, kAccessory, 0x2001, EmptyBhav("Accessory - Wear  ", 3))
        .AddCompressed(kOBJD, kSofaGroup, 0x41A7, Objd("Sofa", 0x44444444));
    const std::string first = Write("objects.package", objects);
    const std::string second = Write("expansion.package", expansion);

    // The folder starts with a file the builder must leave alone and an old version of one it must
    // replace. No package holds tree 0x200, so finding it later would mean that old rows were
    // merged in.
    const std::string data = Path("data");
    const std::string wants = "MORVEK-GAMEDATA\t1\twants\n# the user's own\n";
    WriteFile(data + "/wants.tsv", wants);
    WriteFile(data + "/global-bhav-names.tsv", "MORVEK-GAMEDATA\t1\tglobal-bhav-names\n0x200\t1\tAn old label\n");

    // Both are copies taken before the build, because the builder runs the program's loaders on
    // its own output and could disturb the tables in use.
    const auto installedBefore = tables::SemiBHavLabelTables();
    const std::string dataFolderBefore = platform::DataFolder();
    const GameDataBuildReport report = BuildGameData({first, second}, data);
    ASSERT_TRUE(report.Succeeded()) << Lines(report.errors);
    EXPECT_EQ(report.written.size(), kBuiltFiles.size()) << Lines(report.written);
    // The files were checked by loaders that install nothing: the program's tables and its
    // data folder are as they were.
    EXPECT_EQ(tables::SemiBHavLabelTables(), installedBefore);
    EXPECT_EQ(platform::DataFolder(), dataFolderBefore);
    EXPECT_NE(NoteWith(report, {"1 resources are left out: a package read earlier"}), "") << Lines(report.notes);

    // The wants file is compared byte for byte and then taken out, so that what remains is the
    // builder's output alone. The map is sorted by name, which is why the expected list below is
    // in alphabetical order and not in that of kBuiltFiles.
    std::map<std::string, std::string> folder = Snapshot(data);
    EXPECT_EQ(folder["wants.tsv"], wants) << "the wants are built from no package";
    folder.erase("wants.tsv");
    std::vector<std::string> names;
    for (const auto& [name, text] : folder)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"dialog-strings.tsv", "global-bhav-names.tsv", "group-object-names.tsv",
                                               "group-semiglobal.tsv", "object-guids.tsv", "run-tree-names.tsv",
                                               "semiglobal-labels.tsv"}))
        << "nothing of the temporary folder stays";

    LoadData(data);
    // The two tables are the keg group with its one tree and the accessory group with its two, one
    // from each package.
    EXPECT_EQ(m_semiGlobal.tableCount, 2u) << Lines(m_semiGlobal.Lines());
    EXPECT_TRUE(m_nameMessages.empty()) << Lines(m_nameMessages);
    ASSERT_TRUE(m_runTreeNames.loaded) << m_runTreeNames.error;
    ASSERT_TRUE(m_dialogStrings.loaded) << m_dialogStrings.error;

    // Trees: global, semi-global across both packages, and the first package's copy.
    EXPECT_EQ(PackMap::GetBhavName(0x100, 0, kLampGroup, ""), "Balloon - Display Speech Balloon (w/X) of GUID");
    EXPECT_EQ(PackMap::GetBhavName(0x621, 0, kLampGroup, ""), "Enthusiasm - Boost (Absolute)");
    EXPECT_EQ(PackMap::GetBhavName(0x2A0, 0, kLampGroup, ""), "Global - Caf\xC3\xA9");
    EXPECT_EQ(PackMap::GetBhavName(0x200, 0, kLampGroup, ""), "") << "the old file is replaced";
    EXPECT_EQ(PackMap::GetBhavName(0x2001, kAccessory, kLampGroup, ""), "Accessory - Wear  ");
    std::string label;
    std::uint8_t arguments = 0;
    EXPECT_TRUE(PackMap::GetSemiGlobalLabel(0x2001, label, kAccessory, arguments));
    EXPECT_EQ(arguments, 3);
    // The argument count still holds 3 from the look-up before, so reading 0 afterwards shows that
    // the call wrote it.
    EXPECT_TRUE(PackMap::GetSemiGlobalLabel(0x2000, label, kKeg, arguments));
    EXPECT_EQ(label, kKegLabel);
    EXPECT_EQ(arguments, 0);
    // The accessory group has two trees, 0x2000 and 0x2001, so 0x2002 is the first number past its
    // end.
    EXPECT_FALSE(PackMap::GetSemiGlobalLabel(0x2002, label, kAccessory, arguments));

    // Objects: the group's link, its name from its OBJD of lowest instance, and every GUID.
    std::uint32_t semiGlobal = 0;
    // The GLOB holds only the name "Accessory_Globals"; the builder turned it into the group
    // number through the built-in list.
    EXPECT_TRUE(PackMap::GetSemiGlobalGroup(kLampGroup, semiGlobal));
    EXPECT_EQ(semiGlobal, kAccessory);
    std::string name;
    EXPECT_TRUE(PackMap::GetGroupObjectName(kLampGroup, name));
    EXPECT_EQ(name, "Lamp");
    EXPECT_TRUE(PackMap::GetGroupObjectName(kSofaGroup, name));
    EXPECT_EQ(name, "Sofa");
    EXPECT_FALSE(PackMap::GetGroupObjectName(0x7FA516A2, name)) << "the shipped rows are replaced";
    std::uint32_t group = 0;
    // Each OBJD gets its own GUID row, even the lamp's second tile, whose name was not chosen for
    // the group.
    const std::pair<std::uint32_t, const char*> guids[] = {
        {0x11111111, "Lamp"}, {0x22222222, "Lamp - Tile 2"}, {0x33333333, "aquarium"}, {0x44444444, "Sofa"}};
    for (const auto& [guid, objectName] : guids) {
        EXPECT_TRUE(PackMap::GetObjectByGuid(guid, name, group)) << objectName;
        EXPECT_EQ(name, objectName);
    }
    // The loop leaves the group of its last row, the sofa, in the variable, so the lamp's second
    // tile is looked up once more before its group is checked.
    EXPECT_TRUE(PackMap::GetObjectByGuid(0x22222222, name, group));
    EXPECT_EQ(group, kLampGroup);

    // The two text lists, in language 1, by string index.
    const std::pair<std::uint32_t, const char*> runTrees[] = {
        {0, "leave neighbor"}, {1, "CT - Update Dirty State"}, {2, "Carry Bag - Start"}};
    for (const auto& [index, text] : runTrees) {
        // The assertion comes before the dereference because a missing index gives nothing to
        // point at. If the strings of language 0 were counted, "leave neighbor" would be found at
        // index 1 instead of 0.
        ASSERT_TRUE(tables::FindGlobalRunTreeName(index)) << index;
        EXPECT_EQ(*tables::FindGlobalRunTreeName(index), text);
    }
    EXPECT_FALSE(tables::FindGlobalRunTreeName(3));
    ASSERT_TRUE(tables::FindGlobalDialogString(0));
    EXPECT_EQ(*tables::FindGlobalDialogString(0), "Can't you see that I'm in a bad mood? I don't feel like it.");
    ASSERT_TRUE(tables::FindGlobalDialogString(1));
    EXPECT_EQ(*tables::FindGlobalDialogString(1), "");
    ASSERT_TRUE(tables::FindGlobalDialogString(2));
    EXPECT_EQ(*tables::FindGlobalDialogString(2), "Third");
}

// One package holds a case for each rule by which the builder refuses a row. The build must still
// succeed and write all files, name each refusal in a note, and leave files that the loaders
// accept without a message.
TEST_F(GameDataBuilder, LeavesOutAndReportsWhatTheLoadersWouldRefuse)
{
    // 266 strings have the indexes 0 to 265, one more than the 265 rows run-tree-names.tsv holds,
    // so only "tree 265" has to go.
    std::vector<StrEntry> runTrees;
    for (int i = 0; i < 266; ++i)
        runTrees.push_back({1, "tree " + std::to_string(i)});
    PackageBuilder objects;
    // A tree too many costs the accessory group only that tree, while a wrong label, too many
    // arguments or a missing tree costs a semi-global group all its rows. Global trees are judged
    // one by one, and their limit is 5 arguments where semi-global trees may have 10. Of the
    // lamp's two GLOBs the first, instance 0x1, sets the link and the second only causes a note.
    objects.Add(kBHAV, kAccessory, 0x2000, EmptyBhav("Accessory - Init", 1))
        .Add(kBHAV, kAccessory, 0x2001, EmptyBhav("Accessory - Wear", 1))
        .Add(kBHAV, kAccessory, 0x2002, EmptyBhav("Accessory - Extra", 1))
        .Add(kBHAV, kEffectHolder, 0x2000, EmptyBhav("Effect", 11))
        .Add(kBHAV, kKeg, 0x2000, EmptyBhav("Animation - Get Drink", 0))
        .Add(kBHAV, kGlobal, 0x100, EmptyBhav("Balloon", 4))
        .Add(kBHAV, kGlobal, 0x101, EmptyBhav("Six arguments", 6))
        .Add(kBHAV, kGlobal, 0x102, EmptyBhav("", 0))
        .Add(kBHAV, kGlobal, 0x103, EmptyBhav("Tab\there", 0))
        .Add(kBHAV, kGlobal, 0x104, NameField("Short"))
        .Add(kGLOB, kLampGroup, 0x1, Glob("Accessory_Globals"))
        .Add(kGLOB, kLampGroup, 0x2, Glob("KegGlobals"))
        .Add(kGLOB, kFishGroup, 0x1, Glob(""))
        .Add(kOBJD, kLampGroup, 0x41A7, Objd("Lamp", 0x11111111))
        .Add(kOBJD, kShortGroup, 0x41A7, Objd("Short", 0x55555555, 100))
        .Add(kOBJD, kFishGroup, 0x41A7, Objd("Two\nlines", 0x33333333))
        .Add(kOBJD, kSofaGroup, 0x41A7, Objd("\xFF\xFE", 0x44444444))
        .Add(kOBJD, kOwnGroup, 0x41A7, Objd("Mine", 0x66666666))
        .Add(kSTR, kGlobal, 0x12F, StrList(runTrees))
        .Add(kSTR, kGlobal, 0x12D, StrList({{1, "First"}, {1, "Second\r\nline"}}));
    // This adds trees 0x2000 to 0x2003 of a group that has five, so 0x2004 is the one reported
    // missing.
    for (std::uint32_t id = 0x2000; id < 0x2004; ++id)
        objects.Add(kBHAV, kCurtain, id, EmptyBhav("Curtain", 0));
    const std::string package = Write("objects.package", objects);
    const std::string data = Path("data");

    const GameDataBuildReport report = BuildGameData({package}, data);
    // Rows left out are notes and not errors, so the run counts as a success.
    ASSERT_TRUE(report.Succeeded()) << Lines(report.errors);
    EXPECT_EQ(report.written.size(), kBuiltFiles.size()) << Lines(report.written);

    // Each row lists fragments that must meet in one note. Four groups have trees in the package,
    // including the three that are refused, which gives 142 - 4 = 138 groups without any. The
    // doubled backslashes stand for escapes the notes print as visible text, such as a backslash
    // and an n for the line break in a name.
    const std::vector<std::vector<std::string>> notes = {
        {"0x7F3B9D51 CurtainGlobals is left out: tree 0x2004 is missing"},
        {"0x7F25E399 EffectHolderGlobals is left out: tree 0x2000 \"Effect\"", "it takes 11 arguments, more than 10"},
        {"0x7F38969E KegGlobals is left out: tree 0x2000 is \"Animation - Get Drink\" with 0 arguments where the "
         "game has \"Animation - Get Drink From Keg\" with 0"},
        {"0x7FE6EE0D Accessory_Globals: tree 0x2002 \"Accessory - Extra\"", "is left out: the group has 2 trees"},
        {"138 of the 142 semi-global groups have no trees"},
        {"Global tree 0x101", "it takes 6 arguments, more than 5"},
        {"Global tree 0x102", "its name is empty"},
        {"Global tree 0x103", "holds a tab"},
        {"Global tree 0x104", "too short to hold a tree's header"},
        {"GLOB 0x2 of group 0x7F111111", "links the group to 0x7F38969E, and its GLOB 0x1 to 0x7FE6EE0D already"},
        {"GLOB 0x1 of group 0x7F333333", "names no semi-global group"},
        {"OBJD 0x41A7 \"Short\" of group 0x7F555555", "left out of object-guids.tsv: it is too short to hold its GUID"},
        {"OBJD 0x41A7 \"Two\\nlines\" of group 0x7F333333", "holds a line break"},
        {"OBJD 0x41A7 \"\\xFF\\xFE\" of group 0x7F444444", "is not UTF-8"},
        {"1 OBJD and GLOB resources of a package's own group 0xFFFFFFFF are left out"},
        {"list 0x12F", "string 265 is left out: run-tree-names.tsv holds 265 rows"},
        {"list 0x12D", "string 1 is left out", "line break"},
    };
    for (const auto& fragments : notes)
        EXPECT_NE(NoteWith(report, fragments), "") << fragments[0] << "\nnotes:\n" << Lines(report.notes);
    // Names with a tab, a line break and bad UTF-8 went into these notes, so a raw control
    // character here would mean that a name was printed without being escaped.
    for (const std::string& note : report.notes)
        EXPECT_EQ(note.find_first_of("\t\r\n"), std::string::npos) << "a note is one line as shown: " << note;

    LoadData(data);
    // Only the accessory group is left of the four that had trees.
    EXPECT_EQ(m_semiGlobal.tableCount, 1u);
    EXPECT_TRUE(m_nameMessages.empty()) << Lines(m_nameMessages);
    std::string text;
    std::uint8_t arguments = 0;
    EXPECT_TRUE(PackMap::GetSemiGlobalLabel(0x2001, text, kAccessory, arguments));
    // The package did hold tree 0x2000 for all three groups, so a failed look-up shows that the
    // group was dropped as a whole and not just its bad tree.
    for (const std::uint32_t refused : {kCurtain, kEffectHolder, kKeg})
        EXPECT_FALSE(PackMap::GetSemiGlobalLabel(0x2000, text, refused, arguments)) << refused;
    EXPECT_EQ(PackMap::GetBhavName(0x100, 0, 0, ""), "Balloon");
    for (const std::uint16_t refused : {std::uint16_t{0x101}, std::uint16_t{0x102}, std::uint16_t{0x103},
                                        std::uint16_t{0x104}})
        EXPECT_EQ(PackMap::GetBhavName(refused, 0, 0, ""), "") << refused;
    std::uint32_t semiGlobal = 0;
    EXPECT_TRUE(PackMap::GetSemiGlobalGroup(kLampGroup, semiGlobal));
    EXPECT_EQ(semiGlobal, kAccessory);
    EXPECT_FALSE(PackMap::GetSemiGlobalGroup(kFishGroup, semiGlobal));
    // The name comes before the record, so an OBJD too short for its GUID still names its group;
    // only its row in object-guids.tsv is missing.
    EXPECT_TRUE(PackMap::GetGroupObjectName(kShortGroup, text));
    EXPECT_EQ(text, "Short");
    EXPECT_FALSE(PackMap::GetObjectName(0x55555555, text));
    EXPECT_FALSE(PackMap::GetGroupObjectName(kFishGroup, text));
    EXPECT_FALSE(PackMap::GetGroupObjectName(kSofaGroup, text));
    // Index 264 is the last of the 265 rows and must not be lost along with 265.
    ASSERT_TRUE(tables::FindGlobalRunTreeName(264));
    EXPECT_EQ(*tables::FindGlobalRunTreeName(264), "tree 264");
    ASSERT_TRUE(tables::FindGlobalDialogString(0));
    EXPECT_FALSE(tables::FindGlobalDialogString(1));
}

// A tree's name and argument count are its header's: a tree is decoded no further than that.
// Trees sharing one block that states 16 MB and whose codes end after the header are named,
// where decoding each whole would have failed (and cost each tree 16 MB).
TEST_F(GameDataBuilder, TreesAreReadNoFurtherThanTheirHeader)
{
    // The block starts with four bytes for its own size, filled in at the end, then the
    // compression mark 0x10 0xFB and the unpacked size in three bytes, highest first: 0xFFFFFF is
    // 16,777,215, one byte below 16 MB.
    const Bytes header = EmptyBhav("Balloon", 4);
    Bytes block = {0, 0, 0, 0, 0x10, 0xFB, 0xFF, 0xFF, 0xFF};
    Bytes literal = header;
    // A literal code copies a multiple of four bytes, so the header is padded to 80.
    literal.resize(80, 0);
    // The code's low bits hold the number of four-byte units less one: (80 - 4) / 4 = 19 gives
    // 0xF3, which copies 20 * 4 = 80 bytes. The 0xFC after the literal ends the codes, far short
    // of the stated size.
    block.push_back(static_cast<std::uint8_t>(0xE0 + (literal.size() - 4) / 4));
    block.insert(block.end(), literal.begin(), literal.end());
    block.push_back(0xFC);
    // The size can be written only now that the block is complete: 9 + 1 + 80 + 1 = 91 bytes,
    // stored lowest byte first as 5B 00 00 00.
    const auto size = static_cast<std::uint32_t>(block.size());
    for (int i = 0; i < 4; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    PackageBuilder shared;
    shared.Add(kBHAV, kGlobal, 0x100, block);
    // The block was added first and so lies right after the package header. These 15 index entries
    // point to that offset and add no bytes of their own, which makes 16 trees from one block.
    for (std::uint32_t tree = 0x101; tree < 0x110; ++tree)
        shared.AddEntryOnly(kBHAV, kGlobal, tree, PackageBuilder::HeaderSize, size);
    const std::string data = Path("data");
    const GameDataBuildReport report = BuildGameData({Write("shared.package", shared)}, data);
    EXPECT_TRUE(report.skipped.empty()) << Lines(report.skipped);
    const std::string names = Snapshot(data)["global-bhav-names.tsv"];
    for (std::uint32_t tree = 0x100; tree < 0x110; ++tree) {
        // A row is the tree number in hexadecimal, the argument count and the label, with tabs
        // between them. The longest one, for 0x10F, has 16 characters and fits the buffer with its
        // end mark. Searching with the line break included rules out a longer label.
        char line[32];
        std::snprintf(line, sizeof line, "0x%X\t4\tBalloon\n", tree);
        EXPECT_NE(names.find(line), std::string::npos) << names;
    }
}

// Each kind of unreadable input is built together with a good package. The run must report the bad
// one exactly once with its reason and still write the good one's rows.
TEST_F(GameDataBuilder, AnUnreadablePackageIsSkippedWithItsReasonAndTheRunGoesOn)
{
    PackageBuilder good;
    good.Add(kBHAV, kGlobal, 0x100, EmptyBhav("Balloon", 4)).Add(kOBJD, kLampGroup, 0x41A7, Objd("Lamp", 0x11111111));
    const std::string goodPackage = Write("good.package", good);

    const std::string textFile = Path("notes.txt");
    WriteFile(textFile, "These are notes, not a package.\n");
    // The index offset lies far beyond the end of the file, so not one entry can be listed. The
    // other package has a sound index and a readable tree 0x101, but its second entry points past
    // the end; it shows that a package is used whole or not at all.
    PackageBuilder damaged;
    damaged.Add(kBHAV, kGlobal, 0x101, EmptyBhav("Gone", 0)).IndexOffset(0x7FFFFF00);
    PackageBuilder missingBytes;
    missingBytes.Add(kBHAV, kGlobal, 0x101, EmptyBhav("Here", 0)).AddEntryOnly(kBHAV, kGlobal, 0x102, 0x7FFFFF00, 80);

    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    // The path through a file has its own row because the system reports it as "Not a directory",
    // which is another failure than a missing file and must not be described as one. The damaged
    // packages are written while this array is filled.
    const Case cases[] = {
        {"a text file", textFile, "this is not a package file"},
        {"a missing file", Path("missing.package"), "there is no such file"},
        {"a path through a file", textFile + "/inner.package", "cannot be looked at: Not a directory"},
        {"a package whose index lies past its end", Write("damaged.package", damaged), "cannot be read as a package"},
        {"a package with an item whose bytes are missing", Write("holes.package", missingBytes),
         "cannot be read whole"},
    };
    const std::string data = Path("data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad package is named first, so the good one's rows can appear only if the run
        // continued after the failure.
        const GameDataBuildReport report = BuildGameData({c.path, goodPackage}, data);
        ASSERT_EQ(report.skipped.size(), 1u) << Lines(report.skipped);
        // A search from the back that may start only at position 0 asks whether the text begins
        // with the quoted path.
        EXPECT_EQ(report.skipped.front().rfind("\"" + c.path + "\": ", 0), 0u) << report.skipped.front();
        EXPECT_NE(report.skipped.front().find(c.reason), std::string::npos) << report.skipped.front();
        EXPECT_TRUE(report.Succeeded()) << Lines(report.errors);
        // The text after the check is evaluated only when it fails, which is when there is a box,
        // so front() is not called on an empty list.
        EXPECT_TRUE(m_boxes.Boxes().empty()) << "reported once, in the summary: " << m_boxes.Boxes().front().text;
        EXPECT_EQ(report.packagesRead, 1u);
        // Nothing of a package skipped half-way is used: its tree 0x101 is in no file.
        const std::string names = Snapshot(data)["global-bhav-names.tsv"];
        EXPECT_NE(names.find("Balloon"), std::string::npos);
        EXPECT_EQ(names.find("Here"), std::string::npos);
    }
    // A package this user may not read says so (root reads every file: nothing to show there).
    if (::geteuid() != 0) {
        PackageBuilder unused;
        unused.Add(kTXTR, kLampGroup, 1, Bytes(40, 7));
        const std::string locked = Write("locked.package", unused);
        // Without any permission the file cannot be opened, but the temporary folder can still
        // remove it, as deleting needs rights on the folder and not on the file.
        fs::permissions(locked, fs::perms::none);
        const GameDataBuildReport report = BuildGameData({goodPackage, locked}, data);
        ASSERT_EQ(report.skipped.size(), 1u);
        EXPECT_EQ(report.skipped.front(), "\"" + locked + "\": cannot be opened: Permission denied");
    }
}

TEST_F(GameDataBuilder, APackageWithoutTheResourcesIsCountedNotReported)
{
    // Each entry misses for another reason: the type, a tree in an object's own group, a
    // semi-global group not in the list, tree 0x622 just past the last global tree 0x621, and a
    // text list other than 0x12D and 0x12F.
    PackageBuilder unused; // only what the game data is not built from
    unused.Add(kTXTR, kLampGroup, 1, Bytes(40, 7))
        .Add(kBHAV, kLampGroup, 0x1000, EmptyBhav("A private tree", 0))
        .Add(kBHAV, 0x7F0000AA, 0x2000, EmptyBhav("A group outside the list", 0))
        .Add(kBHAV, kGlobal, 0x622, EmptyBhav("Past the global trees", 0))
        .Add(kSTR, kGlobal, 0x12E, StrList({{1, "An action string"}}));
    PackageBuilder good;
    good.Add(kBHAV, kGlobal, 0x100, EmptyBhav("Balloon", 4));
    const std::string data = Path("data");
    const GameDataBuildReport report =
        BuildGameData({Write("unused.package", unused), Write("good.package", good)}, data);
    EXPECT_TRUE(report.Succeeded()) << Lines(report.errors);
    EXPECT_TRUE(report.skipped.empty()) << Lines(report.skipped);
    EXPECT_EQ(report.packagesRead, 2u);
    EXPECT_EQ(report.packagesWithData, 1u);
    EXPECT_EQ(NoteWith(report, {"unused.package"}), "") << "not reported one by one: " << Lines(report.notes);

    // Only such packages: nothing is written, and the old files stay.
    WriteFile(data + "/wants.tsv", "MORVEK-GAMEDATA\t1\twants\n");
    // The folder now holds the first run's files and the wants file. A run that finds no data must
    // leave all of it byte for byte, so old data is not replaced by empty files.
    const auto before = Snapshot(data);
    const GameDataBuildReport none = BuildGameData({Write("unused2.package", unused)}, data);
    EXPECT_TRUE(none.written.empty());
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_NE(none.errors.front().find("none of the packages read holds"), std::string::npos) << none.errors.front();
    EXPECT_EQ(Snapshot(data), before);
}

// A game's folders: packages below them, most of them holding nothing of use, one damaged, and
// a link to a folder that is not followed.
TEST_F(GameDataBuilder, FoldersAreReadWholeInPathOrderAndTheFirstNamedWins)
{
    const fs::path newest = Path("Newest Expansion");
    const fs::path base = Path("The Sims 2");
    const fs::path outside = Path("elsewhere");
    for (const fs::path& folder : {newest / "TSData" / "Res" / "Objects", base / "TSData" / "Res" / "Objects",
                                   base / "TSData" / "Res" / "UI", outside})
        fs::create_directories(folder);
    // A failed assertion inside the lambda leaves only the lambda; the test itself goes on with
    // the failure recorded.
    const auto put = [&](const fs::path& path, const PackageBuilder& package) {
        ASSERT_TRUE(package.WriteTo(path));
    };
    PackageBuilder newer;
    // Both folders hold tree 0x100 under different labels, which shows whose copy is used, and
    // only the older one holds 0x101, which shows that the rest of its trees are still taken.
    newer.Add(kBHAV, kGlobal, 0x100, EmptyBhav("Balloon, newer", 4));
    PackageBuilder older;
    older.Add(kBHAV, kGlobal, 0x100, EmptyBhav("Balloon, older", 4)).Add(kBHAV, kGlobal, 0x101, EmptyBhav("Kite", 1));
    PackageBuilder nothing;
    nothing.Add(kTXTR, kLampGroup, 1, Bytes(40, 7));
    PackageBuilder damaged;
    damaged.Add(kBHAV, kGlobal, 0x102, EmptyBhav("Gone", 0)).IndexOffset(0x7FFFFF00);
    PackageBuilder linked;
    linked.Add(kBHAV, kGlobal, 0x103, EmptyBhav("Behind a link", 0));
    put(newest / "TSData" / "Res" / "Objects" / "objects.package", newer);
    put(base / "TSData" / "Res" / "Objects" / "objects.package", older);
    for (int i = 0; i < 5; ++i)
        put(base / "TSData" / "Res" / "UI" / ("ui" + std::to_string(i) + ".package"), nothing);
    put(base / "TSData" / "Res" / "UI" / "broken.package", damaged);
    put(outside / "linked.package", linked);
    // The folder behind the link holds a sound package with tree 0x103, so its label would turn up
    // in the output if the link were followed.
    fs::create_directory_symlink(outside, base / "TSData" / "Res" / "Link");
    WriteFile((base / "TSData" / "readme.txt").string(), "not a package");

    const std::string data = Path("data");
    std::ostringstream out;
    std::ostringstream err;
    const int status = gamedatabuild::RunGameDataCommand({"--data-folder", data, newest.string(), base.string()}, out,
                                                         err);
    // One damaged package is enough for the partial status, although the files were written.
    EXPECT_EQ(status, gamedatabuild::kExitPartly) << err.str();
    const std::string names = Snapshot(data)["global-bhav-names.tsv"];
    EXPECT_NE(names.find("Balloon, newer"), std::string::npos) << "the first-named folder wins";
    EXPECT_EQ(names.find("Balloon, older"), std::string::npos);
    EXPECT_NE(names.find("Kite"), std::string::npos) << "what only the older one holds is taken";
    EXPECT_EQ(names.find("Behind a link"), std::string::npos) << "the link to a folder is not followed";
    EXPECT_NE(err.str().find("skipped: \"" + (base / "TSData" / "Res" / "UI" / "broken.package").string() +
                             "\": cannot be read as a package"),
              std::string::npos)
        << err.str();
    // The seven are one package in the newest folder, one in the base folder's Objects and five in
    // UI; the two Objects packages are those with data. The damaged one counts as skipped and not
    // as read, and neither the text file nor the linked package counts at all.
    EXPECT_NE(out.str().find("Read 7 packages, 2 of them with game data; 1 skipped."), std::string::npos)
        << out.str();
    // The two trees are 0x100 from the newer package and 0x101 from the older one.
    EXPECT_NE(out.str().find("Wrote \"" + data + "/global-bhav-names.tsv\": 2 global trees"), std::string::npos)
        << out.str();

    // Watched on a terminal, the count of packages read.
    std::ostringstream watchedOut;
    std::ostringstream watched;
    // The last argument turns the progress count on. It goes to the error stream and starts with a
    // carriage return so that each count overwrites the one before. The first run left the
    // argument out, and its error text must hold no such line.
    gamedatabuild::RunGameDataCommand({"--data-folder", data, newest.string()}, watchedOut, watched, true);
    EXPECT_NE(watched.str().find("\rReading packages: 1 of 1\n"), std::string::npos) << watched.str();
    EXPECT_EQ(err.str().find("Reading packages"), std::string::npos) << "none when nobody watches";

    // A folder with nothing of use writes nothing.
    const fs::path empty = Path("Empty Game");
    fs::create_directories(empty / "Sub");
    put(empty / "Sub" / "a.package", nothing);
    std::ostringstream out2;
    std::ostringstream err2;
    const std::string data2 = Path("data2");
    EXPECT_EQ(gamedatabuild::RunGameDataCommand({"--data-folder", data2, empty.string()}, out2, err2),
              gamedatabuild::kExitNothingWritten);
    EXPECT_FALSE(fs::exists(data2 + "/global-bhav-names.tsv"));
    EXPECT_NE(err2.str().find("error: Nothing is written"), std::string::npos) << err2.str();
}

// Runs the command with its arguments as a user would type them and checks the exit code, both
// streams and whether a file appeared.
TEST_F(GameDataBuilder, TheCommandSucceedsOnlyWhenItWroteAFileWithoutAnError)
{
    PackageBuilder good;
    good.Add(kBHAV, kGlobal, 0x100, EmptyBhav("Balloon", 4));
    PackageBuilder incomplete; // a semi-global group with one of its five trees: nothing to write
    incomplete.Add(kBHAV, kCurtain, 0x2000, EmptyBhav("Curtain", 0));
    const std::string goodPackage = Write("good.package", good);
    const std::string incompletePackage = Write("incomplete.package", incomplete);
    const std::string data = Path("data");

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
        std::string err;
    };
    // The codes are 0 for all written, 1 for nothing to write, 2 for a command line that is
    // refused before any package is used, and 3 for files written while a package was skipped. The
    // option is accepted with its folder as the next argument or after an equals sign.
    const Case cases[] = {
        {"no package", {"--data-folder", data}, 2, "", "name at least one game package or folder"},
        {"no folder after the option", {goodPackage, "--data-folder"}, 2, "", "--data-folder needs a folder"},
        {"an unknown option", {"--force", goodPackage}, 2, "", "unknown option --force"},
        {"a missing package beside a good one", {"--data-folder=" + data, goodPackage, Path("nothing.package")}, 3,
         "Wrote ", "skipped: \"" + Path("nothing.package") + "\": there is no such file"},
        {"nothing to write", {"--data-folder", data, incompletePackage}, 1, "CurtainGlobals is left out",
         "Nothing is written"},
        {"a good package", {"--data-folder", data, goodPackage}, 0,
         "Wrote \"" + data + "/global-bhav-names.tsv\": 1 global trees", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(gamedatabuild::RunGameDataCommand(c.arguments, out, err), c.exitCode) << err.str();
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        // A file may exist only after codes 0 and 3. It is removed after each row because the rows
        // share one data folder: without that, the file of the row with code 3 would still be
        // there when the next row expects none.
        EXPECT_EQ(fs::exists(data + "/global-bhav-names.tsv"), c.exitCode == 0 || c.exitCode == 3);
        fs::remove(data + "/global-bhav-names.tsv");
    }
}

// Names of files and folders come from whoever made them: none reaches the terminal as an
// escape sequence or a line break, each is quoted as the resources' names are.
TEST_F(GameDataBuilder, FileNamesArePrintedQuotedWithTheirControlCharactersEscaped)
{
    // Control characters are put in every place a name can be printed from: the folder searched, a
    // good package, a file that is no package, and the data folder. The tree with an empty name is
    // there to get the good package's path into a note.
    const std::string folder = Path("Mods\x1B[2J\x07");
    PackageBuilder good;
    good.Add(kBHAV, kGlobal, 0x100, EmptyBhav("Balloon", 4)).Add(kBHAV, kGlobal, 0x101, EmptyBhav("", 1));
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string package = folder + "/good\r\n.package";
    ASSERT_TRUE(good.WriteTo(package));
    WriteFile(folder + "/notes\x1B]0;owned\x07.package", "not a package");
    const std::string data = Path("data\t");

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(gamedatabuild::RunGameDataCommand({"--data-folder", data, folder}, out, err), gamedatabuild::kExitPartly)
        << err.str();
    // Here the backslashes are doubled, so this is the visible text of the escapes and not the
    // characters themselves.
    const std::string shownFolder = Path("Mods\\x1B[2J\\x07");
    // The whole error text is compared, so the one skipped file must give one line and nothing
    // else.
    EXPECT_EQ(err.str(), "skipped: \"" + shownFolder + "/notes\\x1B]0;owned\\x07.package\": this is not a package "
                         "file: it does not begin with \"DBPF\"\n");
    EXPECT_NE(out.str().find("Global tree 0x101 \"\" in \"" + shownFolder + "/good\\r\\n.package\" is left out: its "
                             "name is empty\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("Wrote \"" + Path("data\\t") + "/global-bhav-names.tsv\": 1 global trees\n"),
              std::string::npos)
        << out.str();
    // The line break that ends each message is the only control character allowed. The cast
    // matters where char is signed: a byte from 0x80 up would be negative there and be taken for a
    // control character.
    for (const std::string& text : {out.str(), err.str()})
        for (const char c : text)
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "a control character " << int(c);
}

} // namespace
