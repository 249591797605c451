/*
 * The send window: a message of the current type, a list of recipient numbers, a sender number and
 * an optional scheduled date and time, sent through the MessageSender the window owns. Form_Load
 * resets the controls, and the first show after it runs Form_Activate once, which applies the
 * partner status, starts a clock sync, loads the command-line files and picks voice or fax. The
 * event filter gives each entry field its key and focus rules: the recipient box adds its number
 * when it is left or on Enter, and the time boxes are range-checked. cmdSubmit_Click runs its
 * checks in a fixed order and sends only when every one passes.
 */
#include "messaging/ui/frmmain.h"

#include "messaging/bytetext.h"
#include "messaging/frmsynctime.h"
#include "messaging/inputfiles.h"
#include "messaging/loginsettings.h"
#include "messaging/messagesender.h"
#include "messaging/messagestore.h"
#include "messaging/modmain.h"
#include "messaging/sendchecks.h"
#include "messaging/ui/frmabout.h"
#include "messaging/ui/frmrecentmsgs.h"
#include "messaging/ui/servicepageopener.h"
#include "messaging/ui/textboxtext.h"
#include "platform/clock.h"
#include "platform/commondialogs.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace messaging {
namespace {

void info(const QString &text, const QString &title = kAppTitle)
{
    // Shows an information box under the program's title unless another title is given.
    platform::messageBoxes().show({title, text, platform::MsgIcon::Information});
}

bool isDigitOrBackspace(const QKeyEvent *key)
{
    // Backspace is matched by its key code; a digit must be a single ASCII 0 to 9, so digits of
    // other scripts are refused.
    if (key->key() == Qt::Key_Backspace)
        return true;
    const QString t = key->text();
    return t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9';
}

bool typesCharacter(const QKeyEvent *key)
{
    const QString t = key->text();
    // True for keys that enter a printable character; arrows, Delete and other keys with empty or
    // non-printable text return false and so pass the digit filters.
    return !t.isEmpty() && t.at(0).isPrint();
}

QFont boldSystemFont(int points)
{
    // Bold 굴림 at the given point size, used for the type buttons, the send and close buttons and
    // the type's side button.
    QFont f(QStringLiteral("굴림"), points);
    f.setBold(true);
    return f;
}

} // namespace

QString frmMain::caption()
{
    // Minor is padded to two digits and the revision is left out: major 1 and minor 1 give
    // "<title> v1.01".
    return kAppTitle + QStringLiteral(" v") + QString::number(kVersionMajor) + u'.'
           + QStringLiteral("%1").arg(kVersionMinor, 2, 10, QLatin1Char('0'));
}

