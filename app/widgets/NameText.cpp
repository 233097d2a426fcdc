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

// A piece of the stored bytes and the text an editor gives back for it.
struct ShownPiece {
    std::size_t begin = 0;
    std::size_t end = 0;
    QString shown;
};

std::vector<ShownPiece> NamePieces(std::string_view bytes)
{
    std::vector<ShownPiece> pieces;
    for (const Piece& piece : Pieces(bytes))
        pieces.push_back({piece.begin, piece.end, TextOf(piece.character)});
    return pieces;
}

// A multi-line editor gives back every kind of line break it knows as "\n", "\r\n" as one, and
// a no-break space as a space: each is matched to the bytes that hold it.
std::vector<ShownPiece> LinePieces(std::string_view bytes)
{
    std::vector<ShownPiece> pieces;
    const std::vector<Piece> characters = Pieces(bytes);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Piece& piece = characters[i];
        switch (piece.character) {
        case U'\r':
            if (i + 1 < characters.size() && characters[i + 1].character == U'\n') {
                pieces.push_back({piece.begin, characters[++i].end, QStringLiteral("\n")});
                break;
            }
            [[fallthrough]];
        case U'\n':
        case U'\u2028':
        case U'\u2029':
        case U'\uFDD0':
        case U'\uFDD1': pieces.push_back({piece.begin, piece.end, QStringLiteral("\n")}); break;
        case U'\u00A0': pieces.push_back({piece.begin, piece.end, QStringLiteral(" ")}); break;
        default: pieces.push_back({piece.begin, piece.end, TextOf(piece.character)}); break;
        }
    }
    return pieces;
}

QString ShownText(const std::vector<ShownPiece>& pieces)
{
    QString text;
    for (const ShownPiece& piece : pieces)
        text += piece.shown;
    return text;
}

// The pieces the edit left at the start, then those it left at the end of what remains, keep
// their bytes; the text between is what was typed, written as UTF-8 with each "\n" in it
// written as lineBreak.
std::string EditedBytes(std::string_view stored, const std::vector<ShownPiece>& pieces, QStringView text,
                        std::string_view lineBreak)
{
    std::size_t kept = 0;
    qsizetype start = 0;
    while (kept < pieces.size() && text.sliced(start).startsWith(pieces[kept].shown)) {
        start += pieces[kept].shown.size();
        ++kept;
    }
    std::size_t keptAtEnd = 0;
    qsizetype end = text.size();
    while (kept + keptAtEnd < pieces.size()) {
        const QString& shown = pieces[pieces.size() - 1 - keptAtEnd].shown;
        if (end - start < shown.size() || !text.first(end).endsWith(shown))
            break;
        end -= shown.size();
        ++keptAtEnd;
    }
    const std::size_t headBytes = kept == 0 ? 0 : pieces[kept - 1].end;
    const std::size_t tailBytes = keptAtEnd == 0 ? stored.size() : pieces[pieces.size() - keptAtEnd].begin;
    const QByteArray typed = text.sliced(start, end - start).toUtf8();
    std::string bytes(stored.substr(0, headBytes));
    for (const char byte : typed) {
        if (byte == '\n')
            bytes += lineBreak;
        else
            bytes += byte;
    }
    bytes.append(stored.substr(tailBytes));
    return bytes;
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
    return EditedBytes(stored, NamePieces(stored), edited, "\n");
}

QString NameLinesText(std::string_view bytes)
{
    return ShownText(LinePieces(bytes));
}

std::string EditedNameLinesBytes(std::string_view stored, const QString& edited)
{
    const std::vector<ShownPiece> pieces = LinePieces(stored);
    // A break typed takes the bytes of the text's first break: that is how its author writes them.
    std::string_view lineBreak = "\n";
    for (const ShownPiece& piece : pieces) {
        const std::string_view bytes = stored.substr(piece.begin, piece.end - piece.begin);
        if (bytes == "\r\n" || bytes == "\r" || bytes == "\n") {
            lineBreak = bytes;
            break;
        }
    }
    return EditedBytes(stored, pieces, edited, lineBreak);
}

} // namespace app
