/*
 * Cuts a property set into records and turns them into texts for a grid. ReadProperty does the
 * bounds checking: ParseRecord uses it to learn how far a property reaches, and DescribeProperty
 * runs it again on the stored record before ValueText reads the value unchecked. FillPropertyGrid
 * asks DescribeProperty for one row at a time and gathers whether any text was cut. The type texts
 * in a row and in its list of choices both come from cpf::TypeText, so they match.
 */
#include "resources/PackNodeCPF.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/package/PackItem.h"
#include "platform/SuperGrid.h"
#include "resources/NodeFields.h"
#include "resources/PackNodeXML.h"

namespace {

// The count fills the last 4 bytes of the 10-byte header.
constexpr std::uint32_t kOffCount = 6;
constexpr std::uint64_t kOffName = 8; // after the type code and the name's length

// The size of the value that follows the name, by type; none when the record's bytes do not
// hold the length a string value needs.
std::optional<std::uint64_t> ValueSize(std::span<const std::uint8_t> bytes, std::uint32_t type,
                                       std::uint64_t valueOffset)
{
    switch (type) {
    case cpf::kTypeString: {
        const auto length = nodefields::Read<std::uint32_t>(bytes, valueOffset);
        if (!length)
            return std::nullopt;
        // The stored length does not count its own 4 bytes: a text of 3 bytes takes 7.
        return 4 + std::uint64_t{*length};
    }
    case cpf::kTypeInt:
    case cpf::kTypeFloat:
    case cpf::kTypeDword: return 4;
    case cpf::kTypeBool: return 1;
    // An unknown type is taken to have no value, so the next property is read from right behind
    // the name.
    default: return 0;
    }
}

// One property's fields, read from bytes that begin with it. Lengths are stored as 32 bits and
// are added in 64, so no stored length can wrap the sum back inside the bytes.
struct Property {
    std::uint32_t type = 0;
    // Both spans point into the bytes given to ReadProperty and are valid only as long as those
    // are.
    std::span<const std::uint8_t> name;
    // For a string this still begins with the 4-byte length.
    std::span<const std::uint8_t> value;
    std::uint64_t size = 0;
};

std::optional<Property> ReadProperty(std::span<const std::uint8_t> bytes)
{
    const auto type = nodefields::Read<std::uint32_t>(bytes, 0);
    const auto nameLength = nodefields::Read<std::uint32_t>(bytes, 4);
    if (!type || !nameLength)
        return std::nullopt;
    // For a dword named "age" the value begins at 8 + 3 = 11 and the whole property is 15 bytes
    // long.
    const std::uint64_t valueOffset = kOffName + *nameLength;
    // Has to come before the subtraction below, which is unsigned: with an offset past the end it
    // would wrap to a huge number and let any value size pass.
    if (valueOffset > bytes.size())
        return std::nullopt;
    const auto valueSize = ValueSize(bytes, *type, valueOffset);
    if (!valueSize || *valueSize > bytes.size() - valueOffset)
        return std::nullopt;
    Property property;
    property.type = *type;
    property.name = bytes.subspan(kOffName, *nameLength);
    property.value = bytes.subspan(valueOffset, *valueSize);
    property.size = valueOffset + *valueSize;
    return property;
}

// Reads without checks, relying on ReadProperty having given value the exact size for its type.
// With a null cut a string is returned whole.
std::string ValueText(const Property& property, bool* cut)
{
    const auto value = property.value;
    switch (property.type) {
    case cpf::kTypeString:
        // A few kilobytes packed may be one text of many megabytes: a cell holds its start.
        if (cut)
            return CUtil::Utf8ToAnsi(xml::CutToCell(nodefields::AsText(value.subspan(4)), *cut));
        return CUtil::Utf8ToAnsi(nodefields::AsText(value.subspan(4)));
    case cpf::kTypeInt:
        // The stored bits are shown as signed: 0xFFFFFFFF reads as -1.
        return CUtil::FormatText("%d", static_cast<std::int32_t>(*nodefields::Read<std::uint32_t>(value, 0)));
    case cpf::kTypeFloat:
        // The bits are reinterpreted, not converted: 0x3F800000 is 1.0.
        return CUtil::FormatText("%e",
                                 static_cast<double>(std::bit_cast<float>(*nodefields::Read<std::uint32_t>(value, 0))));
    case cpf::kTypeDword: return CUtil::FormatText("0x%08X", *nodefields::Read<std::uint32_t>(value, 0));
    // Any byte other than 0 counts as true, and the number stays visible: 2 shows as "2 (true)".
    case cpf::kTypeBool: return CUtil::FormatText(value[0] ? "%d (true)" : "%d (false)", value[0]);
    default: return {};
    }
}

} // namespace