frmMain::frmMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), m_sender(std::make_unique<MessageSender>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    buildControls();
    Form_Load();
    // At least 194 by 475: a smaller size hint is grown to that size, and a larger one is kept.
    setFixedSize(sizeHint().expandedTo(QSize(194, 475)));
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    auto *top = new QVBoxLayout(this);

    txtText = new QPlainTextEdit(this);
    txtText->setFrameShape(QFrame::NoFrame);
    txtText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FEF9F1; }"));
    top->addWidget(txtText, 1);

    auto *row1 = new QHBoxLayout;
    cmdMenu = new QPushButton(QStringLiteral("메뉴"), this);
    cmdTypeSubProc = new QPushButton(QStringLiteral("문자함"), this);
    lblCountByte = new QLabel(QStringLiteral("0"), this);
    lblCountByte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblLimit = new QLabel(QStringLiteral(" / 80 Byte"), this);
    row1->addWidget(cmdMenu);
    row1->addWidget(cmdTypeSubProc);
    row1->addWidget(lblCountByte, 1);
    row1->addWidget(lblLimit);
    top->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    const QString typeCaptions[3] = {QStringLiteral("문자"), QStringLiteral("음성"), QStringLiteral("팩스")};
    const QString typeColours[3] = {QStringLiteral("#C0C000"), QStringLiteral("#C0C0FF"), QStringLiteral("#FF8080")};
    for (int i = 0; i < 3; ++i) {
        // Checkable auto-exclusive buttons form one radio group. optType_Click casts each button's
        // index to MessageType, so the buttons follow that type's order; Form_Activate uses 1 for
        // voice and 2 for fax.
        optType[i] = new QPushButton(typeCaptions[i], this);
        optType[i]->setCheckable(true);
        optType[i]->setAutoExclusive(true);
        optType[i]->setFont(boldSystemFont(9));
        // Coloured buttons: the colour is the face's, the caption stays dark.
        QPalette face = optType[i]->palette();
        face.setColor(QPalette::Button, QColor(typeColours[i]));
        optType[i]->setPalette(face);
        row2->addWidget(optType[i]);
        connect(optType[i], &QPushButton::clicked, this, [this, i] { optType_Click(i); });
    }
    // The first type's button is hidden; it holds the check until Form_Activate selects voice or
    // fax.
    optType[0]->setVisible(false);
    optType[0]->setChecked(true);
    top->addLayout(row2);

    auto *row3 = new QHBoxLayout;
    row3->addWidget(new QLabel(QStringLiteral("받는사람:"), this));
    lblCountTelNo = new QLabel(QStringLiteral("0명"), this);
    row3->addWidget(lblCountTelNo, 1);
    top->addLayout(row3);
    // The box starts with the placeholder text, which addPendingNumber and the Enter handling
    // treat as no number.
    txtDestAddr = new QLineEdit(kNumberPlaceholder, this);
    top->addWidget(txtDestAddr);
    lstTelNo = new QListWidget(this);
    lstTelNo->setToolTip(QStringLiteral("받는사람 삭제: 선택후 DEL키"));
    top->addWidget(lstTelNo, 1);

    top->addWidget(new QLabel(QStringLiteral("보내는 사람:"), this));
    txtCallback = new QLineEdit(this);
    top->addWidget(txtCallback);

    chkReserve = new QCheckBox(QStringLiteral("예약발송"), this);
    top->addWidget(chkReserve);
    DTPicker1 = new QDateEdit(this);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy.MM.dd (ddd)"));
    top->addWidget(DTPicker1);
    auto *timeRow = new QHBoxLayout;
    const QString units[2] = {QStringLiteral("시"), QStringLiteral("분")};
    for (int i = 0; i < 2; ++i) {
        TxtTime[i] = new QLineEdit(this);
        TxtTime[i]->setMaxLength(2);
        TxtTime[i]->setAlignment(Qt::AlignRight);
        TxtTime[i]->setFixedWidth(32);
        // A spin box whose text is made transparent shows only its arrows beside the time box; its
        // range is 0 to 23 for hours and 0 to 59 for minutes.
        UpDown1[i] = new QSpinBox(this);
        UpDown1[i]->setRange(0, i == 0 ? 23 : 59);
        UpDown1[i]->setFixedWidth(18);
        UpDown1[i]->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        UpDown1[i]->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
        timeRow->addWidget(TxtTime[i]);
        timeRow->addWidget(UpDown1[i]);
        timeRow->addWidget(new QLabel(units[i], this));
        // An arrow step writes its value padded to two digits, e.g. 7 as "07".
        connect(UpDown1[i], &QSpinBox::valueChanged, this, [this, i](int v) {
            TxtTime[i]->setText(QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')));
        });
    }
    timeRow->addStretch();
    top->addLayout(timeRow);

    auto *row4 = new QHBoxLayout;
    cmdSubmit = new QPushButton(QStringLiteral("보내기"), this);
    cmdClose = new QPushButton(QStringLiteral("닫기"), this);
    cmdSubmit->setFont(boldSystemFont(9));
    cmdClose->setFont(boldSystemFont(9));
    row4->addWidget(cmdSubmit);
    row4->addWidget(cmdClose);
    top->addLayout(row4);

    QWidget *order[] = {txtText, txtDestAddr, lstTelNo, txtCallback, DTPicker1, TxtTime[0], TxtTime[1],
                        cmdSubmit, cmdClose, cmdMenu, chkReserve, UpDown1[0], UpDown1[1], cmdTypeSubProc,
                        optType[0], optType[1], optType[2]};
    // Consecutive pairs chain the tab order from the message box to the last type button.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // These fields get the focus, key and focus-out rules of eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(txtText), static_cast<QWidget *>(txtDestAddr),
                       static_cast<QWidget *>(lstTelNo), static_cast<QWidget *>(txtCallback),
                       static_cast<QWidget *>(TxtTime[0]), static_cast<QWidget *>(TxtTime[1])})
        w->installEventFilter(this);

    connect(txtText, &QPlainTextEdit::textChanged, this, &frmMain::txtText_Change);
    connect(cmdMenu, &QPushButton::clicked, this, [this] {
        // The menu is built anew on each click, so the auto-login item follows the current
        // setting; each action's data holds its command number.
        auto menu = buildMenu();
        if (QAction *chosen = menu->exec(QCursor::pos()))
            runMenuCommand(chosen->data().toInt());
    });
    connect(cmdTypeSubProc, &QPushButton::clicked, this, &frmMain::cmdTypeSubProc_Click);
    connect(chkReserve, &QCheckBox::clicked, this, &frmMain::chkReserve_Click);
    connect(cmdSubmit, &QPushButton::clicked, this, &frmMain::cmdSubmit_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmMain::Form_Load()
{
    setWindowTitle(caption());
    lstTelNo->clear();
    lblCountTelNo->setText(QStringLiteral("0명"));
    const QDateTime now = platform::clock::now();
    DTPicker1->setDate(now.date());
    // The date and time come from the platform clock; e.g. 09:05 gives the boxes "09" and "05" and
    // the arrow values 9 and 5.
    const QString hhmm = now.toString(QStringLiteral("HH:mm"));
    TxtTime[0]->setText(hhmm.left(2));
    TxtTime[1]->setText(hhmm.right(2));
    // Setting the spin values makes valueChanged rewrite the boxes, with the same padded text.
    UpDown1[0]->setValue(hhmm.left(2).toInt());
    UpDown1[1]->setValue(hhmm.right(2).toInt());
    // The check box's click sets all five together; start them alike.
    for (QWidget *w : {static_cast<QWidget *>(DTPicker1), static_cast<QWidget *>(TxtTime[0]),
                       static_cast<QWidget *>(TxtTime[1]), static_cast<QWidget *>(UpDown1[0]),
                       static_cast<QWidget *>(UpDown1[1])})
        w->setEnabled(false);
    txtText->clear();
    // Arms Form_Activate for the next show.
    m_bFirstActivate = true;
}

void frmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Deferred, so Form_Activate runs after the show event has been handled.
    if (m_bFirstActivate)
        QTimer::singleShot(0, this, &frmMain::Form_Activate);
}

