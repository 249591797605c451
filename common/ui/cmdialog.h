#pragma once

#include <QString>

class QWidget;

// The open-file and colour choosers of the background commands. The folder
// of the last chosen file is remembered for the rest of the run.

// The chosen file, or "" when the user cancelled. sFilter in the desktop's
// "Name|*.a;*.b" form; empty gives the picture filter.
QString CMDialogOpen(QWidget *parent, const QString &sTitle, const QString &sFileName, const QString &sFilter);
// The chosen colour value (red + 256 green + 65536 blue), or -1 when cancelled.
long CMDialogColor(QWidget *parent, const QString &sTitle, long lColor);

// "Pictures (*.bmp;*.jpg)|*.bmp;*.jpg" as Qt writes it: "Pictures (*.bmp *.jpg)".
QString QtFileFilter(const QString &sFilter);

// Tests start from a fresh run.
void ResetCMDialogFolder();
