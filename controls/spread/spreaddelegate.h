#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <vector>

namespace spread {

class SpreadGrid;
class SpreadModel;

// Draws every cell type from the resolved cell format and opens the line
// editor for text and number cells; button cells answer clicks.
class SpreadDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SpreadDelegate(SpreadGrid *grid, SpreadModel *sheet);

    // Pixels between a cell's edge and its text, on either side.
    static constexpr int kTextMargin = 3;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // A font as a painter draws it on a device: its metrics, the widest
    // figure or figure separator (0 when spacing or capitals make one
    // character's width no bound), and the widths of texts measured in it,
    // kept while they are likely to be painted again.
    struct PaintFont {
        QFont font;
        int dpiX;
        int dpiY;
        QFontMetricsF metrics;
        double figureAdvance;
        QHash<QString, double> widths;
    };
    PaintFont &paintFont(const QPainter *p) const;
    static bool showsWhole(const QString &text, PaintFont &font, double width);

    SpreadGrid *m_grid;
    SpreadModel *m_sheet;
    QPersistentModelIndex m_pressed;
    mutable QPointer<QWidget> m_fresh;
    mutable std::vector<PaintFont> m_fonts;
};

} // namespace spread
