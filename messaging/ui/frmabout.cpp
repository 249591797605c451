/*
 * Builds the fixed-size about box: the icon, a blue title and the version above a framed
 * description, then an etched rule and two buttons. The system-information button goes through the
 * SysInfoStarter the box owns, which a test may replace with one whose lookups are prepared.
 */
#include "messaging/ui/frmabout.h"

#include "messaging/sysinfo.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace messaging {

frmAbout::frmAbout(const QString &appTitle, int major, int minor, int revision, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint),
      m_sysInfo(std::make_unique<SysInfoStarter>())
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(appTitle + QStringLiteral(" 정보"));

    auto *picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    // The application icon, which Main sets before any window opens, drawn at 32 by 32.
    picIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    lblTitle = new QLabel(appTitle, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(QStringLiteral("굴림"), 12);
    lblTitle->setFont(titleFont);
    lblTitle->setStyleSheet(QStringLiteral("color: #0000ff;"));

    lblVersion = new QLabel(versionText(major, minor, revision), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setFrameShape(QFrame::Box);
    // The label breaks lines at LF; the text itself keeps its CR LF.
    lblDescription->setText(QString(descriptionText()).remove(QLatin1Char('\r')));
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room between the text and its frame on every side.
    lblDescription->setMargin(12);
    lblDescription->setMinimumHeight(90);

    // Line1(0) and Line1(1): an etched rule.
    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    cmdOK = new QPushButton(QStringLiteral("확인"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, and the system-information button never takes over the default
    // when it is focused, so Enter always closes the box.
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("시스템 정보(&S)..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);

    auto *heading = new QVBoxLayout;
    heading->addWidget(lblTitle);
    heading->addWidget(lblVersion);
    auto *top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addLayout(heading, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblDescription);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    // SetFixedSize pins the box to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Esc rejects, which closes the box as the OK button does.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // The lambda reads m_sysInfo at click time, so a starter installed later with
    // setSysInfoStarter is the one used.
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { m_sysInfo->StartSysInfo(); });
}

// Defined here, where SysInfoStarter is a complete type, as the deleter of its unique_ptr
// requires.
frmAbout::~frmAbout() = default;

QString frmAbout::versionText(int major, int minor, int revision)
{
    return QStringLiteral("버전 %1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString frmAbout::descriptionText()
{
    // The leading blank lines and the indents are part of the text as the label shows it.
    return QStringLiteral("\r\n\r\n    이 프로그램은 휴대폰으로 메시지전송을\r\n\r\n    목적으로 Keltrov에서 제작한 프로그램입니다.");
}

void frmAbout::setSysInfoStarter(std::unique_ptr<SysInfoStarter> starter)
{
    m_sysInfo = std::move(starter);
}

} // namespace messaging
