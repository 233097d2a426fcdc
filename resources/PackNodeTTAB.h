#pragma once
// A TTAB resource, an object's interaction table, cut only as far as extraction needs: the
// 78-byte header, one record per interaction and the footer (a 32-bit length and the
// table's name, so the name's length plus 4 bytes).

#include <cstdint>
#include <span>
#include <string>

#include "resources/PackNode.h"

namespace ttab {
inline constexpr std::uint32_t kType = 0x54544142u;
inline constexpr std::uint32_t kHeaderSize = 78;
inline constexpr std::uint32_t kFixedInteractionSize = 46;
// From this format on, the motive tables are counted tables of groups.
inline constexpr std::uint32_t kFormatGroupedTables = 0x54;
// The most interactions a load reads. Each is one entry of an object's pie menu: the game's
// largest tables (the social interactions) hold a few hundred, while a few kilobytes packed
// may decode to hundreds of thousands, each of which extraction would write as a file.
inline constexpr std::uint32_t kMostInteractions = 1024;
} // namespace ttab

class PackNodeTTAB : public PackNode {
public:
    // The format word at offset 68; 0 for data of 72 bytes or less.
    static std::uint32_t ReadFormat(std::span<const std::uint8_t> data);

    std::uint32_t GetHeaderSize() const override { return ttab::kHeaderSize; }
    std::uint32_t GetFooterSize() const override { return static_cast<std::uint32_t>(m_name.size()) + 4; }
    bool CheckData(std::span<const std::uint8_t> data) override;
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    std::uint32_t GetRecordBound() const override { return ttab::kMostInteractions; }

private:
    std::uint32_t m_format = 0;
    std::string m_name;
};
