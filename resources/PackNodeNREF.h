#pragma once
// An NREF (or PTBP) resource: no header; the whole data is one name text, without a
// terminator.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNodeOneText.h"

class PackNodeNREF : public PackNodeOneText {
public:
    std::uint32_t GetHeaderSize() const override { return 0; }

    // The name is the node's one text.
    std::string GetName() const { return GetText(); }
    std::string GetName(std::size_t mostBytes) const { return GetText(mostBytes); }
    std::size_t GetNameSize() const { return GetTextSize(); }
    static tagNODEDATASTRUCT MakeNameRecord(std::string_view text);
    bool SetName(std::string_view text);
};
