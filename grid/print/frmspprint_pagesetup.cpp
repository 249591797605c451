/*
 * Builds the page setup dialog from the job grid's print settings and the stored preview zoom, and
 * writes them back when OK is clicked. Each margin box holds inches behind an input mask. The
 * event filter turns unfilled mask positions into zeros when a box loses focus. OkClicked converts
 * the boxes to twips for the grid's settings and also stores them as inches text through
 * WritePrintSetting. The last dialog constructed is the one instance() returns.
 */
#include "grid/print/frmspprint_pagesetup.h"

#include "grid/print/frmspprint_headerfooter.h"
#include "grid/print/printjob.h"
#include "grid/print/spreadprint.h"
#include "controls/spread/spreadgrid.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A QPointer clears itself when its dialog is destroyed, so instance() returns null once the
// dialog is gone.
QPointer<FrmSPPrint_PageSetup> s_pageSetup;

// What a margin box shows for a grid margin in twips: one digit, a point
// and two digits.
QString boxText(double twips)
{
    // The mask "0.00" holds a single whole digit, so larger margins show as 9.99 and negative ones
    // as 0.00.
    const double inches = std::clamp(twips / kTwipsPerInch, 0.0, 9.99);
    return QString::number(inches, 'f', 2);
}

} // namespace

FrmSPPrint_PageSetup *FrmSPPrint_PageSetup::instance()
{
    return s_pageSetup.data();
}

double FrmSPPrint_PageSetup::boxInches(const QLineEdit *box)
{
    // displayText shows '_' for each position not yet typed. Replacing those with '0' turns "1.5_"
    // into "1.50", which reads as 1.5.
    QString text = box->displayText();
    text.replace(QLatin1Char('_'), QLatin1Char('0'));
    return text.trimmed().toDouble();
}

FrmSPPrint_PageSetup::FrmSPPrint_PageSetup(QWidget *parent) : QDialog(parent)
{
    // Each new dialog replaces the previous one as the instance.
    s_pageSetup = this;
    setObjectName(QStringLiteral("FrmSPPrint_PageSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *orientation = new QGroupBox(QStringLiteral("출력 방향 - 페이지 맞춤시 적용안됨"), this);
    auto *orientationLayout = new QHBoxLayout(orientation);
    porientation[0] = new QRadioButton(QStringLiteral("세로"), orientation);
    porientation[1] = new QRadioButton(QStringLiteral("가로"), orientation);
    orientationLayout->addWidget(porientation[0]);
    orientationLayout->addWidget(porientation[1]);

    auto *margins = new QGroupBox(QStringLiteral("여백 설정 (inch) - 페이지 맞춤시 적용안됨"), this);
    auto *marginLayout = new QFormLayout(margins);
    const char *const labels[4] = {"Left:", "Right:", "Top:", "Bottom:"};
    for (int n = 0; n < 4; ++n) {
        pagemargin[n] = new QLineEdit(margins);
        // The mask is one digit, a point and two digits, with '_' as the blank. The installed
        // filter fills the blanks on focus-out.
        pagemargin[n]->setInputMask(QStringLiteral("0.00;_"));
        pagemargin[n]->installEventFilter(this);
        marginLayout->addRow(QString::fromLatin1(labels[n]), pagemargin[n]);
    }

    auto *hf = new QGroupBox(QStringLiteral("머릿말/꼬릿말 설정"), this);
    auto *hfLayout = new QHBoxLayout(hf);
    Command1 = new QPushButton(QStringLiteral("머릿말/꼬릿말 변경"), hf);
    hfLayout->addWidget(Command1);
    connect(Command1, &QPushButton::clicked, this, [this] {
        // The editor is modal and lives on the stack, so it is destroyed as soon as exec returns.
        FrmSPPrint_HeaderFooter editor(this);
        editor.exec();
    });

    auto *zoom = new QGroupBox(QStringLiteral("미리보기 확대 설정"), this);
    auto *zoomLayout = new QHBoxLayout(zoom);
    zoomLayout->addWidget(new QLabel(QStringLiteral("Zoom:"), zoom));
    Combo1 = new QComboBox(zoom);
    for (int i = 0; i < kZoomCount; ++i)
        Combo1->addItem(ZoomCaption(i));
    zoomLayout->addWidget(Combo1, 1);

    Command2[0] = new QPushButton(QStringLiteral("OK"), this);
    Command2[1] = new QPushButton(QStringLiteral("Cancel"), this);
    Command2[0]->setDefault(true);
    connect(Command2[0], &QPushButton::clicked, this, &FrmSPPrint_PageSetup::OkClicked);
    connect(Command2[1], &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2[0]);
    buttons->addWidget(Command2[1]);
    auto *main = new QVBoxLayout(this);
    main->addWidget(orientation);
    main->addWidget(margins);
    main->addWidget(hf);
    main->addWidget(zoom);
    main->addLayout(buttons);

    // Opening: everything from the job's grid and zoom.
    const spread::PrintSettings ps = g_oPrintSpread ? g_oPrintSpread->sheet()->printSettings() : spread::PrintSettings();
    // With fit to page on, the layout picks the orientation and shrinks the sheet itself. The
    // boxes are disabled, but they are still filled below.
    if (ps.smartPrint != 0) {
        for (QRadioButton *b : porientation)
            b->setEnabled(false);
        for (QLineEdit *box : pagemargin)
            box->setEnabled(false);
    }
    pagemargin[0]->setText(boxText(ps.marginLeft));
    pagemargin[1]->setText(boxText(ps.marginRight));
    pagemargin[2]->setText(boxText(ps.marginTop));
    pagemargin[3]->setText(boxText(ps.marginBottom));
    // Orientation 2 is landscape. Any other value checks the first button.
    porientation[ps.orientation == 2 ? 1 : 0]->setChecked(true);
    // A stored zoom outside the list leaves no item selected (index -1).
    Combo1->setCurrentIndex(g_iPrintZoomType >= 0 && g_iPrintZoomType < kZoomCount ? g_iPrintZoomType : -1);
}

FrmSPPrint_PageSetup::~FrmSPPrint_PageSetup() = default;

bool FrmSPPrint_PageSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit *box : pagemargin)
            if (watched == box) {
                // Writing the padded text back makes the box show the same number that boxInches
                // reads.
                QString text = box->displayText();
                text.replace(QLatin1Char('_'), QLatin1Char('0'));
                box->setText(text);
            }
    }
    // The event is still passed on, so the box loses focus as usual.
    return QDialog::eventFilter(watched, event);
}

