/*
 * The notice window runs in a fixed sequence. The constructor sets the window flags and style;
 * present sizes and places the label, shows it and starts the single-shot timer. The timeout
 * starts a fade, and the end of the fade closes the label, which WA_DeleteOnClose then deletes. A
 * duration of zero or less falls back to kDefaultDuration.
 */
#include "common/ui/floatingnotice.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

FloatingNotice::FloatingNotice(const QString &text, int durationMs, QWidget *parent)
    : QLabel(text, parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_duration(durationMs > 0 ? durationMs : kDefaultDuration)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(14);
    setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: #202020; border: 1px solid #7A7A7A; }"));
    QFont f = font();
    f.setPointSize(f.pointSize() + 2);
    setFont(f);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &FloatingNotice::fadeOut);
}

void FloatingNotice::present()
{
    adjustSize();
    // At least 260 by 60 pixels, so a short text still gives a box of readable size.
    resize(qMax(width(), 260), qMax(height(), 60));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred across the screen, with its bottom edge a sixth of the available height above
        // the area's bottom, for example about 173 pixels up on a 1040-pixel area; without a
        // primary screen the position is left to Qt.
        move(area.center().x() - width() / 2, area.bottom() - height() - area.height() / 6);
    }
    show();
    m_timer->start(m_duration);
}

void FloatingNotice::fadeOut()
{
    // The animation is a child of the label, so it is deleted together with it.
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, &QWidget::close);
    fade->start();
}
