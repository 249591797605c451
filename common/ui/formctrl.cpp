/*
 * Window and control operations used across the forms: bringing a window forward, whether it sits
 * inside an MDI area or stands alone, unloading through FormRegistry, minimum sizes, right-hand
 * buttons, panel and list sizes, and keyboard helpers. Sizes are passed in and out as twips and
 * converted with the twips helpers at each Qt call. The layout decisions themselves come from
 * DecideFormMinSize, RightButtonLeft, InnerControlWidth and FitHeights. Failures are reported
 * through ShowTrappedError with a numbered error and this module's name, never thrown.
 */
#include "common/ui/formctrl.h"

#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/formregistry.h"
#include "common/msgbox.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>

#include <exception>

namespace {

const QString kModFrmCtrl = QStringLiteral("Module modFrmCtrl");

QMdiSubWindow *subWindowOf(const QWidget *frm)
{
    // A form counts as being in the MDI area only when its direct parent is a QMdiSubWindow.
    return frm ? qobject_cast<QMdiSubWindow *>(frm->parentWidget()) : nullptr;
}

void postTab(bool backwards)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // The key is posted, not sent, so it is queued and handled after the key now being processed;
    // Shift goes with Backtab as for a typed Shift+Tab.
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                                                     backwards ? Qt::ShiftModifier : Qt::NoModifier));
}

} // namespace

void FormFocus(QWidget *frm)
{
    if (!frm) {
        ShowTrappedError({91, QStringLiteral("Object variable or With block variable not set")},
                         QStringLiteral("FormFocus"), kModFrmCtrl);
        return;
    }
    // The inner form is shown as well as its subwindow; a minimized subwindow is restored first,
    // then made the area's active one.
    if (QMdiSubWindow *sub = subWindowOf(frm)) {
        frm->show();
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        if (frm->isMinimized())
            frm->showNormal();
        else
            frm->show();
        frm->raise();
        frm->activateWindow();
    }
    // The focus is set last, after the window has been shown and activated.
    frm->setFocus(Qt::OtherFocusReason);
}

bool FormFocus(const QString &sKind)
{
    QWidget *frm = nullptr;
    try {
        // A throwing load is reported as error 440 with its message, and a null result as error
        // 424; both return false without focusing anything.
        frm = FormRegistry::instance().load(sKind);
    } catch (const std::exception &e) {
        ShowTrappedError({440, QString::fromLocal8Bit(e.what())}, QStringLiteral("FormFocus"), kModFrmCtrl);
        return false;
    }
    if (!frm) {
        ShowTrappedError({424, QStringLiteral("Object required")}, QStringLiteral("FormFocus"), kModFrmCtrl);
        return false;
    }
    FormFocus(frm);
    return true;
}

bool UnloadForm(QWidget *frm)
{
    if (!frm)
        return true;
    // Closing may delete the window when it has WA_DeleteOnClose set, so the guard tells whether
    // frm still exists afterwards.
    QPointer<QWidget> guard(frm);
    QMdiSubWindow *sub = subWindowOf(frm);
    const bool closed = sub ? sub->close() : frm->close();
    // A close that was refused, for example because the window's close handler ignored the event,
    // leaves the window registered and open.
    if (!closed)
        return false;
    FormRegistry::instance().forget(frm);
    // Unloading ends the window's life: what it held is gone.
    if (guard && !guard->testAttribute(Qt::WA_DeleteOnClose) && !sub)
        guard->deleteLater();
    return true;
}

void UnloadFormsExcept(const QString &sName)
{
    // The forms are first copied into guarded pointers, because unloading changes the registry's
    // list and can delete forms while the loop runs.
    QList<QPointer<QWidget>> forms;
    for (QWidget *w : FormRegistry::instance().loadedForms())
        forms.append(w);
    for (const QPointer<QWidget> &w : forms) {
        // Forms already deleted and the one named sName, compared without regard to case, are
        // skipped; a form that refuses to close is left open.
        if (!w || w->objectName().compare(sName, Qt::CaseInsensitive) == 0)
            continue;
        UnloadForm(w);
    }
}

double ScaleWidth(const QWidget *frm)
{
    // A null form gives 0 rather than failing.
    return frm ? twips::fromPixels(frm->width()) : 0;
}

double ScaleHeight(const QWidget *frm)
{
    return frm ? twips::fromPixels(frm->height()) : 0;
}

bool CheckFormMinSize(QWidget *frm, short iMinWidth, short iMinHeight)
{
    if (!frm)
        return false;
    QMdiSubWindow *sub = subWindowOf(frm);
    // Inside MDI the subwindow is the frame and its size is the outer size; a stand-alone window
    // uses frameGeometry, which includes its title bar and borders.
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : frm;
    const QSize outer = sub ? sub->size() : frm->frameGeometry().size();
    FormGeometryTwips g;
    g.minimized = frame->isMinimized();
    g.maximized = frame->isMaximized();
    g.innerWidth = twips::fromPixels(frm->width());
    g.innerHeight = twips::fromPixels(frm->height());
    g.outerWidth = twips::fromPixels(outer.width());
    g.outerHeight = twips::fromPixels(outer.height());
    const FormMinSizeDecision d = DecideFormMinSize(g, iMinWidth, iMinHeight);
    if (d.resize) {
        const QSize wanted(twips::toPixels(d.width), twips::toPixels(d.height));
        if (sub)
            sub->resize(wanted);
        else
            frm->resize(frm->size() + (wanted - outer));
    }
    return d.canLayout;
}

