// Exchange files: an item as the three files SimPE reads and writes (its bytes, a description
// in XML and its index entry), and the XML item list of a whole package.
#include "core/exchange/PackExchange.h"
#include "core/writing/PackFile.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilNumber.h"
#include "core/util/CUtilPrompt.h"
#include "core/util/CUtilXml.h"
#include "core/util/GuardedBlock.h"
#include "core/package/ItemListView.h"
#include "core/package/PackItem.h"
#include "core/format/PackNames.h"
#include "core/files/PackageRewriter.h"
#include "core/files/RegularFile.h"
#include "core/format/StoredBytes.h"
#include "core/util/TaskProgress.h"
#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

std::string TypeName(std::uint32_t type)
{
    const auto source = GetPackNameSource();
    if (const auto name = source ? source->GetTypeName(type) : std::nullopt)
        return *name;
    return CUtil::LoadString(IDS_UNKNOWN_TYPE);
}

// Markup characters as entities, so that any name stays one attribute value.
std::string EscapeXml(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// The description SimPE reads: the package, the data file's name and the item's key.
std::string SimPEDescription(const std::string& dataFileName, std::uint32_t type, std::uint32_t group,
                             std::uint32_t instance)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    xml += "<package type=\"2\">\r\n";
    xml += "\t<packedfile path=\".\\\" name=\"" + EscapeXml(CUtil::AnsiToUtf8(dataFileName)) + "\">\r\n";
    xml += CUtil::FormatText("\t\t<type>\r\n\t\t\t<number>%u</number>\r\n\t\t</type>\r\n", type);
    xml += "\t\t<classid>0</classid>\r\n";
    xml += CUtil::FormatText("\t\t<group>%u</group>\r\n", group);
    xml += CUtil::FormatText("\t\t<instance>%u</instance>\r\n", instance);
    xml += "\t</packedfile>\r\n</package>\r\n";
    return xml;
}

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The four texts of a description, found as SimPE's readers find them: after "name=\"" up
// to "\">", then the texts of <number>, <group> and <instance>, in this order.
struct DescriptionTexts {
    std::string name, type, group, instance;
};

std::optional<DescriptionTexts> FindDescriptionTexts(std::string_view xml)
{
    static constexpr std::string_view kTokens[8] = {"name=\"",  "\">",       "<number>",   "</number>",
                                                    "<group>", "</group>", "<instance>", "</instance>"};
    std::string texts[4];
    std::size_t position = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t open = xml.find(kTokens[2 * i], position);
        if (open == std::string_view::npos)
            return std::nullopt;
        const std::size_t start = open + kTokens[2 * i].size();
        const std::size_t close = xml.find(kTokens[2 * i + 1], start);
        if (close == std::string_view::npos)
            return std::nullopt;
        texts[i] = std::string(xml.substr(start, close - start));
        position = close + kTokens[2 * i + 1].size();
    }
    return DescriptionTexts{texts[0], texts[1], texts[2], texts[3]};
}

// A number of a description: its decimal digits, with the blanks that XML may put around an
// element's text. None for anything else: a text read as 0 or 0xFFFFFFFF would give the item
// a key nobody wrote.
std::optional<std::uint32_t> DescriptionNumber(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    return CUtil::ReadDigitsUInt32(text.substr(first, text.find_last_not_of(kBlanks) - first + 1), 10);
}

// A data file name that stays beside its description: no folder part, no "." or "..", no
// absolute path.
bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           !(name.size() >= 2 && name[1] == ':');
}

// What a description or a data file may hold at most: far beyond any real one, and a bound
// on what a link to an endless device, or a huge download, makes the program hold.
constexpr std::uint64_t kMaxDescriptionBytes = 16 << 20;
constexpr std::uint64_t kMaxDataBytes = 256 << 20;

// The whole file, or none with `why` saying what stood in the way. Only a regular file is
// read: a FIFO named like a description would block the thread that asked.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path, std::uint64_t maxBytes,
                                                       std::string& why)
{
    // A second try, as a file another program is just closing may refuse the first.
    if (auto bytes = CUtil::ReadRegularFile(path, maxBytes, &why))
        return bytes;
    return CUtil::ReadRegularFile(path, maxBytes, &why);
}

void ShowCannotAccess(const std::string& path, const std::string& why)
{
    platform::ShowMessageBox(CUtil::LoadFormat(IDS_CANT_ACCESS_FILE, path) + CUtil::ReasonLine(why),
                             platform::MB_ICONERROR);
}

