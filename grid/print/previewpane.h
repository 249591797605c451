#pragma once

#include "grid/print/printjob.h"

#include <QImage>
#include <QScrollArea>

#include <map>
#include <memory>

namespace printing {

class GridPrinter;

// The page preview: one page or several across and down, at a percentage
// or fitted to the width, the height or the whole page. Pages are pictures
// of what the grid printer prints.
class PreviewPane : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewPane(QWidget *parent = nullptr);
    ~PreviewPane() override;

    // The layout to show; the pane keeps it. The current page is kept as far
    // as the new layout has it.
    void setPageLayout(std::shared_ptr<const GridPrinter> layout);
    const GridPrinter *pageLayout() const { return m_layout.get(); }
    int pageCount() const;

    void setZoom(const PreviewZoom &zoom);
    PreviewZoom zoom() const { return m_zoom; }
    // Switches between the view and 100 per cent of the current page.
    void toggleZoom();
    bool zoomedIn() const { return m_zoomedIn; }

    int currentPage() const { return m_current; }
    // Clamped to 1..pageCount(); raises pageChanged when it moves.
    void setCurrentPage(int page);
    // Pages across times pages down of a several-pages view, else 1.
    int pagesShown() const;
    // Pixels per point of the current view.
    double pixelsPerPoint() const;

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Canvas;
    void relayout();
    QImage pageImage(int page, double pxPerPt) const;

    std::shared_ptr<const GridPrinter> m_layout;
    PreviewZoom m_zoom;
    bool m_zoomedIn = false;
    int m_current = 1;
    Canvas *m_canvas = nullptr;
    mutable std::map<int, QImage> m_cache;
    mutable double m_cacheScale = 0;
};

} // namespace printing
