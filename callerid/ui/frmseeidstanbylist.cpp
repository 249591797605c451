/*
 * Shows the calls waiting in the SeeIDCalls queue and lets the user delete some or all of them.
 * The list is rebuilt only from the queue, at start and on every queueChanged, while deletions and
 * clearing act on the queue, never on the list. The window's position is kept in the settings
 * across runs, and its help button opens a text file beside the program.
 */
#include "callerid/ui/frmseeidstanbylist.h"

#include "callerid/calls.h"
#include "callerid/ui/keptwindow.h"
#include "common/appstate.h"
#include "common/msgbox.h"
#include "common/ui/controlhelpers.h"
#include "common/ui/formlayout.h"
#include "common/ui/systemhelpers.h"
#include "grid/inputbox.h"
#include "platform/settingsstore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace callerid {

namespace {

const QString kSection = QStringLiteral("환경설정");
const QString kKeyX = QStringLiteral("발신번호대기창x");
const QString kKeyY = QStringLiteral("발신번호대기창y");

// A stored coordinate; anything not a number counts as "none stored".
int storedTwips(const QString &key)
{
    bool ok = false;
    // The default "-1" and any text that is not an integer both give -1, which the constructor
    // treats as no stored position.
    const int value = platform::settings::get(g_sAppTitle, kSection, key, QStringLiteral("-1")).trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

FrmSeeIDStanbyList::FrmSeeIDStanbyList(SeeIDCalls &calls, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , SSPanel1(new QLabel(QStringLiteral("수신전화 처리대기 목록"), this))
    , List1(new QListWidget(this))
    , btnAllList(new QPushButton(QStringLiteral("전체수신List"), this))
    , cmdHelp(new QPushButton(QStringLiteral("?"), this))
    , btnDel(new QPushButton(QStringLiteral("삭제(&E)"), this))
    , btnAllDel(new QPushButton(QStringLiteral("전체삭제(&A)"), this))
    , Command1(new QPushButton(QStringLiteral("T"), this))
    , m_calls(calls)
{
    setObjectName(QStringLiteral("FrmSeeIDStanbyList"));
    setWindowTitle(QStringLiteral("수신전화 처리대기"));
    setFixedSize(twips::toPixels(4845), twips::toPixels(4935));

    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setAlignment(Qt::AlignCenter);
    SetTitleStyle(SSPanel1);
    SSPanel1->setFixedHeight(twips::toPixels(495));
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont listFont(QStringLiteral("Gulim"));
    listFont.setPointSize(12);
    List1->setFont(listFont);
    btnAllList->setObjectName(QStringLiteral("btnAllList"));
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setFixedWidth(twips::toPixels(375));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnAllDel->setObjectName(QStringLiteral("btnAllDel"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFixedSize(twips::toPixels(255), twips::toPixels(255));
    // Command1 stays hidden; when pressed it queues a typed line, offering a sample number.
    Command1->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAllList);
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(btnDel);
    buttons->addWidget(btnAllDel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(SSPanel1);
    layout->addWidget(List1, 1);
    layout->addLayout(buttons);

    // Where the window stood when the last run ended, when it was anywhere.
    const int x = storedTwips(kKeyX);
    const int y = storedTwips(kKeyY);
    // Both must be above 0: a stored 0, a negative value or a missing key leaves the window where
    // Qt places it.
    if (x > 0 && y > 0)
        move(twips::toPixels(x), twips::toPixels(y));

    m_helpFile = HelpFilePath();
    // Shown only when the help file exists at this moment.
    cmdHelp->setVisible(QFileInfo::exists(m_helpFile));

    connect(btnAllList, &QPushButton::clicked, this, &FrmSeeIDStanbyList::logWanted);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmSeeIDStanbyList::cmdHelp_Click);
    connect(btnDel, &QPushButton::clicked, this, &FrmSeeIDStanbyList::btnDel_Click);
    // Clearing all goes straight to the queue; the list itself changes only when queueChanged
    // calls fillList.
    connect(btnAllDel, &QPushButton::clicked, &m_calls, &SeeIDCalls::clearQueue);
    connect(Command1, &QPushButton::clicked, this, &FrmSeeIDStanbyList::Command1_Click);
    connect(&m_calls, &SeeIDCalls::queueChanged, this, &FrmSeeIDStanbyList::fillList);
    fillList();
}

QString FrmSeeIDStanbyList::HelpFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doc/발신번호안내.txt"));
}

void FrmSeeIDStanbyList::AddStanbyTelno(const QString &telNum)
{
    m_calls.AddStanbyTelno(telNum);
}

QString FrmSeeIDStanbyList::PopStanbyTelno()
{
    return m_calls.PopStanbyTelno();
}

void FrmSeeIDStanbyList::fillList()
{
    // Rebuilt whole, so any selection is lost on each queue change; row i is queue line i.
    List1->clear();
    List1->addItems(m_calls.queue());
}

void FrmSeeIDStanbyList::btnDel_Click()
{
    // Rows are gathered in ascending order and are the queue's own indices, since the list mirrors
    // queue() line for line.
    QList<int> rows;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected())
            rows.append(i);
    if (rows.isEmpty()) {
        MsgPlain(QStringLiteral("삭제할 항목을 선택해 주세요."), platform::MsgIcon::Information);
        return;
    }
    // All selected rows go to the queue in one call; the list itself is only rebuilt by fillList.
    m_calls.removeQueueLines(rows);
}

void FrmSeeIDStanbyList::cmdHelp_Click()
{
    // Checked again because the file may have gone since the button was shown; the box names the
    // path that was looked for.
    if (!QFileInfo::exists(m_helpFile)) {
        MsgInfo(QStringLiteral("도움말 파일을 찾을 수 없습니다.") + QStringLiteral("\r\n") + m_helpFile);
        return;
    }
    ShellOpenFile(this, m_helpFile);
}

void FrmSeeIDStanbyList::Command1_Click()
{
    const QString line = InputBox(this, QStringLiteral("string"), QStringLiteral("test"), QStringLiteral("010-1234-5678"));
    // Cancel answers "", which would only queue a call without a number.
    if (!line.isEmpty())
        m_calls.addQueueLine(line);
}

void FrmSeeIDStanbyList::closeEvent(QCloseEvent *event)
{
    // A close that only hides the window saves no position and does not raise unloading.
    if (HideInsteadOfClosing(this, event))
        return;
    const QPoint at = pos();
    // Saved only when it would be read back, with both coordinates above 0, and not while
    // minimised; written as whole twips.
    if (!isMinimized() && at.x() > 0 && at.y() > 0) {
        platform::settings::set(g_sAppTitle, kSection, kKeyX, QString::number(twips::fromPixels(at.x()), 'f', 0));
        platform::settings::set(g_sAppTitle, kSection, kKeyY, QString::number(twips::fromPixels(at.y()), 'f', 0));
    }
    // unloading is raised after the position is written and before the widget's own close
    // handling.
    emit unloading();
    QWidget::closeEvent(event);
}

void FrmSeeIDStanbyList::changeEvent(QEvent *event)
{
    // The helper runs before the base handler sees the change.
    RestoreIfActivatedMinimised(this, event);
    QWidget::changeEvent(event);
}

} // namespace callerid
