#pragma once

#include <QHeaderView>

namespace spread {

class SpreadGrid;
class SpreadModel;

// The column header: one or several header rows, cells that span columns
// or rows, in the sheet's header colours.
class SpreadHeaderView : public QHeaderView {
    Q_OBJECT
public:
    SpreadHeaderView(SpreadGrid *grid, SpreadModel *sheet);

    QSize sizeHint() const override;
    // The header row (0-based) under a y position of the header.
    int headerRowAt(int y) const;
    int bandTop(int headerRow) const;
    int bandHeight(int headerRow) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCell(QPainter &p, const QRect &rect, int col, int row) const;

    SpreadGrid *m_grid;
    SpreadModel *m_sheet;
};

} // namespace spread
