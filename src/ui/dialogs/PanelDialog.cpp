/*
 * Builds fixed-size dialogs whose size and control positions are given in dialog units and turned
 * into pixels by m_units. m_units is made from the same font the dialog is given, so the whole
 * layout grows or shrinks with that font. Subclasses pass a caption and size to the constructor,
 * then call the Add helpers. Each helper creates a widget parented to the dialog and named through
 * setObjectName, so it can later be found by that name. Messages go through the current user seam
 * under the program's name.
 */
#include "PanelDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

namespace {

QFont DialogFont(int pointSize)
{
    QFont font(QStringLiteral("Lucida Sans Unicode"), pointSize);
    // Where the face is missing, a sans face of the same size stands in.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

QColor CPanelDialog::PanelColor()
{
    return QColor(214, 221, 229);
}

CPanelDialog::CPanelDialog(QWidget* parent, const QString& caption, int width, int height,
                           int pointSize, bool minimizeBox)
    : QDialog(parent), m_units(DialogFont(pointSize))
{
    // With CustomizeWindowHint only the listed hints decide the title bar: title, system menu and
    // close button always, a minimize button only when minimizeBox is set, and no maximize button
    // is listed.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(caption);
    setFont(DialogFont(pointSize));
    // For example, a width of 265 units becomes m_units.X(265) pixels, so a larger pointSize gives
    // a larger dialog.
    setFixedSize(m_units.X(width), m_units.Y(height));
    QPalette panel = palette();
    panel.setColor(QPalette::Window, PanelColor());
    setPalette(panel);
    setAutoFillBackground(true);
}

QPushButton* CPanelDialog::AddButton(const QString& name, const QString& text, const QRect& units,
                                     bool isDefault)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    // The QRect only carries four numbers in units, and Rect converts position and size together.
    button->setGeometry(m_units.Rect(units.x(), units.y(), units.width(), units.height()));
    button->setDefault(isDefault);
    return button;
}

QLineEdit* CPanelDialog::AddEdit(const QString& name, const QString& accessibleName,
                                 const QRect& units, bool masked)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    edit->setGeometry(m_units.Rect(units.x(), units.y(), units.width(), units.height()));
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* CPanelDialog::AddLabel(const QString& name, const QString& text, const QRect& units)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    // The label gets its own palette, so it reads black on the panel colour whatever palette it
    // would otherwise take from the dialog.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Window, PanelColor());
    label->setPalette(colours);
    // The label's box is as high as the template gives it; text that is taller than the box
    // at the substituted font still shows whole instead of being clipped at the bottom.
    QRect box = m_units.Rect(units.x(), units.y(), units.width(), units.height());
    box.setHeight(qMax(box.height(), label->sizeHint().height()));
    // The width grows the same way, so a long caption is not cut off at the right.
    box.setWidth(qMax(box.width(), label->sizeHint().width()));
    label->setGeometry(box);
    return label;
}

void CPanelDialog::AddGroupBox(const QRect& units)
{
    auto* group = new QGroupBox(this);
    group->setGeometry(m_units.Rect(units.x(), units.y(), units.width(), units.height()));
    // lower() puts the frame beneath every sibling, so it never covers controls, whether they were
    // added before or after it.
    group->lower();
}

QLabel* CPanelDialog::AddPicture(const QString& resource, const QSize& pixels, int x, int y)
{
    // The pixmap holds pixels × ratio device pixels, so the SVG is drawn at full resolution. For
    // example, 104×127 at ratio 2 gives 208×254, and setDevicePixelRatio below makes it lay out at
    // 104×127 again.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(pixels * ratio);
    pixmap.fill(Qt::transparent);
    {
        QSvgRenderer renderer(resource);
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(pixmap);
    // Only the corner is converted from units; the size stays in logical pixels, so the picture is
    // not scaled with the font.
    picture->setGeometry(QRect(QPoint(m_units.X(x), m_units.Y(y)), pixels));
    return picture;
}

void CPanelDialog::ShowMessage(const QString& text, IUserSeam::Icon icon)
{
    IUserSeam::Current().ShowMessage(this, QStringLiteral("Satchel"), text, icon);
}
