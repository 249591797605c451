#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace callerid {

class SeeIDCalls;

// "수신번호 내역": the received-number log of the run, read-only. Closing it
// by hand only hides it; unloading it loses nothing, the log stays in calls.
class FrmSeeidList : public QWidget {
    Q_OBJECT
public:
    explicit FrmSeeidList(SeeIDCalls &calls, QWidget *owner = nullptr);

    // Appends sMsg as a line of the log.
    void AddMsg(const QString &sMsg);

    QPlainTextEdit *txtMsg;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void appendShown(const QString &text);

    SeeIDCalls &m_calls;
};

} // namespace callerid
