#include "common/ui/iconlook.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

// The darkest opaque-enough pixel: how much a shape still stands out.
int darkestVisible(const QImage &image)
{
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 128)
                darkest = std::min(darkest, qGray(p));
        }
    return darkest;
}

} // namespace

TEST(IconLook, DisabledModeIsFadedAtEverySizeAndNormalStaysAsItWas)
{
    // A black line on white: the style's own disabled grey keeps it dark.
    QPixmap outline(24, 24);
    outline.fill(Qt::white);
    {
        QImage img = outline.toImage();
        for (int i = 0; i < 24; ++i)
            img.setPixel(i, 12, qRgb(0, 0, 0));
        outline = QPixmap::fromImage(img);
    }
    const QIcon plain(outline);
    ASSERT_LT(darkestVisible(plain.pixmap(24, QIcon::Disabled).toImage()), 128);

    const QIcon icon = WithDisabledLook(plain);
    for (int side : {16, 24, 32}) {
        SCOPED_TRACE(side);
        const QImage normal = icon.pixmap(side, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(side, QIcon::Disabled).toImage();
        ASSERT_FALSE(disabled.isNull());
        EXPECT_NE(normal, disabled);
        EXPECT_LT(darkestVisible(normal), 128);
        EXPECT_EQ(darkestVisible(disabled), 255); // nothing solid and dark is left
    }
    EXPECT_EQ(icon.pixmap(24, QIcon::Normal).toImage(), plain.pixmap(24, QIcon::Normal).toImage());

    // The style's own icons, as the toolbar uses them.
    const QIcon standard = WithDisabledLook(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    EXPECT_NE(standard.pixmap(24, QIcon::Normal).toImage(), standard.pixmap(24, QIcon::Disabled).toImage());
    EXPECT_TRUE(WithDisabledLook(QIcon()).isNull());
}