void frmMain::Form_Activate()
{
    // Runs once after each Form_Load; later shows do nothing.
    if (!m_bFirstActivate)
        return;
    m_bFirstActivate = false;
    // Status 0 is an account that may send: the sender number is filled in and sending is turned
    // on. Any other status leaves sending off.
    if (g_nPartnerStatus == 0) {
        txtCallback->setText(g_sUserInfo4);
        cmdSubmit->setEnabled(true);
    } else {
        cmdSubmit->setEnabled(false);
    }
    g_nSendSeq = 1;

    // Owned by the window, so that closeEvent can cancel an unfinished sync by destroying it.
    m_sync = std::make_unique<FrmSyncTime>();
    m_sync->SyncTime();

    if (!g_sTelNoFile.isEmpty()) {
        // Numbers from the command-line file are appended before the count is refreshed.
        ReadTelNoFromFile(g_sTelNoFile);
        refreshCount();
    }
    // A message file named on the command line is a voice message; fax
    // would throw its text away.
    if (!g_sMsgFile.isEmpty()) {
        optType[1]->setChecked(true);
        // The type is set before the file is read, since ReadMsgFromFile cuts the text to the
        // current type's byte limit.
        optType_Click(1);
        ReadMsgFromFile(g_sMsgFile);
    } else {
        optType[2]->setChecked(true);
        optType_Click(2);
    }
}

