/*
 * Paints the icons at run time with QPainter, each on a transparent pixmap from Blank(), and wraps
 * them as QIcon. The public functions draw anew at each call and, like all use of QPixmap, need
 * the GUI application object to exist.
 */
#include "app/layout/ImageLists.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {
namespace {

QPixmap Blank()
{
    QPixmap image(kImageListWidth, kImageListHeight);
    // A new QPixmap has undefined pixels, so without the fill the ground around the drawing would
    // be arbitrary.
    image.fill(Qt::transparent);
    return image;
}

QPixmap Folder(bool open)
{
    QPixmap image = Blank();
    QPainter paint(&image);
    paint.setRenderHint(QPainter::Antialiasing, false);
    const QColor edge(0x8A, 0x6A, 0x1C);
    const QColor back(0xE8, 0xC0, 0x50);
    const QColor front(open ? QColor(0xFF, 0xE0, 0x80) : QColor(0xF6, 0xD0, 0x60));
    paint.setPen(edge);
    paint.setBrush(back);
    // The tab, then the body.
    paint.drawRect(2, 3, 5, 2);
    // An outline one pixel wide makes a rectangle cover one pixel more than its size: 13 by 9 from
    // (2, 4) reaches column 15 and row 13. Drawn second, the body covers the lower part of the
    // tab.
    paint.drawRect(2, 4, 13, 9);
    if (open) {
        QPainterPath flap;
        flap.moveTo(2, 13);
        flap.lineTo(5, 7);
        flap.lineTo(17, 7);
        flap.lineTo(15, 13);
        flap.closeSubpath();
        paint.setBrush(front);
        paint.drawPath(flap);
    } else {
        paint.setBrush(front);
        paint.drawRect(2, 6, 13, 7);
    }
    return image;
}

QPixmap Page()
{
    QPixmap image = Blank();
    QPainter paint(&image);
    const QColor edge(0x50, 0x60, 0x78);
    paint.setPen(edge);
    paint.setBrush(QColor(0xFF, 0xFF, 0xFF));
    QPainterPath sheet;
    sheet.moveTo(4, 1);
    sheet.lineTo(11, 1);
    sheet.lineTo(14, 4);
    sheet.lineTo(14, 14);
    sheet.lineTo(4, 14);
    sheet.closeSubpath();
    paint.drawPath(sheet);
    // These two lines complete the triangle at the cut corner, so that it reads as a folded edge.
    paint.drawLine(11, 1, 11, 4);
    paint.drawLine(11, 4, 14, 4);
    // Lines of data on the page.
    paint.setPen(QColor(0x40, 0x80, 0xC0));
    for (int y = 6; y <= 12; y += 2)
        paint.drawLine(6, y, y == 12 ? 9 : 12, y);
    return image;
}

} // namespace

QIcon TreeNodeIcon()
{
    QIcon icon;
    icon.addPixmap(Folder(false), QIcon::Normal);
    // Without its own pixmap, the selected look would be derived by Qt from the closed folder.
    icon.addPixmap(Folder(true), QIcon::Selected);
    return icon;
}

QIcon ItemRowIcon()
{
    return QIcon(Page());
}

} // namespace app
