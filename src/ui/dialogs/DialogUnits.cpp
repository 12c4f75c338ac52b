#include "DialogUnits.h"

#include <QFontMetrics>
#include <cmath>

namespace {

// Rounds units × base / divisor to the nearest pixel, halves away from zero.
int Scale(int units, int base, int divisor)
{
    return int(std::lround(double(units) * base / divisor));
}

} // namespace

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded: the measure dialog layouts are drawn in.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseWidth = (letters / 26 + 1) / 2;
    m_baseHeight = metrics.height();
}

int CDialogUnits::X(int units) const
{
    return Scale(units, m_baseWidth, 4);
}

int CDialogUnits::Y(int units) const
{
    return Scale(units, m_baseHeight, 8);
}

QRect CDialogUnits::Rect(int x, int y, int width, int height) const
{
    return QRect(X(x), Y(y), X(width), Y(height));
}
