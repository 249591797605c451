/*
 * Shows pages of a GridPrinter layout as images inside a scroll area. The pane keeps the zoom, the
 * zoomed-in toggle, the current page, and a cache of rendered pages at one scale. Zoom, layout and
 * size changes go through relayout, which sizes the Canvas child for the page grid and asks for a
 * repaint. The Canvas's paintEvent then fetches each visible page through pageImage, which renders
 * through the layout only on a cache miss.
 */
#include "grid/print/previewpane.h"

#include "grid/print/gridprinter.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {
constexpr int kGap = 12; // pixels around and between pages
}

class PreviewPane::Canvas : public QWidget {
public:
    explicit Canvas(PreviewPane *pane) : QWidget(pane), m_pane(pane) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const GridPrinter *layout = m_pane->pageLayout();
        if (!layout)
            return;
        const double k = m_pane->pixelsPerPoint();
        const int w = static_cast<int>(std::ceil(layout->pageSize().width() * k));
        const int h = static_cast<int>(std::ceil(layout->pageSize().height() * k));
        // Zooming in always shows a single page, even in a several-pages view.
        const bool multi = m_pane->m_zoom.kind == PreviewZoom::MultiPage && !m_pane->m_zoomedIn;
        const int across = multi ? m_pane->m_zoom.across : 1;
        const int down = multi ? m_pane->m_zoom.down : 1;
        const int totalW = across * w + (across - 1) * kGap;
        // Centres the pages across, but never closer than kGap to the left edge when they are
        // wider than the view.
        const int left = std::max(kGap, (width() - totalW) / 2);
        for (int j = 0; j < down; ++j)
            for (int i = 0; i < across; ++i) {
                // Pages follow from the current one row by row: 2 across by 2 down from page 5
                // shows 5, 6, then 7, 8.
                const int page = m_pane->currentPage() + j * across + i;
                // Painting stops at the first page past the end; the remaining slots stay grey.
                if (page > layout->pageCount())
                    return;
                const QRect target(left + i * (w + kGap), kGap + j * (h + kGap), w, h);
                // The black rectangle, offset by 3 pixels and drawn first, shows only along the
                // page's lower and right edges as a shadow.
                p.fillRect(target.translated(3, 3), Qt::black);
                p.drawImage(target.topLeft(), m_pane->pageImage(page, k));
            }
    }

private:
    PreviewPane *m_pane;
};

PreviewPane::PreviewPane(QWidget *parent) : QScrollArea(parent), m_canvas(new Canvas(this))
{
    setWidget(m_canvas);
    // relayout sizes the canvas itself, so it can grow past the viewport and scroll.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::setPageLayout(std::shared_ptr<const GridPrinter> layout)
{
    m_layout = std::move(layout);
    // The cached images belong to the old layout.
    m_cache.clear();
    const int before = m_current;
    // A current page of 7 with a new 5-page layout becomes 5 and raises pageChanged; with no pages
    // the page stays 1.
    m_current = std::clamp(m_current, 1, std::max(1, pageCount()));
    relayout();
    if (m_current != before)
        emit pageChanged(m_current);
}

int PreviewPane::pageCount() const
{
    return m_layout ? m_layout->pageCount() : 0;
}

void PreviewPane::setZoom(const PreviewZoom &zoom)
{
    m_zoom = zoom;
    // A new zoom cancels zooming in.
    m_zoomedIn = false;
    relayout();
}

void PreviewPane::toggleZoom()
{
    m_zoomedIn = !m_zoomedIn;
    relayout();
}

void PreviewPane::setCurrentPage(int page)
{
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == m_current)
        return;
    m_current = page;
    // Only a repaint is needed, because the canvas size does not depend on which page is current.
    m_canvas->update();
    emit pageChanged(m_current);
}

int PreviewPane::pagesShown() const
{
    if (m_zoom.kind == PreviewZoom::MultiPage && !m_zoomedIn)
        return m_zoom.across * m_zoom.down;
    return 1;
}

double PreviewPane::pixelsPerPoint() const
{
    // Screen pixels for one point at 100 per cent, e.g. 96 / 72 = 1.333 at 96 dpi.
    const double screen = logicalDpiX() / 72.0;
    if (!m_layout)
        return screen;
    const QSizeF page = m_layout->pageSize();
    // The floor of 50 pixels keeps a tiny window from giving a zero or negative scale.
    const double vw = std::max(50, viewport()->width() - 2 * kGap - 20);
    const double vh = std::max(50, viewport()->height() - 2 * kGap);
    if (m_zoomedIn)
        return screen;
    switch (m_zoom.kind) {
    case PreviewZoom::Percent:
        return screen * m_zoom.percent / 100.0;
    case PreviewZoom::PageWidth:
        return vw / page.width();
    case PreviewZoom::PageHeight:
        return vh / page.height();
    case PreviewZoom::WholePage:
        return std::min(vw / page.width(), vh / page.height());
    case PreviewZoom::MultiPage:
        // Fits the grid in both directions after the gaps between pages. For a 1000-pixel-wide
        // viewport, vw = 1000 − 24 − 20 = 956, and two pages 595 points wide give (956 − 12) /
        // 1190 ≈ 0.79.
        return std::min((vw - (m_zoom.across - 1) * kGap) / (m_zoom.across * page.width()),
                        (vh - (m_zoom.down - 1) * kGap) / (m_zoom.down * page.height()));
    }
    return screen;
}

void PreviewPane::relayout()
{
    if (!m_layout) {
        m_canvas->resize(viewport()->size());
        m_canvas->update();
        return;
    }
    const double k = pixelsPerPoint();
    const int w = static_cast<int>(std::ceil(m_layout->pageSize().width() * k));
    const int h = static_cast<int>(std::ceil(m_layout->pageSize().height() * k));
    const bool multi = m_zoom.kind == PreviewZoom::MultiPage && !m_zoomedIn;
    const int across = multi ? m_zoom.across : 1;
    const int down = multi ? m_zoom.down : 1;
    // Pages plus a gap on every side and between them. The canvas is never smaller than the
    // viewport, so the grey fills it.
    const QSize needed(across * w + (across + 1) * kGap, down * h + (down + 1) * kGap);
    m_canvas->resize(needed.expandedTo(viewport()->size()));
    m_canvas->update();
}

QImage PreviewPane::pageImage(int page, double pxPerPt) const
{
    // A new scale makes every cached image the wrong size.
    if (std::abs(pxPerPt - m_cacheScale) > 1e-9) {
        m_cache.clear();
        m_cacheScale = pxPerPt;
    }
    auto it = m_cache.find(page);
    if (it == m_cache.end()) {
        // A few pages at a time is all a view shows; keep the cache small.
        if (m_cache.size() > 12)
            m_cache.clear();
        QImage img = m_layout->renderPage(page, pxPerPt);
        const QSize want(static_cast<int>(std::ceil(m_layout->pageSize().width() * pxPerPt)),
                         static_cast<int>(std::ceil(m_layout->pageSize().height() * pxPerPt)));
        // Scales the render to exactly the rectangle paintEvent gives each page.
        if (img.size() != want)
            img = img.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        it = m_cache.emplace(page, std::move(img)).first;
    }
    return it->second;
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Fitted zooms depend on the viewport size.
    relayout();
}

} // namespace printing