void frmMain::optType_Click(int index)
{
    // Indexes outside the three buttons are ignored.
    if (index < 0 || index > 2)
        return;
    m_type = static_cast<MessageType>(index);
    // The per-type table gives whether the text is cleared and whether it is enabled, the limit
    // label, and the side button's caption and font size.
    const MessageTypeInfo &t = typeInfo(m_type);
    if (t.clearsText)
        txtText->clear();
    txtText->setEnabled(t.textEnabled);
    lblLimit->setText(t.limitLabel);
    cmdTypeSubProc->setText(t.subProcCaption);
    cmdTypeSubProc->setFont(boldSystemFont(t.subProcFontSize));
}

void frmMain::txtText_Change()
{
    // The truncation below rewrites the box, which raises textChanged again; this flag stops that
    // nested call.
    if (m_changingText)
        return;
    const int limit = typeInfo(m_type).byteLimit;
    const QString text = boxText(txtText);
    int count = LenByte(text);
    // Over the type's byte limit, the text is cut with LeftByte and the cursor is put at the end.
    // The count is then read again from the box rather than taken as the limit.
    if (count > limit) {
        m_changingText = true;
        setBoxText(txtText, LeftByte(text, limit));
        txtText->moveCursor(QTextCursor::End);
        m_changingText = false;
        count = LenByte(boxText(txtText));
    }
    lblCountByte->setText(QString::number(count));
}

QStringList frmMain::recipients() const
{
    QStringList out;
    for (int i = 0; i < lstTelNo->count(); ++i)
        out << lstTelNo->item(i)->text();
    return out;
}

void frmMain::refreshCount()
{
    lblCountTelNo->setText(QString::number(lstTelNo->count()) + QStringLiteral("명"));
}

void frmMain::addPendingNumber()
{
    const QString number = txtDestAddr->text();
    // An empty box or the placeholder adds nothing; any other text is added as it is, repeats
    // included, and the box is cleared.
    if (number.isEmpty() || number == kNumberPlaceholder)
        return;
    lstTelNo->addItem(number);
    refreshCount();
    txtDestAddr->clear();
}

void frmMain::removeSelectedNumber()
{
    const int row = lstTelNo->currentRow();
    // Acts only when the current row is also selected, so a row that is current but not selected
    // is kept.
    if (row < 0 || !lstTelNo->currentItem() || !lstTelNo->currentItem()->isSelected())
        return;
    delete lstTelNo->takeItem(row);
    // The current row stays at the same index or moves to the last row; e.g. removing row 2 of 3
    // leaves 2 rows, with row 1 current.
    if (lstTelNo->count() > 0)
        lstTelNo->setCurrentRow(qMin(row, lstTelNo->count() - 1));
    else
        lstTelNo->setCurrentRow(-1);
    refreshCount();
}

void frmMain::ReadTelNoFromFile(const QByteArray &path)
{
    const FileReadResult r = readTelNoFile(path);
    // Numbers read before an error stay in the list, and the error then follows as a critical box.
    lstTelNo->addItems(r.numbers);
    if (!r.error.isEmpty())
        platform::messageBoxes().show({kAppTitle, r.error, platform::MsgIcon::Critical});
}

void frmMain::ReadMsgFromFile(const QByteArray &path)
{
    // Both overloads cut the text to the current type's byte limit, so the type must be chosen
    // first.
    showMsgFile(readMsgFile(path, typeInfo(m_type).byteLimit));
}

void frmMain::ReadMsgFromFile(QIODevice &file)
{
    showMsgFile(readMsgFile(file, typeInfo(m_type).byteLimit));
}

void frmMain::showMsgFile(const FileReadResult &r)
{
    // What was read before a failure stays.
    setBoxText(txtText, r.text);
    if (!r.error.isEmpty())
        platform::messageBoxes().show({kAppTitle, r.error, platform::MsgIcon::Critical});
}

