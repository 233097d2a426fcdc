#include "core/PackageWriters.h"

#include <algorithm>

const std::vector<PackageWriterKind>& PackageWriterKinds()
{
    using W = PackageWriter;
    //                                                                 backup  over   stores
    static const std::vector<PackageWriterKind> kinds = {
        {W::ItemSave, "Item Save", false, true, true},
        {W::LabelSave, "the label page's Save", false, true, true},
        {W::MakeLabel, "Make Label", false, false, true},
        {W::InsertCopy, "Item Insert Copy", false, false, true},
        {W::Delete, "Item Delete", false, false, false},
        {W::Restore, "Item Restore", false, false, true},
        {W::ItemAdd, "Item Add", false, false, true},
        {W::BasketGet, "Basket Get", false, false, true},
        {W::ItemDump, "Item Dump", false, false, true},
        {W::NewPackage, "File New", false, false, false},
        {W::SaveAs, "File Save As", false, false, false},
        {W::Backup, "File Backup", false, false, false},
        {W::Append, "File Append", false, false, false},
        {W::CheckAndFix, "check-and-fix", true, false, false},
        {W::FixClst, "Fix CLST", true, false, false},
        {W::DnaFixer, "the DNA fixer", true, false, false},
        {W::SkintoneRewrite, "the skintone rewrite", false, true, true},
        {W::Declone, "Declone", false, true, true},
        {W::FormatBhav, "Format BHAV", false, false, true},
        {W::SortBhav, "Sort BHAV", false, false, true},
        {W::PackItems, "Pack", false, false, true},
        {W::DumpPackage, "the package dump", false, false, false},
    };
    return kinds;
}

const PackageWriterKind& KindOf(PackageWriter writer)
{
    const auto& kinds = PackageWriterKinds();
    const auto found = std::find_if(kinds.begin(), kinds.end(),
                                    [writer](const PackageWriterKind& kind) { return kind.writer == writer; });
    if (found == kinds.end())
        throw UnlistedWriter("a package writer that is not in the list of writers");
    return *found;
}

const PackageWriterKind& RequireWriter(PackageWriter writer, bool PackageWriterKind::*rule, const char* ruleName)
{
    const PackageWriterKind& kind = KindOf(writer);
    if (!(kind.*rule))
        throw UnlistedWriter(std::string(kind.name) + " is not listed as a writer that " + ruleName);
    return kind;
}
