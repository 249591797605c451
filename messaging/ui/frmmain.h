#pragma once

#include "messaging/messagetype.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QDateEdit;
class QIODevice;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace messaging {

class FrmSyncTime;
struct FileReadResult;
class MessageSender;

// The send window: message, recipients, sender number, scheduled time, and
// the send. The sending itself is MessageSender's; this window reads the
// fields, runs the checks' questions and shows the results.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    static QString caption();

    // Popup menu entries, by their command.
    enum MenuCommand { UserInfo = 1, TransResult, ChargeInfo, About, MakerHome, CancelAutoLogin, AddToMine, Exit };
    // The menu as it would pop up now (entry 6 only while automatic login is on).
    std::unique_ptr<QMenu> buildMenu();
    void runMenuCommand(int command);

    // Paths as the file system names them.
    void ReadTelNoFromFile(const QByteArray &path);
    void ReadMsgFromFile(const QByteArray &path);
    void ReadMsgFromFile(QIODevice &file);
    QString SelectFaxFile(const QString &current);
    void AddMyMsg(const QString &text);

    void optType_Click(int index);
    void cmdSubmit_Click();
    void cmdTypeSubProc_Click();
    void Form_Activate();

    MessageType selectedType() const { return m_type; }
    QStringList recipients() const;
    MessageSender &sender() { return *m_sender; }

    QPlainTextEdit *txtText;
    QPushButton *cmdMenu;
    QPushButton *cmdTypeSubProc;
    QLabel *lblCountByte;
    QLabel *lblLimit;
    QPushButton *optType[3];
    QLabel *lblCountTelNo;
    QLineEdit *txtDestAddr;
    QListWidget *lstTelNo;
    QLineEdit *txtCallback;
    QCheckBox *chkReserve;
    QDateEdit *DTPicker1;
    QLineEdit *TxtTime[2];
    QSpinBox *UpDown1[2];
    QPushButton *cmdSubmit;
    QPushButton *cmdClose;

    static inline const QString kNumberPlaceholder = QStringLiteral("여기에 번호입력");

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void txtText_Change();
    void addPendingNumber();
    void refreshCount();
    void removeSelectedNumber();
    bool checkTimeBox(int index);
    void showMsgFile(const FileReadResult &result);
    void chkReserve_Click();
    void openPage(int command);

    MessageType m_type = MessageType::Text;
    bool m_bFirstActivate = false;
    bool m_changingText = false;
    bool m_sending = false;
    int m_refusedTimeBox = -1; // the time box whose value was just refused
    std::unique_ptr<MessageSender> m_sender;
    std::unique_ptr<FrmSyncTime> m_sync;
};

} // namespace messaging
