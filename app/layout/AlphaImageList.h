#pragma once
// Three lists of the same images: the normal look, a "hot" look (each colour darkened by a
// gamma of 1.4) and a disabled look (each pixel's brightness as a grey, lifted by a square
// root). The toolbars, the menu items and the tab strips draw from them. Only on the GUI thread.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRgb>

#include <cstdint>
#include <vector>

class QPainter;

namespace app {

// The derived colour values; every result is truncated to an integer.
std::uint8_t DisabledLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
std::uint8_t HotLevel(std::uint8_t value);

// The colour that 24-bit images leave transparent, and that the derived images keep.
inline constexpr QRgb kMaskColour = qRgb(192, 192, 192);

// The colour depth of new lists on a platform whose common controls have this major version.
int ColourDepthFor(int commonControlsMajorVersion);

class CAlphaImageList {
public:
    enum Kind { Normal = 0, Hot = 1, Disabled = 2 };

    // Empties the lists; depth 32 keeps alpha, 24 masks kMaskColour. False for a size that
    // holds no image.
    bool Create(int width, int height, int initialCount, int growBy, int depth);
    bool Create(int width, int height, int initialCount, int growBy);
    // Appends the images of a strip (each as wide as the lists' images, side by side) to the
    // three lists. False when the lists were not created or the strip holds no whole image.
    bool LoadAlphaBitmap(const QImage& strip);
    // The strip of the program's own images with that id; false when there is none.
    bool LoadAlphaBitmap(int bitmapId);
    // Draws image index of kind with its top left at (x, y); false for another kind, an image
    // the list does not hold, or lists not created.
    bool Draw(int kind, int index, int x, int y, QPainter& painter) const;
    // The images of a kind; none for another kind or lists not created.
    const std::vector<QImage>* GetImageList(int kind) const;
    // The image as an icon: normal, hot when active (a selected menu item), disabled.
    QIcon Icon(int index) const;

    int Count() const { return static_cast<int>(m_lists[Normal].size()); }
    int Depth() const { return m_depth; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    std::vector<QImage> m_lists[3];
    int m_depth = 32;
    int m_width = -1;
    int m_height = -1;
};

} // namespace app
