#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// Everything one row of a coloured list looks like, gathered by the delegate from the model
// and the control, so that painting is a plain function a test can run on a QImage.
struct CRowLook
{
    int row = 0;
    QString name;
    QString secondText;
    QPixmap icon; // 16 x 16, any pixel ratio
    bool selected = false;
    bool focused = false;
    bool striped = true;
    QColor plainFill = Qt::white; // the fill of unselected rows when not striped
    QPixmap rightAction;          // drawn only when secondText is not empty
    QPixmap leftAction;
    bool barShown = false;
    int barRight = 0; // the bar's right end (exclusive), already clamped
    QColor textColor = Qt::black;
    QColor selectedTextColor = Qt::white;
    QFont font;
};

// The geometry and painting of a row. x and y are the control's viewport pixels; a row spans
// R to E = R + w0 + w1 and T to B = T + 30.
namespace RowPainter {

inline constexpr int kRowHeight = 30;
// The bar's track runs from R + 23 to this x, whatever the horizontal scroll.
inline constexpr int kBarEnd = 323;
inline constexpr double kBarStart = 23.0;

inline const QColor kEvenRow{220, 235, 250};
inline const QColor kOddRow{255, 255, 255};
inline const QColor kPanel{214, 221, 229};
inline const QColor kSelectedTop{89, 144, 211};
inline const QColor kSelectedBottom{27, 87, 173};
inline const QColor kBarTop{84, 160, 171};
inline const QColor kBarBottom{43, 117, 131};

// The box of the bar in the row whose rectangle is row (R, T, width, 30): its track.
QRect ProgressBox(const QRect& row);
// Where the row's name and second text start (their top).
int TextTop(const CRowLook& look, int rowTop);
// The x ranges of the two action icons' click zones, relative to the row's end E:
// [E + start, E + end).
struct CZone
{
    int start;
    int end;
};
inline constexpr CZone kRightZone{-23, -2};
inline constexpr CZone kLeftZone{-40, -23};

// Paints the row into rowRect (R, T, w0 + w1, 30); w0 is the name column's width.
void PaintRow(QPainter& painter, const QRect& rowRect, int w0, const CRowLook& look);
// The bar of a row: the white track over box, and the gradient from box's left to right
// (exclusive).
void PaintProgressBar(QPainter& painter, const QRect& box, int right);

} // namespace RowPainter
