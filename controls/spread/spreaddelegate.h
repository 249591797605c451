#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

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
    SpreadGrid *m_grid;
    SpreadModel *m_sheet;
    QPersistentModelIndex m_pressed;
    mutable QPointer<QWidget> m_fresh;
};

} // namespace spread
