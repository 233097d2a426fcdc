/*
 * Packs an instance and index into a 16-bit word, unpacks it again, and reads or writes the pair
 * as text. Parsing runs from SplitConstText through PackConstWord, formatting from UnpackConstWord
 * to FormatConstText. Packing drops the bits the word has no room for; ConstTextFits finds that
 * out by packing, unpacking and comparing.
 */
#include "core/util/CUtilConst.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"

namespace CUtil {

// Plain example: instance 0x1045, index 3. Bit 0x40 moves to bit 15 and leaves 0x1005, 0x1000
// selects scope 0 and leaves 5, and 5 << 7 with index 3 gives 0x8283.
std::uint16_t PackConstWord(bool temp, std::uint32_t instance, std::uint32_t index)
{
    std::uint32_t rest = instance & 0xFFFFu;
    std::uint32_t word = 0;
    const std::uint32_t highBit = temp ? 0x400u : 0x40u;
    if (rest & highBit) {
        word |= 0x8000u;
        rest &= ~highBit;
    }
    std::uint32_t scope;
    // The larger base is tested first, so 0x3000 takes scope 1; the leftover 0x1000 is then masked
    // off and the word unpacks as 0x2000.
    if (rest & 0x2000u) {
        scope = 1;
        rest &= ~0x2000u;
    } else if (rest & 0x1000u) {
        scope = 0;
        rest &= ~0x1000u;
    } else if ((rest & 0x300u) == 0x100u) {
        scope = 2;
        rest &= ~0x100u;
    } else {
        scope = 3;
    }
    word |= scope << 13;
    if (temp)
        word |= ((rest & 0x3FFu) << 3) | (index & 0x7u);
    else
        word |= ((rest & 0x3Fu) << 7) | (index & 0x7Fu);
    return static_cast<std::uint16_t>(word);
}

namespace {

// The instance and index a word names, read in its own form.
void UnpackConstWordAs(bool temp, std::uint16_t word, std::uint32_t& instance, std::uint32_t& index)
{
    const std::uint32_t offsetMask = temp ? 0x3FFu : 0x3Fu;
    const unsigned offsetShift = temp ? 3 : 7;
    index = word & (temp ? 0x7u : 0x7Fu);
    std::uint32_t offset = (word >> offsetShift) & offsetMask;
    if (word & 0x8000u)
        offset += offsetMask + 1;
    // Indexed by the scope number PackConstWord stores, so the order must match its branches.
    static constexpr std::uint32_t kScopeBase[] = {0x1000u, 0x2000u, 0x100u, 0x0u};
    instance = kScopeBase[(word >> 13) & 0x3u] + offset;
}

} // namespace

void UnpackConstWord(std::uint16_t word, std::uint32_t& instance, std::uint32_t& index)
{
    // The word does not record its own form, so the caller has to know that it is a plain one.
    UnpackConstWordAs(false, word, instance, index);
}

std::string FormatConstText(std::uint32_t instance, std::uint32_t index)
{
    return FormatText("0x%X:0x%X", instance, index);
}

std::string FormatConstWord(std::uint16_t word)
{
    std::uint32_t instance = 0;
    std::uint32_t index = 0;
    UnpackConstWord(word, instance, index);
    return FormatConstText(instance, index);
}

std::uint16_t PackConstHex(std::string_view instanceText, std::string_view indexText, bool temp)
{
    return PackConstWord(temp, HexToUInt(instanceText), HexToUInt(indexText));
}

namespace {

void RemoveAll(std::string& text, std::string_view what)
{
    // The search resumes where the match was cut out, so adjacent matches go too. An empty what
    // would match forever.
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos))
        text.erase(pos, what.size());
}

struct ConstParts {
    bool temp = false;
    std::uint32_t instance = 0;
    std::uint32_t index = 0;
};

ConstParts SplitConstText(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    ConstParts parts;
    // Looked for before RemoveAll takes it out, since nothing else keeps the form. "Temp[1005:3]"
    // becomes "1005:3".
    parts.temp = lower.find("temp") != std::string::npos;
    RemoveAll(lower, "temp");
    RemoveAll(lower, "[");
    RemoveAll(lower, "]");
    const std::size_t colon = lower.find(':');
    if (colon == std::string::npos) {
        parts.instance = HexToUInt("");
        parts.index = HexToUInt(lower);
    } else {
        parts.instance = HexToUInt(std::string_view(lower).substr(0, colon));
        parts.index = HexToUInt(std::string_view(lower).substr(colon + 1));
    }
    return parts;
}

} // namespace

std::uint16_t ParseConstText(std::string_view text)
{
    const ConstParts parts = SplitConstText(text);
    return PackConstWord(parts.temp, parts.instance, parts.index);
}

bool ConstTextFits(std::string_view text)
{
    const ConstParts parts = SplitConstText(text);
    std::uint32_t instance = 0;
    std::uint32_t index = 0;
    // Plain index 0x80 keeps only its low seven bits, comes back as 0 and makes the answer false.
    UnpackConstWordAs(parts.temp, PackConstWord(parts.temp, parts.instance, parts.index), instance, index);
    return instance == parts.instance && index == parts.index;
}

} // namespace CUtil
