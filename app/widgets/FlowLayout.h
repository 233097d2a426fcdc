#pragma once
// A row of controls that wraps: the controls stand left to right in their order and go on in a
// new line where the width runs out, so a narrow pane keeps every control and never forces the
// width of a whole row of them on the panes beside it.

#include <QLayout>

#include <memory>
#include <vector>

namespace app {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    // Puts the widget at index (past the end: last).
    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The widest control: the row is never narrower than its widest control.
    QSize minimumSize() const override;
    // Every control in one line.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the controls out in rect (or only measures, with place false); the height used.
    int Arrange(const QRect& rect, bool place) const;

    std::vector<std::unique_ptr<QLayoutItem>> m_items;
};

} // namespace app
