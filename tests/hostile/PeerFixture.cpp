#include "PeerFixture.h"

#include "link/LinkState.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTest>

namespace PeerFixture {

QStringList Snapshot(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        paths.append(QDir(root).relativeFilePath(it.filePath()) +
                     (it.fileInfo().isSymLink() ? QStringLiteral(" ->") : QString()));
    }
    paths.sort();
    return paths;
}

QStringList Added(const QStringList& before, const QStringList& after)
{
    const QSet<QString> old(before.begin(), before.end());
    QStringList added;
    for (const QString& path : after) {
        if (!old.contains(path))
            added.append(path);
    }
    return added;
}

int ReceivedCount(const CDeviceSim& device, const QByteArray& channel)
{
    int count = 0;
    for (const QString& line : device.TraceLines(channel))
        count += line.startsWith(u'>') ? 1 : 0;
    return count;
}

bool HasConnection()
{
    return InboundSocket() != nullptr;
}

bool WaitForNoConnection(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (InboundSocket() || OutboundSocket()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

std::unique_ptr<CDeviceSim> StartDevice(CLinkFixture& link, const QStringList& arguments,
                                        const QByteArray& address)
{
    auto device = link.StartDevice(arguments, address);
    for (int attempt = 0; attempt < 5 && !device->IsListening(); ++attempt) {
        device.reset();
        QTest::qWait(200);
        device = link.StartDevice(arguments, address);
    }
    return device;
}

QString AdmitNextDevice(CLinkFixture& link, const QByteArray& address)
{
    auto device = StartDevice(link, {QStringLiteral("--name"), QStringLiteral("Next")}, address);
    if (!device->IsListening())
        return QStringLiteral("the next device did not start: ") + device->ErrorOutput();
    if (!CLinkFixture::WaitForPassEnd(*device))
        return QStringLiteral("the next device was not admitted: ") +
               device->TraceLines("cmd").join(u'|');
    if (device->WaitForLine(QStringLiteral("accepted")).isNull())
        return QStringLiteral("no back-channel to the next device");
    if (!device->TraceLines("cmd").contains(QStringLiteral("> SendDeviceName")))
        return QStringLiteral("the next device was taken for a known one");
    if (link.Notices().Header() != QStringLiteral("Connected to \"Next\""))
        return QStringLiteral("header: ") + link.Notices().Header();
    return {};
}

Resources CurrentResources()
{
    Resources r;
    r.descriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                            .size());
    r.threads = int(QDir(QStringLiteral("/proc/self/task"))
                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                        .size());
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                r.residentKb = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return r;
}

} // namespace PeerFixture
