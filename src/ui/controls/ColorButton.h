#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QString>

// A push button drawn as a dark glass capsule with a small icon and a centred caption, on the
// panel colour: the bottom bar's "Add", "Email" and "Import Address Book". It looks the same
// enabled or not; pressed, its highlight reaches further down.
class CColorButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CColorButton)
public:
    // picture: a CArtwork::Id, or 0 for no icon. The caption is drawn as given (the bar's
    // captions start with blanks that make room for the icon); the accessible name is the
    // caption without them.
    CColorButton(const QColor& textColor, const QString& caption, int picture,
                 QWidget* parent = nullptr);

    void SetCaptionColor(const QColor& color);
    QColor CaptionColor() const { return m_textColor; }
    QString Caption() const { return m_caption; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_faceColor = Qt::black;
    QString m_caption;
    QColor m_textColor;
    int m_picture;
    bool m_keyboardFocus = false;
};
