#pragma once
// A CPF property set: named, typed properties, such as the genes of a Sim's DNA. Every
// property is one record of list 0, its bytes exactly as stored (type code first).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/PackNode.h"

namespace platform {
class SuperGrid;
}

namespace cpf {
inline constexpr std::uint32_t kSignature = 0xCBE750E0;
inline constexpr std::uint32_t kHeaderSize = 10;

inline constexpr std::uint32_t kTypeString = 0x0B8BEA18;
inline constexpr std::uint32_t kTypeInt = 0x0C264712;
inline constexpr std::uint32_t kTypeFloat = 0xABC78708;
inline constexpr std::uint32_t kTypeDword = 0xEB61E4F7;
inline constexpr std::uint32_t kTypeBool = 0xCBA908E1;

// The item type of a Sim's DNA, whose property names are the gene keys.
inline constexpr std::uint32_t kSimDnaType = 0xEBFEE33F;
// The most properties a set is read with: a set of the game holds tens, and each becomes a
// grid row with its choices (65,535 rows take a second and 200 MB to show).
inline constexpr std::uint32_t kMostProperties = 4096;
// The gene keys as offered for a property name: dominant, then recessive.
std::vector<std::string> DnaKeyTexts();
// The texts offered for a property's type, by how a kind is called: for a CPF "Pascal
// String" and "bool", for XML "String" and "BOOL". In the order string, dword, int, bool, float.
std::vector<std::string> TypeChoiceTexts(bool xmlNames);
// "0x%08X" of the code, and the name of its kind when it is one of the five.
std::string TypeText(std::uint32_t code, bool xmlNames);
} // namespace cpf

class PackNodeCPF : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return cpf::kHeaderSize; }
    // One property; a property that does not fit in what is left of the body ends the parse.
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    std::uint32_t GetRecordBound() const override { return cpf::kMostProperties; }

    // The count the header states (0 without a whole header); the records can be fewer.
    std::uint32_t GetPropertyCount() const;
    // The type code with its kind, the name and the value as texts. False without record i.
    // With valueCut, a text value longer than a cell shows is cut as the cell shows it
    // (xml::CutToCell), and *valueCut says so.
    bool DescribeProperty(int i, std::string& typeText, std::string& name, std::string& value,
                          bool* valueCut = nullptr) const;
    // A root row and, under it, one row per property the header counts and the body holds. A
    // value longer than a cell is shown cut, and valueCut says whether any was.
    void FillPropertyGrid(platform::SuperGrid& grid, bool* valueCut = nullptr) const;
};
