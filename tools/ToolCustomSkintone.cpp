#include "tools/ToolCustomSkintone.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilNumber.h"
#include "core/util/LittleEndian.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeSTR.h"
#include "tools/WorkerLaunch.h"

namespace {

constexpr std::uint32_t kXSTN = 0x4C158081, kSTR = 0x53545223, kBHAV = 0x42484156;
constexpr std::uint32_t kSelectorGroup = 0xFFFFFFFF, kActionStrings = 0x12E, kMakeActionStrings = 0x1008;
// The pie menu's action strings are numbered by a byte, 0xFF kept free.
constexpr int kMaxActionStrings = 254;
// Each operation handles at most this many skintones.
constexpr std::size_t kMaxSkintones = 255;
// The format of the tree the tool adds.
constexpr std::uint16_t kNewTreeFormat = 0x8007;

void Box(const std::string& text)
{
    platform::ShowMessageBox(text, platform::MB_OK);
}

void LogLine(const std::string& line)
{
    CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_LINE, 0, line);
}

// One instruction of a format with word targets (0x8007 or 0x8008 here), node version 0, the
// operands not given zero.
std::vector<std::uint8_t> Instruction(std::uint16_t format, std::uint16_t opcode, std::uint16_t trueTarget,
                                      std::uint16_t falseTarget, std::initializer_list<std::uint8_t> operands)
{
    BhavInstruction instruction{opcode, trueTarget, falseTarget, 0, {}};
    std::copy(operands.begin(), operands.end(), instruction.operands.begin());
    // A word target holds any number: the encoding is never refused.
    return bhav::EncodeInstruction(format, instruction).value();
}

// The template's action-string set decoded into node, or false (after the message) when it
// has none. The node reads the item, which the caller keeps.
bool LoadActionStrings(PackFile& selector, std::unique_ptr<PackItem>& item, PackNodeSTR& node)
{
    item = selector.FindItem(0, kSTR, kSelectorGroup, kActionStrings);
    // An empty set is as good as none: nothing can be added to it.
    if (!item || !item->HasData()) {
        Box(CUtil::LoadString(IDS_SKIN_NO_ACTION_STRINGS));
        return false;
    }
    node.LoadNode(item.get());
    return true;
}

std::string FileTime(const QDateTime& time)
{
    return CUtil::FormatDateTime(time.toSecsSinceEpoch());
}

} // namespace

bool CToolCustomSkintone::Start(Settings settings, MenuNamePrompt prompt)
{
    auto tool = std::make_unique<CToolCustomSkintone>(std::move(settings), std::move(prompt));
    return ::RunOnThread(std::move(tool), &CToolCustomSkintone::ThreadProc);
}

void CToolCustomSkintone::ThreadProc()
{
    // The pane is enabled again however the run ends, an exception included.
    const CUtil::PostAtScopeEnd enableAtEnd(CUtil::GetWnd(platform::IDW_CUSTOM_SKIN_TOOL),
                                            platform::UWM_SKIN_TOOL_ENABLE, platform::PackEnable(true));
    Run();
}

void CToolCustomSkintone::Run()
{
    m_arrSkintones.clear();
    m_mapRegistered.clear();
    m_mapSeen.clear();
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_CLEAR);

    PackFile selector;
    if (!selector.OpenPackage(m_strSelectorFile, false) || !selector.IsPackageValid()) {
        Box(CUtil::LoadString(IDS_SKIN_CANT_OPEN));
        return;
    }
    std::unique_ptr<PackItem> actions;
    PackNodeSTR node;
    {
        if (!LoadActionStrings(selector, actions, node))
            return;
        const int existing = node.GetMaxStringCount();
        if (existing > kMaxActionStrings) {
            Box(CUtil::LoadFormat(IDS_SKIN_TOO_MANY, existing));
            return;
        }
        // Earlier runs described each action string with its skintone's digest.
        for (int i = 0; i < existing; ++i) {
            std::string value, description;
            if (node.GetString(1, i, value, description))
                m_mapRegistered[description] = static_cast<std::uint16_t>(i);
        }
    }

    const int accepted = ScanFolder(m_strFolder, std::string());
    // A scan cut short by the program's exit does not write the part it found.
    if (platform::IsShuttingDown())
        return;
    if (accepted <= 0 || m_arrSkintones.empty()) {
        Box(CUtil::LoadString(IDS_SKIN_NO_FILE));
        return;
    }
    if (!LoadActionStrings(selector, actions, node))
        return;
    if (const int existing = node.GetMaxStringCount(); existing + accepted > kMaxActionStrings)
        Box(CUtil::LoadFormat(IDS_SKIN_OVER_LIMIT, existing, accepted, kMaxActionStrings));
    for (std::size_t j = 0; j < m_arrSkintones.size(); ++j) {
        const tagCSData& skintone = m_arrSkintones[j];
        LogLine(CUtil::FormatText("%d: %s, %s, %s", static_cast<int>(j + 1), skintone.strMenuName, skintone.strSummary,
                                  skintone.strFamily));
    }
    // The skintones are listed above as found: a template not rewritten (its refusal told, or
    // the user's No to writing over another program's change) must not leave them reading as
    // registered.
    if (!RewriteTemplate(selector)) {
        LogLine(CUtil::LoadString(IDS_NOTHING_WRITTEN));
        CUtil::PostStatusText(CUtil::LoadString(IDS_NOTHING_WRITTEN));
        return;
    }
    if (CUtil::GetWnd(platform::IDW_MAIN_FRAME))
        Box(CUtil::LoadFormat(IDS_SKIN_COMPLETED, accepted));
    CUtil::PostStatusText(CUtil::LoadString(IDS_COMPLETE));
}