void FrmSPPrint_PageSetup::OkClicked()
{
    // An index the list does not hold keeps the job's zoom as it was.
    const int index = Combo1->currentIndex();
    // With no item selected, neither the preview zoom nor the stored zoom changes.
    if (index >= 0) {
        SetPreviewZoom(static_cast<short>(index));
        g_iPrintZoomType = static_cast<short>(index);
    }
    if (g_oPrintSpread) {
        spread::PrintSettings &ps = g_oPrintSpread->sheet()->printSettings();
        // The box order is left, right, top, bottom, so indexes 2 and 3 are top and bottom.
        ps.marginTop = boxInches(pagemargin[2]) * kTwipsPerInch;
        ps.marginBottom = boxInches(pagemargin[3]) * kTwipsPerInch;
        ps.marginLeft = boxInches(pagemargin[0]) * kTwipsPerInch;
        ps.marginRight = boxInches(pagemargin[1]) * kTwipsPerInch;
        // The first button means portrait (1). Anything else is landscape (2).
        ps.orientation = porientation[0]->isChecked() ? 1 : 2;
    }
    // Margins are stored whether or not a job grid exists.
    WritePrintSetting(QStringLiteral("PrintMarginTop"), InchesText(boxInches(pagemargin[2])));
    WritePrintSetting(QStringLiteral("PrintMarginBottom"), InchesText(boxInches(pagemargin[3])));
    WritePrintSetting(QStringLiteral("PrintMarginLeft"), InchesText(boxInches(pagemargin[0])));
    WritePrintSetting(QStringLiteral("PrintMarginRight"), InchesText(boxInches(pagemargin[1])));
    // Both branches give the same value. With a grid, it is read back from the settings just
    // written.
    const int orientationValue = g_oPrintSpread ? g_oPrintSpread->sheet()->printSettings().orientation
                                                : (porientation[0]->isChecked() ? 1 : 2);
    WritePrintSetting(QStringLiteral("PrintOrientation"), QString::number(orientationValue));
    WritePrintSetting(QStringLiteral("PrintZoomType"), QString::number(g_iPrintZoomType));
    accept();
}
