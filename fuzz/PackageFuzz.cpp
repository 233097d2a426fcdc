// Opens any bytes as a package file and does with it what the program does with a package a
// user opens: read the header and the index, walk it, load and decompress every item, fill
// the list's cells and the header list, and decode every item of a type the program knows.
// The sanitizers catch any read or write outside the buffers; nothing may crash or hang.
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/rewrite/ComposedPackage.h"
#include "core/writing/PackFile.h"
#include "fuzz/DecoderChecks.h"
#include "platform/UserInteraction.h"

namespace {

using fuzzcheck::DecoderForItem;
using fuzzcheck::ExpectRebuiltBytesDecodeTheSame;
using fuzzcheck::SilentPort;

void Exercise(const std::string& path, bool unpack)
{
    PackFile package;
    package.DisableProgress();
    if (!unpack)
        package.DisableUnpack();
    if (!package.OpenPackage(path, true))
        return;
    package.CountTypesOfGroup(0);
    package.FillHeaderList();
    package.LoadIndexRecords(0, 0, 0, true);
    const int rows = package.LoadAllItems(0, 0, 0, 0, unpack);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 8; ++column) {
            CListItemData cell;
            cell.item = row;
            cell.subItem = column;
            package.GetListItemData(cell);
        }
        PackItem* item = package.GetItemAt(row);
        if (auto decoder = DecoderForItem(*item)) {
            decoder->LoadNode(item);
            if (decoder->HasContent()) {
                ExpectRebuiltBytesDecodeTheSame(*decoder, *item);
                fuzzcheck::ShowProperties(*decoder, *item);
            }
        }
        if (item->GetType() == facial::kFacialStructureType) {
            platform::SuperGrid grid;
            FillFacialStructureGrid(item->GetData(), grid);
        }
    }
    package.SortItems(0);
    package.SortItems(5);
    // The lists of names and sizes, and the whole write's composition of the stored bytes.
    package.ForEachItemName(0, 0, 0, [](std::unique_ptr<PackItem>&, std::uint32_t) { return true; });
    package.ComposeStoredItems(0, 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    static const std::string path = folder.filePath("fuzz.package").toStdString();
    static const auto port = [] {
        auto silent = std::make_shared<SilentPort>();
        platform::SetUserInteraction(silent);
        return silent;
    }();
    (void)port;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Exercise(path, true);
    Exercise(path, false);
    return 0;
}
