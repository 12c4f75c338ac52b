#include "protocol/SyncSession.h"
#include "store/PasswordStore.h"
#include "views/LinkNotices.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the window, so that shutdown takes the normal path.
void CloseOnSignals(QMainWindow& window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        window.close();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    // The DNS-SD compatibility library otherwise prints a warning on every start.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Satchel"));
    QApplication::setOrganizationName(QStringLiteral("Brindlewood"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Harborlink"));
    window.resize(800, 566);
    window.setMinimumSize(800, 566);
    auto* status = new QLabel(&window);
    status->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(status);
    CloseOnSignals(window);

    CPasswordStore passwords;
    passwords.SetActivePassword(CPasswordStore::GetStoredPassword());
    auto* notices = new CLinkNotices(&window);
    QObject::connect(notices, &CLinkNotices::HeaderTextChanged, status, &QLabel::setText);
    int exitCode = 0;
    {
        CSyncSession session(CLinkConfig{}, passwords, notices);
        session.SetDeviceNotifier(notices);
        session.RestoreQueue();
        session.StartLink();
        window.show();
        exitCode = app.exec();
        notices->Detach();
        session.SaveQueue();
    }
    return exitCode;
}
