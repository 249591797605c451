/*
 * Lets the user pick the caller-ID device kind and the COM ports of the two units, and stores the
 * choice through SeeIDSettings. The constructor lays out three radio buttons, two editable port
 * lists and the buttons, then fills the lists and checks the stored kind. OK closes the main
 * window's units when SetMainForm gave one, writes the ports and the kind, and accepts. done
 * forgets the main window on every way out, and eventFilter takes Enter and the arrow keys away
 * from the port lists.
 */
#include "callerid/ui/frmseeidoptions.h"

#include "callerid/seeidsettings.h"
#include "common/msgbox.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/systemhelpers.h"
#include "shell/ui/frmmain.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace callerid {

namespace {

const QString kNotUsed = QStringLiteral("사용안함");

// Where a picture of the device model would go: a plain labelled frame.
QFrame *devicePlaceholder(const QString &caption, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setFixedSize(twips::toPixels(2295), twips::toPixels(1335));
    auto *label = new QLabel(caption, frame);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(label);
    return frame;
}

} // namespace

FrmSeeIDOptions::FrmSeeIDOptions(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
    , cmdOK(new QPushButton(QStringLiteral("확인(&O)"), this))
    , cmdCancel(new QPushButton(QStringLiteral("취소(&C)"), this))
{
    setObjectName(QStringLiteral("FrmSeeIDOptions"));
    setWindowTitle(QStringLiteral("발신번호 표시기 포트설정"));
    setFixedSize(twips::toPixels(7845), twips::toPixels(4005));

    const QString captions[3] = {QStringLiteral("배달정보(1회선, B05)"), QStringLiteral("배달정보(2,4회선)"),
                                 QStringLiteral("포스피아(일체)")};
    auto *devices = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        // The three buttons share the dialog as parent, so Qt makes them exclusive; button i is
        // the one checked for stored kind i.
        optPort[i] = new QRadioButton(captions[i], this);
        optPort[i]->setObjectName(QStringLiteral("optPort%1").arg(i));
        devices->addWidget(optPort[i], 0, i);
        devices->addWidget(devicePlaceholder(captions[i], this), 1, i);
    }

    QFont listFont(QStringLiteral("Gulim"));
    listFont.setPointSizeF(9.75);
    const QString portCaptions[2] = {QStringLiteral("- 기본CID장치의 사용포트:"),
                                     QStringLiteral("- 확장CID장치의 사용포트:")};
    auto *ports = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        cmbCIDPortNo[i] = new QComboBox(this);
        cmbCIDPortNo[i]->setObjectName(QStringLiteral("cmbCIDPortNo%1").arg(i));
        cmbCIDPortNo[i]->setEditable(true);
        // NoInsert keeps typed text out of the item list; the typed text is still what OK stores.
        cmbCIDPortNo[i]->setInsertPolicy(QComboBox::NoInsert);
        cmbCIDPortNo[i]->setFont(listFont);
        cmbCIDPortNo[i]->setFixedWidth(twips::toPixels(1455));
        cmbCIDPortNo[i]->installEventFilter(this);
        ports->addWidget(new QLabel(portCaptions[i], this), i, 0);
        ports->addWidget(new QLabel(QStringLiteral("COM"), this), i, 1, Qt::AlignRight);
        ports->addWidget(cmbCIDPortNo[i], i, 2);
    }
    ports->addWidget(new QLabel(QStringLiteral("(CID장치 2개 사용시)"), this), 2, 0);
    ports->setColumnStretch(3, 1);

    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With neither button auto-default, Enter in the dialog presses no button.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto *bottom = new QHBoxLayout;
    bottom->addLayout(ports, 1);
    bottom->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("장치종류:"), this));
    layout->addLayout(devices);
    layout->addLayout(bottom);

    connect(cmdOK, &QPushButton::clicked, this, &FrmSeeIDOptions::cmdOK_Click);
    // QDialog already answers Esc with reject().
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_main = nullptr;
    FillPortLists();
    const int kind = SeeIDSettings::deviceKind();
    // A kind outside the three (only a hand-edited file holds one) selects
    // none, and OK then stores 0.
    if (kind >= 0 && kind < 3)
        optPort[kind]->setChecked(true);
}

void FrmSeeIDOptions::FillPortLists()
{
    // The dialog's own defaults: the extension unit shows 2 here, although
    // the units themselves take a missing key as "not used".
    const QString defaults[2] = {QStringLiteral("1"), QStringLiteral("2")};
    for (int i = 0; i < 2; ++i) {
        QComboBox *list = cmbCIDPortNo[i];
        // Cleared first, so a second call does not add the 21 items again.
        list->clear();
        list->addItem(kNotUsed);
        for (int port = 1; port <= 20; ++port)
            list->addItem(QString::number(port));
        // setCurrentText on an editable box sets its text even when no item matches, so a stored
        // "0" shows as "0", not "사용안함".
        list->setCurrentText(SeeIDSettings::storedPortText(i).value_or(defaults[i]));
    }
}

void FrmSeeIDOptions::cmdOK_Click()
{
    // The units are closed before the new choice is stored; nothing here opens them again.
    if (m_main)
        m_main->CloseSeeID();
    // storePort keeps only the leading number: "사용안함" is stored as "0", "7" as "7".
    for (int i = 0; i < 2; ++i)
        SeeIDSettings::storePort(i, cmbCIDPortNo[i]->currentText());
    SeeIDSettings::storeDeviceKind(GetSelOptionIdx({optPort[0], optPort[1], optPort[2]}));
    MsgPlain(QStringLiteral("발신기TYPE을 바꾸셨다면 프로그램을 다시 시작해 주십시요"));
    accept();
}

void FrmSeeIDOptions::done(int result)
{
    // Cleared on accept, reject and Esc alike, so a later OK only closes the units of a window set
    // again with SetMainForm.
    m_main = nullptr;
    QDialog::done(result);
}

bool FrmSeeIDOptions::eventFilter(QObject *watched, QEvent *event)
{
    // Only events sent to the two port lists are looked at; all others go on to QDialog.
    if (watched == cmbCIDPortNo[0] || watched == cmbCIDPortNo[1]) {
        if (event->type() == QEvent::FocusIn) {
            SelectAllText();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // These keys are handed to KeyToTab and consumed, so the box neither steps through its
            // items on Up or Down nor passes Enter on.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down || key == Qt::Key_Up) {
                KeyToTab(key);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace callerid