// The writers of the three files at base + ".simpe", ".simpe.xml" and ".index", of the item's
// key and held bytes; the description names title + ".simpe". None, and the user told why,
// when the bytes cannot be stored.
std::optional<std::vector<PackageRewriter>> SimPEFileWriters(const PackItem& item, std::span<const std::uint8_t> held,
                                                             const std::string& base, const std::string& title,
                                                             bool heldAsStored);
// The three files written together: all, or none changes.
bool WriteSimPEFiles(const PackItem& item, std::span<const std::uint8_t> held, const std::string& base,
                     const std::string& title, bool heldAsStored)
{
    auto files = SimPEFileWriters(item, held, base, title, heldAsStored);
    return files && RunFileAccessGuarded([&] { PackageRewriter::CommitAll(*files); });
}

// The bytes an export writes for a row: an unchanged row that the list holds decoded goes out
// as the block its file stores, as a row the list keeps packed does, so that what the export
// writes follows the rule of stored bytes whatever the list holds (a block that decodes to
// megabytes is written as its kilobytes, once per row). A row whose bytes are its own (changed,
// or already its stored block), or whose block the file no longer holds as it was read, goes
// out as held. Read through the package's owner of stored bytes: a block many rows name is read
// once for the export.
class ExportBytes {
public:
    ExportBytes(const PackageReading& package, const PackItem& item, const StoredPackage::StoredRangeScope& scope)
        : m_item(item), m_asStored(HeldAsStored(package, item))
    {
        if (m_asStored || !item.IsCompressed() || item.IsDirty() || item.IsTrashed() ||
            !item.GetStoredDigest().Known() || !package.HoldsItemEntry(item))
            return;
        const StoredRanges::Range range{item.GetOffset(), item.GetStoredSize()};
        const StoredRanges::Stored shared = scope.Ranges().Read(range);
        std::vector<std::uint8_t> block;
        StoredDigest digest;
        if (shared.kind == StoredRanges::Stored::Kind::Read) {
            block.assign(shared.bytes.get(), shared.bytes.get() + range.second);
            digest = shared.digest;
        } else if (auto read = package.ReadFileBytes(range.first, range.second)) {
            block = std::move(*read);
            digest = StoredDigest::Of(block);
        }
        if (block.empty() || digest != item.GetStoredDigest())
            return;
        m_block = std::move(block);
        m_asStored = true;
    }
    std::span<const std::uint8_t> Bytes() const
    {
        return m_block ? std::span<const std::uint8_t>(*m_block)
                       : std::span<const std::uint8_t>(m_item.GetData().data(), m_item.GetData().size());
    }
    bool AsStored() const { return m_asStored; }

private:
    const PackItem& m_item;
    std::optional<std::vector<std::uint8_t>> m_block; // the stored block, when the row goes out as stored
    bool m_asStored;
};

// ExportSimPE of the bytes given for the item.
bool ExportHeld(const PackItem& item, std::span<const std::uint8_t> held, bool heldAsStored, bool ask,
                const std::string& folder)
{
    if (!item.HasData())
        return false;
    const std::string title = GetSimPETitle(item);
    if (!ask)
        return !folder.empty() && WriteSimPEFiles(item, held, folder + "/" + title, title, heldAsStored);
    std::string chosen = title;
    if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_SIMPE_EXTENSION), chosen, CUtil::LoadString(IDS_SIMPE_FILE), false))
        return false;
    const CUtil::PathParts parts = CUtil::SplitPath(CUtil::SanitizeFileNameInPath(chosen, false));
    return WriteSimPEFiles(item, held, parts.drive + parts.folder + parts.title, parts.title, heldAsStored);
}

} // namespace

std::string GetSimPETitle(const PackItem& item)
{
    return CUtil::SanitizeFileName(CUtil::FormatText("%s [%08X-%08X-%08X] (%s)", item.GetName(), item.GetType(), item.GetGroup(),
                                                     item.GetInstance(), TypeName(item.GetType())),
                                   true);
}

bool ExportSimPE(const PackItem& item, bool ask, const std::string& folder, bool heldAsStored)
{
    return ExportHeld(item, std::span<const std::uint8_t>(item.GetData().data(), item.GetData().size()), heldAsStored,
                      ask, folder);
}

