#pragma once

#include "platform/messagebox.h"

#include <QString>

// The four standard boxes and the trapped-error box every window uses.
// They go through platform::messageBoxes(), so tests can answer them.

constexpr int vbYes = 6;
constexpr int vbNo = 7;

void MsgInfo(const QString &sMsg, const QString &sTitle = QString());
void MsgWarning(const QString &sMsg, const QString &sTitle = QString());
// 6 for Yes, 7 for No.
int MsgQuestion(const QString &sMsg, const QString &sTitle = QString(), bool bDefaultYes = true);
// Shown inside an error handler: the text, then the error's number and description.
bool MsgError(const QString &sMsg, long errNumber = 0, const QString &errDescription = QString());

// The error a handler is dealing with.
struct TrappedError {
    long number = 0;
    QString description;
};

// "Error n (description) in procedure P of <where>", where is e.g. "Module modMain".
QString TrappedErrorText(const TrappedError &err, const QString &procedure, const QString &where);
// Shows that text with only OK, no icon and the application title; none
// for an error whose cause has told it already (see SetTrappedErrorTold).
void ShowTrappedError(const TrappedError &err, const QString &procedure, const QString &where);
// Which errors their cause's box has told already (a read that raised
// after the box of a lost connection): the database layer says.
void SetTrappedErrorTold(bool (*told)(const TrappedError &err));

// A box with the application title "Vadidezu", for boxes the code gives no title.
int MsgPlain(const QString &text, platform::MsgIcon icon = platform::MsgIcon::None,
             platform::MsgButtons buttons = platform::MsgButtons::Ok, int defaultButton = 1);
