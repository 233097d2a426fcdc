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

// A text of lines as a multi-line editor gives it back: NameText with each line break ("\r\n",
// a bare "\r" or "\n", U+2028, U+2029) as one "\n" and each no-break space as a space.
QString NameLinesText(std::string_view bytes);

// The bytes of a text of lines after an edit in a multi-line editor of the text NameLinesText
// shows for it: as EditedNameBytes, each line break and each other character the edit left
// keeping its stored bytes. A line break typed is written as the text's first stored break is
// ("\r\n", "\r" or "\n"), as "\n" in a text without one.
std::string EditedNameLinesBytes(std::string_view stored, const QString& edited);

// A label is stored after its length byte, so it holds at most 255 bytes. A longer text is
// refused whole: cut, it could lose bytes nobody typed (a text typed in the middle pushes the
// stored end past the limit).
inline constexpr std::size_t kMostLabelBytes = 255;
inline constexpr const char* kLabelTooLongText =
    "The label is too long: a label holds at most 255 bytes. The label was not changed.";
inline bool FitsLabel(std::string_view text)
{
    return text.size() <= kMostLabelBytes;
}

} // namespace app
