/*
 * Keeps one table of the ways a package gets written, with two yes/no rules for each, and answers
 * lookups from it. RequireWriter finds its row through KindOf and then tests one rule. A writer
 * without a row and a writer whose rule is false both end in an UnlistedWriter exception, so a
 * caller that gets a row back needs no further check.
 */
#include "core/writing/PackageWriters.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"
#include "res/OwnStringIds.h"

// Built once, on the first call, and constant afterwards, so references to its rows stay valid
// while the program runs. Both flags are plain bools: swapping them in a row would still compile.
const std::vector<PackageWriterKind>& PackageWriterKinds()
{
    using W = PackageWriter;
    //                                                                 backup  stores
    static const std::vector<PackageWriterKind> kinds = {
        {W::ItemSave, "Item Save", false, true},
        {W::LabelSave, "the label page's Save", false, true},
        {W::MakeLabel, "Make Label", false, true},
        {W::InsertCopy, "Item Insert Copy", false, true},
        {W::Delete, "Item Delete", false, false},
        {W::Restore, "Item Restore", false, true},
        {W::ItemAdd, "Item Add", false, true},
        {W::BasketGet, "Basket Get", false, true},
        {W::ItemDump, "Item Dump", false, true},
        {W::NewPackage, "File New", false, false},
        {W::SaveAs, "File Save As", false, false},
        {W::Backup, "File Backup", false, false},
        {W::Append, "File Append", false, false},
        {W::CheckAndFix, "check-and-fix", true, false},
        {W::FixClst, "Fix CLST", true, false},
        {W::DnaFixer, "the DNA fixer", true, false},
        {W::SkintoneRewrite, "the skintone rewrite", false, true},
        {W::Declone, "Declone", false, true},
        {W::FormatBhav, "Format BHAV", false, true},
        {W::SortBhav, "Sort BHAV", false, true},
        {W::PackItems, "Pack", false, true},
        {W::DumpPackage, "the package dump", false, false},
    };
    return kinds;
}

const PackageWriterKind& KindOf(PackageWriter writer)
{
    const auto& kinds = PackageWriterKinds();
    const auto found = std::find_if(kinds.begin(), kinds.end(),
                                    [writer](const PackageWriterKind& kind) { return kind.writer == writer; });
    // Must come before the dereference below, since end() refers to no row.
    if (found == kinds.end())
        throw UnlistedWriter(CUtil::LoadString(IDS_WRITER_NOT_IN_LIST));
    return *found;
}

// The member pointer picks which flag to test, so one function serves both columns: for the backup
// column CheckAndFix passes and ItemSave throws. ruleName only fills the message.
const PackageWriterKind& RequireWriter(PackageWriter writer, bool PackageWriterKind::*rule, const char* ruleName)
{
    const PackageWriterKind& kind = KindOf(writer);
    if (!(kind.*rule))
        throw UnlistedWriter(CUtil::LoadFormat(IDS_WRITER_NOT_LISTED_FOR, kind.name, ruleName));
    return kind;
}
