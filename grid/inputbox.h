#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one-line input box of the grid menu. Cancel gives the empty text, as
// it always did, so callers cannot tell Cancel from an emptied answer.
struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

QString InputBox(QWidget *parent, const QString &sPrompt, const QString &sTitle, const QString &sDefault);

// Tests answer the box instead of a user; an empty function restores the
// real box.
using InputBoxAnswerer = std::function<QString(const InputBoxRequest &)>;
void SetInputBoxAnswerer(InputBoxAnswerer answerer);
