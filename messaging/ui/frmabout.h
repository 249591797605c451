#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace messaging {

class SysInfoStarter;

// The about box: the program's title, version and what it is for, and a
// button that starts the desktop's system-information program.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const QString &appTitle, int major, int minor, int revision, QWidget *owner = nullptr);
    ~frmAbout() override;

    // "버전 1.1.99": the numbers as they are, without leading zeros.
    static QString versionText(int major, int minor, int revision);
    static QString descriptionText();

    // Tests replace the lookup of the system-information program.
    void setSysInfoStarter(std::unique_ptr<SysInfoStarter> starter);

    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QPushButton *cmdOK;
    QPushButton *cmdSysInfo;

private:
    std::unique_ptr<SysInfoStarter> m_sysInfo;
};

} // namespace messaging
