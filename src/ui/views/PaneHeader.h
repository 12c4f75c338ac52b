#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

// The dark strip along the top of a pane: its title at the left, a text of the link's (the
// connection text) at the right, white on RGB(50, 50, 50), 20 pixels high.
namespace PaneHeader {

inline constexpr int kHeight = 20;

// Paints the strip across width; a right text too long for the room left by the title is cut
// with an ellipsis, the title never.
void Paint(QPainter& painter, int width, const QString& title, const QString& rightText,
           const QFont& font);

} // namespace PaneHeader

// The strip as a widget.
class CPaneHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPaneHeader)
public:
    CPaneHeader(const QString& title, QWidget* parent = nullptr);

    QString Title() const { return m_title; }
    QString RightText() const { return m_rightText; }
    void SetRightText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_rightText;
    QFont m_font;
};
