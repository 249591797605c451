/*
 * Paints a QLabel's plain, unwrapped text as fitting::fittedText shortens it for the label's text
 * rectangle, and leaves every other case to QLabel's own painting. shownText decides whether the
 * text is plain from its format and wrapping. It finds the rectangle from the contents, margin and
 * indent, and asks for '#'s only when a right-aligned text looks like a figure. paintEvent
 * compares the result with text() and draws it itself only when they differ.
 */
#include "controls/label/fittedlabel.h"

#include "controls/label/fittedtext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>

namespace {

// Figures as the windows format them: digits with separators, a sign and
// decimals, blanks around.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[-+]?\d[\d,]*(\.\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

} // namespace

FittedLabel::FittedLabel(QWidget *parent) : QLabel(parent) {}

FittedLabel::FittedLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

bool FittedLabel::drawsPlainText() const
{
    if (wordWrap() || text().isEmpty())
        return false;
    // AutoText counts as plain only when Qt::mightBeRichText says no, so markup is never measured
    // as if it were letters.
    return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

Qt::Alignment FittedLabel::textAlignment() const
{
    return QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
}

QRect FittedLabel::textRect() const
{
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = textAlignment();
    int m = indent();
    // A negative indent on a framed label becomes half an 'x' less the margin. With an 'x' 8
    // pixels wide and a margin of 1, the text is inset 3 pixels on each aligned side.
    if (m < 0 && frameWidth())
        m = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (m <= 0)
        return r;
    if (align & Qt::AlignLeft)
        r.setLeft(r.left() + m);
    if (align & Qt::AlignRight)
        r.setRight(r.right() - m);
    if (align & Qt::AlignTop)
        r.setTop(r.top() + m);
    if (align & Qt::AlignBottom)
        r.setBottom(r.bottom() - m);
    return r;
}

QString FittedLabel::shownText() const
{
    if (!drawsPlainText())
        return text();
    const Qt::Alignment align = textAlignment();
    return fitting::fittedText(text(), QFontMetricsF(font(), this), textRect().size(), align,
                               (align & Qt::AlignRight) && isNumber(text()));
}

void FittedLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const int flags = static_cast<int>(textAlignment())
                      | (text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, textRect(), flags, palette(), isEnabled(), shown, foregroundRole());
}