bool CToolCustomSkintone::RewriteTemplate(PackFile& selector)
{
    const std::string unchanged = " Nothing was changed.";
    std::unique_ptr<PackItem> actions;
    PackNodeSTR node;
    if (!LoadActionStrings(selector, actions, node))
        return false;
    const auto maker = selector.FindItem(0, kBHAV, kSelectorGroup, kMakeActionStrings);
    if (!maker) {
        Box(CUtil::LoadString(IDS_SKIN_NO_1008));
        return false;
    }
    // The new skin index table: the next text list of the group, which the new tree names by
    // a 16-bit literal.
    const std::uint64_t table = std::uint64_t{selector.GetHighestInstance(kSTR, kSelectorGroup)} + 1;
    if (table > 0xFFFF) {
        Box("There is no text list number up to 0xFFFF left in group 0xFFFFFFFF of the skintone selector template "
            "for the skin index table." + unchanged);
        return false;
    }
    // The new tree is called by its number: it must be a private tree's.
    const std::uint64_t tree = std::uint64_t{selector.GetHighestInstance(kBHAV, kSelectorGroup)} + 1;
    if (tree < 0x1000 || tree > 0x1FFF) {
        Box(CUtil::FormatText("The next tree number of group 0xFFFFFFFF of the skintone selector template, 0x%X, is "
                              "not a private tree's (0x1000 to 0x1FFF).",
                              tree) +
            unchanged);
        return false;
    }
    if (!UpdateMakeActionStringBhav(*maker, static_cast<std::uint32_t>(tree))) {
        Box("BHAV 0x1008 of the skintone selector template is not a tree of format 0x8007 or 0x8008 that ends with "
            "its last instruction." + unchanged);
        return false;
    }

    m_dwTableInstance = static_cast<std::uint32_t>(table);
    PackItem indexTable;
    UpdateSkinIndexTable(indexTable);
    WriteActionStrings(*actions);
    PackItem newTree;
    const std::uint16_t k = NewActionStringBhav(newTree, static_cast<std::uint32_t>(tree));
    newTree.Rename(CUtil::FormatText("Sub - Untitled (%d) - Action String", k), false);
    // The four changes land together or not at all: a template is never left half updated.
    return selector.RewriteItems({}, {actions.get(), maker.get()}, {&indexTable, &newTree});
}

int CToolCustomSkintone::ScanFolder(const std::string& folder, const std::string& subfolder)
{
    const QDir dir(QString::fromStdString(folder));
    // Files and folders only: a FIFO or a device named like a package is no skintone (and an
    // open of a FIFO could wait forever).
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    int found = 0, accepted = 0;
    for (const QFileInfo& entry : entries) {
        if (platform::IsShuttingDown())
            break;
        const std::string path = QDir::cleanPath(entry.absoluteFilePath()).toStdString();
        const std::string name = entry.fileName().toStdString();
        if (entry.isDir()) {
            // A link to a folder is not followed: the walk never leaves the folder or loops.
            if (!entry.isSymLink())
                accepted += ScanFolder(path, name);
            continue;
        }
        if (!entry.fileName().endsWith(QStringLiteral(".package"), Qt::CaseInsensitive))
            continue;
        ++found;
        CUtil::PostStatusText(CUtil::LoadFormat(IDS_SCANNING_FILE, name, found, found));
        accepted += ReadSkintone(path, name, subfolder, CUtil::FormatSize(static_cast<std::uint64_t>(entry.size())));
    }
    return accepted;
}

