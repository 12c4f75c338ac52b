#include "ColorButton.h"

#include "Artwork.h"
#include "GlassPainter.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

CColorButton::CColorButton(const QColor& textColor, const QString& caption, int picture,
                           QWidget* parent)
    : QPushButton(parent), m_caption(caption), m_textColor(textColor), m_picture(picture)
{
    // The text is what assistive tools read; the face is painted from m_caption.
    setText(caption.trimmed());
    setFont(GlassPainter::CaptionFont());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorButton::SetCaptionColor(const QColor& color)
{
    m_textColor = color;
    update();
}

QSize CColorButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_caption) + 24, 20};
}

void CColorButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    CGlassLook look;
    look.face = m_faceColor;
    look.textColor = m_textColor;
    look.caption = m_caption;
    look.font = font();
    look.pressed = isDown();
    look.focusShown = hasFocus() && m_keyboardFocus;
    if (m_picture != 0)
        look.icon = CArtwork::Pixmap(m_picture, devicePixelRatio());
    // The envelope is 11 pixels high: two lower, it sits in the middle like the 16-pixel icon.
    look.iconTop = m_caption == QStringLiteral("      Email") ? 5 : 3;
    GlassPainter::PaintButton(painter, rect(), look);
}

void CColorButton::focusInEvent(QFocusEvent* event)
{
    // Focus is shown only to those who move it with the keyboard; a click leaves no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                      event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(event);
}

void CColorButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QPushButton::focusOutEvent(event);
}
