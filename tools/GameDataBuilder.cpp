/*
 * Turns game packages into the tab-separated data files that the program's own loaders read.
 * ListPackages fixes the reading order, and PackageReader takes from one package after another the
 * few resources wanted, the first holder of a key winning. The gathered maps are then turned into
 * one PendingFile per data file, with a row count or group set that its loader must confirm.
 * WriteFiles stages each file alone, has the loader read it, and only then puts it in place. A
 * GameDataBuildReport travels through all the steps and gathers notes, skipped packages and
 * errors, from which RunGameDataCommand prints its summary and picks the exit status.
 */
#include "tools/GameDataBuilder.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <unordered_set>
#include <vector>

#include "core/util/CUtilName.h"
#include "core/util/CUtilFormat.h"
#include "core/format/DbpfFormat.h"
#include "core/files/FileIo.h"
#include "core/files/GameData.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/format/RefPack.h"
#include "core/util/ResourceTypes.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "resources/NameData.h"
#include "resources/NameTables.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeSTR.h"
#include "tables/GlobalStringTables.h"
#include "tables/SemiBHavLabelTables.h"

namespace gamedatabuild {
namespace {

namespace fs = std::filesystem;
using CUtil::FormatText;

// Instances of the STR resources looked for in the global group. Take passes over other text lists
// without counting them as game data.
constexpr std::uint32_t kRunTreeNameList = 0x12F;
constexpr std::uint32_t kDialogStringList = 0x12D;
// The language the label-package look-ups read these lists in (PackSys's language).
constexpr int kLanguage = 1;
// The last tree number taken for a semi-global group, itself included. Take and
// SemiGlobalLabelsFile must use the same bound: trees between the group's label count and this
// number are collected so that they can be noted as left out.
constexpr std::uint32_t kLastSemiGlobalTree = 0x2FFF;
// The limit TreeProblem applies to global trees. Semi-global trees are held to
// tables::kMaxArgumentCount instead, so a change here touches the global names file alone.
constexpr std::uint32_t kMaxGlobalArgumentCount = 5;
constexpr std::size_t kProblemsShown = 3;

// Group, instance: the maps below keep the resources in that order.
using Key = std::pair<std::uint32_t, std::uint32_t>;

// What is kept of a BHAV once its package is closed. The tree's bytes are not held, so memory
// grows with the number of trees and not with their size.
struct Tree {
    std::string name;
    std::uint8_t argumentCount = 0;
    // Set from the size of the item itself, not from the header bytes decoded. Without it the name
    // and the argument count may come from bytes the resource lacks, so TreeProblem looks at it
    // first.
    bool wholeHeader = false;
    // The package's path already quoted and escaped by ShownPath; notes insert it as it is, and
    // passing it through Shown again is not needed.
    std::string source;
};

// An OBJD as the two object files need it. The GUID is empty when the node could not give one;
// such an object can still name its group, but gets no row among the GUIDs.
struct ObjectData {
    std::string name;
    std::optional<std::uint32_t> guid;
    std::string source;
};

// One GLOB's statement of which semi-global group an object group uses. The number is empty when
// the GLOB gives no name or its id does not parse; the entry is kept even so, for
// GroupSemiGlobalFile to tell of it.
struct GroupLink {
    std::optional<std::uint32_t> semiGlobalGroup;
    std::string source;
};

// A text list taken whole from one package. An empty optional in Collected means that no package
// read holds the list, while readable set to false means that one does, in a format the node could
// not load.
struct StringList {
    bool readable = false;
    std::vector<std::string> texts; // language 1, by string index
    std::string source;
};

// Everything taken from the packages, both for one package and for all of them. The ordered maps
// matter beyond look-up: the builders select a group's trees as a key range, and rely on meeting
// the lowest instance of a group first.
struct Collected {
    std::map<Key, Tree> trees;
    std::map<Key, ObjectData> objects;
    std::map<Key, GroupLink> links;
    std::optional<StringList> runTreeNames;
    std::optional<StringList> dialogStrings;
};

// A data file ready to be staged. StringListFile may return one with neither rows nor a validate
// function; BuildGameData removes files without rows before WriteFiles, which calls validate
// unchecked, and calling an empty std::function throws.
struct PendingFile {
    const char* file = nullptr;
    const char* table = nullptr;
    std::vector<gamedata::Row> rows;
    std::string summary;
    // Given a folder holding only this file: why the program's loader would not take it as
    // written, or empty. The loaders read it without installing anything.
    std::function<std::string(const std::string& folder)> validate;
};

// Group ids and GUIDs are padded to eight digits, so 0x100 becomes 0x00000100; Hex below leaves it
// as 0x100, the form used for tree numbers.
std::string Hex8(std::uint32_t value)
{
    return FormatText("0x%08X", value);
}

std::string Hex(std::uint32_t value)
{
    return FormatText("0x%X", value);
}

// Why a text cannot be a field of a data file (which has no escapes), or empty.
std::string TextProblem(const std::string& text, bool emptyAllowed)
{
    // Names must hold something, but a string of a text list may be empty: its index still has a
    // meaning, so StringListFile passes true here.
    if (text.empty() && !emptyAllowed)
        return "its name is empty";
    if (text.find('\t') != std::string::npos)
        return "its text holds a tab, which a data file cannot hold";
    if (text.find_first_of("\r\n") != std::string::npos)
        return "its text holds a line break, which a data file cannot hold";
    if (!CUtil::IsUtf8(text))
        return "its text is not UTF-8";
    return {};
}

// A text as a note can show it: control characters, and every byte of a text that is not
// UTF-8 from 0x80 on, written as escapes.
std::string Shown(const std::string& text)
{
    // Judged once for the whole text, so one bad byte changes how the high bytes around it are
    // shown. The two bytes C3 A9 are valid UTF-8 and pass unchanged, while a lone E9 is shown as
    // \xE9.
    const bool utf8 = CUtil::IsUtf8(text);
    std::string shown;
    for (const char c : text) {
        // Where plain char is signed, a byte from 0x80 on is negative and would pass the test for
        // control characters below 0x20, so that valid UTF-8 would be escaped too.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t')
            shown += "\\t";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8))
            shown += FormatText("\\x%02X", byte);
        else
            shown += c;
    }
    return shown;
}