int CToolCustomSkintone::ReadSkintone(const std::string& path, const std::string& fileName,
                                      const std::string& subfolder, const std::string& sizeText)
{
    PackFile package;
    if (!package.OpenPackage(path, false) || !package.IsPackageValid())
        return 0;
    const auto xstn = package.FindItem(0, kXSTN, 0, 0);
    if (!xstn)
        return 0;
    const std::string md5 = CUtil::GetMD5Text(xstn->GetData());
    if (const auto registered = m_mapRegistered.find(md5); registered != m_mapRegistered.end()) {
        LogLine(CUtil::LoadFormat(IDS_SKIN_REGISTERED, path, registered->second, md5));
        return 0;
    }
    if (const auto seen = m_mapSeen.find(md5); seen != m_mapSeen.end()) {
        LogLine(CUtil::LoadFormat(IDS_SKIN_DUPLICATES, path, seen->second, md5));
        return 0;
    }
    m_mapSeen[md5] = path;
    // A package without a family value is no skintone: it is passed over without a word.
    const auto family = ReadFamily(xstn->GetData());
    if (!family)
        return 0;

    std::string creator, comment;
    const auto texts = package.FindItem(0, kSTR, 0, 1);
    if (texts) {
        PackNodeSTR node;
        node.LoadNode(texts.get());
        node.GetString(1, 0, creator, comment);
    }
    const bool noCreator = creator.empty();
    int replaced = 0;
    if (noCreator) {
        creator = CUtil::LoadString(IDS_SKIN_UNKNOWN);
    } else {
        for (char& c : creator)
            if (c == '/') {
                c = '-';
                ++replaced;
            }
    }
    if (comment.empty()) {
        comment = CUtil::LoadString(IDS_SKIN_NO_COMMENT);
        if (!texts)
            comment += CUtil::LoadString(IDS_SKIN_NO_TEXT_FILE);
        else if (noCreator)
            comment += CUtil::LoadString(IDS_SKIN_NO_DESCRIPTION);
    }
    if (replaced != 0)
        comment += CUtil::LoadFormat(IDS_SKIN_REPLACED, replaced);

    const QFileInfo file(QString::fromStdString(path));
    if (!file.exists())
        return 0;
    // "Installed" is when the file came to be: its birth where the file system keeps one,
    // else when its inode last changed (a copy or move into the folder sets that).
    const QDateTime born = file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime();
    const std::string info = CUtil::LoadFormat(IDS_SKIN_INFO, creator, *family, path, sizeText) + "\r\n\r\n" +
                             CUtil::LoadFormat(IDS_SKIN_TIMES, FileTime(file.lastModified()), FileTime(born));

    const std::string proposal = (subfolder.empty() ? std::string() : subfolder + ".../") + (noCreator ? fileName : creator);
    std::string menuName = proposal;
    if (m_bPrompt && m_prompt) {
        std::string edited = proposal;
        switch (m_prompt(edited, info)) {
        case 1: menuName = edited; break;
        case 3:
            menuName = edited;
            m_bPrompt = false;
            break;
        case 2: return 0;
        default: break;
        }
    }
    m_arrSkintones.push_back(
        {*family, CUtil::FormatText("%s, %s, %s, %s", creator, comment, fileName, sizeText), menuName, md5});
    return 1;
}

