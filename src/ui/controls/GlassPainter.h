#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// What a glass button looks like at one moment.
struct CGlassLook
{
    QColor face = Qt::black;
    QColor textColor = Qt::white;
    QString caption;
    QPixmap icon;    // none when null
    int iconTop = 3; // below the button's top
    bool pressed = false;
    bool focusShown = false; // keyboard focus, drawn as a faint ring
    QFont font;
};

// The dark glass capsule of the bottom bar's buttons. Coordinates name pixel centres: the
// painter is shifted by half a pixel, so that x = 0 is the middle of the first pixel column.
namespace GlassPainter {

inline const QColor kPanel{214, 221, 229};

// The capsule whose bounding box runs from p1 (top left) to p2 (bottom right): a bar with
// half-circle ends whose diameter is the box's height.
QPainterPath MakeCapsulePath(const QPointF& p1, const QPointF& p2);
// The face's second colour: the face's 32-bit value plus 60 (for black, RGB(0, 0, 60)).
QColor FaceBottom(const QColor& face);
// The body and the highlight; k is 3 pressed, else 1 (the highlight ends 11 - k above the
// bottom).
void FillGlassFace(QPainter& painter, const QRectF& box, int k, const QColor& face);
void DrawCaption(QPainter& painter, const QRectF& box, const CGlassLook& look);
// The whole button in rect (the widget's rectangle).
void PaintButton(QPainter& painter, const QRect& rect, const CGlassLook& look);
// The caption's font: "Lucida Unicode" 9 pt, or the sans-serif family at that size.
QFont CaptionFont();

} // namespace GlassPainter