// A file name as the report shows it, quoted and escaped like a resource's name: a name made
// by whoever made the folder must not reach the terminal as control characters.
std::string ShownPath(const std::string& path)
{
    // Appended piece by piece: a literal joined by operator+ makes GCC 12 warn falsely of an
    // unbounded copy when it optimises.
    std::string shown(1, '"');
    shown += Shown(path);
    shown += '"';
    return shown;
}

// The 64-byte name field as stored: unlike PackItem::GetName, an empty field stays empty
// instead of becoming the type's name.
std::string NameField(const PackItem& item)
{
    const auto data = item.GetData();
    // A resource may be shorter than the name field, so the length is cut to what is there.
    // strnlen below then stops at the first zero byte or at this length, since a name that fills
    // the field has no terminator.
    const std::size_t field = std::min<std::size_t>(data.size(), bhav::kNameFieldSize);
    if (field == 0)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(data.data());
    return std::string(bytes, strnlen(bytes, field));
}

using Bytes = std::vector<std::uint8_t>;

// A tree's header as it decodes, and nothing past it: an item held packed is decoded only as
// far as its header.
Bytes TreeHeader(const PackItem& item)
{
    const auto data = item.GetData();
    Bytes header(bhav::kHeaderSize8009);
    if (item.IsPacked()) {
        // The prefix is decoded into the buffer first, and the buffer is then cut to the count
        // returned. A stream that cannot be decoded leaves an empty header, hence an empty name,
        // and TreeProblem later refuses the tree for it.
        header.resize(DecodeRefPackPrefix(data, header).value_or(0));
        return header;
    }
    // Plain bytes are copied up to the header's size. An item shorter than that gives a shorter
    // header, and is not padded.
    header.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), header.size())));
    return header;
}

// Keeps a note short when a whole group is wrong: the first three problems are told and the others
// counted. Five problems a to e become "a; b; c; and 2 more".
std::string JoinProblems(const std::vector<std::string>& problems)
{
    std::string text;
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
        text += (i ? "; " : "") + problems[i];
    if (problems.size() > kProblemsShown)
        text += FormatText("; and %u more", static_cast<std::uint32_t>(problems.size() - kProblemsShown));
    return text;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " ") + line;
    return text;
}

// Why the file at path cannot be a package to read, or none when it may be one: what the
// system says of it, and then whether it begins as a package does.
std::optional<std::string> NotAPackage(const std::string& path)
{
    struct stat status {};
    // stat follows links, so a link is judged by the file it leads to. A missing file is told in
    // plain words, since a mistyped path is an ordinary case; other failures carry the system's
    // own text.
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::string("there is no such file")
                               : std::string("cannot be looked at: ") + std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return "this is a folder, not a package file";
    // Must come before the open: opening a named pipe for reading would wait until something opens
    // it for writing, and the whole run would hang on it.
    if (!S_ISREG(status.st_mode))
        return "this is not a file that can be read as a package";
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return std::string("cannot be opened: ") + std::strerror(errno);
    char magic[4] = {};
    const ssize_t got = ::read(fd, magic, sizeof magic);
    // Kept before close, which may set errno itself, so that the message below tells of the read.
    const int readError = errno;
    ::close(fd);
    if (got < 0)
        return std::string("cannot be read: ") + std::strerror(readError);
    // A file of fewer than four bytes ends here too, because read returns less than was asked for.
    // The negative result has to be handled above, as it would compare here as a large unsigned
    // number.
    if (got != sizeof magic || std::memcmp(magic, "DBPF", sizeof magic) != 0)
        return "this is not a package file: it does not begin with \"DBPF\"";
    return std::nullopt;
}

// Reads packages one at a time into the shared Collected. Call Read in order of priority, since
// what an earlier package gave is not replaced by a later one. Both references must outlive the
// reader. The counters m_used, m_copies and m_ownGroup belong to the package being read; the
// totals grow only when a package has been read whole.
class PackageReader {
public:
    PackageReader(Collected& collected, GameDataBuildReport& report) : m_collected(collected), m_report(report)
    {
        // The ids are gathered once, as Take asks for each BHAV row whether its group is a
        // semi-global one.
        for (const tables::SemiGlobalGroup& group : tables::SemiGlobalGroups())
            m_semiGlobalGroups.insert(group.groupId);
    }

    // False, with the reason in skipped, for a package that cannot be read.
    bool Read(const std::string& path)
    {
        // ReadPackage returns nothing and tells a failure through Skip, so the length of the
        // skipped list before and after is what decides the result. A new failure path must call
        // Skip, or the package counts as read.
        const std::size_t skippedBefore = m_report.skipped.size();
        // An exception costs the one package and not the run. What it had given so far sits in
        // ReadPackage's local Collected and is dropped as the stack unwinds, with the totals not
        // yet touched.
        try {
            ReadPackage(path);
        } catch (const std::exception& error) {
            Skip(path, std::string("cannot be read: ") + error.what());
        } catch (...) {
            Skip(path, "cannot be read");
        }
        return m_report.skipped.size() == skippedBefore;
    }

    // Counts packages that hold at least one resource of the wanted kind, even when each one is a
    // copy of something read before, because IsNew counts the use before it looks for the key.
    std::size_t WithData() const { return m_withData; }
    std::size_t Copies() const { return m_totalCopies; }
    std::size_t OwnGroup() const { return m_totalOwnGroup; }

private:
    void Skip(const std::string& path, const std::string& why)
    {
        m_report.skipped.push_back(ShownPath(path) + ": " + why);
    }

