/*
 * Small helpers shared by the windows: focus checks, padding for CP949 double-width text, the
 * caption title style and the test for indexed control sets.
 */
#include "common/ui/controlhelpers.h"

#include "platform/cp949.h"

#include <QAbstractButton>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

bool CanFocus(const QWidget *ctl)
{
    // isVisibleTo the window rather than isVisible, so a control on a window not yet shown still
    // counts as focusable.
    return ctl && ctl->isEnabled() && ctl->isVisibleTo(ctl->window());
}

void SetFocusEx(QWidget *ctl, bool bForce)
{
    if (ctl && (bForce || CanFocus(ctl)))
        ctl->setFocus(Qt::OtherFocusReason);
}

QString PadDBCS(const QString &sText)
{
    qsizetype blanks = 0;
    for (QChar c : sText)
        if (c.isNull() || (!c.isSurrogate() && platform::cp949::charWidth(c) == 2))
            ++blanks;
    return sText + QString(blanks, QLatin1Char(' '));
}

void PadDBCS(QWidget *ctl)
{
    // Controls of any other kind are left unchanged.
    if (auto *button = qobject_cast<QAbstractButton *>(ctl))
        button->setText(PadDBCS(button->text()));
    else if (auto *label = qobject_cast<QLabel *>(ctl))
        label->setText(PadDBCS(label->text()));
    else if (auto *edit = qobject_cast<QLineEdit *>(ctl))
        edit->setText(PadDBCS(edit->text()));
}

void SetTitleStyle(QWidget *panel)
{
    if (!panel)
        return;
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(234, 233, 233));
    pal.setColor(QPalette::WindowText, QColor(87, 159, 174));
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
    QFont font = panel->font();
    font.setBold(true);
    font.setPointSize(16);
    panel->setFont(font);
    // Only a QFrame gets the raised panel bevel; other widgets get the colours and the font alone.
    if (auto *frame = qobject_cast<QFrame *>(panel)) {
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(QFrame::Raised);
    }
}

bool IsCtlArray(const QWidget *ctl)
{
    return ctl && ctl->property(kCtlIndexProperty).isValid();
}
