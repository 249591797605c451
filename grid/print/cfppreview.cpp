/*
 * Runs the print-preview service. PrepareSpreadPreview stores the grid, scaling and registry key
 * in shared print globals, applies the stored print settings and resets the job printer.
 * SpreadPreview then shows the preview dialog modally over the grid's window. CreateSpreadPreview
 * and ReleaseSpreadPreview own the single g_oSpreadPreview object, and the destructor rejects any
 * print dialogs still open.
 */
#include "grid/print/cfppreview.h"

#include "grid/print/frmspprint_headerfooter.h"
#include "grid/print/frmspprint_pagesetup.h"
#include "grid/print/frmspprint_preview.h"
#include "grid/print/frmspprint_printdlg.h"
#include "grid/print/printjob.h"
#include "grid/print/spreadprint.h"
#include "controls/spread/spreadgrid.h"
#include "common/msgbox.h"

cFpPreview::~cFpPreview()
{
    // instance() can be null for a dialog that was never opened or is already gone, hence the null
    // check below.
    const QList<QDialog *> windows = {FrmSPPrint_HeaderFooter::instance(), FrmSPPrint_PageSetup::instance(),
                                      FrmSPPrint_PrintDlg::instance(), FrmSPPrint_Preview::instance()};
    for (QDialog *w : windows)
        if (w)
            w->reject();
}

void cFpPreview::SetAppName(const QString &sName)
{
    g_sPrintAppName = sName;
}

void cFpPreview::PrepareSpreadPreview(spread::SpreadGrid *obj, const QString &sRegKey, const QString &sTitle,
                                      const QString &sHeadLeft, const QString &sHeadCenter, int printOT,
                                      double fLeft, double fRight, double fTop, double fBottom, bool bPrintFoot,
                                      short iPrintScalingMethod, const QString &sPrintFootText)
{
    // Set before ApplyPrintSettings because the print dialogs read g_oPrintSpread; a null grid
    // clears it.
    g_oPrintSpread = obj;
    g_iPrintScaling = iPrintScalingMethod;
    if (obj)
        obj->sheet()->printSettings().smartPrint = iPrintScalingMethod;
    // This only warns; preparation goes on with the empty application name.
    if (g_sPrintAppName.isEmpty())
        MsgPlain(QStringLiteral("사용 프로그램이 설정되지 않았습니다."));
    g_sPrintRegKey = sRegKey;
    ApplyPrintSettings(obj ? obj->sheet() : nullptr, sTitle, sHeadLeft, sHeadCenter, printOT, fLeft, fRight, fTop,
                       fBottom, bPrintFoot, sPrintFootText);
    g_iPrintZoomType = ReadPrintZoomType();
    printing::ResetJobPrinter();
}

void cFpPreview::SpreadPreview(spread::SpreadGrid *obj, const QString &sRegKey, const QString &sTitle,
                               const QString &sHeadLeft, const QString &sHeadCenter, int printOT, double fLeft,
                               double fRight, double fTop, double fBottom, bool bPrintFoot,
                               short iPrintScalingMethod, const QString &sPrintFootText)
{
    PrepareSpreadPreview(obj, sRegKey, sTitle, sHeadLeft, sHeadCenter, printOT, fLeft, fRight, fTop, fBottom,
                         bPrintFoot, iPrintScalingMethod, sPrintFootText);
    // A null grid still has its settings prepared, but there is nothing to preview.
    if (!obj)
        return;
    FrmSPPrint_Preview preview(obj->window());
    preview.exec();
}

void CreateSpreadPreview(const QString &sAppName)
{
    // Deleting first lets a repeated start-up call replace the object instead of leaking it.
    delete g_oSpreadPreview;
    g_oSpreadPreview = new cFpPreview;
    g_oSpreadPreview->SetAppName(sAppName);
}

void ReleaseSpreadPreview()
{
    delete g_oSpreadPreview;
    g_oSpreadPreview = nullptr;
}
