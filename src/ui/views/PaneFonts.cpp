/*
 * Shrinks the pixel size from the cell height one step at a time until the line height fits; 2
 * pixels is the smallest tried.
 */
#include "PaneFonts.h"

#include <QFontMetrics>

namespace PaneFonts {

QFont OfCellHeight(int height, QFont::Weight weight)
{
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    int pixels = height;
    do {
        font.setPixelSize(pixels);
    } while (QFontMetrics(font).height() > height && --pixels > 1);
    return font;
}

} // namespace PaneFonts
