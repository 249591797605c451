/*
 * A modal find dialog over a grid. The caller gives the grid and the column bounds through
 * SetFormInit. Each click on the find button sends FindNextInSpread a request built from the
 * fields and the grid's active cell, and a hit becomes the active cell. The text, direction and
 * whole-cell box live in one function-static record that the constructor reads and done writes, so
 * each later dialog of the run opens with the last choices.
 */
#include "grid/ui/frmfindinspread.h"

#include "grid/findinspread.h"
#include "controls/spread/spreadgrid.h"
#include "common/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by every dialog of the run; ResetRemembered puts back empty text, direction index 0 (by
// rows) and whole-cell off.
struct Remembered {
    QString text;
    int direction = 0;
    bool wholeCell = false;
};

Remembered &remembered()
{
    static Remembered r;
    return r;
}

} // namespace

FrmFindInSpread::FrmFindInSpread(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FrmFindInSpread"));
    setWindowTitle(QStringLiteral("찾기"));

    txtFindWd = new QLineEdit(this);
    txtFindWd->setObjectName(QStringLiteral("txtFindWd"));
    txtFindWd->installEventFilter(this);
    cboFindDir = new QComboBox(this);
    cboFindDir->setObjectName(QStringLiteral("cboFindDir"));
    cboFindDir->addItems({QStringLiteral("행(가로방향)"), QStringLiteral("열(세로방향)")});
    chkSameAll = new QCheckBox(QStringLiteral("완전일치(&A)"), this);
    chkSameAll->setObjectName(QStringLiteral("chkSameAll"));
    cmdFind = new QPushButton(QStringLiteral("다음 찾기(&N)"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("닫기(&C)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto *lblText = new QLabel(QStringLiteral("찾을 내용(&F):"), this);
    lblText->setBuddy(txtFindWd);
    auto *lblDir = new QLabel(QStringLiteral("검색 방향(&D):"), this);
    lblDir->setBuddy(cboFindDir);

    auto *fields = new QGridLayout;
    fields->addWidget(lblText, 0, 0);
    fields->addWidget(txtFindWd, 0, 1);
    fields->addWidget(lblDir, 1, 0);
    fields->addWidget(cboFindDir, 1, 1);
    fields->addWidget(chkSameAll, 2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdFind);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    auto *top = new QHBoxLayout(this);
    top->addLayout(fields, 1);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
    txtFindWd->setMinimumWidth(220);

    connect(cmdFind, &QPushButton::clicked, this, &FrmFindInSpread::cmdFind_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    txtFindWd->setText(remembered().text);
    cboFindDir->setCurrentIndex(remembered().direction);
    chkSameAll->setChecked(remembered().wholeCell);
}

void FrmFindInSpread::SetFormInit(spread::SpreadGrid *sp, int MinCol, int MaxCol)
{
    m_sp = sp;
    // A MinCol of -1 gives 0, and any other bound is kept one lower: MinCol 3 gives a start of 2.
    // A MaxCol of -1 takes the grid's column count, or 0 without a grid.
    m_startCol = MinCol == -1 ? 0 : MinCol - 1;
    m_endCol = MaxCol == -1 ? (sp ? sp->sheet()->maxCols() : 0) : MaxCol;
}

void FrmFindInSpread::ResetRemembered()
{
    remembered() = Remembered{};
}

void FrmFindInSpread::done(int result)
{
    // done runs on every way out (the close button, Escape and the close box), so the entries are
    // kept however the dialog ends. Clearing m_sp keeps a later find from reaching the grid.
    remembered() = Remembered{txtFindWd->text(), cboFindDir->currentIndex(), chkSameAll->isChecked()};
    m_sp = nullptr;
    QDialog::done(result);
}

bool FrmFindInSpread::eventFilter(QObject *watched, QEvent *event)
{
    // Taking the focus selects the whole text, however the focus came.
    if (watched == txtFindWd && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtFindWd, [e = txtFindWd] { e->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

void FrmFindInSpread::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void FrmFindInSpread::cmdFind_Click()
{
    // m_sp is a QPointer, so it is also null when the grid has been destroyed since SetFormInit.
    if (!m_sp)
        return;
    FindInSpreadRequest req;
    req.text = txtFindWd->text();
    req.byColumns = cboFindDir->currentIndex() == 1;
    req.wholeCell = chkSameAll->isChecked();
    req.startCol = m_startCol;
    req.endCol = m_endCol;
    req.activeCol = m_sp->activeCol();
    req.activeRow = m_sp->activeRow();
    const auto found = FindNextInSpread(*m_sp->sheet(), req);
    // A hit on the active cell itself counts as no further match.
    if (!found || (found->col == req.activeCol && found->row == req.activeRow)) {
        MsgInfo(QStringLiteral("일치하는 데이터가 없습니다."), QStringLiteral("검색실패"));
        return;
    }
    m_sp->setActiveCell(found->col, found->row);
    // The found row is scrolled to the top of the view.
    m_sp->setTopRow(found->row);
}