std::optional<std::string> CToolCustomSkintone::ReadFamily(std::span<const std::uint8_t> data)
{
    static constexpr std::string_view kToken = "family";
    const auto found = std::search(data.begin(), data.end(), kToken.begin(), kToken.end(),
                                   [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
    if (found == data.end())
        return std::nullopt;
    // The 4 bytes after the name are the length of the value in a property set.
    const std::size_t start = static_cast<std::size_t>(found - data.begin()) + kToken.size() + 4;
    if (start >= data.size())
        return std::nullopt;
    const std::size_t end = std::min(data.size(), start + 36);
    const auto stop = std::find(data.begin() + static_cast<std::ptrdiff_t>(start),
                                data.begin() + static_cast<std::ptrdiff_t>(end), std::uint8_t{0});
    std::string value(data.begin() + static_cast<std::ptrdiff_t>(start), stop);
    if (value.empty())
        return std::nullopt;
    return CUtil::Utf8ToAnsi(value);
}

void CToolCustomSkintone::UpdateSkinIndexTable(PackItem& item) const
{
    std::vector<std::uint8_t> bytes(82, 0);
    const std::string_view name = "Skin Index Table";
    std::copy(name.begin(), name.end(), bytes.begin());
    le::Store16(bytes.data() + 64, 0xFFFD);
    le::Store16(bytes.data() + 66, 1);
    bytes[68] = 1;
    const std::string_view value = "Text", description = "Comment";
    std::copy(value.begin(), value.end(), bytes.begin() + 69);
    std::copy(description.begin(), description.end(), bytes.begin() + 74);
    item.SetData(std::move(bytes), 82);
    item.SetType(kSTR).SetGroup(kSelectorGroup).SetInstance(m_dwTableInstance).SetInstanceHigh(0);

    PackNodeSTR node;
    node.LoadNode(&item);
    const std::size_t rows = std::min(m_arrSkintones.size(), kMaxSkintones);
    for (std::size_t j = 0; j < rows; ++j)
        node.SetString(1, static_cast<int>(j), m_arrSkintones[j].strFamily, m_arrSkintones[j].strSummary);
    node.StoreNode(true, false);
}

void CToolCustomSkintone::WriteActionStrings(PackItem& item)
{
    PackNodeSTR node;
    node.LoadNode(&item);
    if (!item.HasData())
        return;
    const int first = node.GetMaxStringCount();
    m_nFirstActionIndex = static_cast<std::uint8_t>(first);
    node.PadLanguage1(first);
    const std::size_t count = std::min(m_arrSkintones.size(), kMaxSkintones);
    for (std::size_t j = 0; j < count; ++j)
        node.SetString(1, first + static_cast<int>(j), m_arrSkintones[j].strMenuName, m_arrSkintones[j].strMD5);
    node.StoreNode(true, false);
}

std::uint16_t CToolCustomSkintone::NewActionStringBhav(PackItem& item, std::uint32_t instance) const
{
    std::vector<std::uint8_t> bytes(bhav::HeaderSize(kNewTreeFormat), 0);
    const std::string_view name = "New Bhav";
    std::copy(name.begin(), name.end(), bytes.begin());
    le::Store16(bytes.data() + bhav::kFormatOffset, kNewTreeFormat);
    auto append = [&bytes](const std::vector<std::uint8_t>& instruction) {
        bytes.insert(bytes.end(), instruction.begin(), instruction.end());
    };
    // Stack Object ID := the skin index table's instance (Literal).
    append(Instruction(kNewTreeFormat, 0x0002, 1, bhav::kTargetError,
                       {0, 0, static_cast<std::uint8_t>(m_dwTableInstance), static_cast<std::uint8_t>(m_dwTableInstance >> 8),
                        0, 5, 0x0A, 0x07}));
    const std::size_t count = m_arrSkintones.size();
    std::size_t pairs = 0;
    for (std::size_t j = 0; j < count && j < kMaxSkintones; ++j) {
        const unsigned x = m_nFirstActionIndex + 1u + static_cast<unsigned>(j);
        if (x > 0xFF)
            break;
        const auto at = static_cast<std::uint16_t>(2 * j);
        const bool last = j + 1 == count || x == 0xFF;
        // Temp 0 := the skintone's row in the table (Literal); then add action string m + j.
        append(Instruction(kNewTreeFormat, 0x0002, static_cast<std::uint16_t>(at + 2), bhav::kTargetError,
                           {0, 0, static_cast<std::uint8_t>(j), 0, 0, 5, 0x08, 0x07}));
        append(Instruction(kNewTreeFormat, 0x0032, last ? bhav::kTargetTrue : static_cast<std::uint16_t>(at + 3),
                           bhav::kTargetError,
                           {0, 0, 0, 0, static_cast<std::uint8_t>(x)}));
        ++pairs;
    }
    le::Store16(bytes.data() + bhav::kCountOffset, static_cast<std::uint16_t>(2 * pairs + 1));
    const auto size = static_cast<std::uint32_t>(bytes.size());
    item.SetData(std::move(bytes), size);
    item.SetType(kBHAV).SetGroup(kSelectorGroup).SetInstance(instance).SetInstanceHigh(0);
    return static_cast<std::uint16_t>(pairs == count ? count : pairs - 1);
}

bool CToolCustomSkintone::UpdateMakeActionStringBhav(PackItem& item, std::uint32_t instance)
{
    const std::span<const std::uint8_t> data = item.GetData();
    if (data.size() < bhav::kHeaderSize)
        return false;
    const std::uint16_t format = le::Load16(data.data() + bhav::kFormatOffset);
    const std::uint16_t count = le::Load16(data.data() + bhav::kCountOffset);
    if ((format != 0x8007 && format != 0x8008) || data.size() != bhav::InstructionOffset(format, count) ||
        count == 0xFFFF)
        return false;
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    le::Store16(bytes.data() + bhav::kCountOffset, static_cast<std::uint16_t>(count + 1));
    // The former last instruction goes on to the call instead of returning.
    if (count != 0) {
        const auto last =
            std::span(bytes).subspan(bhav::InstructionOffset(format, count - 1u), bhav::InstructionSize(format));
        bhav::PutTarget(last, format, true, count);
    }
    const auto call = Instruction(format, static_cast<std::uint16_t>(instance), bhav::kTargetTrue, bhav::kTargetError,
                                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    bytes.insert(bytes.end(), call.begin(), call.end());
    const std::uint32_t storedSize = item.GetStoredSize();
    item.SetData(std::move(bytes), storedSize);
    return true;
}
