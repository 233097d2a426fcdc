#pragma once
// "View Linked BHAV": every instruction of the tree that a tree-call instruction calls, as plain
// text. The called tree is found from the calling tree's item: global trees (0x100 to 0xFFF)
// and semi-global trees (0x2000 to 0x2FFF) in the "Objects" package, private trees (0x1000 to
// 0x1FFF) in the caller's own package as last saved. It changes nothing.

#include <QDialog>

#include <cstdint>
#include <string>

class PackFile;
class QLabel;
class QPlainTextEdit;

namespace app {

inline constexpr std::uint32_t kGlobalTreeGroup = 0x7FD46CD0;

// One paragraph per instruction of the called tree, as the dialog shows it; empty when there
// is no caller's item at itemIndex of framePackage, the id is no tree call, no package can be
// searched, or the tree is not there.
std::string ListCalledTree(PackFile* framePackage, std::uint16_t opcode, int itemIndex);
// The listing, or, when it is empty, why: which of those it was.
struct CalledTreeListing {
    std::string listing;
    std::string why;
};
CalledTreeListing ListCalledTreeOrWhy(PackFile* framePackage, std::uint16_t opcode, int itemIndex);

class ViewBHAV : public QDialog {
    Q_OBJECT
public:
    // framePackage: the main frame's package, which holds the calling tree at row itemIndex;
    // null for none.
    ViewBHAV(PackFile* framePackage, std::uint16_t opcode, int itemIndex, QWidget* parent = nullptr);

    const std::string& Listing() const { return m_listing; }
    QPlainTextEdit* Edit() const { return m_edit; }
    // Why the listing is empty; hidden while there is one.
    QLabel* Why() const { return m_why; }

private:
    std::string m_listing;
    QPlainTextEdit* m_edit;
    QLabel* m_why;
};

} // namespace app
