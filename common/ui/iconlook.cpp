/*
 * Builds a new icon from a given one. For each of the icon's own sizes and five square sizes, it
 * takes the Normal pixmap once per distinct actual size and pairs it with a faded copy used as the
 * Disabled pixmap. Modes other than Normal and Disabled are not carried over.
 */
#include "common/ui/iconlook.h"

#include <QImage>
#include <QList>
#include <QPixmap>

namespace {

QPixmap faded(const QPixmap &normal)
{
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Into the upper half of the grey scale, at 40 % of the opacity.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    // Keeping the device pixel ratio makes a high-DPI pixmap keep its logical size.
    out.setDevicePixelRatio(normal.devicePixelRatio());
    return out;
}

} // namespace

QIcon WithDisabledLook(const QIcon &icon)
{
    // A null icon is returned unchanged.
    if (icon.isNull())
        return icon;
    QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 22, 24, 32, 48})
        sizes.append(QSize(side, side));

    QIcon result;
    QList<QSize> added;
    for (const QSize &size : std::as_const(sizes)) {
        // A pixmap engine gives its nearest size; each size goes in once.
        const QPixmap normal = icon.pixmap(size, QIcon::Normal);
        // Example: an icon drawn only at 32 pixels may return that 32-pixel pixmap again when
        // asked for 48, so the duplicate is skipped.
        if (normal.isNull() || added.contains(normal.size()))
            continue;
        added.append(normal.size());
        result.addPixmap(normal, QIcon::Normal);
        result.addPixmap(faded(normal), QIcon::Disabled);
    }
    return result;
}
