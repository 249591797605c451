/*
 * Lets the user pick which installed printer one document kind goes to. InitForm must run after
 * construction: it sets the kind name that store uses in the settings key and preselects the
 * stored printer. Choosing by OK, double-click or Enter stores the current list item's text. The
 * default-printer button stores an empty text, which means the system default, and Cancel stores
 * nothing.
 */
#include "grid/print/frmprn_selprt.h"

#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/ui/formstyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

FrmPrn_selPRT::FrmPrn_selPRT(QWidget *parent) : QDialog(parent)
{
    build(QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());
}

FrmPrn_selPRT::FrmPrn_selPRT(const QStringList &printers, const QString &defaultPrinter, QWidget *parent)
    : QDialog(parent)
{
    build(printers, defaultPrinter);
}

void FrmPrn_selPRT::build(const QStringList &printers, const QString &defaultPrinter)
{
    setObjectName(QStringLiteral("FrmPrn_selPRT"));
    m_caption = QStringLiteral("프린터 드라이버 선택");
    setWindowTitle(m_caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyFormStyle(this, true);

    List1 = new QListWidget(this);
    // The filter lets eventFilter catch Enter before the list handles it.
    List1->installEventFilter(this);
    List1->addItems(printers);
    // Preselects the system default printer; when nothing matches, no row is current and OK does
    // nothing.
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->text() == defaultPrinter) {
            List1->setCurrentRow(i);
            break;
        }
    btnDefaultPrn = new QPushButton(QStringLiteral("기본프린터 선택"), this);
    btnOK = new QPushButton(QStringLiteral("선택 &O"), this);
    btnCancel = new QPushButton(QStringLiteral("닫기 &C"), this);
    // No button is auto-default, so Enter does not press one; Enter on the list is handled by
    // eventFilter instead.
    btnOK->setAutoDefault(false);
    btnDefaultPrn->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &FrmPrn_selPRT::chooseSelected);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { chooseSelected(); });
    connect(btnDefaultPrn, &QPushButton::clicked, this, [this] {
        // An empty stored value stands for the system's default printer, which is how
        // StoredPrinter reads it back.
        store(QString());
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnDefaultPrn);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(List1);
    main->addLayout(buttons);
}

QString FrmPrn_selPRT::KindName(int PrnKind, const QString &sECTName)
{
    // Kinds 5 to 9 and any other unlisted number give the empty name, so their settings key
    // becomes just "_Printer".
    switch (PrnKind) {
    case 0: return QStringLiteral("세금계산서");
    case 1: return QStringLiteral("거래명세표");
    case 2: return QStringLiteral("DM");
    case 3: return QStringLiteral("A4일반");
    case 4: return QStringLiteral("영수증");
    case 10: return sECTName;
    default: return QString();
    }
}

QString FrmPrn_selPRT::StoredPrinter(const QString &kindName)
{
    // The key is the kind name plus "_Printer" under "Config", kept per application title; a
    // missing key gives the empty text.
    return platform::settings::get(g_sAppTitle, QStringLiteral("Config"), kindName + QStringLiteral("_Printer"), QString());
}

void FrmPrn_selPRT::InitForm(int PrnKind, const QString &sECTName)
{
    m_kindName = KindName(PrnKind, sECTName);
    // For example, kind 1 gives the title "거래명세표 프린터 드라이버 선택".
    setWindowTitle(m_kindName + QStringLiteral(" ") + m_caption);
    const QString stored = StoredPrinter(m_kindName);
    // When nothing is stored, the system default chosen in build stays selected.
    if (stored.isEmpty())
        return;
    // Exact match, letter case included; a printer no longer installed
    // leaves the default selected.
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->text() == stored) {
            List1->setCurrentRow(i);
            return;
        }
}

void FrmPrn_selPRT::store(const QString &value)
{
    platform::settings::set(g_sAppTitle, QStringLiteral("Config"), m_kindName + QStringLiteral("_Printer"), value);
}

void FrmPrn_selPRT::chooseSelected()
{
    QListWidgetItem *item = List1->currentItem();
    if (!item)
        return; // nothing to choose from: nothing stored
    store(item->text());
    accept();
}

bool FrmPrn_selPRT::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees the keys before the list does: Enter chooses.
    if (watched == List1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
