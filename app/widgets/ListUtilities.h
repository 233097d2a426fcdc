#pragma once
// Sorting of the item lists by a column, the "Save List" command and the filling of the
// group and type combos.

#include <string>

#include "app/widgets/ListSource.h"

class QAbstractItemModel;
class QComboBox;
class QString;
class QTreeWidget;

namespace CUtil {

// The texts of one column of two rows, compared without regard to case: negative, 0 or
// positive.
int CompareListItems(const QAbstractItemModel& model, int row1, int row2, int column);
int CompareListTexts(const QString& text1, const QString& text2);

// Sorts the list's rows ascending by the column's texts; rows of equal texts keep their
// order, and the selected rows stay selected.
void SortListByColumn(QTreeWidget* list, int column);

// The text that "Save List" writes for a list: a heading (the item list's own, or the
// item-name field's text for any other list) and one line per row.
class ListTextWriter {
public:
    ListTextWriter(const ListSource& list, std::string itemName);
    std::string Text() const;

private:
    void AppendHeading(std::string& out, const std::string& title) const;
    void AppendItemRows(std::string& out) const;
    void AppendPlainRows(std::string& out) const;
    void AppendDefaultRows(std::string& out) const;

    const ListSource& m_list;
    std::string m_itemName;
};

// Saves the printing list's rows to a text file the user chooses. Without a printing list,
// or with one without rows, nothing is asked.
void SaveListToText();

// The group combo: an empty first row (value 0), then every known group with its id.
void FillGroupCombo(QComboBox* combo);
// The type combo: an empty first row (value 0), then every known type (the first being
// "--- All Types ---", 0) with its id.
void FillTypeCombo(QComboBox* combo);

} // namespace CUtil
