#pragma once
// A pane's notice on the status line about what its item shows only in part.

#include <QString>

#include <string>

class QFontMetrics;

namespace app {

// The text as a pane of that width shows it: whole when it fits, else cut after the last whole
// word that leaves room for "\u2026", which ends it.
QString ElideAtWord(const QString& text, const QFontMetrics& metrics, int width);

// Posted when an item shows something the pane cannot show whole (a count its bytes do not
// back, more labels than a tree names), taken back ("Ready") when the pane's next item has
// nothing to say, so that the line does not speak of an item no longer shown.
class CountClaimNotice {
public:
    // text: what to say, empty when the item is shown whole.
    void Show(const std::string& text);

private:
    bool m_told = false;
};

} // namespace app
