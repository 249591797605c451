/*
 * Shows the received-number log held by SeeIDCalls in a read-only text box. It starts with the
 * whole log text and then appends each piece logAppended hands over, so the window holds no log of
 * its own and can be hidden or rebuilt without loss.
 */
#include "callerid/ui/frmseeidlist.h"

#include "callerid/calls.h"
#include "callerid/ui/keptwindow.h"
#include "common/ui/formlayout.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace callerid {

FrmSeeidList::FrmSeeidList(SeeIDCalls &calls, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , txtMsg(new QPlainTextEdit(this))
    , m_calls(calls)
{
    setObjectName(QStringLiteral("FrmSeeidList"));
    setWindowTitle(QStringLiteral("수신번호 내역"));
    resize(twips::toPixels(6975), twips::toPixels(8595));
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setReadOnly(true);
    txtMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtMsg);
    if (owner) {
        const QRect o = owner->frameGeometry();
        move(o.center() - QPoint(width() / 2, height() / 2));
    }
    // The existing text is shown before the signal is connected, so nothing appears twice.
    appendShown(m_calls.logText());
    connect(&m_calls, &SeeIDCalls::logAppended, this, &FrmSeeidList::appendShown);
}

void FrmSeeidList::AddMsg(const QString &sMsg)
{
    m_calls.AddMsg(sMsg);
}

void FrmSeeidList::appendShown(const QString &text)
{
    // The log keeps CR LF; the box shows plain lines.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Moving to the end first keeps new text at the end even after a click elsewhere; the second
    // move scrolls to it.
    txtMsg->moveCursor(QTextCursor::End);
    txtMsg->insertPlainText(shown);
    txtMsg->moveCursor(QTextCursor::End);
}

void FrmSeeidList::closeEvent(QCloseEvent *event)
{
    if (HideInsteadOfClosing(this, event))
        return;
    QWidget::closeEvent(event);
}

void FrmSeeidList::changeEvent(QEvent *event)
{
    RestoreIfActivatedMinimised(this, event);
    QWidget::changeEvent(event);
}

} // namespace callerid
