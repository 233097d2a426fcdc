/*
 * Offers two radio buttons in one group box and packs a single flag, true when the second is
 * checked.
 */
#include "app/bhav/wizards/Wizard30.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/bhav/wizards/PrimitivePacking.h"

namespace app {

Wizard30::Wizard30() : OperandDialog(426, "Wizard30", {250, 121})
{
    auto* group = new QGroupBox(QStringLiteral("Stop ALL Sounds"), this);
    // Sharing the group box as parent makes the two buttons exclusive, so checking one clears the
    // other.
    m_ofMe = new QRadioButton(QStringLiteral(" of Me"), group);
    m_ofStackObject = new QRadioButton(QStringLiteral(" of Stack Object"), group);
    m_ofMe->setObjectName(QStringLiteral("IDC_325"));
    m_ofStackObject->setObjectName(QStringLiteral("IDC_326"));
    auto* column = new QVBoxLayout(group);
    column->addWidget(m_ofMe);
    column->addWidget(m_ofStackObject);
    Body()->addWidget(group);
}

void Wizard30::DoDataExchange(CUtil::DataExchange& dx)
{
    // A failed exchange leaves both sides alone. On loading, a value other than 1 checks " of Me".
    if (dx.failed)
        return;
    // One radio group from " of Me": the value is the place of the checked button in it.
    if (dx.saving)
        m_nWhose = m_ofStackObject->isChecked() ? 1 : 0;
    else
        (m_nWhose == 1 ? m_ofStackObject : m_ofMe)->setChecked(true);
}

OperandBytes Wizard30::PackOperands()
{
    return PackWizard30({m_nWhose == 1});
}

} // namespace app