bool ExportSimPEAs(const PackItem& item, const std::string& folder, const std::string& title, bool heldAsStored)
{
    // Files of an earlier export are replaced: exporting again brings the folder up to date.
    return item.HasData() && !folder.empty() &&
           WriteSimPEFiles(item, item.GetData(), folder + "/" + title, title, heldAsStored);
}

namespace {

std::optional<std::vector<PackageRewriter>> SimPEFileWriters(const PackItem& item, std::span<const std::uint8_t> held,
                                                             const std::string& base, const std::string& title,
                                                             bool heldAsStored)
{
    const std::string dataFileName = title + ".simpe";

    // The import decodes a data file that looks compressed, as a package's reader does: the
    // file holds what a package would store, so that the bytes come back as they are held.
    StoredForm form = StoredFormOf(held, heldAsStored);
    if (form.kind == StoredForm::Kind::CannotStore) {
        platform::ShowMessageBox(CannotStoreText(item.GetRawEntry(), held.size()) + " " +
                                     CUtil::LoadString(IDS_NO_EXPORT_FILE_WRITTEN),
                                 platform::MB_ICONERROR);
        return std::nullopt;
    }
    std::vector<std::uint8_t> data = form.kind == StoredForm::Kind::Compressed
                                         ? std::move(form.block)
                                         : std::vector<std::uint8_t>(held.begin(), held.end());

    std::vector<std::uint8_t> entry;
    tagBASICITEMSTRUCT indexEntry = item.GetRawEntry();
    indexEntry.offset = item.GetOffset();
    // The length of the bytes written beside it (a packed item's are its packed bytes).
    indexEntry.size = static_cast<std::uint32_t>(data.size());
    dbpf::AppendEntry(entry, indexEntry);

    // The three files belong together: all are written, or none changes.
    std::vector<PackageRewriter> files;
    files.emplace_back(base + ".simpe");
    files.back().AddBytes(std::move(data));
    files.emplace_back(base + ".simpe.xml");
    files.back().AddBytes(Bytes(SimPEDescription(dataFileName, item.GetType(), item.GetGroup(), item.GetInstance())));
    files.emplace_back(base + ".index");
    files.back().AddBytes(std::move(entry));
    for (PackageRewriter& file : files)
        file.SetOutcomeText(CUtil::LoadString(IDS_NO_EXPORT_FILE_WRITTEN));
    return files;
}

} // namespace

bool ImportSimPE(PackItem& item, bool ask, const std::string& descriptionPath)
{
    item.Clear();
    std::string path = descriptionPath;
    if (ask && !CUtil::PromptFilePath(CUtil::LoadString(IDS_XML_EXTENSION), path, CUtil::LoadString(IDS_XML_FILE), true))
        return false;
    if (path.empty())
        return false;
    std::string why;
    const auto description = ReadWholeFile(path, kMaxDescriptionBytes, why);
    if (!description) {
        ShowCannotAccess(path, why);
        return false;
    }
    const auto texts = FindDescriptionTexts(std::string_view(reinterpret_cast<const char*>(description->data()),
                                                             description->size()));
    if (!texts) {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_IMPORT_NO_TEXTS, path), platform::MB_ICONERROR);
        return false;
    }
    const auto type = DescriptionNumber(texts->type);
    const auto group = DescriptionNumber(texts->group);
    const auto instance = DescriptionNumber(texts->instance);
    if (!type || !group || !instance) {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_IMPORT_NO_NUMBER, path,
                                                   !type ? "<number>" : !group ? "<group>" : "<instance>"),
                                 platform::MB_ICONERROR);
        return false;
    }
    const std::string name = CUtil::Utf8ToAnsi(CUtil::UnescapeXml(texts->name));
    if (!IsPlainFileName(name)) {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_IMPORT_NOT_BESIDE, path, name), platform::MB_ICONERROR);
        return false;
    }
    const CUtil::PathParts parts = CUtil::SplitPath(path);
    const std::string dataPath = parts.drive + parts.folder + name;
    auto data = ReadWholeFile(dataPath, kMaxDataBytes, why);
    if (!data) {
        ShowCannotAccess(dataPath, why);
        return false;
    }
    auto refuseData = [&](int reason) {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_IMPORT_BAD_DATA, dataPath, CUtil::LoadString(reason)),
                                 platform::MB_ICONERROR);
        return false;
    };
    if (data->empty())
        return refuseData(IDS_DATA_FILE_EMPTY);
    PackageReading unpacker;
    std::uint32_t size = 0;
    if (!unpacker.UnpackBuffer(&*data, size))
        return refuseData(IDS_DATA_FILE_NOT_UNPACKED);
    if (data->empty())
        return refuseData(IDS_DATA_FILE_UNPACKS_EMPTY);

    item.SetRow(0);
    item.SetFileName(std::string());
    item.SetName(ReadResourceFileName(*type, *data));
    item.SetOffsetInIndex(0);
    item.SetSemiGlobalGroup(ResolveSemiGlobalGroup(*group, *group));
    item.SetType(*type).SetGroup(*group).SetInstance(*instance).SetInstanceHigh(0).SetOffset(0);
    const auto length = static_cast<std::uint32_t>(data->size());
    item.SetData(std::move(*data), length);
    item.SetDirty(false);
    return true;
}

