#pragma once
// Exchange files (SimPE's): an item as its bytes (".simpe"), a description (".simpe.xml") and
// its index entry (".index"), written all three or none; and the package commands over them
// and the XML list of a package's items. They stand above the item and the package and use
// their public surface.

#include <string>

class ItemListView;
class PackItem;
class PackageReading;
class PackFile;

// The default title of an item's files: "name [type-group-instance] (type name)" made fit for
// a file name.
std::string GetSimPETitle(const PackItem& item);
// ask: where the user says; otherwise into the folder under the default title, replacing the
// files of an earlier export. A failure to write is shown in a box ("Can't access file %s" and
// the reason) and gives false. heldAsStored: the bytes held are the item's block as its file
// stores it (HeldAsStored), written as they are.
bool ExportSimPE(const PackItem& item, bool ask, const std::string& folder, bool heldAsStored);
// The three files into the folder under this title, replacing files of those names.
bool ExportSimPEAs(const PackItem& item, const std::string& folder, const std::string& title, bool heldAsStored);
// The item becomes what a description and the data file it names (beside it) describe;
// compressed data is decompressed. ask: the user picks the description.
bool ImportSimPE(PackItem& item, bool ask, const std::string& descriptionPath);

// The selected rows as SimPE files: one row where the user says, several into a folder.
void ExtractSelectedSimPE(const PackageReading& package, const ItemListView& list);
// Adds the item a SimPE description describes (the one at path, else one the user picks)
// under a free instance of its type and group. True when it was added.
bool AddItemFromFile(PackFile& package, ItemListView& list, const std::string& path);
// Writes the XML list of the package's items where the user says, from a reading of its own:
// the rows of package stay as they are. False when the package has no items to list.
bool SaveItemListXml(const PackageReading& package);