    void ReadPackage(const std::string& path)
    {
        auto fail = [&](const std::string& why) { Skip(path, why); };
        // Checked here so that the message says what the file is, without the package
        // model's own warning box.
        if (const auto why = NotAPackage(path)) {
            fail(*why);
            return;
        }
        PackFile package;
        package.DisableProgress();
        if (!package.OpenPackage(path, false) || !package.IsPackageValid()) {
            fail("cannot be read as a package: its header or its index is damaged");
            return;
        }
        // What this package adds is kept apart until it is read whole: a package skipped
        // half-way adds nothing.
        Collected mine;
        const std::string shownPath = ShownPath(path);
        // Cleared for each package and added to the totals only after the merge, so a package
        // skipped half-way leaves no trace in the copy and own-group notes.
        m_used = m_copies = m_ownGroup = 0;
        bool whole = true;
        for (const std::uint32_t type : {restype::BHAV, restype::OBJD, restype::GLOB, restype::STR}) {
            // One item at a time: what is taken from it is kept, not its bytes. Trees come as
            // their files store them, each decoded no further than its header.
            const auto take = [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
                Take(*item, shownPath, mine);
                return true;
            };
            const int skipped = type == restype::BHAV ? package.ForEachRow(type, 0, 0, take)
                                                      : package.ForEachItem(0, type, 0, 0, take);
            // One unreadable resource is enough to give up the package; the remaining types are
            // not visited.
            if (skipped > 0) {
                whole = false;
                break;
            }
        }
        if (!whole) {
            fail("cannot be read whole: a resource's bytes are missing or damaged");
            return;
        }
        Merge(std::move(mine));
        if (m_used != 0)
            ++m_withData;
        m_totalCopies += m_copies;
        m_totalOwnGroup += m_ownGroup;
    }

    // The package's resources join those of the packages read before it, which come first.
    void Merge(Collected mine)
    {
        // std::map::merge moves over only the entries whose key the target lacks. A key present in
        // both stays in mine and goes away with it, which keeps the earlier package's resource.
        m_collected.trees.merge(mine.trees);
        m_collected.objects.merge(mine.objects);
        m_collected.links.merge(mine.links);
        // A list is taken from one package as a unit; strings of two packages are not mixed, even
        // when the later list is longer.
        if (!m_collected.runTreeNames)
            m_collected.runTreeNames = std::move(mine.runTreeNames);
        if (!m_collected.dialogStrings)
            m_collected.dialogStrings = std::move(mine.dialogStrings);
    }

    // Counts a wanted resource and tells whether to keep it. Both maps are asked, since the same
    // key may come from an earlier package or twice from this one. A key found in three packages
    // is kept once and adds 2 to the copies. Call it once per resource, and only for one that is
    // wanted, because it changes the counters.
    template <typename Map>
    bool IsNew(const Map& earlier, const Map& map, const Key& key)
    {
        ++m_used;
        if (!earlier.contains(key) && !map.contains(key))
            return true;
        ++m_copies;
        return false;
    }

    // Into mine, the package's own resources; m_collected holds those read before. source:
    // the package's name as notes show it.
    void Take(PackItem& item, const std::string& source, Collected& mine)
    {
        const Key key{item.GetGroup(), item.GetInstance()};
        const auto [group, instance] = key;
        switch (item.GetType()) {
        case restype::BHAV: {
            // Trees outside both ranges are passed over silently. The range tests stand before
            // IsNew in the condition below, so such trees count neither as game data nor as
            // copies.
            const bool global = group == dbpf::kGroupGlobal && instance >= kFirstGlobalTree &&
                                instance <= kLastGlobalTree;
            const bool semiGlobal = m_semiGlobalGroups.contains(group) &&
                                    instance >= tables::kFirstSemiGlobalTree && instance <= kLastSemiGlobalTree;
            if ((global || semiGlobal) && IsNew(m_collected.trees, mine.trees, key)) {
                // The name and the argument count are in the header: the tree's instructions are
                // not decoded, where a few kilobytes packed may decode to megabytes.
                PackItem header;
                // A small item of type BHAV is built around the header alone, so that PackNodeBHAV
                // can read the argument count from it as from a whole tree. The node works on this
                // item, which must stay alive until the count has been taken.
                tagBASICITEMSTRUCT entry;
                entry.type = restype::BHAV;
                header.SetFromEntry(entry);
                const Bytes bytes = TreeHeader(item);
                header.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
                PackNodeBHAV node;
                node.LoadPieces(&header);
                // The size test uses the original item and not the small one, whose length says
                // only how much of the header was decoded.
                mine.trees.emplace(key, Tree{NameField(header), node.GetArgCount(),
                                             item.GetSize() >= bhav::kHeaderSize, source});
            }
            break;
        }
        case restype::OBJD:
        case restype::GLOB:
            // The local group means the package's own and is not one number for all packages, so
            // it cannot be a key in a table of game groups. These resources are counted for a
            // note, but do not make the package one with game data.
            if (group == dbpf::kGroupLocal) {
                ++m_ownGroup;
            } else if (item.GetType() == restype::OBJD) {
                if (IsNew(m_collected.objects, mine.objects, key)) {
                    PackNodeOBJD node;
                    node.LoadNode(&item);
                    ObjdGuids guids{};
                    const bool hasGuid = node.GetGuids(guids);
                    // The entry is added even without a GUID: ObjectFiles decides what it can
                    // still be used for. When there are several GUIDs the first one is taken.
                    mine.objects.emplace(
                        key, ObjectData{NameField(item), hasGuid ? std::optional(guids[0]) : std::nullopt, source});
                }
            } else if (IsNew(m_collected.links, mine.links, key)) {
                PackNodeGLOB node;
                node.LoadNode(&item);
                std::string name;
                std::string idText;
                std::optional<std::uint32_t> semiGlobal;
                // The id is parsed only when the GLOB names a group. An id that is not a 32-bit
                // hexadecimal number leaves semiGlobal empty, the same as a missing name.
                if (node.GetGroupName(name, idText) && !name.empty())
                    semiGlobal = gamedata::Hex32(idText);
                mine.links.emplace(key, GroupLink{semiGlobal, source});
            }
            break;
        case restype::STR:
            if (group == dbpf::kGroupGlobal && (instance == kRunTreeNameList || instance == kDialogStringList)) {
                const auto& earlier =
                    instance == kRunTreeNameList ? m_collected.runTreeNames : m_collected.dialogStrings;
                auto& target = instance == kRunTreeNameList ? mine.runTreeNames : mine.dialogStrings;
                ++m_used;
                // The lists are held as single optionals, so this repeats for them what IsNew does
                // for the maps: an earlier package or an earlier resource of this one wins, and
                // the later one is counted as a copy.
                if (earlier || target) {
                    ++m_copies;
                    break;
                }
                PackNodeSTR node;
                node.LoadNode(&item);
                target = StringList{node.HasContent(), {}, source};
                std::string value;
                std::string description;
                // Reading goes on from index 0 until the node has no more strings, so a string's
                // place in texts is its index in the list. Empty strings must be pushed too, or
                // those after them would move down.
                for (int i = 0; node.GetString(kLanguage, i, value, description); ++i)
                    target->texts.push_back(value);
            }
            break;
        default:
            break;
        }
    }

