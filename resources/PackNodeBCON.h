#pragma once
// A BCON resource: a numbered list of 16-bit constants. Record i is constant i.

#include <cstdint>
#include <string>

#include "resources/PackNode.h"

namespace bcon {
inline constexpr std::uint32_t kHeaderSize = 66;
// The count's 15 bits (its top bit is a flag): no BCON counts more constants.
inline constexpr std::uint32_t kMostConstants = 0x7FFF;
} // namespace bcon

class PackNodeBCON : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return bcon::kHeaderSize; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    std::uint32_t GetRecordBound() const override { return bcon::kMostConstants; }

    std::uint16_t GetConstantCount() const;
    bool SetConstantCount(std::uint16_t count);
    bool AdjustConstantCount(bool increment);

    static tagNODEDATASTRUCT MakeConstantRecord(std::uint16_t value);
    bool SetConstant(int i, std::uint16_t value);
    // "0x%X (%d)": the value unsigned, then signed.
    bool FormatConstant(int i, std::string& text) const;
    // "%X: " with the index, then the value as FormatConstant gives it.
    std::string DescribeConstant(int i) const;
    std::string FormatConstantDecimal(int i) const;
    bool DeleteConstant(int i);
};
