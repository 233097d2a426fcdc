#pragma once
// A name is bytes: most are UTF-8, but older files hold Latin-1 and other code pages. The text
// shown for them, and the bytes an edit of that text gives, keep every byte the edit left.

#include <QString>

#include <string>
#include <string_view>

namespace app {

// The bytes read as UTF-8; each byte that is no part of a well-formed character shows as
// U+FFFD.
QString NameText(std::string_view bytes);

// The bytes of a name after an edit of the text NameText shows for it: what the edit left at
// its start and at its end keeps its stored bytes, and only the text typed between them is
// written as UTF-8. An edit that ends on the text shown gives the stored bytes.
std::string EditedNameBytes(std::string_view stored, const QString& edited);

// A text of lines as an edit shows it: NameText with each "\r\n" as one "\n".
QString NameLinesText(std::string_view bytes);

// The bytes of a text of lines after an edit of the text NameLinesText shows for it. Once
// shown, its two kinds of line break look alike: a text left as shown keeps its bytes, both
// kinds included. Otherwise the breaks are written as "\r\n" when the stored text held one,
// and the rest as EditedNameBytes gives it.
std::string EditedNameLinesBytes(std::string_view stored, const QString& edited);

} // namespace app
