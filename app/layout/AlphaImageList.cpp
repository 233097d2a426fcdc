/*
 * Cuts image strips into cells of one size and keeps each cell in three looks: normal, hot and
 * disabled. The looks stand in parallel lists, so one index means the same picture in all of them.
 * Create must succeed first, as it sets the cell size and depth; each LoadAlphaBitmap then appends
 * its cells, and Draw and Icon read them. The depth decides whether an image's own alpha is kept
 * or the mask colour makes the transparency.
 */
#include "app/layout/AlphaImageList.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/gui/CommonControls.h"

// Q_INIT_RESOURCE cannot be used inside a namespace; the images live in a static library whose
// resource object the linker would otherwise drop.
static void InitToolbarImages()
{
    Q_INIT_RESOURCE(toolbars);
}

namespace app {
namespace {

std::uint8_t Truncated(double value)
{
    // Drops the fraction instead of rounding, so 127.9 gives 127. The clamp comes first because
    // converting a double outside the byte's range is undefined.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

QRgb DisabledPixel(QRgb pixel)
{
    const std::uint8_t grey = DisabledLevel(static_cast<std::uint8_t>(qRed(pixel)),
                                            static_cast<std::uint8_t>(qGreen(pixel)),
                                            static_cast<std::uint8_t>(qBlue(pixel)));
    return qRgba(grey, grey, grey, qAlpha(pixel));
}

QRgb HotPixel(QRgb pixel)
{
    return qRgba(HotLevel(static_cast<std::uint8_t>(qRed(pixel))), HotLevel(static_cast<std::uint8_t>(qGreen(pixel))),
                 HotLevel(static_cast<std::uint8_t>(qBlue(pixel))), qAlpha(pixel));
}

// The three looks of one image. masked: a 24-bit image, whose mask-coloured pixels are left
// out of every look.
void DeriveLooks(const QImage& image, bool masked, QImage& normal, QImage& hot, QImage& disabled)
{
    // ARGB32 gives one QRgb per pixel, which the casts below rely on. The copies share their
    // pixels until scanLine detaches them, so writing one look leaves the others alone.
    normal = image.convertToFormat(QImage::Format_ARGB32);
    hot = normal;
    disabled = normal;
    for (int y = 0; y < normal.height(); ++y) {
        auto* plain = reinterpret_cast<QRgb*>(normal.scanLine(y));
        auto* hotRow = reinterpret_cast<QRgb*>(hot.scanLine(y));
        auto* disabledRow = reinterpret_cast<QRgb*>(disabled.scanLine(y));
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb pixel = plain[x];
            // Compares the colour without its alpha. A match is made fully transparent in all
            // three looks.
            if (masked && (pixel & RGB_MASK) == (kMaskColour & RGB_MASK)) {
                plain[x] = hotRow[x] = disabledRow[x] = qRgba(192, 192, 192, 0);
                continue;
            }
            if (masked)
                plain[x] = pixel | 0xFF000000u;
            // Made from plain[x] and not from pixel, so the opaque alpha set just above reaches
            // these looks too.
            hotRow[x] = HotPixel(plain[x]);
            disabledRow[x] = DisabledPixel(plain[x]);
        }
    }
}

} // namespace

std::uint8_t DisabledLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // The weights add up to 1, and the square root then lightens the middle tones: grey 64 gives
    // 255 * sqrt(64 / 255) = 127.75, stored as 127.
    const double brightness = 0.299 * red + 0.587 * green + 0.114 * blue;
    return Truncated(255.0 * std::sqrt(brightness / 255.0));
}

std::uint8_t HotLevel(std::uint8_t value)
{
    // The power above 1 darkens the middle tones and leaves the ends: 128 gives 97, while 0 and
    // 255 stay as they are.
    return Truncated(255.0 * std::pow(value / 255.0, 1.4));
}

int ColourDepthFor(int commonControlsMajorVersion)
{
    return commonControlsMajorVersion > 5 ? 32 : 24;
}

bool CAlphaImageList::Create(int width, int height, int initialCount, int growBy, int depth)
{
    for (auto& list : m_lists)
        list.clear();
    // An invalid size until the arguments are accepted: after a failed Create, loading is refused
    // and GetImageList returns null.
    m_width = m_height = -1;
    if (width <= 0 || height <= 0 || initialCount < 0 || growBy < 0)
        return false;
    // Every depth other than 24 counts as 32.
    m_depth = depth == 24 ? 24 : 32;
    for (auto& list : m_lists)
        list.reserve(static_cast<std::size_t>(initialCount));
    m_width = width;
    m_height = height;
    return true;
}

bool CAlphaImageList::Create(int width, int height, int initialCount, int growBy)
{
    return Create(width, height, initialCount, growBy, ColourDepthFor(platform::CommonControlsMajorVersion()));
}

bool CAlphaImageList::LoadAlphaBitmap(const QImage& strip)
{
    if (m_width <= 0 || strip.isNull() || strip.height() < m_height || strip.width() < m_width)
        return false;
    // Alpha is kept only where both the lists and the image have it; otherwise the image is
    // read as 24-bit and the mask colour makes its transparency.
    const bool masked = m_depth != 32 || !strip.hasAlphaChannel();
    const QImage source = masked ? strip.convertToFormat(QImage::Format_RGB32) : strip;
    // Takes whole cells only: a strip 50 wide with cells of 16 gives three, at 0, 16 and 32, and
    // the last 2 columns are left out. Rows below the cell height are ignored too.
    for (int left = 0; left + m_width <= source.width(); left += m_width) {
        QImage looks[3];
        DeriveLooks(source.copy(left, 0, m_width, m_height), masked, looks[Normal], looks[Hot], looks[Disabled]);
        // Each list gets exactly one image per cell; Icon uses a single index for all three and
        // relies on this.
        for (int kind = Normal; kind <= Disabled; ++kind)
            m_lists[kind].push_back(looks[kind]);
    }
    return true;
}

bool CAlphaImageList::LoadAlphaBitmap(int bitmapId)
{
    // The static's initialiser runs once, on the first call, and must come before the path below
    // is opened. An id without an image gives a null strip, which the other overload refuses.
    static const bool imagesReady = (InitToolbarImages(), true);
    (void)imagesReady;
    const QImage strip(QStringLiteral(":/toolbars/%1.png").arg(bitmapId));
    return LoadAlphaBitmap(strip);
}

bool CAlphaImageList::Draw(int kind, int index, int x, int y, QPainter& painter) const
{
    const std::vector<QImage>* list = GetImageList(kind);
    if (!list || index < 0 || index >= static_cast<int>(list->size()))
        return false;
    painter.drawImage(x, y, (*list)[static_cast<std::size_t>(index)]);
    return true;
}

const std::vector<QImage>* CAlphaImageList::GetImageList(int kind) const
{
    if (kind < Normal || kind > Disabled || m_width <= 0)
        return nullptr;
    // Points into this object, so the list changes with later loads and is emptied by the next
    // Create.
    return &m_lists[kind];
}

QIcon CAlphaImageList::Icon(int index) const
{
    // An index out of range gives this null icon. Otherwise the hot look serves as Qt's Active
    // mode.
    QIcon icon;
    if (index < 0 || index >= Count())
        return icon;
    const auto at = static_cast<std::size_t>(index);
    icon.addPixmap(QPixmap::fromImage(m_lists[Normal][at]), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(m_lists[Hot][at]), QIcon::Active);
    icon.addPixmap(QPixmap::fromImage(m_lists[Disabled][at]), QIcon::Disabled);
    return icon;
}

} // namespace app