void PlaceRightButton(QWidget *ctl, double sngWidth, short iSlot, double sngExtra)
{
    if (!ctl)
        return;
    // Raised so no sibling covers the button; only its left edge moves.
    ctl->raise();
    ctl->move(twips::toPixels(RightButtonLeft(sngWidth, iSlot, sngExtra)), ctl->y());
}

void FitPanelWidth(QWidget *ctl, double sngWidth, QWidget *ctl2, QWidget *ctl3)
{
    if (!ctl)
        return;
    ctl->resize(twips::toPixels(sngWidth), ctl->height());
    // Inner controls get InnerControlWidth of the same width; heights are untouched, and null
    // controls are skipped.
    for (QWidget *inner : {ctl2, ctl3})
        if (inner)
            inner->resize(twips::toPixels(InnerControlWidth(sngWidth)), inner->height());
}

void FitControlHeight(QWidget *ctl, double sngBottom, QWidget *ctl2, QWidget *ctl3)
{
    if (!ctl)
        return;
    // Tops and heights go in as twips; each optional result is applied only when FitHeights
    // returns it and its control is given.
    const ControlHeightFit fit =
        FitHeights(sngBottom, twips::fromPixels(ctl->y()), ctl2 != nullptr, ctl2 ? twips::fromPixels(ctl2->y()) : 0,
                   ctl2 && ctl3, ctl3 ? twips::fromPixels(ctl3->height()) : 0);
    ctl->resize(ctl->width(), twips::toPixels(fit.panelHeight));
    if (ctl2 && fit.listHeight)
        ctl2->resize(ctl2->width(), twips::toPixels(*fit.listHeight));
    if (ctl3 && fit.sumTop)
        ctl3->move(ctl3->x(), twips::toPixels(*fit.sumTop));
}

void SelectAllText()
{
    QWidget *focus = QApplication::focusWidget();
    // An editable combo box passes the job to its line edit; a non-editable one has none, so
    // nothing is selected.
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        focus = combo->lineEdit();
    // A mask's literal separators are not word characters, so a box showing only them counts as
    // empty.
    if (auto *edit = qobject_cast<QLineEdit *>(focus)) {
        // A masked box that is still empty only gets the caret at its start.
        if (!edit->inputMask().isEmpty() && !edit->text().contains(QRegularExpression(QStringLiteral("[\\w]"))))
            edit->setCursorPosition(0);
        else
            edit->selectAll();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus)) {
        spin->selectAll();
    } else if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        text->selectAll();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        plain->selectAll();
    }
}

void KeyToTab(int key)
{
    // Enter, Return and Down move forward and Up moves back; any other key does nothing.
    // LRKeyToTab below does the same with Right and Left.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)
        postTab(false);
    else if (key == Qt::Key_Up)
        postTab(true);
}

void LRKeyToTab(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right)
        postTab(false);
    else if (key == Qt::Key_Left)
        postTab(true);
}

QString ControlText(const QWidget *ctl)
{
    // Labels and buttons give their caption; any other control, or null, gives "".
    if (auto *edit = qobject_cast<const QLineEdit *>(ctl))
        return edit->text();
    if (auto *combo = qobject_cast<const QComboBox *>(ctl))
        return combo->currentText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(ctl))
        return spin->text();
    if (auto *text = qobject_cast<const QTextEdit *>(ctl))
        return text->toPlainText();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(ctl))
        return plain->toPlainText();
    if (auto *label = qobject_cast<const QLabel *>(ctl))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(ctl))
        return button->text();
    return QString();
}

bool CheckRequiredField(QWidget *ctl, const QString &sLabel, bool bZeroIsEmpty)
{
    const QString text = ControlText(ctl);
    // With bZeroIsEmpty only the exact text "0" counts as missing; "0.0" or " 0" do not.
    const bool missing = text.isEmpty() || (bZeroIsEmpty && text == QLatin1String("0"));
    // True means the field is missing and the message has been shown, so the caller can stop; the
    // focus moves to the field only when CanFocus allows it.
    if (!missing)
        return false;
    MsgInfo(sLabel.isEmpty() ? QStringLiteral("필수 입력사항을 입력하지 않았습니다.")
                             : QStringLiteral("[") + sLabel + QStringLiteral("]은(는) 필수 입력 사항입니다."),
            QStringLiteral("필수입력"));
    SetFocusEx(ctl, false);
    return true;
}
