#pragma once
// A wait cursor over the whole program for as long as the guard lives, for work on the GUI
// thread that may outlast the half second after which a still window looks hung. Guards nest.

#include <QCursor>
#include <QGuiApplication>

namespace app {

// A tree of this many instructions or more takes a noticeable while to lay out or rewrite.
inline constexpr int kBusyTreeSize = 4096;

class BusyCursor {
public:
    explicit BusyCursor(bool busy = true) : m_set(busy)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set;
};

} // namespace app
