#pragma once
// A TPRP resource: the labels of the parameters and locals of one BHAV tree. List 0 holds
// the parameter labels, list 1 the local labels; each label is a length byte and its text.
// The footer holds one byte per parameter, so its size follows the parameter count.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNode.h"

namespace tprp {
inline constexpr std::uint32_t kMagic = 0x54505250;
inline constexpr std::uint32_t kHeaderSize = 84;
inline constexpr std::uint32_t kFooterFixedSize = 12;
inline constexpr std::uint32_t kTemplateSize = 96;
inline constexpr std::size_t kMaxLabelBytes = 255;
// A tree's header counts its parameters and its locals in a byte each: no tree names more.
inline constexpr std::uint32_t kMostTreeLabels = 255;
} // namespace tprp

class PackNodeTPRP : public PackNode {
public:
    PackNodeTPRP();

    int GetNumLists() const override { return 2; }
    std::uint32_t GetHeaderSize() const override { return tprp::kHeaderSize; }
    std::uint32_t GetFooterSize() const override;
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    // Refuses data whose header and footer do not fit it, since the footer's size comes
    // from the stored count.
    bool CheckData(std::span<const std::uint8_t> data) override;

    std::uint32_t GetParamCount() const;
    std::uint32_t GetLocalCount() const;
    std::uint32_t GetLabelCount() const;
    std::uint32_t GetMaxLabelCount() const;
    bool SetParamCount(std::uint32_t count);
    bool SetLocalCount(std::uint32_t count);
    bool AdjustCount(bool increment, bool isParam);

    static tagNODEDATASTRUCT MakeLabelRecord(std::string_view text);
    bool SetLabel(int i, bool isParam, std::string_view text);
    std::string GetLabel(bool isParam, int i) const;
    bool DeleteLabel(int i, bool isParam);
    // The footer with parameter param's byte inserted (added) or taken out.
    void RebuildFooter(std::uint32_t param, bool added);

    // A few kilobytes may decode to millions of labels; what a tree can name is all that its
    // editor and look-ups need.
    std::uint32_t GetListBound() const override { return tprp::kMostTreeLabels; }

private:
    std::uint32_t m_paramCount = 0;
};