namespace cpf {

std::vector<std::string> DnaKeyTexts()
{
    // Each recessive key is its dominant key plus 268435456 (0x10000000), as 3 and 268435459 for
    // the eye.
    return {"1 (DominantHair)",          "2 (DominantSkintoneRange)",  "3 (DominantEye)",
            "5 (DominantFacialStructure)", "6 (DominantSkintone)",       "268435457 (RecessiveHair)",
            "268435458 (RecessiveSkintoneRange)", "268435459 (RecessiveEye)", "268435461 (RecessiveFacialStructure)",
            "268435462 (RecessiveSkintone)"};
}

std::string TypeText(std::uint32_t code, bool xmlNames)
{
    const char* kind = "";
    switch (code) {
    case kTypeString: kind = xmlNames ? " (String)" : " (Pascal String)"; break;
    case kTypeInt: kind = " (INT)"; break;
    case kTypeFloat: kind = " (FLOAT)"; break;
    case kTypeDword: kind = " (DWORD)"; break;
    case kTypeBool: kind = xmlNames ? " (BOOL)" : " (bool)"; break;
    default: break;
    }
    // A code that is none of the five shows as the bare number.
    return CUtil::FormatText("0x%08X", code) + kind;
}

std::vector<std::string> TypeChoiceTexts(bool xmlNames)
{
    std::vector<std::string> texts;
    for (const std::uint32_t code : {kTypeString, kTypeDword, kTypeInt, kTypeBool, kTypeFloat})
        texts.push_back(TypeText(code, xmlNames));
    return texts;
}

} // namespace cpf

bool PackNodeCPF::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    const auto property = ReadProperty(body.subspan(offset));
    // A property that does not fit stops at the left operand, so offset stays where it was.
    return property && ParseSizedRecord(body, offset, property->size);
}

std::uint32_t PackNodeCPF::GetPropertyCount() const
{
    return nodefields::Read<std::uint32_t>(GetPieceData(PIECE_HEADER), kOffCount).value_or(0);
}

bool PackNodeCPF::DescribeProperty(int i, std::string& typeText, std::string& name, std::string& value,
                                   bool* valueCut) const
{
    const auto property = ReadProperty(GetRecordData(0, i));
    if (!property)
        return false;
    typeText = cpf::TypeText(property->type, false);
    name = CUtil::Utf8ToAnsi(nodefields::AsText(property->name));
    bool cut = false;
    value = ValueText(*property, valueCut ? &cut : nullptr);
    // Only ever raises the flag, so one variable can collect the answer over many calls; the
    // caller must have set it before the first.
    if (valueCut)
        *valueCut = *valueCut || cut;
    return true;
}

void PackNodeCPF::FillPropertyGrid(platform::SuperGrid& grid, bool* valueCut) const
{
    using platform::SuperGrid;
    const auto typeChoices = cpf::TypeChoiceTexts(false);
    const bool dna = GetItem() && GetItem()->GetType() == cpf::kSimDnaType;
    grid.DeleteAllItems();
    bool cut = false;
    // Cleared before the early return below, so a node without content does not leave an old
    // answer standing.
    if (valueCut)
        *valueCut = false;
    if (!HasContent())
        return;
    const int root = grid.InsertRootItem(SuperGrid::SetItemInfo(SuperGrid::ROW_GROUP, "", "", "", ""));
    // The records bound the loop, not only the stated count: a count of four billion costs
    // nothing when the body holds three properties.
    const auto count = std::min<std::uint64_t>(GetPropertyCount(), static_cast<std::uint64_t>(GetRecordCount(0)));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string typeText, name, value;
        // A record that cannot be read gets no row, so a row's place under the root can be lower
        // than its property's index. The cast loses nothing, as i stays below the record count, an
        // int.
        if (!DescribeProperty(static_cast<int>(i), typeText, name, value, &cut))
            continue;
        auto row = SuperGrid::SetItemInfo(SuperGrid::ROW_VALUE, "", typeText, name, value);
        SuperGrid::SetItemCombo(row, 1, typeChoices);
        // Column 2 holds the property's name, which in a Sim's DNA is a gene key, so the known
        // keys are offered there.
        if (dna)
            SuperGrid::SetItemCombo(row, 2, cpf::DnaKeyTexts());
        grid.InsertItem(root, std::move(row));
    }
    grid.Expand(root);
    grid.SetSelected(0);
    if (valueCut)
        *valueCut = cut;
}
