#pragma once

#include <QAbstractItemDelegate>
#include <QColor>

class QTreeView;
struct CRowLook;

// Paints whole rows of a coloured list: it gathers a row's texts and icon from the model (the
// roles of ListRoles.h) and the control's switches into a CRowLook and hands it to RowPainter.
// Its view calls it once per row, with option.rect spanning the row from R to E.
class CColoredRowDelegate final : public QAbstractItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CColoredRowDelegate)
public:
    struct CStyle
    {
        bool striped = true;
        QColor plainFill = Qt::white;
        int rightAction = 0; // CArtwork::Id, 0: none
        int leftAction = 0;
    };

    CColoredRowDelegate(const CStyle& style, const QTreeView& view, QObject* parent);

    const CStyle& Style() const { return m_style; }
    // The bar in row 0 ends at right (exclusive); -1: no bar is shown.
    void SetBarRight(int right) { m_barRight = right; }
    int BarRight() const { return m_barRight; }

    // The look of the row of index (column 0) in rowRect.
    CRowLook LookOf(const QStyleOptionViewItem& option, const QModelIndex& index, qreal dpr) const;
    // The width of the name column (w0).
    int NameWidth() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CStyle m_style;
    const QTreeView& m_view; // whose header gives the column widths
    int m_barRight = -1;
};
