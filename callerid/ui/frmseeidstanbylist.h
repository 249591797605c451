#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace callerid {

class SeeIDCalls;

// "수신전화 처리대기": the calls waiting for the order screen, oldest first.
// Created hidden; no menu shows it. Closing it by hand only hides it; when
// it is unloaded it keeps its place for the next run (settings of
// g_sAppTitle, "환경설정", "발신번호대기창x"/"발신번호대기창y", twips).
class FrmSeeIDStanbyList : public QWidget {
    Q_OBJECT
public:
    explicit FrmSeeIDStanbyList(SeeIDCalls &calls, QWidget *owner = nullptr);

    void AddStanbyTelno(const QString &telNum);
    QString PopStanbyTelno();

    // The help text under the program's folder.
    static QString HelpFilePath();

    QLabel *SSPanel1;
    QListWidget *List1;
    QPushButton *btnAllList;
    QPushButton *cmdHelp;
    QPushButton *btnDel;
    QPushButton *btnAllDel;
    QPushButton *Command1;

signals:
    // btnAllList: the log window is wanted, not modal.
    void logWanted();
    // The window is being unloaded (not merely hidden).
    void unloading();

private:
    void fillList();
    void btnDel_Click();
    void cmdHelp_Click();
    void Command1_Click();

    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

    SeeIDCalls &m_calls;
    QString m_helpFile;
};

} // namespace callerid
