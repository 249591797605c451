#pragma once

#include <QDialog>
#include <QPixmap>

#include <array>

namespace spread {
class SpreadGrid;
struct TextTipRequest;
} // namespace spread
namespace printing {
class PreviewPane;
}

// The print preview of the current job: a toolbar of button cells over the
// pages. Shown modally by SpreadPreview; the print dialog and the page setup
// open over it.
class FrmSPPrint_Preview : public QDialog {
    Q_OBJECT
public:
    explicit FrmSPPrint_Preview(QWidget *parent = nullptr);
    ~FrmSPPrint_Preview() override;

    // The window while it is loaded, else null.
    static FrmSPPrint_Preview *instance();

    void SetupToolbar();
    void DisableButton(int Col, short idx);
    void EnableButton(int Col, short idx);
    void UpdatePageCount();

    // What happens each time the window becomes active: the pages of the
    // grid as they print now, the page counter, and Next/Previous set for
    // the current page.
    void Activate();
    // A click on the toolbar's cell of that column.
    void ToolbarClick(int col);

    spread::SpreadGrid *fpSpread1 = nullptr;
    printing::PreviewPane *fpSpreadPreview1 = nullptr;

    // Pictures 1..10 of the toolbar buttons.
    QPixmap image(int idx) const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void textTip(spread::TextTipRequest *request);
    void setButtonStates();
    void placeControls();
    std::array<QPixmap, 11> m_images;
};
