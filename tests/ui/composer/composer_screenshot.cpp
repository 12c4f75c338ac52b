// Renders the e-mail composer with a message typed in to the PNG file named on the command
// line. Run it on the offscreen platform: QT_QPA_PLATFORM=offscreen composer-screenshot out.png
#include "dialogs/EmailDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTextEdit>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: composer-screenshot OUTPUT.png\n");
        return 2;
    }
    CEmailDlg dialog(CEmailDlg::Outbox{[] { return QStringList(); },
                                       [](const QString&) { return false; }, [] {}});
    dialog.ToField()->setText(QStringLiteral("friend@example.com"));
    dialog.SubjectField()->setText(QStringLiteral("Hi there"));
    dialog.setWindowTitle(QStringLiteral("Hi there"));
    dialog.BodyField()->setPlainText(
        QStringLiteral("Line1\nLine2\n\nThe photos from Saturday are on the handheld now."));
    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "composer-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
