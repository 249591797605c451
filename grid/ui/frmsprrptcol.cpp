/*
 * Lets the user pick which visible columns of a grid a report uses, with the choices stored in the
 * window's layout file. SetParam lists the grid's visible columns, each item holding its column
 * number, ticks them all, and then applies any stored choices. cmdSave_Click writes "1" or "0" for
 * each column under the section gridname_RPTCOL, keyed by column number. m_changed tracks unsaved
 * ticks, and every way of closing without saving passes through reject and mayClose.
 */
#include "grid/ui/frmsprrptcol.h"

#include "grid/formini.h"
#include "grid/privateprofile.h"
#include "controls/spread/spreadgrid.h"
#include "common/msgbox.h"
#include "platform/userpaths.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

FrmSprRPTCol::FrmSprRPTCol(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FrmSprRPTCol"));
    setWindowTitle(QStringLiteral("보고서용 컬럼설정"));

    chkAll = new QCheckBox(QStringLiteral("전체(&A)"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    cmdSave = new QPushButton(QStringLiteral("저장(&S)"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("닫기(&C)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    QFont listFont(QStringLiteral("굴림"));
    listFont.setPointSizeF(9.75);
    List1->setFont(listFont);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkAll);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(List1);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
    List1->setFixedSize(260, 300);

    connect(cmdSave, &QPushButton::clicked, this, &FrmSprRPTCol::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &FrmSprRPTCol::reject);
    connect(chkAll, &QCheckBox::clicked, this, &FrmSprRPTCol::chkAll_Click);
    // Only the user's ticks count as a change, not those SetParam makes.
    connect(List1, &QListWidget::itemChanged, this, [this] {
        if (isVisible())
            m_changed = true;
    });
}

QString FrmSprRPTCol::iniPath() const
{
    // Empty when there is no window; then no stored choices are read, and saving reports the
    // access error.
    return m_frm ? FormIniPath(m_frm->objectName()) : QString();
}

void FrmSprRPTCol::SetParam(QWidget *Frm, spread::SpreadGrid *sp)
{
    m_frm = Frm;
    m_sp = sp;
    List1->clear();
    if (!sp)
        return;
    const spread::SpreadModel *m = sp->sheet();
    for (int c = 1; c <= m->maxCols(); ++c) {
        if (m->colHidden(c))
            continue;
        // The header row 0's display text names the item. Hidden columns get no item, so any value
        // stored for them stays untouched.
        auto *item = new QListWidgetItem(m->headerDisplayText(c, 0), List1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, c);
        item->setCheckState(Qt::Checked);
    }
    const QString path = iniPath();
    // Without a stored file, every listed column stays ticked.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QString section = sp->objectName() + QStringLiteral("_RPTCOL");
    for (int i = 0; i < List1->count(); ++i) {
        QListWidgetItem *item = List1->item(i);
        // A column without a stored choice is new and starts ticked.
        const QString v = privateprofile::getString(path, section, item->data(Qt::UserRole).toString(),
                                                    QStringLiteral("1"), 1);
        item->setCheckState(v == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    }
}

void FrmSprRPTCol::cmdSave_Click()
{
    const QString path = iniPath();
    // The layout folder is made first because writeString needs it to exist.
    bool ok = m_sp && !path.isEmpty() && platform::paths::makeFolders(FormIniFolder());
    const QString section = m_sp ? m_sp->objectName() + QStringLiteral("_RPTCOL") : QString();
    // Columns are written one at a time, and the loop stops at the first failed write; columns
    // already written stay written.
    for (int i = 0; ok && i < List1->count(); ++i) {
        const QListWidgetItem *item = List1->item(i);
        ok = privateprofile::writeString(path, section, item->data(Qt::UserRole).toString(),
                                         item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // On failure the dialog stays open with its ticks, so the user can try again or close.
    if (!ok) {
        ShowTrappedError({75, QStringLiteral("Path/File access error")}, QStringLiteral("cmdSave_Click"),
                         QStringLiteral("Form FrmSprRPTCol"));
        return;
    }
    MsgPlain(QStringLiteral("저장을 완료하였습니다."));
    m_changed = false;
    m_frm = nullptr;
    m_sp = nullptr;
    // accept does not pass through reject, and m_changed is already false, so no unsaved-changes
    // question follows.
    accept();
}

void FrmSprRPTCol::chkAll_Click(bool checked)
{
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_changed = true;
}

bool FrmSprRPTCol::mayClose()
{
    if (!m_changed)
        return true;
    // Only Yes closes with the changes unsaved; any other answer keeps the dialog open.
    return MsgPlain(QStringLiteral("수정된 내용이 저장되지 않았습니다. 그래도, 닫으시겠습니까?"),
                    platform::MsgIcon::Question, platform::MsgButtons::YesNo, 2)
           == platform::IdYes;
}

void FrmSprRPTCol::reject()
{
    // Escape and the close button both reach here, so declining keeps the dialog open with its
    // ticks.
    if (!mayClose())
        return;
    m_frm = nullptr;
    m_sp = nullptr;
    QDialog::reject();
}

void FrmSprRPTCol::closeEvent(QCloseEvent *event)
{
    // The close box goes the way of the close button.
    event->ignore();
    // reject does the closing itself, through QDialog::reject, when mayClose agrees.
    reject();
}

void FrmSprRPTCol::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on its screen after the base show.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
