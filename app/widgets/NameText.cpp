#include "app/widgets/NameText.h"

#include <QStringView>

#include <cstdint>
#include <vector>

namespace app {
namespace {

// One character of the bytes: a well-formed UTF-8 sequence, or a single byte that is none.
struct Piece {
    std::size_t begin = 0;
    std::size_t end = 0;
    char32_t character = 0;
};

bool IsContinuation(std::uint8_t byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// The character at `at`: the longest well-formed sequence there (no overlong form, no
// surrogate, nothing past U+10FFFF), or the byte alone as U+FFFD.
Piece PieceAt(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    Piece piece{at, at + 1, U'\uFFFD'};
    if (lead < 0x80) {
        piece.character = lead;
        return piece;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return piece;
    }
    if (bytes.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
        return piece;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(at + i)))
            return piece;
        value = (value << 6) | (byte(at + i) & 0x3Fu);
    }
    return Piece{at, at + length, value};
}

std::vector<Piece> Pieces(std::string_view bytes)
{
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < bytes.size(); at = pieces.back().end)
        pieces.push_back(PieceAt(bytes, at));
    return pieces;
}

QString TextOf(char32_t character)
{
    return QString::fromUcs4(&character, 1);
}

} // namespace

QString NameText(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const Piece& piece : Pieces(bytes))
        text += TextOf(piece.character);
    return text;
}

std::string EditedNameBytes(std::string_view stored, const QString& edited)
{
    const std::vector<Piece> pieces = Pieces(stored);
    const QStringView text(edited);
    // The characters the edit left at the start, then those it left at the end of what remains.
    std::size_t kept = 0;
    qsizetype start = 0;
    while (kept < pieces.size()) {
        const QString character = TextOf(pieces[kept].character);
        if (!text.sliced(start).startsWith(character))
            break;
        start += character.size();
        ++kept;
    }
    std::size_t keptAtEnd = 0;
    qsizetype end = text.size();
    while (kept + keptAtEnd < pieces.size()) {
        const QString character = TextOf(pieces[pieces.size() - 1 - keptAtEnd].character);
        if (end - start < character.size() || !text.first(end).endsWith(character))
            break;
        end -= character.size();
        ++keptAtEnd;
    }
    const std::size_t headBytes = kept == 0 ? 0 : pieces[kept - 1].end;
    const std::size_t tailBytes = keptAtEnd == 0 ? stored.size() : pieces[pieces.size() - keptAtEnd].begin;
    const QByteArray typed = text.sliced(start, end - start).toUtf8();
    std::string bytes(stored.substr(0, headBytes));
    bytes.append(typed.constData(), static_cast<std::size_t>(typed.size()));
    bytes.append(stored.substr(tailBytes));
    return bytes;
}

QString NameLinesText(std::string_view bytes)
{
    QString text = NameText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string EditedNameLinesBytes(std::string_view stored, const QString& edited)
{
    if (edited == NameLinesText(stored))
        return std::string(stored);
    QString text = edited;
    if (stored.find("\r\n") != std::string_view::npos)
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return EditedNameBytes(stored, text);
}

} // namespace app
