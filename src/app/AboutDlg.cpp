#include "AboutDlg.h"

#include "dialogs/DialogUnits.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Satchel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const CDialogUnits units(font());
    // Dialog units scale with the font, so a larger font gives a larger fixed dialog.
    setFixedSize(units.X(235), units.Y(55));

    auto* icon = new QLabel(this);
    QIcon picture = QApplication::windowIcon();
    // Without an application window icon, the style's information icon is shown instead.
    if (picture.isNull())
        picture = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    icon->setPixmap(picture.pixmap(32, 32));
    icon->setGeometry(QRect(QPoint(units.X(11), units.Y(17)), QSize(32, 32)));

    auto* name = new QLabel(QStringLiteral("Satchel Version 2.0"), this);
    name->setObjectName(QStringLiteral("version"));
    // Each label gets 4 extra pixels below its dialog-unit height.
    name->setGeometry(units.Rect(40, 10, 119, 8).adjusted(0, 0, 0, 4));
    auto* line = new QLabel(QStringLiteral("\u00a9 2026 Brindlewood"), this);
    line->setObjectName(QStringLiteral("tagline"));
    line->setGeometry(units.Rect(40, 25, 119, 8).adjusted(0, 0, 0, 4));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(units.Rect(178, 7, 50, 16));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
