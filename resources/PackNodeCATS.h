#pragma once
// A CATS (or FWAV) resource: the 64-byte name, then one record of zero-terminated text.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNodeOneText.h"

namespace cats {
inline constexpr std::uint32_t kHeaderSize = 64;
} // namespace cats

class PackNodeCATS : public PackNodeOneText {
public:
    std::uint32_t GetHeaderSize() const override { return cats::kHeaderSize; }
    static tagNODEDATASTRUCT MakeTextRecord(std::string_view text);
    bool SetText(std::string_view text);
};
