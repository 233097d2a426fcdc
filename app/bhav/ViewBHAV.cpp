#include "app/bhav/ViewBHAV.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <optional>

#include "core/CUtilFile.h"
#include "core/CUtilFormat.h"
#include "core/PackFile.h"
#include "core/PackItem.h"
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

// The called tree, loaded from the file of the package searched. The group is matched exactly:
// a private call from a tree of group 0 names the tree of group 0, not one of any group.
std::unique_ptr<PackItem> FindCalledTree(std::uint16_t opcode, const PackItem& caller, std::uint32_t group)
{
    const std::string path = caller.GetFileName();
    const bool privateTree = opcode >= 0x1000 && opcode < 0x2000;
    {
        // The "Objects" package is held only for the look-up: describing the instructions
        // later reads it again.
        const PackSys system;
        PackSys::LabelPackage labels;
        PackFile* searched = nullptr;
        if (privateTree)
            searched = PackSys::FindOpenPackage(path);
        else if ((labels = system.GetLabelPackage(PackSys::KIND_OBJECTS, opcode)))
            searched = labels.get();
        if (searched)
            return searched->FindExactItem(kBHAV, group, opcode);
    }
    if (!CUtil::FileExists(path))
        return nullptr;
    PackFile own;
    if (!own.OpenPackage(path, false) || !own.IsPackageValid())
        return nullptr;
    return own.FindExactItem(kBHAV, group, opcode);
}

} // namespace

std::string ListCalledTree(PackFile* framePackage, std::uint16_t opcode, int itemIndex)
{
    if (!framePackage)
        return {};
    const PackItem* caller = framePackage->GetItemAt(itemIndex);
    if (!caller || opcode < 0x100 || opcode >= 0x3000)
        return {};
    const auto group = CalledGroup(opcode, *caller);
    if (!group)
        return {};
    std::unique_ptr<PackItem> called = FindCalledTree(opcode, *caller, *group);
    if (!called)
        return {};
    PackNodeBHAV decoder;
    decoder.LoadNodeIfItem(called.get());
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
    return listing;
}

ViewBHAV::ViewBHAV(PackFile* framePackage, std::uint16_t opcode, int itemIndex, QWidget* parent)
    : QDialog(parent), m_listing(ListCalledTree(framePackage, opcode, itemIndex)), m_edit(new QPlainTextEdit)
{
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
    layout->addWidget(m_edit, 1);
    layout->addWidget(buttons);
    resize(560, 420);
}

} // namespace app
