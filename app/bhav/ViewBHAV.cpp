#include "app/bhav/ViewBHAV.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <optional>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackSys.h"

namespace app {
namespace {

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr int kEditId = 669;

// The group the call names, none when its group is unknown: a semi-global group of 0 would
// match a tree of that instance in any group.
std::optional<std::uint32_t> CalledGroup(std::uint16_t opcode, const PackItem& caller)
{
    if (opcode < 0x1000)
        return kGlobalTreeGroup;
    if (opcode < 0x2000)
        return caller.GetGroup();
    if (caller.GetSemiGlobalGroup() == 0)
        return std::nullopt;
    return caller.GetSemiGlobalGroup();
}

std::string NotThere(std::uint32_t group, std::uint16_t opcode, const std::string& path)
{
    return CUtil::FormatText("The called tree (BHAV of group %08X, instance %04X) is not in %s.", group,
                             unsigned{opcode}, path.c_str());
}

// The called tree, loaded from the file of the package searched, or why there is none. The
// group is matched exactly: a private call from a tree of group 0 names the tree of group 0,
// not one of any group.
struct Search {
    std::unique_ptr<PackItem> tree;
    std::string where; // the package the tree was looked for in
    std::string why;
};

Search FindCalledTree(std::uint16_t opcode, const PackItem& caller, std::uint32_t group)
{
    const std::string path = caller.GetFileName();
    const bool privateTree = opcode >= 0x1000 && opcode < 0x2000;
    // Why the caller's own package is searched in place of the "Objects" package.
    std::string instead;
    {
        // The "Objects" package is held only for the look-up: describing the instructions
        // later reads it again.
        const PackSys system;
        PackSys::LabelPackage labels;
        PackFile* searched = nullptr;
        std::string where = path;
        if (privateTree) {
            searched = PackSys::FindOpenPackage(path);
        } else if ((labels = system.GetLabelPackage(PackSys::KIND_OBJECTS, opcode))) {
            searched = labels.get();
            where = system.GetObjectsPath();
        } else {
            instead = system.GetObjectsPath().empty()
                          ? std::string("No \"Objects\" package is set, so the calling tree's own package was "
                                        "searched. ")
                          : CUtil::FormatText("The \"Objects\" package %s cannot be read, so the calling tree's own "
                                              "package was searched. ",
                                              system.GetObjectsPath().c_str());
        }
        if (searched) {
            Search found{searched->FindExactItem(kBHAV, group, opcode), where, {}};
            if (!found.tree)
                found.why = NotThere(group, opcode, where);
            return found;
        }
    }
    PackFile own;
    if (!CUtil::FileExists(path) || !own.OpenPackage(path, false) || !own.IsPackageValid())
        return {nullptr, path,
                instead + CUtil::FormatText("The calling tree's package %s cannot be read.", path.c_str())};
    Search found{own.FindExactItem(kBHAV, group, opcode), path, {}};
    if (!found.tree)
        found.why = instead + NotThere(group, opcode, path);
    return found;
}

} // namespace

CalledTreeListing ListCalledTreeOrWhy(PackFile* framePackage, std::uint16_t opcode, int itemIndex)
{
    const PackItem* caller = framePackage ? framePackage->GetItemAt(itemIndex) : nullptr;
    if (!caller)
        return {{}, "The calling tree is not in the open package, so the tree it calls cannot be looked for."};
    if (opcode < 0x100 || opcode >= 0x3000)
        return {{}, CUtil::FormatText("%04X is no tree: a call names a tree from 0100 to 2FFF.", unsigned{opcode})};
    const auto group = CalledGroup(opcode, *caller);
    if (!group)
        return {{}, CUtil::FormatText("The semi-global tree %04X cannot be looked for: the semi-global group of the "
                                      "calling tree is not known (its package names none, or it is 0).",
                                      unsigned{opcode})};
    const Search found = FindCalledTree(opcode, *caller, *group);
    if (!found.tree)
        return {{}, found.why};
    PackNodeBHAV decoder;
    decoder.LoadNodeIfItem(found.tree.get());
    std::string listing;
    const std::uint16_t count = decoder.GetInstructionCount();
    for (std::uint16_t w = 0; w < count; ++w) {
        std::uint16_t onTrue = 0;
        std::uint16_t onFalse = 0;
        decoder.QueryTrueTarget(w, onTrue);
        decoder.QueryFalseTarget(w, onFalse);
        listing += CUtil::FormatText("%X (%u): ", w, w);
        listing += decoder.DescribeInstruction(w);
        listing += ", ";
        listing += CUtil::FormatText("True: %X, False: %X", onTrue, onFalse);
        if (std::array<std::uint8_t, 16> operands{}; decoder.GetOperands(w, operands)) {
            listing += " (";
            for (const std::uint8_t byte : operands)
                listing += CUtil::FormatText("%02X", byte);
            listing += ")";
        }
        listing += "\r\n\r\n";
    }
    if (listing.empty())
        return {{}, CUtil::FormatText("The called tree (BHAV of group %08X, instance %04X in %s) has no instructions.",
                                      *group, unsigned{opcode}, found.where.c_str())};
    return {std::move(listing), {}};
}

std::string ListCalledTree(PackFile* framePackage, std::uint16_t opcode, int itemIndex)
{
    return ListCalledTreeOrWhy(framePackage, opcode, itemIndex).listing;
}

ViewBHAV::ViewBHAV(PackFile* framePackage, std::uint16_t opcode, int itemIndex, QWidget* parent)
    : QDialog(parent), m_edit(new QPlainTextEdit), m_why(new QLabel)
{
    CalledTreeListing listed = ListCalledTreeOrWhy(framePackage, opcode, itemIndex);
    m_listing = std::move(listed.listing);
    // An empty listing says why, above the edit: an empty window alone leaves the user to guess.
    m_why->setObjectName(QStringLiteral("ViewBHAVWhy"));
    m_why->setWordWrap(true);
    m_why->setTextFormat(Qt::PlainText);
    m_why->setText(QString::fromStdString(listed.why));
    m_why->setVisible(!listed.why.empty());
    setObjectName(QStringLiteral("ViewBHAV"));
    setWindowTitle(QStringLiteral("View Linked BHAV"));
    m_edit->setObjectName(QStringLiteral("ViewBHAVEdit%1").arg(kEditId));
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The listing's paragraphs end in CR LF pairs; the edit shows each pair as one line break.
    QString shown = QString::fromStdString(m_listing);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_edit->setPlainText(shown);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_why);
    layout->addWidget(m_edit, 1);
    layout->addWidget(buttons);
    resize(560, 420);
}

} // namespace app
