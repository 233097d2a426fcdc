// The linked owner list, value-name list and value edit of the operand dialogs, offscreen: what
// they show at opening and how a choice of the user (activated) moves the others.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "bhavtext/OperandTables.h"
#include "bhavtext/PrimitiveTables.h"
#include "tests/gui/TestApplication.h"

namespace {

using app::CPackCombo;
using app::CPackEdit;

// Builds an owner list, a name list and a value edit linked as in an operand dialog, fresh for
// each test. The three widgets are children of m_page, which deletes them, so the raw pointers are
// not to be freed here.
class OperandPickers : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        m_owner = new CPackCombo(true, &m_page);
        m_values = new CPackCombo(true, &m_page);
        m_edit = new CPackEdit(&m_page);
        auto* layout = new QVBoxLayout(&m_page);
        layout->addWidget(m_owner);
        layout->addWidget(m_values);
        layout->addWidget(m_edit);
        // The two lists are linked to each other and to the same edit: a new owner refills the
        // names and resets the value, and a chosen name writes its value. Each link names the
        // other list as its partner.
        m_owner->Link(CPackCombo::Owner, m_edit, m_values);
        m_values->Link(CPackCombo::ValueNames, m_edit, m_owner);
        m_edit->SetValue(0, false);
    }
    // The user picks the row of that text.
    static void Choose(CPackCombo* combo, const QString& text)
    {
        // setCurrentIndex alone does not emit activated, the signal of a user's choice, so the
        // handler is called directly afterwards. A label that is not found ends only this helper,
        // not the calling test.
        const int row = combo->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        combo->setCurrentIndex(row);
        combo->OnOwnerChanged();
    }

    QWidget m_page;
    CPackCombo* m_owner;
    CPackCombo* m_values;
    CPackEdit* m_edit;
};

// The list opens on owner 0x0A, which is not its first row: rows are in label order, and the
// owner's code travels as item data.
TEST_F(OperandPickers, OpenAtStackObjectIdWithNoValueNamesAndZero)
{
    EXPECT_EQ(m_owner->count(), 52);
    EXPECT_EQ(m_owner->currentText(), "Stack Object ID");
    EXPECT_EQ(CUtil::GetComboSelData(m_owner), 0x0Au);
    EXPECT_EQ(m_owner->itemText(0), "Check tree advert: Minimum") << "sorted without regard to case";
    EXPECT_EQ(m_values->count(), 0);
    EXPECT_EQ(m_edit->text(), "0x0");
    EXPECT_EQ(m_edit->GetValue(), 0);
}

TEST_F(OperandPickers, AnOwnerWithNamesFillsThemAndANameWritesItsRow)
{
    // A value other than zero first, or the reset by the new owner could not be seen.
    m_edit->setText("0x7");
    Choose(m_owner, "Global");
    EXPECT_EQ(m_values->count(), 58);
    EXPECT_EQ(m_values->currentIndex(), 0);
    EXPECT_EQ(m_edit->text(), "0x0") << "a new owner resets the value";
    for (int row = 1; row < m_values->count(); ++row)
        EXPECT_LE(QString::compare(m_values->itemText(row - 1), m_values->itemText(row), Qt::CaseInsensitive), 0);
    // The name is taken by its index in the table, and that index must come out as the value,
    // wherever sorting has put the row. The length is passed along so the conversion does not
    // depend on a terminating zero.
    Choose(m_values, QString::fromUtf8(bhavtext::GlobalDataNames.rows[5].data(),
                                       static_cast<qsizetype>(bhavtext::GlobalDataNames.rows[5].size())));
    EXPECT_EQ(m_edit->text(), "0x5");
    EXPECT_EQ(m_edit->GetValue(), 5);

    m_page.resize(360, 120);
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(artifacts);
    EXPECT_TRUE(m_page.grab().save(artifacts + "/operand-pickers.png"));
}

// Goes from an owner with names to Const and on to Temp, so both the list and the form of the edit
// have something to lose. The same edit reads 0x1001:0x3 as 0x0083 in constant form and cuts 12345
// to 0x2345 once it is plain again.
TEST_F(OperandPickers, ConstShowsTheConstantFormUntilAnotherOwnerIsChosen)
{
    Choose(m_owner, "Global");
    Choose(m_owner, "Const");
    EXPECT_EQ(m_values->count(), 0);
    EXPECT_EQ(m_edit->text(), "0x1000:0x0");
    m_edit->setText("0x1001:0x3");
    EXPECT_EQ(m_edit->GetValue(), 0x0083);
    Choose(m_owner, "Temp");
    EXPECT_EQ(m_edit->text(), "0x0");
    EXPECT_FALSE(m_edit->ConstForm());
    m_edit->setText("12345");
    EXPECT_EQ(m_edit->GetValue(), 0x2345);
    m_edit->setText("xyz");
    EXPECT_EQ(m_edit->GetValue(), 0);
}

TEST_F(OperandPickers, OwnersWithoutNamesLeaveTheListEmpty)
{
    for (const char* owner : {"Literal", "Temp", "Param", "Local", "Job data [Temp 0,1]"}) {
        // Fills the list before every owner under test; otherwise an empty list might only be left
        // over from the round before.
        Choose(m_owner, "My");
        EXPECT_EQ(m_values->count(), 113);
        Choose(m_owner, owner);
        EXPECT_EQ(m_values->count(), 0) << owner;
        EXPECT_EQ(m_values->currentIndex(), -1) << owner;
    }
}

TEST_F(OperandPickers, AnOpenListIsWideEnoughForItsLongestName)
{
    // Closed, the list is far narrower than its names, as in the dialogs.
    for (CPackCombo* combo : {m_owner, m_values}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
    }
    // The page is shown before the popup is opened, so the closed list has its real, narrow width
    // to compare with.
    m_page.resize(240, 120);
    m_page.show();
    Choose(m_owner, "My person data");
    m_values->showPopup();
    QAbstractItemView* list = m_values->view();
    int widest = 0;
    for (int row = 0; row < m_values->count(); ++row)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(m_values->itemText(row)));
    // Keeps the test meaningful: if the closed list already had room for the longest name, the
    // next check would prove nothing about widening.
    EXPECT_GT(widest, m_values->width()) << "the closed list cuts its longest name";
    EXPECT_GT(list->width(), widest);
    m_values->hidePopup();
}

TEST_F(OperandPickers, TheOperatorListIsSortedWithTheCodesAsData)
{
    CPackCombo operators;
    operators.Link(CPackCombo::Operators, nullptr, nullptr);
    ASSERT_EQ(operators.count(), 22);
    EXPECT_EQ(operators.currentIndex(), 0);
    for (int row = 0; row < operators.count(); ++row) {
        // The item data is the operator's code and indexes the name table, so each row is checked
        // by its code and not by its sorted position.
        const auto code = CUtil::ComboItemValue(&operators, row);
        EXPECT_EQ(operators.itemText(row).toStdString(), bhavtext::ExpressionOperatorNames.rows[code]);
    }
    operators.OnOwnerChanged(); // no partner, no edit: nothing follows
}

} // namespace