void ExtractSelectedSimPE(const PackageReading& package, const ItemListView& list)
{
    if (!package.IsPackageValid())
        return;
    const auto selected = package.SelectedRows(list);
    const StoredPackage::StoredRangeScope scope(package);
    if (selected.size() == 1) {
        const PackItem& item = *package.GetItemAt(selected.front().second);
        const ExportBytes bytes(package, item, scope);
        ExportHeld(item, bytes.Bytes(), bytes.AsStored(), true, std::string());
        return;
    }
    std::string folder;
    if (selected.empty() || !CUtil::PromptFolder(folder) || folder.empty())
        return;
    // Each item that cannot be written is told with its file and the reason, and the export
    // goes on: a full disk may take the next, smaller item, and the user learns which failed.
    // Files of an earlier export are replaced. Two items of one title (one key and name) would
    // write the same files: the later one takes the first of title_2, title_3, ... that no item
    // of this export has taken, so that exporting the same items again writes the same names.
    // The rows' files are written as a batch: each whole under a temporary name, as alone, but
    // the disk synced once for many files rather than for each (an export of thousands of rows
    // spent nearly all its time syncing).
    std::set<std::string> written;
    std::vector<std::string> renamed;
    int exported = 0;
    PackageRewriter::Batch batch;
    // A failure is told in its own box, as a row written alone tells it, in the order of the
    // rows once the batch that holds it ends.
    const auto landed = [](std::exception_ptr failure) {
        return !failure || RunFileAccessGuarded([&] { std::rethrow_exception(failure); });
    };
    for (const auto& [listRow, row] : selected) {
        const std::string own = GetSimPETitle(*package.GetItemAt(row));
        std::string title = own;
        for (int n = 2; written.contains(title); ++n)
            title = CUtil::FormatText("%s_%d", own, n);
        written.insert(title);
        const PackItem& item = *package.GetItemAt(row);
        if (!item.HasData())
            continue;
        const ExportBytes bytes(package, item, scope);
        auto files = SimPEFileWriters(item, bytes.Bytes(), folder + "/" + title, title, bytes.AsStored());
        if (!files)
            continue;
        batch.Add(std::move(*files), [&, title, own](std::exception_ptr failure) {
            if (!landed(failure))
                return;
            ++exported;
            if (title != own)
                renamed.push_back(title);
        });
    }
    // Names not confirmed on the disk at the end are told, and the summary warns.
    const bool confirmed = landed([&] {
        try {
            batch.Finish();
            return std::exception_ptr();
        } catch (...) {
            return std::current_exception();
        }
    }());
    // One box at the end, however many items: a box per item would stop an export of
    // hundreds at each of them.
    const int chosen = static_cast<int>(selected.size());
    std::string told;
    if (exported < chosen)
        told = CUtil::LoadFormat(IDS_EXPORTED_SOME, exported, chosen, folder.c_str());
    if (!renamed.empty()) {
        if (!told.empty())
            told += "\n\n";
        told += CUtil::LoadFormat(IDS_EXPORTED_RENAMED, folder);
        constexpr std::size_t kNamesTold = 20;
        for (std::size_t i = 0; i < renamed.size() && i < kNamesTold; ++i)
            told += CUtil::LoadFormat(IDS_EXPORTED_UNDER_NAME, renamed[i]);
        if (renamed.size() > kNamesTold)
            told += CUtil::LoadFormat(IDS_AND_MORE, static_cast<int>(renamed.size() - kNamesTold));
    }
    if (!told.empty())
        platform::ShowMessageBox(told, exported < chosen || !confirmed ? platform::MB_ICONWARNING
                                                                       : platform::MB_ICONINFORMATION);
}