QString frmMain::SelectFaxFile(const QString &current)
{
    platform::OpenFileRequest request;
    request.title = QStringLiteral("팩스로 보낼 파일 선택");
    // The dialog opens in the program's folder with the current box text as the file name, and its
    // filters offer documents or pictures.
    request.folder = QCoreApplication::applicationDirPath();
    request.fileName = current;
    request.filter = QStringLiteral("문서 (*.doc *.xls *.ppt *.hwp *.gul *.txt);;그림 (*.bmp *.jpg *.gif)");
    return platform::commonDialogs().openFile(this, request);
}

void frmMain::AddMyMsg(const QString &text)
{
    if (text.isEmpty()) {
        // Nothing is stored for an empty text, and the focus goes back to the message box.
        platform::messageBoxes().show({kAppTitle, QStringLiteral("메시지를 먼저 입력하세요.")});
        txtText->setFocus();
        return;
    }
    MessageStore::addMine(text);
    info(QStringLiteral("현재 입력된 문자를 내문자함에 추가하였습니다."));
}

void frmMain::cmdTypeSubProc_Click()
{
    // The side button's job follows the type: text opens the recent-messages box bound to the
    // message box, voice opens the preview page, and fax picks a file whose path becomes the text.
    switch (m_type) {
    case MessageType::Text: {
        FrmRecentMsgs box(txtText, this);
        box.exec();
        break;
    }
    case MessageType::Voice: servicePages().openVoicePreview(); break;
    case MessageType::Fax: {
        const QString chosen = SelectFaxFile(boxText(txtText));
        // An empty answer leaves the box as it was.
        if (!chosen.isEmpty())
            setBoxText(txtText, chosen);
        break;
    }
    }
}

void frmMain::chkReserve_Click()
{
    // The date, the hour and minute boxes and their arrows are enabled and disabled together with
    // the check box.
    const bool on = chkReserve->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(DTPicker1), static_cast<QWidget *>(TxtTime[0]),
                       static_cast<QWidget *>(TxtTime[1]), static_cast<QWidget *>(UpDown1[0]),
                       static_cast<QWidget *>(UpDown1[1])})
        w->setEnabled(on);
}

