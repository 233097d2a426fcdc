#pragma once
// The "Hexa" pane (393): the hex view of the current item fills it, and each selection made
// in the view puts its offsets and length on the status line.

#include <QWidget>

#include "app/layout/PaneView.h"

namespace app {

class PackHexa;

class ItemHexaView : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit ItemHexaView(PackHexa& hexa, QWidget* parent = nullptr);

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PackHexa& m_hexa;
};

} // namespace app
