#include "resources/PackNodeXML.h"

#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <utility>

#include "core/util/CUtilName.h"
#include "core/util/CUtilNumber.h"
#include "core/package/PackItem.h"
#include "platform/SuperGrid.h"
#include "resources/PackNodeCPF.h"

namespace {

using platform::SuperGrid;

std::string Text(QStringView text)
{
    return CUtil::Utf8ToAnsi(text.toUtf8().toStdString());
}

// The text handed to the reader a piece at a time, as it runs out: the reader decodes all it
// holds at once, and a few kilobytes packed may be megabytes of text past the elements read.
class PieceReader {
public:
    explicit PieceReader(std::span<const std::uint8_t> text) : m_rest(text) { Feed(); }

    QXmlStreamReader& Reader() { return m_reader; }
    bool AtEnd() const { return m_reader.atEnd(); }
    // The next token; the reader is fed more while it stops short of the text's end.
    QXmlStreamReader::TokenType Next()
    {
        for (;;) {
            const auto token = m_reader.readNext();
            if (token != QXmlStreamReader::Invalid || m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError ||
                m_rest.empty())
                return token;
            Feed();
        }
    }

private:
    static constexpr std::size_t kPiece = 0x10000;

    // Decoded as one text would be, a character cut between two pieces included.
    void Feed()
    {
        const auto piece = m_rest.first(std::min(kPiece, m_rest.size()));
        m_rest = m_rest.subspan(piece.size());
        m_reader.addData(QString(m_decoder.decode(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())))));
    }

    QXmlStreamReader m_reader;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    std::span<const std::uint8_t> m_rest;
};

// The rest of the child element the reader stands at the start of: its text, or none when it
// holds elements of its own (nested ones are passed over).
xml::Element ReadChild(PieceReader& pieces)
{
    QXmlStreamReader& reader = pieces.Reader();
    xml::Element child;
    child.tag = Text(reader.name());
    const auto attributes = reader.attributes();
    child.type = Text(attributes.value(QStringLiteral("type")));
    child.key = Text(attributes.value(QStringLiteral("key")));
    QString text;
    bool nested = false;
    int depth = 1;
    while (depth > 0 && !pieces.AtEnd()) {
        switch (pieces.Next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            nested = true;
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
            // A few kilobytes packed may be one value of many megabytes: the cell holds its
            // first characters, and the rest is passed over.
            if (depth == 1 && !child.cut) {
                const QStringView piece = reader.text();
                const qsizetype room = static_cast<qsizetype>(xml::kMostCellCharacters) - text.size();
                if (piece.size() <= room) {
                    text += piece;
                } else {
                    // Never half a character: a pair cut in two is left out whole.
                    qsizetype take = std::max<qsizetype>(room, 0);
                    if (take > 0 && piece[take - 1].isHighSurrogate())
                        --take;
                    text += piece.first(take);
                    child.cut = true;
                }
            }
            break;
        default: break;
        }
    }
    if (!nested)
        child.text = Text(text);
    return child;
}

} // namespace

std::string xml::CutToCell(std::string_view text, bool& cut)
{
    // A character takes at most four bytes, and a byte that is none takes one character: the
    // first four bytes per character are all a cell can show, and past them it is cut for sure.
    constexpr auto most = static_cast<std::size_t>(kMostCellCharacters);
    const std::size_t read = std::min(text.size(), 4 * most);
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(read));
    cut = read < text.size();
    if (shown.size() > static_cast<qsizetype>(most)) {
        qsizetype take = static_cast<qsizetype>(most);
        if (shown[take - 1].isHighSurrogate())
            --take;
        shown.truncate(take);
        cut = true;
    }
    if (!cut)
        return std::string(text);
    return shown.toStdString();
}

bool PackNodeXML::IsXmlText(const std::uint8_t* data, std::size_t size)
{
    return data && PackItem::IsXmlText(std::span<const std::uint8_t>(data, size));
}

std::optional<xml::Elements> PackNodeXML::ReadElements() const
{
    const auto record = GetRecordData(0, 0);
    if (record.empty() || !IsXmlText(record.data(), record.size()))
        return std::nullopt;
    // The text ends at its first zero byte, and the document at the end of its root element:
    // what follows is not read.
    const auto end = std::find(record.begin(), record.end(), std::uint8_t{0});
    PieceReader pieces(record.first(static_cast<std::size_t>(end - record.begin())));
    QXmlStreamReader& reader = pieces.Reader();
    while (!pieces.AtEnd() && pieces.Next() != QXmlStreamReader::StartElement) {
    }
    if (!reader.isStartElement())
        return std::nullopt;

    xml::Elements read;
    read.root = Text(reader.name());
    // A few kilobytes packed may hold millions of elements: the bound stops the reading itself,
    // so no user of the decoder holds more.
    const std::uint32_t bound = GetRecordBound();
    std::uint32_t children = 0;
    while (!pieces.AtEnd()) {
        const auto token = pieces.Next();
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (children++ == bound) {
            read.cut = true;
            break;
        }
        read.children.push_back(ReadChild(pieces));
    }
    if (reader.hasError())
        return std::nullopt;
    return read;
}

bool PackNodeXML::FillPropertyGrid(platform::SuperGrid& grid, bool* valueCut) const
{
    grid.DeleteAllItems();
    if (valueCut)
        *valueCut = false;
    auto read = ReadElements();
    if (!read)
        return false;

    const auto typeChoices = cpf::TypeChoiceTexts(true);
    const bool dna = GetItem() && GetItem()->GetType() == cpf::kSimDnaType;
    SuperGrid filled;
    const int root = filled.InsertRootItem(SuperGrid::SetItemInfo(SuperGrid::ROW_GROUP, read->root, "", "", ""));
    bool cutValue = false;
    for (xml::Element& child : read->children) {
        cutValue = cutValue || child.cut;
        const std::string typeText = cpf::TypeText(CUtil::HexToUInt(child.type), true);
        auto row = SuperGrid::SetItemInfo(SuperGrid::ROW_VALUE, std::move(child.tag), typeText, std::move(child.key),
                                          std::move(child.text));
        SuperGrid::SetItemCombo(row, 1, typeChoices);
        if (dna)
            SuperGrid::SetItemCombo(row, 2, cpf::DnaKeyTexts());
        filled.InsertItem(root, std::move(row));
    }
    filled.Expand(root);
    filled.SetSelected(0);
    grid = std::move(filled);
    if (valueCut)
        *valueCut = cutValue;
    return read->cut;
}
