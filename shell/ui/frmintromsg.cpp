/*
 * Builds the post-login notice, a fixed-size white dialog. A drawn picture fills the window, and a
 * close button and a "do not show again" box sit over its bottom edge. Both controls end the
 * dialog through reject; the box first stores kNoMsg as "1".
 */
#include "shell/ui/frmintromsg.h"

#include "common/ui/formlayout.h"
#include "common/loginsettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// The notice face, 520 by 431 pixels: drawn here so the program carries no
// picture file of its own.
QPixmap noticePicture()
{
    // Same size as the label it goes into, so it covers the dialog face without scaling.
    QPixmap picture(520, 431);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QColor(3, 55, 6));
    QFont title = p.font();
    title.setPointSize(16);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(20, 30, 480, 40), Qt::AlignCenter, QStringLiteral("안내 메시지"));
    QFont body = p.font();
    body.setPointSize(11);
    body.setBold(false);
    p.setFont(body);
    p.setPen(Qt::black);
    p.drawText(QRect(40, 100, 440, 280), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("로그인하였습니다.\n\n"
                              "처음 사용하시는 경우 사용자관리에서 관리자 암호를 먼저 설정하세요.\n\n"
                              "자료를 정기적으로 백업하시기 바랍니다."));
    return picture;
}

} // namespace

frmIntroMsg::frmIntroMsg(QWidget *parent)
    : QDialog(parent)
    , m_btnClose(new QPushButton(QStringLiteral("닫기(&C)"), this))
    , m_chkNoMsg(new QCheckBox(QStringLiteral("더이상 보지않기"), this))
{
    setObjectName(QStringLiteral("frmIntroMsg"));
    setWindowTitle(QStringLiteral("안내 메시지"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed here because the control positions below are computed from width() and
    // height().
    setFixedSize(twips::toPixels(7710), twips::toPixels(6390));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *face = new QLabel(this);
    face->setPixmap(noticePicture());
    face->setGeometry(0, 0, 520, 431);
    // The picture fills the window; the button and the box stay on top of it.
    face->lower();
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_chkNoMsg->setObjectName(QStringLiteral("chkNoMsg"));
    // Anchored to the bottom edge: the box at the left, the button 90 pixels in from the right.
    m_chkNoMsg->setGeometry(10, height() - 30, 200, 22);
    m_btnClose->setGeometry(width() - 90, height() - 32, 80, 26);

    // Esc rejects, which closes like the button.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The box starts unticked, so its first click ticks it; that stores the choice and closes the
    // dialog at once.
    connect(m_chkNoMsg, &QCheckBox::clicked, this, [this] {
        loginsettings::set(loginsettings::kNoMsg, QStringLiteral("1"));
        reject();
    });
}