bool AddItemFromFile(PackFile& package, ItemListView& list, const std::string& path)
{
    if (!package.IsPackageValid())
        return false;
    PackItem item;
    const bool exists = !path.empty() && std::filesystem::is_regular_file(path);
    if (!ImportSimPE(item, !exists, exists ? path : std::string()))
        return false;
    const auto instance = package.FreeInstance(item);
    if (!instance)
        return false;
    item.SetInstance(*instance);
    const bool added = package.AppendItem(item, true);
    list.SetItemCount(package.GetRowCount());
    return added;
}

bool SaveItemListXml(const PackageReading& package)
{
    CUtil::PostStatusText(CUtil::LoadFormat(IDS_SEARCHING_FILE, package.GetPath()));
    // A reading of its own: the rows shown here keep their trashed items and edits.
    PackageReading list;
    if (!package.ShowsProgress())
        list.DisableProgress();
    if (package.GetPath().empty() || !list.OpenPackage(package.GetPath(), false))
        return false;
    // The list prints sizes only: the rows hold no bytes, and nothing is decoded but names.
    int skipped = 0;
    {
        TaskProgress loading(package.ShowsProgress(), platform::UWM_BLOCKING_PROGRESS, list.GetIndexBuffer().size());
        skipped = list.ForEachItemName(0, 0, 0, [&](std::unique_ptr<PackItem>& item, std::uint32_t position) {
            list.AddItem(std::move(item));
            loading.Advance(position);
            return true;
        });
        loading.End();
    }
    if (!list.IsPackageValid() || list.GetRowCount() == 0)
        return false;

    TaskProgress progress(package.ShowsProgress(), platform::UWM_TASK_PROGRESS, static_cast<std::uint64_t>(list.GetRowCount()));
    CUtil::PostStatusText(CUtil::LoadString(IDS_SORTING_ARRAY));
    list.SortItems(2);
    CUtil::PostStatusText(CUtil::LoadString(IDS_SORTING_FINISHED));
    CUtil::PostStatusText(CUtil::LoadString(IDS_WRITING_XML));
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // The list's own figures, as the format has always given them: the size of the package's
    // names, and the bytes its rows stand for with their names.
    const std::uint64_t instanceSize = list.GetObjectName().size() + list.GetPath().size() + 4;
    std::uint64_t itemsSize = 0;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const PackItem& item = *list.GetItemAt(row);
        itemsSize += std::uint64_t{item.GetSize()} + item.GetName().size() + item.GetFileName().size();
    }
    xml += CUtil::FormatText("<PackFileArray FileName=\"%s\" FileSize=\"%llu\" InstanceSize=\"%llu\" "
                             "ArrayCount=\"%d\" ArrayMemAlloc=\"%llu\">\r\n",
                             EscapeXml(CUtil::AnsiToUtf8(list.GetPath())), list.GetFileSize(), instanceSize,
                             list.GetRowCount(), itemsSize);
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const PackItem& item = *list.GetItemAt(row);
        xml += CUtil::FormatText("\t<PackItem Group=\"0x%08X\" Instance=\"0x%08X\" InstanceHigh=\"0x%08X\" "
                                 "Size=\"0x%08X\" UnpackedSize=\"0x%08X\"/>\r\n",
                                 item.GetGroup(), item.GetInstance(), item.GetInstanceHigh(), item.GetStoredSize(),
                                 item.GetSize());
        progress.Advance(static_cast<std::uint64_t>(row));
    }
    xml += "</PackFileArray>\r\n";
    progress.End();
    CUtil::PostStatusText(CUtil::LoadString(IDS_LIST_COMPLETED));
    if (skipped > 0)
        CUtil::PostStatusText(StoredPackage::LeftOutText(skipped, CUtil::LoadString(IDS_THE_LIST)));

    std::string chosen;
    if (CUtil::PromptFilePath(CUtil::LoadString(IDS_XML_EXTENSION), chosen, CUtil::LoadString(IDS_XML_FILE), false)) {
        const std::string path = CUtil::SanitizeFileNameInPath(chosen, false);
        RunFileAccessGuarded([&] {
            PackageRewriter writer(path);
            writer.SetOutcomeText(CUtil::LoadString(IDS_LIST_NOT_WRITTEN));
            writer.AddBytes(Bytes(xml));
            writer.Commit();
        });
    }
    return true;
}
