/*
 * Fills a zip code and address from the zip-code search window. InputZipCode makes the typed zip
 * into search text with ZipSearchText. SearchZipCode gets a picker from NewZipcodePicker and acts
 * on its InitForm result. Only a pick writes both line edits before focus moves on.
 */
#include "common/ui/zipcodeinput.h"

#include "common/ui/controlhelpers.h"
#include "common/msgbox.h"
#include "common/zipcodepicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>

namespace {

// A modal dialog owns the picker; over the main window (an MDI child is the
// active one there) the picker has no owner.
QWidget *pickerOwner()
{
    QWidget *active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    // An active window holding an MDI area with an active subwindow is taken as the main window,
    // so the picker gets no owner.
    if (auto *area = active->findChild<QMdiArea *>(); area && area->activeSubWindow())
        return nullptr;
    return active;
}

} // namespace

bool SearchZipCode(const QString &sText, QString &sZip, QString &sAddr)
{
    QWidget *owner = pickerOwner();
    std::unique_ptr<ZipcodePicker> picker = NewZipcodePicker();
    // Without an installed picker, debug builds assert and release builds return false, leaving
    // sZip and sAddr untouched.
    Q_ASSERT_X(picker, "SearchZipCode", "no zip-code window installed");
    if (!picker)
        return false;

    switch (picker->InitForm(sText)) {
    case ZipcodePicker::NotFound:
        MsgPlain(QStringLiteral("해당 주소를 찾을 수 없습니다."), platform::MsgIcon::Information);
        return false;
    case ZipcodePicker::NotRead:
        return false; // its box has told it

    case ZipcodePicker::OneFound:
        break;
    // PickNeeded, and any other value, shows the window. Closing it without a pick leaves Post
    // empty, which gives false.
    default:
        picker->ShowModal(owner);
        if (picker->Post().isEmpty())
            return false;
        break;
    }
    sZip = picker->Post();
    sAddr = picker->Addr();
    return true;
}

QString ZipSearchText(const QString &sZip)
{
    // "123456" becomes "123-456", while "12345" and "12a456" are returned as given.
    if (sZip.size() != 6)
        return sZip;
    for (QChar c : sZip)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return sZip;
    return sZip.left(3) + QLatin1Char('-') + sZip.right(3);
}

void InputZipCode(QLineEdit *txtZip, QLineEdit *txtAddr, QWidget *ctlNext)
{
    QString zip, addr;
    if (SearchZipCode(ZipSearchText(txtZip->text()), zip, addr)) {
        txtZip->setText(zip);
        txtAddr->setText(addr);
        SetFocusEx(ctlNext, false);
    } else {
        SetFocusEx(txtZip, false);
    }
}