    Collected& m_collected;
    GameDataBuildReport& m_report;
    std::unordered_set<std::uint32_t> m_semiGlobalGroups;
    std::size_t m_used = 0;
    std::size_t m_copies = 0;
    std::size_t m_ownGroup = 0;
    std::size_t m_withData = 0;
    std::size_t m_totalCopies = 0;
    std::size_t m_totalOwnGroup = 0;
};

// While the packages are read, the package model's own messages are kept rather than shown:
// a package that cannot be read is reported once, in the summary, with its reason.
class QuietPort final : public platform::UserInteraction {
public:
    // The text is kept and the question answered with a refusal, so nothing waits for a user
    // during the run. The other questions are declined in the same way, by an empty answer.
    int MessageBox(const std::string& text, unsigned type) override
    {
        messages.push_back(text);
        return platform::DecliningAnswer(type);
    }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string& text) override { messages.push_back(text); }

    // BuildGameData clears this before each package and reads it afterwards; without that, the
    // messages of one package would be noted under the name of the next.
    std::vector<std::string> messages;
};

// The extension is compared in lower case, so Objects.PACKAGE is found as well. The characters go
// through unsigned char because tolower has no defined result for other negative values than EOF.
bool IsPackageName(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".package";
}

// The order of the checks matters: on a tree without a whole header, the name and the count would
// be judged from missing bytes. The limit itself is allowed, so with a maximum of 5 a tree of 5
// arguments passes and one of 6 is refused.
std::string TreeProblem(const Tree& tree, std::uint32_t maxArguments)
{
    if (!tree.wholeHeader)
        return "it is too short to hold a tree's header";
    if (auto why = TextProblem(tree.name, false); !why.empty())
        return why;
    if (tree.argumentCount > maxArguments)
        return FormatText("it takes %u arguments, more than %u", tree.argumentCount, maxArguments);
    return {};
}

std::string ValidateSemiGlobalLabels(const std::string& folder, const std::set<std::uint32_t>& groupsWritten)
{
    const tables::SemiGlobalLoadReport loaded = tables::ReadSemiGlobalLabels(folder).report;
    if (!loaded.fileError.empty())
        return loaded.fileError;
    // The count decides, as the staged folder holds this one file and each group written should
    // give one table.
    if (loaded.tableCount == groupsWritten.size())
        return {};
    std::vector<std::string> reasons;
    // Only the groups this run wrote are of interest; a refusal of any other group does not
    // explain the missing tables.
    for (const auto& refused : loaded.refusedGroups)
        if (groupsWritten.contains(refused.groupId))
            reasons.push_back(Hex8(refused.groupId) + ": " + refused.reason);
    // Added whatever was found above, so the result is not empty even when the loader named no
    // group, and WriteFiles sees a refusal.
    reasons.push_back(FormatText("the loader took %u of the %u groups written",
                                 static_cast<std::uint32_t>(loaded.tableCount),
                                 static_cast<std::uint32_t>(groupsWritten.size())));
    return JoinProblems(reasons);
}

