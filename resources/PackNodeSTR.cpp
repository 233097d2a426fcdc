#include "resources/PackNodeSTR.h"

#include <algorithm>
#include <optional>

#include "core/util/CUtilName.h"
#include "resources/NodeFields.h"

namespace {

constexpr std::uint32_t kOffFormat = 64;
constexpr std::uint32_t kOffCount = 66;
constexpr std::uint32_t kHeaderCounted = 68;
constexpr std::uint32_t kHeaderUncounted = 67;
constexpr std::uint32_t kHeaderOld = 66;

// The position of the zero that ends the text starting at start; none when the bytes hold
// no such zero.
std::optional<std::size_t> FindZero(std::span<const std::uint8_t> bytes, std::size_t start)
{
    if (start >= bytes.size())
        return std::nullopt;
    const auto zero = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), std::uint8_t{0});
    if (zero == bytes.end())
        return std::nullopt;
    return static_cast<std::size_t>(zero - bytes.begin());
}

} // namespace

bool PackNodeSTR::CheckData(std::span<const std::uint8_t> data)
{
    m_format = nodefields::Read<std::uint16_t>(data, kOffFormat).value_or(0);
    return m_format == strlist::kFormatCounted || m_format == strlist::kFormatUncounted;
}

std::uint32_t PackNodeSTR::GetHeaderSize() const
{
    if (m_format == strlist::kFormatCounted)
        return kHeaderCounted;
    if (m_format == strlist::kFormatUncounted)
        return kHeaderUncounted;
    return m_format < 0x8000 ? kHeaderOld : 0;
}

bool PackNodeSTR::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    const auto valueEnd = FindZero(body, std::size_t{offset} + 1);
    if (!valueEnd)
        return false;
    const auto descriptionEnd = FindZero(body, *valueEnd + 1);
    if (!descriptionEnd)
        return false;
    const std::size_t size = *descriptionEnd + 1 - offset;
    const std::uint8_t language = body[offset];
    const int list = language < strlist::kLanguageCount ? language : strlist::kOtherLanguagesList;
    AddParsedRecord(list, MakeRecord(body.subspan(offset, size)));
    offset += static_cast<std::uint32_t>(size);
    return true;
}

std::uint16_t PackNodeSTR::GetFormatWord() const
{
    return nodefields::Read<std::uint16_t>(GetPieceData(PIECE_HEADER), kOffFormat).value_or(0);
}

std::uint16_t PackNodeSTR::GetStringCount() const
{
    const std::uint16_t format = GetFormatWord();
    if (format != strlist::kFormatCounted && format != strlist::kFormatUncounted)
        return 0;
    return nodefields::Read<std::uint16_t>(GetPieceData(PIECE_HEADER), kOffCount).value_or(0);
}

bool PackNodeSTR::AdjustStringCount(bool increment)
{
    // A 67-byte header (format 0xFFFE) ends before the count, and the write is refused.
    const auto count = nodefields::Read<std::uint16_t>(GetPieceData(PIECE_HEADER), kOffCount).value_or(0);
    return nodefields::Write(MutableHeader(), kOffCount, static_cast<std::uint16_t>(count + (increment ? 1 : 0xFFFF)));
}

int PackNodeSTR::GetMaxStringCount() const
{
    int most = 0;
    for (int language = 0; language < strlist::kLanguageCount; ++language)
        most = std::max(most, GetRecordCount(language));
    return most;
}

tagNODEDATASTRUCT PackNodeSTR::MakeStringRecord(std::uint8_t language, std::string_view value,
                                                std::string_view description)
{
    tagNODEDATASTRUCT record;
    record.data.push_back(language);
    nodefields::AppendText(record.data, CUtil::AnsiToUtf8(value));
    record.data.push_back(0);
    nodefields::AppendText(record.data, CUtil::AnsiToUtf8(description));
    record.data.push_back(0);
    return record;
}

bool PackNodeSTR::SetString(int language, int i, std::string_view value, std::string_view description)
{
    if (!IsLanguage(language))
        return false;
    if (GetFormatWord() != strlist::kFormatCounted)
        language = 0;
    auto record = MakeStringRecord(static_cast<std::uint8_t>(language), value, description);
    if (IsValidRecord(language, i))
        return SetRecord(language, i, std::move(record));
    if (AddRecord(language, std::move(record)) < 0)
        return false;
    AdjustStringCount(true);
    return true;
}

bool PackNodeSTR::GetString(int language, int i, std::string& value, std::string& description) const
{
    value.clear();
    description.clear();
    if (!IsLanguage(language) || !IsValidRecord(language, i))
        return false;
    const auto record = GetRecordData(language, i);
    const std::string_view texts = record.empty() ? std::string_view{} : nodefields::AsText(record.subspan(1));
    const std::string_view valueText = texts.substr(0, texts.find('\0'));
    value = CUtil::Utf8ToAnsi(valueText);
    if (valueText.size() < texts.size()) {
        const std::string_view rest = texts.substr(valueText.size() + 1);
        description = CUtil::Utf8ToAnsi(rest.substr(0, rest.find('\0')));
    }
    return true;
}

bool PackNodeSTR::DeleteString(int language, int i)
{
    if (!IsLanguage(language) || !IsValidRecord(language, i))
        return false;
    // A count of fewer strings than are stored counts the first of them as they are written: it
    // drops only with a string it counted, so it never wraps below 0 and goes on counting the
    // same strings.
    const auto written = WrittenOrder();
    const std::size_t position = static_cast<std::size_t>(
        std::find(written.begin(), written.end(), std::pair<int, int>{language, i}) - written.begin());
    if (!DeleteRecord(language, i))
        return false;
    if (position < nodefields::Read<std::uint16_t>(GetPieceData(PIECE_HEADER), kOffCount).value_or(0))
        AdjustStringCount(false);
    return true;
}

void PackNodeSTR::ClearDescriptions()
{
    // Each entry is rewritten where it stands: outside format 0xFFFD a SetString would move
    // it to language 0 and leave the entry itself as it was.
    for (int language = 0; language < strlist::kLanguageCount; ++language) {
        for (int i = 0; i < GetRecordCount(language); ++i) {
            std::string value;
            std::string description;
            GetString(language, i, value, description);
            SetRecord(language, i, MakeStringRecord(static_cast<std::uint8_t>(language), value, {}));
        }
    }
}

bool PackNodeSTR::PadLanguage1(int i)
{
    // Elsewhere every added entry goes to language 0, and language 1 would never grow.
    if (GetFormatWord() != strlist::kFormatCounted || i < 0 || !IsValidList(1))
        return false;
    while (GetRecordCount(1) <= i)
        if (!SetString(1, GetRecordCount(1), {}, {}))
            return false;
    return true;
}
