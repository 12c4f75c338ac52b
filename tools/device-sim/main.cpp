#include "DeviceSimulator.h"
#include "DeviceStore.h"
#include "EventLine.h"
#include "SignalWatch.h"
#include "SimOptions.h"
#include "WireTrace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#if defined(__SANITIZE_THREAD__)
// The DNS-SD compatibility library takes two of its own D-Bus locks in both orders on the one
// thread that browses; the thread sanitizer reports that as a possible deadlock of ours.
extern "C" const char* __tsan_default_suppressions()
{
    return "deadlock:libdbus-1.so\n";
}
#endif

int main(int argc, char* argv[])
{
    // The DNS-SD compatibility library warns on stderr at every first use otherwise.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("satchel-device"));

    QString error;
    const auto options = CSimOptions::Parse(QCoreApplication::arguments(), &error);
    if (!options) {
        PrintProblem("satchel-device: " + error.toLocal8Bit() + " (see --help)");
        return 1;
    }

    QTemporaryDir scratch;
    const QString root = options->store.isEmpty() ? scratch.path() : options->store;
    if (root.isEmpty()) {
        PrintProblem("satchel-device: cannot create a temporary store");
        return 1;
    }
    CDeviceStore store(root);

    CWireTrace trace;
    if (!options->tracePath.isEmpty() && !trace.Open(options->tracePath)) {
        PrintProblem("satchel-device: cannot write " + options->tracePath.toLocal8Bit());
        return 1;
    }

    CDeviceSimulator simulator(*options, store, options->tracePath.isEmpty() ? nullptr : &trace);
    return CSignalWatch::Run([&] { return simulator.Run(); }, [&] { simulator.Stop(); });
}