bool frmMain::checkTimeBox(int index)
{
    // toInt gives 0 for empty or non-numeric text, so such a box becomes "00"; "7" becomes "07".
    const int value = TxtTime[index]->text().toInt();
    const int maximum = index == 0 ? 23 : 59;
    if (value > maximum) {
        info(index == 0 ? QStringLiteral("00~23 사이의 값을 입력하세요.") : QStringLiteral("00~59 사이의 값을 입력하세요."));
        // Remembered, so cmdSubmit_Click does not show the same warning a second time.
        m_refusedTimeBox = index;
        // Deferred, as this runs while the focus is leaving the box.
        QTimer::singleShot(0, TxtTime[index], [box = TxtTime[index]] { box->setFocus(); });
        return false;
    }
    // A valid value clears the mark, but only for this box.
    if (m_refusedTimeBox == index)
        m_refusedTimeBox = -1;
    TxtTime[index]->setText(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
    // The arrows go on from what was typed.
    const QSignalBlocker quiet(UpDown1[index]);
    UpDown1[index]->setValue(value);
    return true;
}

void frmMain::cmdSubmit_Click()
{
    // A number still in the entry box counts, as when the box loses the focus.
    addPendingNumber();
    // A scheduled time out of range goes nowhere. A click on the button has
    // just checked the box it left and said so; say it once.
    if (chkReserve->isChecked()) {
        // For each box: if its focus-out check has already refused it and the value is still out
        // of range, only the focus returns to it; otherwise it is checked now, which warns on
        // failure.
        for (int i = 0; i < 2; ++i) {
            if (m_refusedTimeBox == i && TxtTime[i]->text().toInt() > (i == 0 ? 23 : 59)) {
                TxtTime[i]->setFocus();
                return;
            }
            if (!checkTimeBox(i))
                return;
        }
    }
    const QString text = boxText(txtText);
    const SendCheck check = checkMessageAndRecipients(m_type, text, recipients());
    if (check != SendCheck::Ok) {
        // One information box reports the failed check. The focus then goes to the control that
        // needs input: the side button for a missing file, the message box for no message, and the
        // recipient box otherwise.
        info(checkMessage(check));
        if (check == SendCheck::NoFile)
            cmdTypeSubProc->setFocus();
        else if (check == SendCheck::NoMessage)
            txtText->setFocus();
        else
            txtDestAddr->setFocus();
        return;
    }
    // Nothing goes when the gateway would get '?' in place of a character.
    qsizetype uncarried = -1;
    const QString refusal = uncarriedRefusal(m_type, text, &uncarried);
    if (!refusal.isEmpty()) {
        info(refusal);
        // For fax the text is a file path, so the focus goes to the side button that picks the
        // file.
        if (m_type == MessageType::Fax) {
            cmdTypeSubProc->setFocus();
        } else {
            // The box holds LF where the text has CR LF.
            QTextCursor at = txtText->textCursor();
            // For example, position 10 with two CR LF pairs before it becomes cursor position 8.
            at.setPosition(int(uncarried - text.left(uncarried).count(QStringLiteral("\r\n"))));
            txtText->setTextCursor(at);
            txtText->setFocus();
        }
        return;
    }

    const int unfit = firstUnfitIndex(m_type, recipients());
    if (unfit >= 0) {
        const int answer = platform::messageBoxes().show(
            {kAppTitle, unfitQuestion(m_type), platform::MsgIcon::Question, platform::MsgButtons::YesNo});
        // No keeps the list and selects the first unfit number. Yes replaces the list with the
        // result of withoutUnfitFrom, and stops if nothing is left.
        if (answer != platform::IdYes) {
            lstTelNo->setCurrentRow(unfit);
            lstTelNo->setFocus();
            return;
        }
        const QStringList kept = withoutUnfitFrom(m_type, recipients(), unfit);
        lstTelNo->clear();
        lstTelNo->addItems(kept);
        refreshCount();
        if (kept.isEmpty())
            return;
    }

    SendRequest request;
    request.type = m_type;
    request.text = text;
    request.callbackNo = txtCallback->text();
    // Read after any pruning above, so the request carries the list that was kept.
    request.recipients = recipients();
    request.reserve = chkReserve->isChecked();
    request.date = DTPicker1->date();
    request.hour = TxtTime[0]->text().toInt();
    request.minute = TxtTime[1]->text().toInt();

    // The button stays off for the whole send; clicks held back meanwhile
    // land on it while it is still off.
    cmdSubmit->setEnabled(false);
    // While this flag is set, closeEvent refuses to close the window.
    m_sending = true;
    const SendOutcome outcome = m_sender->send(request);
    m_sending = false;
    if (outcome == SendOutcome::Sent)
        txtText->clear();
    refreshCount();
    QCoreApplication::processEvents();
    // Sending is turned back on only for partner status 0, as in Form_Activate.
    cmdSubmit->setEnabled(g_nPartnerStatus == 0);
}

std::unique_ptr<QMenu> frmMain::buildMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    // Adds an action that carries its command number, with a separator after it when asked.
    auto add = [&](const QString &text, int command, bool separator) {
        menu->addAction(text)->setData(command);
        if (separator)
            menu->addSeparator();
    };
    add(QStringLiteral("가입자 정보 변경"), UserInfo, false);
    add(QStringLiteral("Zintaro 전송 결과"), TransResult, false);
    add(QStringLiteral("사용 요금 조회"), ChargeInfo, true);
    add(QStringLiteral("Zintaro에 대하여"), About, true);
    add(QStringLiteral("Keltrov 홈페이지"), MakerHome, true);
    // The cancel item appears only while automatic login is on.
    if (LoginSettings::autoLogin())
        add(QStringLiteral("자동로그인 취소"), CancelAutoLogin, true);
    add(QStringLiteral("내 문자함에 추가"), AddToMine, true);
    add(QStringLiteral("종료"), Exit, false);
    return menu;
}