// Builds the semi-global label rows, a group at a time and whole or not at all: rows gathers a
// group's trees, and joins the file only if no problem turned up. One missing tree therefore
// leaves out its entire group, with a note that says why.
PendingFile SemiGlobalLabelsFile(const Collected& collected, GameDataBuildReport& report)
{
    PendingFile pending{tables::kSemiGlobalLabelsFile, tables::kSemiGlobalLabelsTable, {}, {}, {}};
    std::set<std::uint32_t> written;
    std::uint32_t absent = 0;
    for (const tables::SemiGlobalGroup& group : tables::SemiGlobalGroups()) {
        // Keys sort by group and then instance, so these two bounds enclose this group's trees and
        // no others. An empty range means that no package read has the group, which is counted and
        // not treated as a problem.
        const auto first = collected.trees.lower_bound({group.groupId, tables::kFirstSemiGlobalTree});
        const auto end = collected.trees.upper_bound({group.groupId, kLastSemiGlobalTree});
        if (first == end) {
            ++absent;
            continue;
        }
        const std::string title = FormatText("Semi-global group 0x%08X %s", group.groupId, group.name);
        // One past the last tree the group must have: with a labelCount of 3, the first number and
        // the two after it are required, and pastLast is the first number plus 3.
        const std::uint32_t pastLast = tables::kFirstSemiGlobalTree + group.labelCount;
        std::vector<std::string> problems;
        std::vector<gamedata::Row> rows;
        for (std::uint32_t id = tables::kFirstSemiGlobalTree; id < pastLast; ++id) {
            const auto found = collected.trees.find({group.groupId, id});
            if (found == collected.trees.end()) {
                problems.push_back(FormatText("tree 0x%X is missing", id));
                continue;
            }
            const Tree& tree = found->second;
            if (auto why = TreeProblem(tree, tables::kMaxArgumentCount); !why.empty()) {
                problems.push_back(FormatText("tree 0x%X \"%s\" in %s: %s", id, Shown(tree.name), tree.source, why));
                continue;
            }
            rows.push_back({Hex8(group.groupId), Hex(id), std::to_string(tree.argumentCount), tree.name});
        }
        // A record the game is known to hold tells data of another game version, which the
        // loader refuses whole for the group.
        for (const tables::SemiBHavKnownRecord& known : tables::SemiBHavKnownRecords()) {
            // The look-up uses the current group, so the test below has to drop records of other
            // groups. A known tree that is not there is passed over; within the labelled range the
            // loop above has already reported it missing.
            const auto found = collected.trees.find({group.groupId, known.treeId});
            if (known.groupId != group.groupId || found == collected.trees.end())
                continue;
            const Tree& tree = found->second;
            if (tree.name != known.label || tree.argumentCount != known.argumentCount)
                problems.push_back(FormatText("tree 0x%X is \"%s\" with %u arguments where the game has \"%s\" "
                                              "with %u",
                                              known.treeId, Shown(tree.name), tree.argumentCount, known.label,
                                              known.argumentCount));
        }
        // Trees beyond the label count are told but do not count as problems, so a group with
        // surplus trees is still written with the trees it should have.
        for (auto it = first; it != end; ++it)
            if (it->first.second >= pastLast)
                report.notes.push_back(title + FormatText(": tree 0x%X \"%s\" in %s is left out: the group has %u "
                                                          "trees",
                                                          it->first.second, Shown(it->second.name), it->second.source,
                                                          group.labelCount));
        if (!problems.empty()) {
            report.notes.push_back(title + " is left out: " + JoinProblems(problems));
            continue;
        }
        written.insert(group.groupId);
        pending.rows.insert(pending.rows.end(), rows.begin(), rows.end());
    }
    // With every group absent the file has no rows, and BuildGameData's note that the packages
    // hold nothing for it says enough.
    const auto total = static_cast<std::uint32_t>(tables::SemiGlobalGroups().size());
    if (absent && absent < total)
        report.notes.push_back(FormatText("%u of the %u semi-global groups have no trees in the packages.", absent,
                                          total));
    pending.summary = FormatText("%u semi-global groups, %u trees", static_cast<std::uint32_t>(written.size()),
                                 static_cast<std::uint32_t>(pending.rows.size()));
    // The set is captured by value because the check runs in WriteFiles, long after this function
    // has returned.
    pending.validate = [written](const std::string& folder) { return ValidateSemiGlobalLabels(folder, written); };
    return pending;
}

// Why the name files would not load as written: the loader's messages, or a row count
// other than the one written (a loader that fell back to the shipped rows).
std::string ValidateNames(const std::string& folder, std::size_t rowsWritten,
                          std::size_t (*rowsRead)(const NameGameData&))
{
    // Reads the name tables from the staged folder. The rowsRead function picks the table that
    // belongs to the file under check, so one validator serves all the name files.
    const NameGameData data = LoadNameGameData(folder);
    if (!data.messages.empty())
        return Join(data.messages);
    if (rowsRead(data) != rowsWritten)
        return FormatText("the loader read %u rows of the %u written", static_cast<std::uint32_t>(rowsRead(data)),
                          static_cast<std::uint32_t>(rowsWritten));
    return {};
}

// Builds the rows of global trees. Unlike a semi-global group, each tree stands for itself: a bad
// one is noted and left out, and the others are written.
PendingFile GlobalBHavNamesFile(const Collected& collected, GameDataBuildReport& report)
{
    PendingFile pending{kGlobalBHavNamesFile, "global-bhav-names", {}, {}, {}};
    for (auto it = collected.trees.lower_bound({dbpf::kGroupGlobal, kFirstGlobalTree});
         it != collected.trees.upper_bound({dbpf::kGroupGlobal, kLastGlobalTree}); ++it) {
        const std::uint32_t id = it->first.second;
        const Tree& tree = it->second;
        if (auto why = TreeProblem(tree, kMaxGlobalArgumentCount); !why.empty()) {
            report.notes.push_back(
                FormatText("Global tree 0x%X \"%s\" in %s is left out: %s", id, Shown(tree.name), tree.source, why));
            continue;
        }
        pending.rows.push_back({Hex(id), std::to_string(tree.argumentCount), tree.name});
    }
    pending.summary = FormatText("%u global trees", static_cast<std::uint32_t>(pending.rows.size()));
    // Entries with an empty label are not counted as rows read. The comparison holds because
    // TreeProblem refuses empty names, so each row written has a label.
    pending.validate = [count = pending.rows.size()](const std::string& folder) {
        return ValidateNames(folder, count, [](const NameGameData& data) {
            return static_cast<std::size_t>(std::count_if(data.GlobalBHavNames.begin(), data.GlobalBHavNames.end(),
                                                          [](const tagGlobalBHavRec& row) {
                                                              return !row.label.empty();
                                                          }));
        });
    };
    return pending;
}

// Gives each object group one semi-global group. The links come in order of group and instance, so
// the usable GLOB of lowest instance decides. If instance 1 links a group to A and instance 2
// links it to B, the row says A and instance 2 is noted; if both say A, nothing is noted.
PendingFile GroupSemiGlobalFile(const Collected& collected, GameDataBuildReport& report)
{
    PendingFile pending{kGroupSemiGlobalFile, "group-semiglobal", {}, {}, {}};
    // Object group -> (semi-global group, instance of the GLOB that said so).
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> chosen;
    for (const auto& [key, link] : collected.links) {
        const auto [group, instance] = key;
        const std::string title = FormatText("GLOB 0x%X of group 0x%08X in %s", instance, group, link.source);
        // Tested before the group is entered in chosen, so a GLOB that names nothing does not keep
        // a later one from supplying the link.
        if (!link.semiGlobalGroup) {
            report.notes.push_back(title + " is left out: it names no semi-global group");
            continue;
        }
        const auto [it, inserted] = chosen.try_emplace(group, *link.semiGlobalGroup, instance);
        if (!inserted && it->second.first != *link.semiGlobalGroup)
            report.notes.push_back(title + FormatText(" is left out: it links the group to 0x%08X, and its GLOB "
                                                      "0x%X to 0x%08X already",
                                                      *link.semiGlobalGroup, it->second.second, it->second.first));
    }
    for (const auto& [group, link] : chosen)
        pending.rows.push_back({Hex8(group), Hex8(link.first)});
    pending.summary = FormatText("%u object groups", static_cast<std::uint32_t>(pending.rows.size()));
    pending.validate = [count = pending.rows.size()](const std::string& folder) {
        return ValidateNames(folder, count, [](const NameGameData& data) { return data.GroupSemiGlobalTable.size(); });
    };
    return pending;
}

