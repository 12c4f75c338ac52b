/*
 * Paints the dark header strip of a pane, both through the free Paint function and through
 * CPaneHeader, whose paintEvent hands it the widget's width, its title, its right text and a font
 * of a 16-pixel cell. SetRightText repaints only when the text changes, and keeps the accessible
 * description in step with it.
 */
#include "PaneHeader.h"

#include "PaneFonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor kDark(50, 50, 50);
constexpr int kMargin = 5;
// Room kept between the title and the right text.
constexpr int kGap = 20;

} // namespace

void PaneHeader::Paint(QPainter& painter, int width, const QString& title, const QString& rightText,
                       const QFont& font)
{
    painter.save();
    painter.fillRect(QRect(0, 0, width, kHeight), kDark);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(font);
    const QRect titleRect(kMargin, 0, width - kMargin, kHeight);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    if (!rightText.isEmpty()) {
        // The right text starts after the title's drawn width plus the gap; e.g. width 400 and a
        // title 100 pixels wide: it starts at 125 and gets 270 pixels, and nothing is drawn once
        // no room is left.
        const int titleRight = kMargin + metrics.horizontalAdvance(title) + kGap;
        const int room = width - kMargin - titleRight;
        if (room > 0) {
            const QString shown = metrics.elidedText(rightText, Qt::ElideRight, room);
            painter.drawText(QRect(titleRight, 0, room, kHeight),
                             Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, shown);
        }
    }
    painter.restore();
}

CPaneHeader::CPaneHeader(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title), m_font(PaneFonts::OfCellHeight(16))
{
    setFixedHeight(PaneHeader::kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(title);
}

void CPaneHeader::SetRightText(const QString& text)
{
    if (text == m_rightText)
        return;
    m_rightText = text;
    setAccessibleDescription(text);
    update();
}

void CPaneHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaneHeader::Paint(painter, width(), m_title, m_rightText, m_font);
}
