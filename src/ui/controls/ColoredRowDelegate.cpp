/*
 * Turns one model row into a CRowLook and lets RowPainter draw it. The texts come from columns 0
 * and 1, and the icon from the decoration, a program picture or the file type, in that order. The
 * state flags come from the style option, and the text colours are adjusted to stay readable on
 * the fixed fills. The view's header supplies the name column width at each paint, and sizeHint
 * reports it with the fixed row height. The bar of row 0 follows m_barRight, which is set from
 * outside through SetBarRight.
 */
#include "ColoredRowDelegate.h"

#include "Artwork.h"
#include "FileIcons.h"
#include "ListRoles.h"
#include "RowPainter.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QTreeView>

namespace {

// colour, or black or white where colour would be hard to read on background.
QColor Readable(const QColor& colour, const QColor& background)
{
    // A weighted RGB sum from 0 for black to 1 for white. Colours at least 0.45 apart are kept:
    // black text on white (0 against 1) stays, while white on white (difference 0) becomes black,
    // because the background is above 0.5.
    const auto luminance = [](const QColor& c) {
        return 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    };
    const double bg = luminance(background);
    if (qAbs(luminance(colour) - bg) >= 0.45)
        return colour;
    return bg > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

CColoredRowDelegate::CColoredRowDelegate(const CStyle& style, const QTreeView& view,
                                         QObject* parent)
    : QAbstractItemDelegate(parent), m_style(style), m_view(view)
{
}

int CColoredRowDelegate::NameWidth() const
{
    const QHeaderView* header = m_view.header();
    // Read from the header on every call, so column resizes apply at the next paint; 0 without
    // columns.
    return header->count() > 0 ? header->sectionSize(header->logicalIndex(0)) : 0;
}

CRowLook CColoredRowDelegate::LookOf(const QStyleOptionViewItem& option, const QModelIndex& index,
                                     qreal dpr) const
{
    CRowLook look;
    const QModelIndex name = index.siblingAtColumn(0);
    look.row = index.row();
    look.name = name.data(Qt::DisplayRole).toString();
    if (index.model() && index.model()->columnCount(index.parent()) > 1)
        look.secondText = index.siblingAtColumn(1).data(Qt::DisplayRole).toString();

    const QVariant decoration = name.data(Qt::DecorationRole);
    const int picture = name.data(ListRole::Picture).toInt();
    // Icon precedence: a non-null decoration icon, else a program picture, else the file-type icon
    // for FileName. When the model gives no FileName, the name itself is used.
    if (decoration.canConvert<QIcon>() && !decoration.value<QIcon>().isNull()) {
        look.icon = decoration.value<QIcon>().pixmap(QSize(16, 16), dpr);
    } else if (picture != 0) {
        look.icon = CArtwork::Pixmap(picture, dpr, QSize(16, 16));
    } else {
        const QVariant file = name.data(ListRole::FileName);
        look.icon = CFileIcons::SmallPixmap(file.isValid() ? file.toString() : look.name,
                                            name.data(ListRole::IsFolder).toBool(), dpr);
    }

    look.selected = option.state.testFlag(QStyle::State_Selected);
    look.focused = option.state.testFlag(QStyle::State_HasFocus);
    look.striped = m_style.striped;
    look.plainFill = m_style.plainFill;
    if (m_style.rightAction != 0)
        look.rightAction = CArtwork::Pixmap(m_style.rightAction, dpr);
    if (m_style.leftAction != 0)
        look.leftAction = CArtwork::Pixmap(m_style.leftAction, dpr);
    // Only row 0 carries the bar, and only while m_barRight is not negative.
    look.barShown = m_barRight >= 0 && index.row() == 0;
    look.barRight = m_barRight;
    // The fills are fixed light colours and the selection a fixed blue, whatever the desktop's
    // theme: a dark theme's light text colour would vanish on the stripes.
    look.textColor = Readable(option.palette.color(QPalette::Active, QPalette::Text),
                              look.striped ? RowPainter::kEvenRow : look.plainFill);
    look.selectedTextColor =
        Readable(option.palette.color(QPalette::Active, QPalette::HighlightedText),
                 RowPainter::kSelectedBottom);
    look.font = option.font;
    return look;
}

void CColoredRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    // Pixmaps are made for the device's pixel ratio, or 1.0 when the painter has no device, so
    // icons stay sharp on high-density screens.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    RowPainter::PaintRow(*painter, option.rect, NameWidth(), LookOf(option, index, dpr));
}

QSize CColoredRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    // Every row reports the same size, the name column width by the fixed row height, in line with
    // the view's uniform row heights.
    return {NameWidth(), RowPainter::kRowHeight};
}