// Builds two files in one pass over the objects: one name for each group, and one row for each
// object with a GUID. An object whose name cannot be written is left out of both, and the next
// OBJD of its group may then name it.
std::pair<PendingFile, PendingFile> ObjectFiles(const Collected& collected, GameDataBuildReport& report)
{
    PendingFile names{kGroupObjectNamesFile, "group-object-names", {}, {}, {}};
    PendingFile guids{kObjectGuidsFile, "object-guids", {}, {}, {}};
    std::map<std::uint32_t, std::string> groupNames;
    std::vector<tagObjectGuidRec> objects;
    for (const auto& [key, object] : collected.objects) {
        const auto [group, instance] = key;
        const std::string title =
            FormatText("OBJD 0x%X \"%s\" of group 0x%08X in %s", instance, Shown(object.name), group, object.source);
        if (auto why = TextProblem(object.name, false); !why.empty()) {
            report.notes.push_back(title + " is left out: " + why);
            continue;
        }
        // A group holds one object's OBJDs (one per tile of a large object): the one of
        // lowest instance, read first here, names the group.
        groupNames.try_emplace(group, object.name);
        // The group has been named by now, so an object without a GUID is missing from the GUID
        // file alone.
        if (object.guid)
            objects.push_back({group, *object.guid, object.name});
        else
            report.notes.push_back(title + " is left out of " + kObjectGuidsFile +
                                   ": it is too short to hold its GUID");
    }
    for (const auto& [group, name] : groupNames)
        names.rows.push_back({Hex8(group), name});
    // A stable sort leaves objects whose names compare equal in order of group and instance, so
    // the same packages give the same file each time.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const tagObjectGuidRec& a, const tagObjectGuidRec& b) { return ObjectNameLess(a.name, b.name); });
    for (const tagObjectGuidRec& object : objects)
        guids.rows.push_back({Hex8(object.group), Hex8(object.guid), object.name});

    names.summary = FormatText("%u groups", static_cast<std::uint32_t>(names.rows.size()));
    names.validate = [count = names.rows.size()](const std::string& folder) {
        return ValidateNames(folder, count, [](const NameGameData& data) { return data.GroupObjectNameTable.size(); });
    };
    guids.summary = FormatText("%u objects", static_cast<std::uint32_t>(guids.rows.size()));
    guids.validate = [count = guids.rows.size()](const std::string& folder) {
        return ValidateNames(folder, count, [](const NameGameData& data) { return data.ObjectGuidTable.size(); });
    };
    return {std::move(names), std::move(guids)};
}

// Builds the file of one global text list, for either of the two lists; read is the loader that
// will check it. A missing or unreadable list gives no rows, and BuildGameData then drops the
// file.
PendingFile StringListFile(const std::optional<StringList>& list, std::uint32_t instance, const char* file,
                           const char* table, std::uint32_t rowCount,
                           tables::GlobalStringLoadReport (*read)(const std::string&), GameDataBuildReport& report)
{
    PendingFile pending{file, table, {}, {}, {}};
    if (!list)
        return pending;
    const std::string title = FormatText("The global text list 0x%X in %s", instance, list->source);
    if (!list->readable) {
        report.notes.push_back(title + " is left out: its format is not one of a text list");
        return pending;
    }
    const auto held = static_cast<std::uint32_t>(list->texts.size());
    // Stops at the shorter of the list and the table. The index is written in the row, so a string
    // left out leaves a gap and does not shift the ones after it.
    for (std::uint32_t i = 0; i < held && i < rowCount; ++i) {
        if (auto why = TextProblem(list->texts[i], true); !why.empty()) {
            report.notes.push_back(title + FormatText(": string %u is left out: %s", i, why));
            continue;
        }
        pending.rows.push_back({std::to_string(i), list->texts[i]});
    }
    // Indexes start at 0, so rowCount is the index of the first string too many. With 10 rows and
    // 11 strings, string 10 is named alone; with 13 strings the note below names 10 to 12.
    if (held == rowCount + 1)
        report.notes.push_back(title + FormatText(": string %u is left out: %s holds %u rows", rowCount, file,
                                                  rowCount));
    else if (held > rowCount)
        report.notes.push_back(title + FormatText(": strings %u to %u are left out: %s holds %u rows", rowCount,
                                                  held - 1, file, rowCount));
    pending.summary = FormatText("%u strings", static_cast<std::uint32_t>(pending.rows.size()));
    pending.validate = [count = pending.rows.size(), read](const std::string& folder) {
        const tables::GlobalStringLoadReport loaded = read(folder);
        // A loader may fail without giving a reason, but an empty result here means success, so a
        // text is supplied in its place.
        if (!loaded.loaded)
            return loaded.error.empty() ? std::string("the loader did not find it") : loaded.error;
        if (loaded.rowCount != count)
            return FormatText("the loader read %u rows of the %u written", static_cast<std::uint32_t>(loaded.rowCount),
                              static_cast<std::uint32_t>(count));
        return std::string();
    };
    return pending;
}

