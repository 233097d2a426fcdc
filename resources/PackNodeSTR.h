#pragma once
// A text list (STR#, CTSS, TTAs): numbered entries per language, each a value and a
// description. List k holds the entries of language k (0 to 44), in their stored order.
// Entries of the codes from 45 on belong to no language the program shows; they are kept in
// one further list, so that a store writes them after language 44 instead of dropping them.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNode.h"

namespace strlist {
inline constexpr std::uint16_t kFormatCounted = 0xFFFD;
inline constexpr std::uint16_t kFormatUncounted = 0xFFFE;
inline constexpr int kLanguageCount = 45;
// The list of the entries whose code is 45 or more.
inline constexpr int kOtherLanguagesList = kLanguageCount;
// What the header's string count (a WORD) counts at most, every language together.
inline constexpr std::uint32_t kMostStrings = 0xFFFF;
} // namespace strlist

class PackNodeSTR : public PackNode {
public:
    int GetNumLists() const override { return strlist::kLanguageCount + 1; }
    std::uint32_t GetHeaderSize() const override;
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    bool CheckData(std::span<const std::uint8_t> data) override;
    std::uint32_t GetRecordBound() const override { return strlist::kMostStrings; }

    std::uint16_t GetFormat() const { return m_format; }
    std::uint16_t GetFormatWord() const;
    std::uint16_t GetStringCount() const;
    bool AdjustStringCount(bool increment);
    int GetMaxStringCount() const;

    static tagNODEDATASTRUCT MakeStringRecord(std::uint8_t language, std::string_view value,
                                              std::string_view description);
    // False for a language of 45 or more. Outside format 0xFFFD every entry is language 0's.
    bool SetString(int language, int i, std::string_view value, std::string_view description);
    bool GetString(int language, int i, std::string& value, std::string& description) const;
    bool DeleteString(int language, int i);
    void ClearDescriptions();
    // Only format 0xFFFD has a language 1 to pad: any other format gives false at once.
    bool PadLanguage1(int i);

private:
    static bool IsLanguage(int language) { return language >= 0 && language < strlist::kLanguageCount; }
    std::uint16_t m_format = 0;
};