void frmMain::runMenuCommand(int command)
{
    switch (command) {
    case UserInfo:
    case TransResult:
    // The three service page commands share openPage, which maps each of them to a page.
    case ChargeInfo: openPage(command); break;
    case About: {
        // Modal; the box is destroyed when exec returns.
        frmAbout box(kAppTitle, kVersionMajor, kVersionMinor, kVersionRevision, this);
        box.exec();
        break;
    }
    case MakerHome: servicePages().openMakerHomePage(); break;
    case CancelAutoLogin: LoginSettings::setAutoLogin(false); break;
    case AddToMine: AddMyMsg(boxText(txtText)); break;
    case Exit: close(); break;
    }
}

void frmMain::openPage(int command)
{
    // Any command other than UserInfo or TransResult maps to the charges page.
    const ServicePage page = command == UserInfo      ? ServicePage::MemberInfo
                             : command == TransResult ? ServicePage::SendResult
                                                      : ServicePage::Charges;
    // The partner values and the login are taken from the globals at the time of the call.
    const PartnerIdentity who{g_sPartnerPath, g_sPartnerCode, g_sPartnerSubCode, g_sUserID, g_sDomain};
    servicePages().openPage(page, who, g_nPartnerStatus, this);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The send keeps the queue moving while it waits; the window stays
    // until it is done.
    if (m_sending) {
        // Ignoring the event keeps the window open, and the close is not retried.
        event->ignore();
        return;
    }
    // An unfinished clock sync is cancelled with its window.
    m_sync.reset();
    event->accept();
}

void frmMain::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc goes through the close button, so the rules of closeEvent apply.
        cmdClose->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    const bool timeBox = watched == TxtTime[0] || watched == TxtTime[1];
    // timeIndex has meaning only when timeBox is true.
    const int timeIndex = watched == TxtTime[1] ? 1 : 0;

    if (event->type() == QEvent::FocusIn) {
        if (watched == txtText)
            QTimer::singleShot(0, txtText, &QPlainTextEdit::selectAll);
        else if (watched == txtDestAddr || timeBox)
            QTimer::singleShot(0, static_cast<QLineEdit *>(watched), &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window leaves the field:
        // switching to another program or opening a menu does not, and
        // leaving through the close button runs no field check.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool leftInside = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // A move to the close button skips these checks, so an invalid time or a pending number
        // cannot block closing.
        if (leftInside && QApplication::focusWidget() != cmdClose) {
            if (watched == txtDestAddr)
                addPendingNumber();
            else if (timeBox)
                checkTimeBox(timeIndex);
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        if (watched == txtDestAddr) {
            if (code == Qt::Key_Return || code == Qt::Key_Enter) {
                const QString number = txtDestAddr->text();
                // Enter on an empty box or on the placeholder only moves the focus.
                if (number.isEmpty() || number == kNumberPlaceholder) {
                    MoveFocusByKey(txtDestAddr, code);
                } else {
                    addPendingNumber();
                    // After a number is added, the focus moves on only when it was the first
                    // number; after later numbers the focus stays here for the next entry.
                    if (lstTelNo->count() == 1)
                        MoveFocusByKey(txtDestAddr, code);
                }
                return true;
            }
            if (code == Qt::Key_Down || code == Qt::Key_Up) {
                MoveFocusByKey(txtDestAddr, code);
                return true;
            }
            // Printable non-digit keys are swallowed; digits and control keys pass.
            if (typesCharacter(key) && !isDigitOrBackspace(key))
                return true;
        } else if (watched == txtCallback || timeBox) {
            // In the sender and time boxes, Enter and the up and down arrows move the focus
            // instead of editing.
            if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Down || code == Qt::Key_Up) {
                MoveFocusByKey(static_cast<QWidget *>(watched), code);
                return true;
            }
            // The time boxes take digits only, while the sender box takes any text.
            if (timeBox && typesCharacter(key) && !isDigitOrBackspace(key))
                return true;
        } else if (watched == lstTelNo && code == Qt::Key_Delete) {
            // Delete removes the selected number and is consumed.
            removeSelectedNumber();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace messaging
