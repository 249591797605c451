/*
 * Thin wrappers that open a file with its desktop program, switch a window's input mode, read a
 * null variant as empty text and find the checked button of an option group.
 */
#include "common/ui/systemhelpers.h"

#include "platform/desktopopener.h"
#include "platform/inputmode.h"
#include "common/msgbox.h"

#include <QAbstractButton>

void ShellOpenFile(QWidget *, const QString &sFile)
{
    platform::desktopOpener().openFile(sFile);
}

void SetHanMode(bool bHangul, QWidget *window)
{
    platform::inputmode::setHangul(window, bHangul);
}

QString NullToStr(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

int GetSelOptionIdx(const QList<QAbstractButton *> &optArray)
{
    for (int i = 0; i < optArray.size(); ++i) {
        // A null entry ends the scan with the error box and 0, even when a later button is
        // checked.
        if (!optArray.at(i)) {
            ShowTrappedError({340, QStringLiteral("Control array element '%1' doesn't exist").arg(i)},
                             QStringLiteral("GetSelOptionIdx"), QStringLiteral("Module modOptionBtn"));
            return 0;
        }
        if (optArray.at(i)->isChecked())
            return i;
    }
    return 0;
}
