/*
 * Gives out one shared table that pairs the kinds of whole-package readers with readable names.
 */
#include "tools/PackageReaders.h"

const std::vector<PackageReaderKind>& PackageReaderKinds()
{
    using R = PackageReader;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<PackageReaderKind> kinds = {
        {R::Parser, "the Parser"},
        {R::ScanFileDiffBhav, "Scan File Diff of BHAV"},
        {R::ScanFileDiff, "Scan File Diff of the indexes"},
        {R::SearchBhav, "Search BHAV"},
        {R::SearchObject, "Search Object"},
        {R::GameData, "the game-data build"},
        {R::ItemExtract, "Item Extract"},
        {R::ItemListXml, "the item list XML"},
        {R::FileSplit, "File Split"},
        {R::ItemSplit, "Item Split"},
    };
    return kinds;
}
