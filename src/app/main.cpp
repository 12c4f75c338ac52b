#include "HarborlinkApp.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // The DNS-SD compatibility library otherwise prints a warning on every start.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Satchel"));
    QApplication::setOrganizationName(QStringLiteral("Brindlewood"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brindlewood.Satchel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/satchel.svg")));
    // The program ends when its window closes or its prompt is refused, and only after the
    // queue is saved: never because the prompt, its last window for a moment, went away.
    app.setQuitOnLastWindowClosed(false);

    CHarborlinkApp harborlink;
    // Installed before the prompt, so that a signal at the prompt also ends the program cleanly.
    CTerminationSignals signals;
    QObject::connect(&signals, &CTerminationSignals::Received, &harborlink,
                     &CHarborlinkApp::Terminate);
    QObject::connect(&harborlink, &CHarborlinkApp::Finished, &app, &QApplication::exit);
    if (!harborlink.InitInstance(QApplication::arguments().mid(1)))
        return harborlink.ExitCode();
    app.exec();
    return harborlink.ExitInstance();
}
