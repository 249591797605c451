#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Completes a zip code and address through the zip-code search window.

// Searches for sText: one match is taken at once, several are offered in the
// window, none gives "해당 주소를 찾을 수 없습니다.". True with sZip and sAddr
// set when an address was picked; otherwise both stay as they were.
bool SearchZipCode(const QString &sText, QString &sZip, QString &sAddr);

// The text the zip field searches with: six digits become "###-###".
QString ZipSearchText(const QString &sZip);
// The zip button of the edit dialogs: searches with the zip field's text; on
// a pick fills both fields and moves on to ctlNext, else focuses the zip field.
void InputZipCode(QLineEdit *txtZip, QLineEdit *txtAddr, QWidget *ctlNext);
