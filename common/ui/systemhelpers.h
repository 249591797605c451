#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QWidget;

// Opens a file with the program the desktop associates with it. The caller
// makes sure the file exists; the outcome is not examined.
void ShellOpenFile(QWidget *frm, const QString &sFile);

// Asks for Hangul (true) or Latin (false) input in the window.
void SetHanMode(bool bHangul, QWidget *window);

// A database NULL (a null variant) as "", any other value as its text.
QString NullToStr(const QVariant &value);

// Index of the first checked button of an option group, 0 when none is.
// A gap in the group shows the error box and gives 0.
int GetSelOptionIdx(const QList<QAbstractButton *> &optArray);
