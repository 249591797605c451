#include "controls/spread/spreaddelegate.h"

#include "controls/spread/cellstyle.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace spread {

SpreadDelegate::SpreadDelegate(SpreadGrid *grid, SpreadModel *sheet) : QStyledItemDelegate(grid), m_grid(grid), m_sheet(sheet) {}

void SpreadDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int col = index.column() + 1, row = index.row() + 1;
    const CellFormat f = m_sheet->cellFormat(col, row);
    QColor back = f.backColor.isValid() ? f.backColor : m_sheet->rowBackColor(row);
    if (!back.isValid())
        back = Qt::white; // the palette's base is the grey area beside the cells
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        back = m_sheet->selBackColor().isValid() ? m_sheet->selBackColor() : option.palette.color(QPalette::Highlight);
    p->fillRect(option.rect, back);

    if (f.type == CellType::Button) {
        QStyleOptionButton b;
        b.rect = option.rect.adjusted(1, 1, -1, -1);
        b.text = f.buttonText;
        b.fontMetrics = QFontMetrics(cellFontFor(m_sheet->font(), f));
        if (!f.buttonPicture.isNull()) {
            b.icon = QIcon(f.buttonPicture);
            b.iconSize = f.buttonPicture.size();
        }
        const bool locked = f.locked && m_sheet->protect();
        b.state = QStyle::State_Raised;
        if (!locked)
            b.state |= QStyle::State_Enabled;
        if (m_pressed == index)
            b.state |= QStyle::State_Sunken;
        b.palette = option.palette;
        if (f.buttonColor.isValid())
            b.palette.setColor(QPalette::Button, f.buttonColor);
        if (f.buttonTextColor.isValid()) {
            b.palette.setColor(QPalette::ButtonText, f.buttonTextColor);
            b.palette.setColor(QPalette::Disabled, QPalette::ButtonText, f.buttonTextColor);
        }
        p->save();
        p->setFont(cellFontFor(m_sheet->font(), f));
        QWidget *w = m_grid;
        w->style()->drawControl(QStyle::CE_PushButton, &b, p, w);
        p->restore();
        return;
    }

    QString text = m_sheet->displayText(col, row);
    QColor fore = m_sheet->cellForeColor(col, row, f);
    if (!fore.isValid())
        fore = option.palette.color(QPalette::Text);
    if (!text.isEmpty()) {
        p->save();
        p->setClipRect(option.rect);
        p->setFont(cellFontFor(m_sheet->font(), f));
        p->setPen(fore);
        const QRect room = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
        // What fits may run into the margins; the cell's clip is the edge.
        // Painting measures each text once, and figures, in the cells wide
        // enough for them that most are, not at all.
        PaintFont &font = paintFont(p);
        if (!showsWhole(text, font, wholeCellTextWidth(f, room.size(), kTextMargin)))
            text = fittedCellText(f, text, font.metrics, room.size(), kTextMargin);
        p->drawText(room, static_cast<int>(cellAlignmentFor(f)) | Qt::TextDontClip, text);
        p->restore();
    }
    if (option.state & QStyle::State_HasFocus) {
        p->save();
        QPen pen(option.palette.color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        p->setPen(pen);
        p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        p->restore();
    }
}

namespace {

// Figures and what separates them: the bulk of a list's cells (amounts,
// dates, codes, phones).
const QString kFigureChars = QStringLiteral("0123456789-:./,()+ ");

// Fonts and texts kept measured: a few fonts a grid, the texts of some
// screens of cells each.
constexpr qsizetype kFontsKept = 8;
constexpr qsizetype kWidthsKept = 4096;

} // namespace

SpreadDelegate::PaintFont &SpreadDelegate::paintFont(const QPainter *p) const
{
    const QFont &font = p->font();
    const QPaintDevice *device = p->device();
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    for (PaintFont &known : m_fonts)
        if (known.dpiX == dpiX && known.dpiY == dpiY && known.font == font)
            return known;
    if (static_cast<qsizetype>(m_fonts.size()) >= kFontsKept)
        m_fonts.clear();
    const QFontMetricsF metrics(font, device);
    double figure = 0;
    if (font.letterSpacing() == 0 && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase)
        for (const QChar c : kFigureChars)
            figure = std::max(figure, metrics.horizontalAdvance(c));
    m_fonts.push_back({font, dpiX, dpiY, metrics, figure, {}});
    return m_fonts.back();
}

// True when a text shows whole in width by fittedCellText's rule. A line of
// figures is at most its length in the widest of them; another text is
// measured once while it stays among the kept ones.
bool SpreadDelegate::showsWhole(const QString &text, PaintFont &font, double width)
{
    if (text.contains(QLatin1Char('\n')))
        return false;
    if (font.figureAdvance > 0 && text.size() * font.figureAdvance <= width
        && std::all_of(text.begin(), text.end(), [](QChar c) { return kFigureChars.contains(c); }))
        return true;
    auto known = font.widths.constFind(text);
    if (known == font.widths.constEnd()) {
        if (font.widths.size() >= kWidthsKept)
            font.widths.clear();
        known = font.widths.insert(text, font.metrics.horizontalAdvance(text));
    }
    return *known <= width;
}

QWidget *SpreadDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int col = index.column() + 1, row = index.row() + 1;
    const CellFormat f = m_sheet->cellFormat(col, row);
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setFont(cellFontFor(m_sheet->font(), f));
    edit->setAlignment(cellAlignmentFor(f));
    m_grid->editorOpened(edit, index);
    m_fresh = edit;
    return edit;
}

void SpreadDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    edit->setText(index.data(Qt::EditRole).toString());
    // Replace mode: typing replaces the content; otherwise it appends.
    if (m_grid->editModeReplace())
        edit->selectAll();
    else
        edit->deselect();
}

void SpreadDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

bool SpreadDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const int col = index.column() + 1, row = index.row() + 1;
    if (m_sheet->cellType(col, row) == CellType::Button
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const bool locked = m_sheet->lock(col, row) && m_sheet->protect();
        if (locked)
            return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            m_pressed = index;
            m_grid->viewport()->update(option.rect);
            return false; // the view still makes the cell active
        }
        const bool wasPressed = m_pressed == index;
        m_pressed = QPersistentModelIndex();
        m_grid->viewport()->update(option.rect);
        if (wasPressed && option.rect.contains(me->position().toPoint()))
            m_grid->buttonCellClicked(col, row);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SpreadDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The window's key handlers see keys typed into an open editor first.
    if (event->type() == QEvent::KeyPress && m_grid->keyFromEditor(static_cast<QKeyEvent *>(event)))
        return true;
    // Its release, or the shortcut check before the next press: that press
    // is over, whether or not it went on to the grid.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride)
        m_grid->editorKeyEnded();
    // The view selects the whole text of a new editor; without replace mode
    // the first key typed goes after the text instead.
    if (event->type() == QEvent::KeyPress && object == m_fresh) {
        auto *edit = qobject_cast<QLineEdit *>(object);
        if (edit && !m_grid->editModeReplace() && edit->selectedText() == edit->text()) {
            edit->deselect();
            edit->end(false);
        }
        m_fresh = nullptr;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace spread
