#include "controls/label/fittedlabel.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kEllipsis(QChar(0x2026));

// A sunken panel of a given width, as the order screen's customer card shows
// a value, on a shown window.
struct Panel {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    template <class Label>
    Label *add(const QString &text, Qt::Alignment align, int width, bool large)
    {
        auto *l = new Label(window.get());
        if (large) {
            QFont f = l->font();
            f.setBold(true);
            f.setPointSizeF(15.75);
            l->setFont(f);
        }
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setGeometry(0, 0, width, 22);
        l->setText(text);
        l->show();
        return l;
    }
};

QImage picture(QWidget *w)
{
    QApplication::processEvents();
    return w->grab().toImage();
}

} // namespace

// A value too wide for its panel shows incomplete: a text ends in '…' (starts
// with it when right-aligned), a right-aligned figure shows '#'s; one that
// fits is drawn as a plain label draws it. What the panel draws is what a
// plain label draws of the shortened text, and that stands whole: a label
// 80 pixels wider shows the same inside its frame.
TEST(FittedLabel, AValueTooWideShowsIncompleteNeverACutCharacter)
{
    enum Shown { Whole, EndElided, StartElided, Hashes, Nothing };
    const struct {
        const char *name;
        QString text;
        Qt::Alignment align;
        double widthOfText; // the panel's width for the text's
        Shown shown;
        bool large = false; // bold, 15.75 points, as the order screen's totals
    } cases[] = {
        {"a 20-digit code too wide", QStringLiteral("20250315000100010002"), Qt::AlignLeft, 0.8, StartElided},
        {"a name too wide", QStringLiteral("김민준 박지훈 최수아 강하은"), Qt::AlignLeft, 0.5, EndElided},
        {"a phone that fits", QStringLiteral("010-4567-8901"), Qt::AlignLeft, 1.5, Whole},
        {"a figure too wide", QStringLiteral("19,096,113,000"), Qt::AlignRight, 0.8, Hashes},
        {"a figure that fits", QStringLiteral("142,482"), Qt::AlignRight, 1.5, Whole},
        {"a digits-only code right-aligned is a figure", QStringLiteral("20250315000100010002"), Qt::AlignRight, 0.8, Hashes},
        {"a caption and its figure, right-aligned", QStringLiteral("사용가능포인트:       142,482"), Qt::AlignRight, 0.7,
         StartElided},
        {"a name centred", QStringLiteral("강남점이 아주 긴 가맹점(010001)"), Qt::AlignHCenter, 0.6, EndElided},
        {"narrower than its frame", QStringLiteral("박지훈"), Qt::AlignLeft, 0.1, Nothing},
        {"large points after blanks, right-aligned", QStringLiteral("사용가능포인트:       123,456,789,012,142,482"),
         Qt::AlignRight, 0.75, StartElided, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        auto *probe = panel.add<QLabel>(c.text, c.align, 100, c.large);
        const int width = static_cast<int>(probe->fontMetrics().horizontalAdvance(c.text) * c.widthOfText);
        panel.window->resize(width + 100, 30);
        panel.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.window.get(), 20000));

        auto *label = panel.add<FittedLabel>(c.text, c.align, width, c.large);
        const QString shown = label->shownText();
        EXPECT_EQ(label->text(), c.text) << "the value stays whole";
        switch (c.shown) {
        case Whole:
            EXPECT_EQ(shown, c.text);
            break;
        case EndElided:
            ASSERT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
            EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_GE(shown.size(), 3);
            break;
        case StartElided:
            ASSERT_TRUE(shown.startsWith(kEllipsis)) << shown.toStdString();
            EXPECT_TRUE(c.text.endsWith(shown.mid(1))) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(c.text.right(7))) << "its end whole";
            break;
        case Hashes:
            EXPECT_GE(shown.size(), 3);
            EXPECT_EQ(shown, QString(shown.size(), QLatin1Char('#')));
            break;
        case Nothing:
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
            break;
        }

        // Drawn where a plain label draws the shortened text ...
        probe->setGeometry(label->geometry());
        probe->setText(shown);
        const QImage drawn = picture(label);
        EXPECT_TRUE(drawn == picture(probe));
        // ... and whole: a wider label shows the same inside its frame.
        probe->setGeometry(0, 0, width + 80, 22);
        const QImage wide = picture(probe);
        const QRect inside = label->contentsRect();
        const int dx = c.align & Qt::AlignRight ? 80 : c.align & Qt::AlignHCenter ? 40 : 0;
        EXPECT_TRUE(drawn.copy(inside) == wide.copy(inside.translated(dx, 0)));
    }
}
