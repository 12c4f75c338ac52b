#include "RowPainter.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace RowPainter {

namespace {

// A vertical gradient whose first pixel row has exactly top and whose last has bottom.
QLinearGradient Vertical(const QRect& box, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(0, box.top() + 0.5, 0, box.bottom() + 0.5);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// One line: a name (from the device, say) may hold line breaks or other control characters.
QString OneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line;
}

void DrawText(QPainter& painter, const QRect& box, const QString& text)
{
    if (box.width() <= 0)
        return;
    // Cut with an ellipsis at its end, and drawn at its baseline without a layout pass: rows
    // are painted again at every scroll.
    const QFontMetrics metrics = painter.fontMetrics();
    const QString shown = metrics.elidedText(OneLine(text), Qt::ElideRight, box.width());
    painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()), shown);
}

void DrawIcon(QPainter& painter, int x, int y, const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return;
    const QSizeF size = pixmap.deviceIndependentSize();
    painter.drawPixmap(QRectF(QPointF(x, y), size), pixmap, QRectF(pixmap.rect()));
}

} // namespace

QRect ProgressBox(const QRect& row)
{
    const int left = row.left() + 23;
    const int top = row.top() + 19;
    const int bottom = row.top() + kRowHeight - 4; // exclusive
    return QRect(QPoint(left, top), QPoint(kBarEnd - 1, bottom - 1));
}

int TextTop(const CRowLook& look, int rowTop)
{
    if (!look.barShown)
        return rowTop + 6;
    return rowTop + (look.selected ? 3 : 2);
}

void PaintRow(QPainter& painter, const QRect& rowRect, int w0, const CRowLook& look)
{
    if (look.name.isEmpty())
        return;
    painter.save();
    const int R = rowRect.left();
    const int T = rowRect.top();
    const int B = T + kRowHeight;
    const int E = rowRect.left() + rowRect.width();
    const QRect fill(R, T, rowRect.width(), kRowHeight);

    if (look.selected) {
        painter.fillRect(fill, Vertical(fill, kSelectedTop, kSelectedBottom));
        painter.setPen(look.selectedTextColor);
    } else {
        const QColor color =
            look.striped ? (look.row % 2 == 0 ? kEvenRow : kOddRow) : look.plainFill;
        painter.fillRect(fill, color);
        painter.setPen(look.textColor);
    }
    painter.setFont(look.font);

    const int textTop = TextTop(look, T);
    const int iconTop = textTop + (look.barShown ? 4 : 0);
    DrawIcon(painter, R + 2, iconTop, look.icon);

    // Text boxes are narrowed by 3 pixels on either side of their column.
    DrawText(painter, QRect(R + 22, textTop, w0 - 25, B - textTop), look.name);
    if (!look.secondText.isEmpty()) {
        const int iconY = textTop + 3; // half a pixel lower, cut back to the pixel above
        DrawIcon(painter, E - 20, iconY, look.rightAction);
        DrawIcon(painter, E - 39, iconY, look.leftAction);
        const int w1 = rowRect.width() - w0;
        DrawText(painter, QRect(R + w0 + 3, textTop, w1 - 6, B - textTop), look.secondText);
    }

    if (look.barShown)
        PaintProgressBar(painter, ProgressBox(fill), look.barRight);

    if (look.focused) {
        QPen pen(look.selected ? look.selectedTextColor : look.textColor, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(fill.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

void PaintProgressBar(QPainter& painter, const QRect& box, int right)
{
    if (box.isEmpty())
        return;
    painter.fillRect(box, Qt::white);
    const QRect bar(box.topLeft(), QPoint(qMin(right, box.right() + 1) - 1, box.bottom()));
    if (bar.width() > 0)
        painter.fillRect(bar, Vertical(bar, kBarTop, kBarBottom));
}

} // namespace RowPainter
