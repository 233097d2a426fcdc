#pragma once
// A TRCN resource: one label record per constant of a BCON, with the constant's default,
// minimum and maximum. Record i labels constant i.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNode.h"

namespace trcn {
inline constexpr std::uint32_t kMagic = 0x5452434E;
inline constexpr std::uint32_t kHeaderSize = 80;
inline constexpr std::uint32_t kTemplateSize = 80;
// The record without its label: used bit, id, length byte, default, minimum, maximum.
inline constexpr std::uint32_t kFixedRecordSize = 15;
inline constexpr std::size_t kMaxLabelBytes = 255;
} // namespace trcn

struct TrcnLabel {
    std::uint32_t used = 0;
    std::uint32_t id = 0;
    std::string text;
    std::uint16_t defaultValue = 0;
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
};

// The six cells of one label: used bit and id as "0x%08X", the label, and the three values
// as "0x%04X".
struct TrcnLabelTexts {
    std::string used;
    std::string id;
    std::string label;
    std::string defaultValue;
    std::string minimum;
    std::string maximum;
};

class PackNodeTRCN : public PackNode {
public:
    PackNodeTRCN();

    std::uint32_t GetHeaderSize() const override { return trcn::kHeaderSize; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    bool CheckData(std::span<const std::uint8_t> data) override;
    // A DWORD counts the labels, while each labels a constant of a BCON, which holds far fewer.
    std::uint32_t GetRecordBound() const override { return node::kMostRecords; }

    std::uint32_t GetLabelCount() const;
    bool AdjustLabelCount(bool increment);

    static tagNODEDATASTRUCT MakeLabelRecord(const TrcnLabel& label);
    bool SetLabel(int i, const TrcnLabel& label);
    // Texts untouched when record i is missing.
    bool DescribeLabel(int i, TrcnLabelTexts& texts) const;
    std::string GetLabelText(int i) const;
    bool DeleteLabel(int i);
};
