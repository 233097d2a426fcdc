#include "resources/PackNodeXML.h"

#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>

#include "core/CUtilName.h"
#include "core/CUtilNumber.h"
#include "core/PackItem.h"
#include "platform/SuperGrid.h"
#include "resources/PackNodeCPF.h"

namespace {

using platform::SuperGrid;

std::string Text(QStringView text)
{
    return CUtil::Utf8ToAnsi(text.toUtf8().toStdString());
}

struct Child {
    std::string tag;
    std::string text;
    std::string type;
    std::string key;
};

// The rest of the child element the reader stands at the start of: its text, or none when it
// holds elements of its own (nested ones are passed over).
Child ReadChild(QXmlStreamReader& reader)
{
    Child child;
    child.tag = Text(reader.name());
    const auto attributes = reader.attributes();
    child.type = Text(attributes.value(QStringLiteral("type")));
    child.key = Text(attributes.value(QStringLiteral("key")));
    QString text;
    bool nested = false;
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            nested = true;
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
            if (depth == 1)
                text += reader.text();
            break;
        default: break;
        }
    }
    if (!nested)
        child.text = Text(text);
    return child;
}

} // namespace

bool PackNodeXML::IsXmlText(const std::uint8_t* data, std::size_t size)
{
    return data && PackItem::IsXmlText(std::span<const std::uint8_t>(data, size));
}

void PackNodeXML::FillPropertyGrid(platform::SuperGrid& grid) const
{
    grid.DeleteAllItems();
    const auto record = GetRecordData(0, 0);
    if (record.empty() || !IsXmlText(record.data(), record.size()))
        return;
    // The text ends at its first zero byte, and the document at the end of its root element:
    // what follows is not read.
    const auto end = std::find(record.begin(), record.end(), std::uint8_t{0});
    QXmlStreamReader reader(QString::fromUtf8(reinterpret_cast<const char*>(record.data()), end - record.begin()));
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!reader.isStartElement())
        return;

    const auto typeChoices = cpf::TypeChoiceTexts(true);
    const bool dna = GetItem() && GetItem()->GetType() == cpf::kSimDnaType;
    SuperGrid filled;
    const int root = filled.InsertRootItem(SuperGrid::SetItemInfo(SuperGrid::ROW_GROUP, Text(reader.name()), "", "", ""));
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const Child child = ReadChild(reader);
        const std::string typeText = cpf::TypeText(CUtil::HexToUInt(child.type), true);
        auto row = SuperGrid::SetItemInfo(SuperGrid::ROW_VALUE, child.tag, typeText, child.key, child.text);
        SuperGrid::SetItemCombo(row, 1, typeChoices);
        if (dna)
            SuperGrid::SetItemCombo(row, 2, cpf::DnaKeyTexts());
        filled.InsertItem(root, std::move(row));
    }
    if (reader.hasError())
        return;
    filled.Expand(root);
    filled.SetSelected(0);
    grid = std::move(filled);
}
