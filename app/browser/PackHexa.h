#pragma once
// Feeds the hex view of the current item: makes the view inside the "Hexa" pane the first time
// that pane is shown, and hands it a copy of the current item's bytes (or nothing).

#include <QPointer>
#include <QWidget>

#include <memory>

class PackItem;
class QWidget;

namespace platform {
class QtWindowTarget;
}

namespace app {

class HexDumpView;

class PackHexa {
public:
    // The tooltip of the byte under the pointer.
    static constexpr const char* kToolTipPattern =
        "Address: %R (%r)%n------ Data -------%nHex:%t%H%nDec:%t%D%nBin:%t%B%nOct:%t%O%nAscii:%t%A";

    PackHexa();
    ~PackHexa();
    PackHexa(const PackHexa&) = delete;
    PackHexa& operator=(const PackHexa&) = delete;

    // The item whose bytes are shown (the main frame's current item).
    void SetItem(const PackItem* item) { m_item = item; }
    // Makes the view inside host, registered as IDW_HEXA_CONTROL, showing nothing; its
    // selection notices go to host. None without a host.
    HexDumpView* CreateDumpCtrl(QWidget* host);
    HexDumpView* View() const;
    // A copy of the item's bytes, when it holds some and the view exists.
    void ShowItem();
    // The view shows nothing.
    void Clear();
    // The view covers its host.
    void OnSize();

private:
    const PackItem* m_item = nullptr;
    QPointer<QWidget> m_host;
    QPointer<HexDumpView> m_view;
    std::shared_ptr<platform::QtWindowTarget> m_target;
};

} // namespace app