// Writes the files one by one: staged copy, check by the loader, then replacement. A target is
// touched only after its copy has passed, and a failure ends that file alone. Expects files that
// have rows and a validate function.
void WriteFiles(const std::vector<PendingFile>& files, const std::string& folder, GameDataBuildReport& report)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        report.errors.push_back("Cannot create the data folder " + ShownPath(folder) + ": " + error.message());
        return;
    }
    // Inside the data folder, so that each rename stays on one file system and replaces the
    // old file in one step.
    QTemporaryDir staging(QString::fromStdString(folder + "/.morvek-gamedata-XXXXXX"));
    // The staging folder and what is left in it are removed when this object goes out of scope, on
    // the early returns as well; the files put in place have been renamed out of it by then.
    if (!staging.isValid()) {
        report.errors.push_back("Cannot make a temporary folder in " + ShownPath(folder) + ": " +
                                staging.errorString().toStdString());
        return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PendingFile& file = files[i];
        const std::string target = (fs::path(folder) / file.file).string();
        const std::string shownTarget = ShownPath(target);
        // One folder per file, so that its loader sees it alone.
        const fs::path own = fs::path(staging.path().toStdString()) / std::to_string(i);
        const fs::path staged = own / file.file;
        fs::create_directory(own, error);
        QSaveFile out(QString::fromStdString(staged.string()));
        const std::string text = gamedata::FormatTable(file.table, file.rows);
        const auto size = static_cast<qint64>(text.size());
        // The checks run left to right and stop at the first failure. The error of
        // create_directory is looked at here as well. The commit has to succeed before the loader
        // reads the folder, since QSaveFile puts the file under its own name only then.
        if (error || !out.open(QIODevice::WriteOnly) || out.write(text.data(), size) != size || !out.commit()) {
            report.errors.push_back(shownTarget + " is not written: the temporary copy cannot be written: " +
                                    (error ? error.message() : out.errorString().toStdString()));
            continue;
        }
        if (const std::string refusal = file.validate(own.string()); !refusal.empty()) {
            // The loader's reason names the temporary copy, below the folder given.
            report.errors.push_back(shownTarget + " is not written: the program would not read it: " + Shown(refusal));
            continue;
        }
        const fileio::RenameResult placed = fileio::ReplaceFileSynced(staged.string(), target);
        // Two outcomes are kept apart: a rename that failed, and below it one that took place but
        // came with an error. The second is listed among the errors and not as written, though the
        // new file is there.
        if (!placed.renamed) {
            report.errors.push_back(shownTarget + " is not written: it cannot be put in place: " +
                                    std::strerror(placed.error));
            continue;
        }
        if (placed.error != 0) {
            report.errors.push_back(shownTarget + " is in place, but the system did not confirm that it reached the "
                                                  "disk: " +
                                    std::strerror(placed.error));
            continue;
        }
        report.written.push_back(shownTarget + ": " + file.summary);
    }
}

// The exit statuses told here are those RunGameDataCommand returns through the kExit constants, so
// a change to either must be made in both.
std::string Usage()
{
    return "usage: morvek-gamedata [--data-folder DIR] PATH...\n"
           "Builds the game-data files from the game packages named, and from every *.package file\n"
           "below each folder named (the newest game's folder first), and writes them into DIR, by\n"
           "default " +
           platform::DataFolder() +
           "\n"
           "Exit status: 0 every package read and the files written; 3 files written, but packages\n"
           "skipped or a file not written; 1 nothing written; 2 a wrong command line.\n";
}

} // namespace

// The order of the result is a priority, as the first package to hold a resource wins: arguments
// keep their order, and only the files inside one folder are sorted. Nothing is removed as a
// duplicate; a package named twice is read twice, and its second reading yields copies.
std::vector<std::string> ListPackages(const std::vector<std::string>& paths, std::vector<std::string>& skipped)
{
    std::vector<std::string> packages;
    for (const std::string& path : paths) {
        std::error_code error;
        // A folder named on the command line is read even when the name is a link to it.
        if (!fs::is_directory(path, error)) {
            // A path that does not exist comes here too, since is_directory is false for it.
            // NotAPackage then gives the reason when the package's turn comes.
            packages.push_back(path); // read as a package, or skipped with what the file is
            continue;
        }
        std::vector<std::string> found;
        fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error);
        const fs::recursive_directory_iterator end;
        while (!error && it != end) {
            // Links to folders are not followed: the iterator does not descend into them, and
            // they are no package files.
            const fs::directory_entry& entry = *it;
            // Kept apart from error, so that an entry whose kind cannot be told is passed over and
            // does not end the walk.
            std::error_code kind;
            if (!entry.is_directory(kind) && entry.is_regular_file(kind) && IsPackageName(entry.path()))
                found.push_back(entry.path().string());
            // The form with an error code is used because ++ would throw. An error ends the loop,
            // but the packages found up to then are still read.
            it.increment(error);
        }
        if (error)
            skipped.push_back(ShownPath(path) + ": the folder cannot be read whole: " + error.message());
        // The system lists a folder in no fixed order. Sorting makes the choice between two
        // packages that hold the same resource come out the same on each run.
        std::sort(found.begin(), found.end());
        packages.insert(packages.end(), found.begin(), found.end());
    }
    return packages;
}

