#pragma once

#include "DialogUnits.h"
#include "UserSeam.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// A fixed-size dialog on the panel colour whose controls are placed in dialog units of its
// own font, as the program's small dialogs are laid out. Messages go through the user seam,
// titled with the program's name.
class CPanelDialog : public QDialog
{
    Q_OBJECT
public:
    // RGB(214, 221, 229), behind the program's own dialogs and bars.
    static QColor PanelColor();

protected:
    // width × height in dialog units of "Lucida Sans Unicode" at pointSize.
    CPanelDialog(QWidget* parent, const QString& caption, int width, int height, int pointSize,
                 bool minimizeBox);

    const CDialogUnits& Units() const { return m_units; }

    QPushButton* AddButton(const QString& name, const QString& text, const QRect& units,
                           bool isDefault = false);
    QLineEdit* AddEdit(const QString& name, const QString& accessibleName, const QRect& units,
                       bool masked);
    // A label in black on the panel colour.
    QLabel* AddLabel(const QString& name, const QString& text, const QRect& units);
    // A frame without a caption around a group of controls.
    void AddGroupBox(const QRect& units);
    // An SVG picture drawn at its own pixel size with its top left corner at (x, y) units,
    // sharp at any device pixel ratio.
    QLabel* AddPicture(const QString& resource, const QSize& pixels, int x, int y);

    void ShowMessage(const QString& text, IUserSeam::Icon icon);

private:
    CDialogUnits m_units;
};
