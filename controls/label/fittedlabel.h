#pragma once

#include <QLabel>

// A label that shows a value in the width it was given: text that does not
// fit is drawn as fitting::fittedText gives it (a number right-aligned as
// '#'s, other text ending in '…'), never cut through a character. text()
// stays the whole value. Rich text, pictures and wrapped labels draw as a
// QLabel does.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget *parent = nullptr);
    explicit FittedLabel(const QString &text, QWidget *parent = nullptr);

    // What the label draws of its text now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where QLabel lays its text out and cuts it: the contents less the
    // margin and the indent, which a framed label without one takes as half
    // an 'x'.
    QRect textRect() const;
    Qt::Alignment textAlignment() const;
    bool drawsPlainText() const;
};
