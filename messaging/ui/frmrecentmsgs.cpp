/*
 * Shows the stored messages of one of two sections as read-only text tiles on a fixed area with a
 * vertical scroll bar, and copies the picked tile's text into the send window's text box. The two
 * option buttons choose the section and reload the tiles. The scroll bar's value places every tile
 * through tiles::tileRect, which works in twips. Each tile reports focus, double-clicks and arrow
 * keys to this dialog's event filter, which selects tiles and may confirm. m_iSelected is -1 when
 * nothing is picked, only the first m_iMsgCount tiles are live, and tile 0 survives every reload.
 */
#include "messaging/ui/frmrecentmsgs.h"

#include "messaging/messagestore.h"
#include "messaging/modmain.h"
#include "messaging/msgtilelayout.h"
#include "messaging/ui/textboxtext.h"
#include "platform/messagebox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace messaging {
namespace {

// Converts a rectangle from twips to pixels, one coordinate at a time, through tiles::px.
QRect pixels(const QRect &twips)
{
    return QRect(tiles::px(twips.x()), tiles::px(twips.y()), tiles::px(twips.width()), tiles::px(twips.height()));
}

} // namespace

FrmRecentMsgs::FrmRecentMsgs(QPlainTextEdit *sendText, QWidget *parent) : QDialog(parent), m_sendText(sendText)
{
    setWindowTitle(QStringLiteral("문자함"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("FrmRecentMsgs { background: white; }"));

    auto *top = new QVBoxLayout(this);
    auto *options = new QHBoxLayout;
    Option1[0] = new QPushButton(QStringLiteral("내 문자함"), this);
    Option1[1] = new QPushButton(QStringLiteral("최근 문자함"), this);
    for (int i = 0; i < 2; ++i) {
        Option1[i]->setCheckable(true);
        Option1[i]->setAutoExclusive(true);
        options->addWidget(Option1[i]);
        // Storing into the own box is offered only while the recent section is shown; every click
        // also reloads the tiles from the chosen section.
        connect(Option1[i], &QPushButton::clicked, this, [this] {
            cmdAddMyMsg->setEnabled(Option1[1]->isChecked());
            LoadMsgs();
        });
    }
    // setChecked does not emit clicked, so the first load is started by the constructor itself
    // further down.
    Option1[0]->setChecked(true);
    top->addLayout(options);

    auto *area = new QHBoxLayout;
    Picture1 = new QWidget(this);
    Picture1->setFixedSize(tiles::px(tiles::kAreaWidth), tiles::px(tiles::kAreaHeight));
    Picture1->setAutoFillBackground(true);
    Picture1->setStyleSheet(QStringLiteral("background: white;"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    // Value 1 is the top position; the range stays 1 to 1 until LoadMsgs sets the maximum from the
    // message count.
    VScroll1->setRange(1, 1);
    VScroll1->setValue(1);
    area->addWidget(Picture1);
    area->addWidget(VScroll1);
    top->addLayout(area);
    // Every change of scroll value moves all live tiles to their new places.
    connect(VScroll1, &QScrollBar::valueChanged, this, &FrmRecentMsgs::ArrangeMsgs);

    auto *buttons = new QHBoxLayout;
    cmdAddMyMsg = new QPushButton(QStringLiteral("내 문자함에 보관"), this);
    cmdAddMyMsg->setEnabled(false);
    cmdOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("취소(&C)"), this);
    buttons->addWidget(cmdAddMyMsg);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &FrmRecentMsgs::cmdOK_Click);
    connect(cmdAddMyMsg, &QPushButton::clicked, this, &FrmRecentMsgs::cmdAddMyMsg_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // One tile always exists, so LoadMsgs can reuse it as tile 0 or hide it when the section is
    // empty.
    m_tiles << makeTile();
    LoadMsgs();
    // The size is fixed from the layout once the first load has filled the area.
    setFixedSize(sizeHint());
}

QPlainTextEdit *FrmRecentMsgs::makeTile()
{
    // Tiles are children of the area, so their geometry is relative to it and whatever lies
    // outside it is clipped.
    auto *t = new QPlainTextEdit(Picture1);
    t->setReadOnly(true);
    t->setFrameShape(QFrame::NoFrame);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setFixedSize(tiles::px(tiles::kTileWidth), tiles::px(tiles::kTileHeight));
    // Keys and focus arrive at the edit itself, mouse events at its viewport, so both are watched.
    t->installEventFilter(this);
    t->viewport()->installEventFilter(this);
    return t;
}

void FrmRecentMsgs::paintTile(int index, bool selected)
{
    // value() yields null for an index out of range, so painting index -1 (no selection) does
    // nothing.
    if (QPlainTextEdit *t = m_tiles.value(index))
        t->setStyleSheet(selected ? QStringLiteral("QPlainTextEdit { background: #FFFFC0; }")
                                  : QStringLiteral("QPlainTextEdit { background: #E0E0E0; }"));
}

void FrmRecentMsgs::LoadMsgs()
{
    // The scroll is reset and the old selection unpainted before rebuilding. Every tile but the
    // first is deleted.
    VScroll1->setRange(1, 1);
    VScroll1->setValue(1);
    paintTile(m_iSelected, false);
    m_iSelected = -1;
    while (m_tiles.size() > 1)
        delete m_tiles.takeLast();

    const bool mine = Option1[0]->isChecked();
    const QStringList messages = MessageStore::listed(mine ? MessageStore::kMineSection : MessageStore::kRecentSection);
    m_iMsgCount = static_cast<int>(messages.size());
    // On an empty section the kept tile is hidden and the selection stays -1, so OK and store only
    // show their prompts.
    if (m_iMsgCount == 0) {
        m_tiles[0]->hide();
        platform::messageBoxes().show(
            {kAppTitle, QStringLiteral("저장된 문자가 없습니다."), platform::MsgIcon::Information});
        return;
    }
    for (int i = 0; i < m_iMsgCount; ++i) {
        if (i > 0)
            m_tiles << makeTile();
        setBoxText(m_tiles[i], messages.at(i));
        paintTile(i, false);
        // The first layout uses scroll value 1, the top.
        m_tiles[i]->setGeometry(pixels(tiles::tileRect(i, 1)));
        m_tiles[i]->show();
    }
    // The maximum follows the count, so sections with more rows can scroll further.
    VScroll1->setMaximum(tiles::scrollMaximum(m_iMsgCount));
}

void FrmRecentMsgs::ArrangeMsgs()
{
    for (int i = 0; i < m_iMsgCount; ++i)
        m_tiles[i]->setGeometry(pixels(tiles::tileRect(i, VScroll1->value())));
}

void FrmRecentMsgs::selectTile(int index)
{
    // Indexes outside the live tiles are ignored.
    if (index < 0 || index >= m_iMsgCount)
        return;
    paintTile(m_iSelected, false);
    paintTile(index, true);
    m_iSelected = index;
    const QRect r = tiles::tileRect(index, VScroll1->value());
    // r is in twips: a tile whose top is above the area, or below its last row, scrolls the view
    // by one step, and the value change moves the tiles.
    if (r.top() < 0 && VScroll1->value() >= 2)
        VScroll1->setValue(VScroll1->value() - 1);
    else if (r.top() > tiles::kAreaHeight - 1 && VScroll1->value() < VScroll1->maximum())
        VScroll1->setValue(VScroll1->value() + 1);
}

void FrmRecentMsgs::AddToMyMsgs(const QString &text)
{
    MessageStore::addMine(text);
}

void FrmRecentMsgs::cmdOK_Click()
{
    if (m_iSelected < 0) {
        platform::messageBoxes().show({kAppTitle, QStringLiteral("메시지를 선택후 확인을 클릭하세요.")});
        return;
    }
    // With no send text box the dialog just closes as accepted.
    if (m_sendText)
        setBoxText(m_sendText, boxText(m_tiles[m_iSelected]));
    accept();
}

void FrmRecentMsgs::cmdAddMyMsg_Click()
{
    if (m_iSelected < 0) {
        platform::messageBoxes().show(
            {kAppTitle, QStringLiteral("메시지를 선택후 보관을 클릭하세요."), platform::MsgIcon::Information});
        return;
    }
    // The shown list is not reloaded after storing.
    AddToMyMsgs(boxText(m_tiles[m_iSelected]));
    platform::messageBoxes().show({kAppTitle, QStringLiteral("내 문자함에 보관하였습니다.")});
}

bool FrmRecentMsgs::eventFilter(QObject *watched, QEvent *event)
{
    int index = -1;
    // Finds which tile owns the watched object, the edit or its viewport; -1 means the event is
    // not a tile's.
    for (int i = 0; i < m_tiles.size(); ++i)
        if (watched == m_tiles[i] || watched == m_tiles[i]->viewport())
            index = i;
    if (index < 0)
        return QDialog::eventFilter(watched, event);

    // Only focus on the edit itself counts, not on its viewport.
    if (event->type() == QEvent::FocusIn && watched == m_tiles[index]) {
        selectTile(index);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        selectTile(index);
        cmdOK_Click();
        return true;
    } else if (event->type() == QEvent::KeyPress && watched == m_tiles[index]) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Shift, Ctrl and Alt matter: with any of them held the arrows fall through
        // unchanged.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mods == Qt::NoModifier) {
            int target = -1;
            switch (key->key()) {
            case Qt::Key_Left: target = tiles::neighbour(index, tiles::Move::Left, m_iMsgCount); break;
            case Qt::Key_Right: target = tiles::neighbour(index, tiles::Move::Right, m_iMsgCount); break;
            case Qt::Key_Up: target = tiles::neighbour(index, tiles::Move::Up, m_iMsgCount); break;
            case Qt::Key_Down: target = tiles::neighbour(index, tiles::Move::Down, m_iMsgCount); break;
            // Other keys get the base handling.
            default: return QDialog::eventFilter(watched, event);
            }
            // Moving focus fires the FocusIn branch, which selects the tile and scrolls it into
            // view.
            if (target >= 0)
                m_tiles[target]->setFocus();
            // Up and Down are consumed so the edit's cursor stays put; Left and Right still reach
            // the edit.
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace messaging