// Runs the whole build: list, read, build rows, drop empty files, write. Failures are told in the
// report's errors, and written stays empty when no file was put in place and confirmed.
GameDataBuildReport BuildGameData(const std::vector<std::string>& paths, const std::string& dataFolder,
                                  const BuildProgress& progress)
{
    GameDataBuildReport report;
    if (paths.empty()) {
        report.errors.push_back("No package is named.");
        return report;
    }
    const std::vector<std::string> packages = ListPackages(paths, report.skipped);
    Collected collected;
    {
        PackageReader reader(collected, report);
        auto quiet = std::make_shared<QuietPort>();
        const auto previous = platform::SetUserInteraction(quiet);
        // Puts the earlier port back at the end of this block, also when an exception leaves it.
        // The rows are built and the files written after that, with the usual port in place.
        struct Restore {
            std::shared_ptr<platform::UserInteraction> port;
            ~Restore() { platform::SetUserInteraction(port); }
        } restore{previous};
        for (std::size_t i = 0; i < packages.size(); ++i) {
            quiet->messages.clear();
            // Messages are noted only for a package that was read. For a skipped one the reason is
            // already in the skipped list, and its messages are dropped.
            if (reader.Read(packages[i])) {
                ++report.packagesRead;
                // What the package model said of a package it read is kept as a note, on one line.
                for (const std::string& message : quiet->messages)
                    report.notes.push_back(ShownPath(packages[i]) + ": " + Shown(platform::OneLine(message)));
            }
            // Called for skipped packages as well, so the last call has both numbers equal;
            // RunGameDataCommand counts on that to show the final count. An empty function is
            // allowed and means no progress.
            if (progress)
                progress(i + 1, packages.size());
        }
        report.packagesWithData = reader.WithData();
        if (reader.Copies())
            report.notes.push_back(FormatText("%u resources are left out: a package read earlier holds the same "
                                              "type, group and instance",
                                              static_cast<std::uint32_t>(reader.Copies())));
        if (reader.OwnGroup())
            report.notes.push_back(FormatText("%u OBJD and GLOB resources of a package's own group 0xFFFFFFFF "
                                              "are left out: they belong to no game group",
                                              static_cast<std::uint32_t>(reader.OwnGroup())));
    }
    if (report.packagesWithData == 0) {
        report.errors.push_back(packages.empty() ? "Nothing is written: no package is found."
                                                 : "Nothing is written: none of the packages read holds the "
                                                   "resources the game data is built from (the semi-global trees "
                                                   "of the group list, the global trees 0x100 to 0x621, the OBJD "
                                                   "and GLOB of game groups, the global text lists 0x12F and "
                                                   "0x12D).");
        return report;
    }

    std::vector<PendingFile> files;
    files.push_back(SemiGlobalLabelsFile(collected, report));
    files.push_back(GlobalBHavNamesFile(collected, report));
    files.push_back(GroupSemiGlobalFile(collected, report));
    auto [names, guids] = ObjectFiles(collected, report);
    files.push_back(std::move(names));
    files.push_back(std::move(guids));
    files.push_back(StringListFile(collected.runTreeNames, kRunTreeNameList, tables::kRunTreeNamesFile,
                                   tables::kRunTreeNamesTable, tables::kGlobalRunTreeNameCount,
                                   &tables::ReadGlobalRunTreeNames, report));
    files.push_back(StringListFile(collected.dialogStrings, kDialogStringList, tables::kDialogStringsFile,
                                   tables::kDialogStringsTable, tables::kGlobalDialogStringCount,
                                   &tables::ReadGlobalDialogStrings, report));

    // An empty file would replace the rows that ship with the program by none.
    std::erase_if(files, [&](const PendingFile& file) {
        // This also removes the files that came without a validate function, which WriteFiles
        // could not handle.
        if (!file.rows.empty())
            return false;
        report.notes.push_back(std::string(file.file) + " is not written: the packages hold nothing for it.");
        return true;
    });
    if (files.empty()) {
        report.errors.push_back("Nothing is written: the packages hold no row that a data file could take.");
        return report;
    }
    WriteFiles(files, dataFolder.empty() ? platform::DataFolder() : dataFolder, report);
    return report;
}

// The command line's entry point. The notes, the count line and the files written go to out;
// progress, skipped packages and errors go to err, so the two can be redirected apart. Asking for
// help returns the status of success without reading anything.
int RunGameDataCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                       bool showProgress)
{
    constexpr std::string_view kFolderOption = "--data-folder";
    std::string folder;
    std::vector<std::string> paths;
    auto usageError = [&](const std::string& why) {
        err << "morvek-gamedata: " << why << "\n" << Usage();
        return kExitUsage;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            out << Usage();
            return kExitWritten;
        }
        // Both spellings are taken. For --data-folder=/x, substr starts behind the 13 letters and
        // the equals sign and gives /x. The bare option as last argument is one character shorter,
        // so min keeps the start within the text and gives an empty folder, which is refused
        // below.
        if (argument == kFolderOption || argument.starts_with(std::string(kFolderOption) + "=")) {
            if (argument == kFolderOption && i + 1 < arguments.size())
                folder = arguments[++i];
            else
                folder = argument.substr(std::min(argument.size(), kFolderOption.size() + 1));
            if (folder.empty())
                return usageError("--data-folder needs a folder");
            continue;
        }
        if (argument == "--") {
            // What follows -- is a path even when it begins with a dash.
            paths.insert(paths.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            break;
        }
        // A single dash is not an option and goes on as a path.
        if (argument.size() > 1 && argument.front() == '-')
            return usageError("unknown option " + argument);
        paths.push_back(argument);
    }
    if (paths.empty())
        return usageError("name at least one game package or folder");

    // The count on one line, rewritten at most four times a second.
    auto last = std::chrono::steady_clock::time_point();
    bool shown = false;
    BuildProgress progress;
    if (showProgress)
        progress = [&](std::size_t done, std::size_t total) {
            const auto now = std::chrono::steady_clock::now();
            // The last count is let through whatever the time, so the line does not stop at an
            // earlier number.
            if (done != total && now - last < std::chrono::milliseconds(250))
                return;
            last = now;
            shown = true;
            err << "\rReading packages: " << done << " of " << total << std::flush;
        };
    const GameDataBuildReport report = BuildGameData(paths, folder, progress);
    // The progress line has no line end of its own; this closes it, and only if one was shown,
    // before the lines that follow.
    if (shown)
        err << "\n";

    for (const std::string& note : report.notes)
        out << note << "\n";
    out << FormatText("Read %u packages, %u of them with game data; %u skipped.",
                      static_cast<std::uint32_t>(report.packagesRead),
                      static_cast<std::uint32_t>(report.packagesWithData),
                      static_cast<std::uint32_t>(report.skipped.size()))
        << "\n";
    for (const std::string& written : report.written)
        out << "Wrote " << written << "\n";
    for (const std::string& skipped : report.skipped)
        err << "skipped: " << skipped << "\n";
    for (const std::string& error : report.errors)
        err << "error: " << error << "\n";
    // Comes first because a run that wrote nothing has this status whatever was skipped. Otherwise
    // one skipped package or one error is enough to turn full success into the partial status.
    if (report.written.empty())
        return kExitNothingWritten;
    return report.skipped.empty() && report.errors.empty() ? kExitWritten : kExitPartly;
}

} // namespace gamedatabuild
