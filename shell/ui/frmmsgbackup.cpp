/*
 * Builds the modal backup-choice dialog: a centred caption above a row of four fixed-size buttons.
 * Each button stores its own index as the result and closes the dialog, accepted for 0 to 2 and
 * rejected for 3. Overriding reject makes Esc and the close box leave 3 as well.
 */
#include "shell/ui/frmmsgbackup.h"

#include "common/ui/formlayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmMsgBackUp::frmMsgBackUp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMsgBackUp"));
    setWindowTitle(QStringLiteral("데이터 백업"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *explain = new QLabel(QStringLiteral("데이터 백업"), this);
    explain->setAlignment(Qt::AlignCenter);
    explain->setMinimumHeight(twips::toPixels(1500));
    layout->addWidget(explain);
    auto *row = new QHBoxLayout;
    const QString captions[4] = {QStringLiteral("서버백업"), QStringLiteral("하드백업"), QStringLiteral("종료"),
                                 QStringLiteral("취소")};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("cmdResult_%1").arg(i));
        b->setFixedSize(twips::toPixels(1620), twips::toPixels(795));
        b->setAutoDefault(false);
        // i is captured by value, so each button reports its own index.
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_result = i;
            done(i == 3 ? Rejected : Accepted);
        });
        row->addWidget(b);
        m_buttons[i] = b;
    }
    // Enter picks disk backup (1), since no button takes the default on focus.
    m_buttons[1]->setDefault(true);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton *frmMsgBackUp::cmdResult(int index) const
{
    // Any index outside 0 to 3 yields null.
    return index >= 0 && index < 4 ? m_buttons[index] : nullptr;
}

void frmMsgBackUp::reject()
{
    // Set before the base call, so Result() already reads 3 when the dialog finishes.
    m_result = 3;
    QDialog::reject();
}
