/*
 * Draws the bottom bar's glass buttons on a painter shifted by half a pixel. It lays down a
 * panel-coloured fill, then a capsule body graded from the face colour to FaceBottom and a lighter
 * capsule highlight over its upper part. An optional icon, the centred caption and, with focus, a
 * faint capsule ring follow. MakeCapsulePath builds every outline from two corner points, and
 * PaintButton saves and restores the painter around all of it.
 */
#include "GlassPainter.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>

namespace GlassPainter {

QPainterPath MakeCapsulePath(const QPointF& p1, const QPointF& p2)
{
    const qreal A = p1.x(), B = p1.y(), C = p2.x(), D = p2.y();
    // d is the box height and the end circles' diameter. For (0, 0) to (100, 20), the straight
    // edges run from x = 10 to 90 and the ends are arcs in 20 x 20 boxes.
    const qreal d = D - B;
    QPainterPath path;
    path.moveTo(A + d / 2, B);
    path.lineTo(C - d / 2, B);
    path.arcTo(QRectF(C - d, B, d, d), 90, -180); // the right end, clockwise
    path.lineTo(A + d / 2, D);
    path.arcTo(QRectF(A, B, d, d), 270, -180); // the left end
    path.closeSubpath();
    return path;
}

QColor FaceBottom(const QColor& face)
{
    // Adds 0x3C to the packed ARGB value, which lands in the blue byte: black 0xFF000000 becomes
    // 0xFF00003C. A blue above 195 carries into green.
    return QColor::fromRgba(face.rgba() + 0x3C);
}

void FillGlassFace(QPainter& painter, const QRectF& box, int k, const QColor& face)
{
    const qreal X = box.x(), Y = box.y();
    // For rect (0, 0, 80, 24) the box is (-0.5, -0.5, 80, 24), so right = 80 and bottom = 24, the
    // rectangle's exclusive edges; the body then ends at (78.5, 22.5).
    const qreal right = box.right() + 0.5;   // the item rectangle's right, exclusive
    const qreal bottom = box.bottom() + 0.5; // and its bottom

    QLinearGradient body(0, box.top(), 0, box.bottom());
    body.setColorAt(0, face);
    body.setColorAt(1, FaceBottom(face));
    painter.fillPath(MakeCapsulePath({X, Y}, {right - 1.5, bottom - 1.5}), body);

    QLinearGradient highlight(0, box.top(), 0, box.bottom());
    highlight.setColorAt(0, QColor(255, 255, 255, 120));
    highlight.setColorAt(1, FaceBottom(face));
    // The highlight is 3 narrower on each side and ends at bottom - 11.5 + k: 13.5 for that
    // rectangle unpressed, 15.5 pressed. Its gradient spans the whole box, so inside the shape it
    // only gets partway to FaceBottom.
    painter.fillPath(MakeCapsulePath({X + 3, Y}, {right - 3.5, bottom - 11.5 + k}), highlight);
}

QFont CaptionFont()
{
    QFont font(QStringLiteral("Lucida Unicode"));
    // Falls back when the family is not installed. The style hint steers either choice to a
    // sans-serif face.
    if (!QFontDatabase::families().contains(font.family()))
        font = QFont(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    return font;
}

void DrawCaption(QPainter& painter, const QRectF& box, const CGlassLook& look)
{
    painter.setFont(look.font);
    painter.setPen(look.textColor);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, look.caption);
}

void PaintButton(QPainter& painter, const QRect& rect, const CGlassLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // After this shift, the -0.5 offsets of box put its edges on pixel boundaries.
    painter.translate(0.5, 0.5);
    const QRectF box(rect.left() - 0.5, rect.top() - 0.5, rect.width(), rect.height());
    painter.fillRect(box, kPanel);
    FillGlassFace(painter, box, look.pressed ? 3 : 1, look.face);
    if (!look.icon.isNull()) {
        const QSizeF size = look.icon.deviceIndependentSize();
        // Drawn on whole pixels, so that the icon stays sharp.
        painter.drawPixmap(
            QRectF(QPointF(rect.left() + 6 - 0.5, rect.top() + look.iconTop - 0.5), size),
            look.icon, QRectF(look.icon.rect()));
    }
    DrawCaption(painter, box, look);
    if (look.focusShown) {
        const qreal right = box.right() + 0.5, bottom = box.bottom() + 0.5;
        painter.setPen(QPen(QColor(255, 255, 255, 110), 1));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits 1.5 inside the top left and ends 3 inside the right and bottom
        // edges.
        painter.drawPath(MakeCapsulePath({box.x() + 1.5, box.y() + 1.5}, {right - 3, bottom - 3}));
    }
    // save and restore keep the translation, pen, brush and hints from reaching the caller.
    painter.restore();
}

} // namespace GlassPainter
