/*
 * Runs one exchange with a simulated device and supplies the checks the hostile tests share.
 * CExchangeRun seeds the device store and local folders in its constructor. Start queues a send
 * and launches the device, binding any misbehaviour to the exchange's channel. RunGood waits for
 * the admission and then hands the back-channel part to RunRequest. RecordedCount counts what a
 * clean run delivers, and CheckDestination compares the parent folder before and after a run. The
 * other free functions retry a device start, wait for both connections to go, and read this
 * process's resources from /proc.
 */
#include "PeerFixture.h"

#include "PatternBytes.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace std::chrono_literals;

namespace PeerFixture {

bool OnBackChannel(Exchange exchange)
{
    // Admission and the two sends run on the command channel; every other exchange runs on the
    // back-channel.
    return exchange != Exchange::kAdmission && exchange != Exchange::kSendFile &&
           exchange != Exchange::kSendFolder;
}

QByteArray FileBody()
{
    // 5000 bytes, the size the folder-download scripts announce for b.
    return PatternBytes(5000);
}

CExchangeRun::CExchangeRun(Exchange exchange, std::chrono::milliseconds receiveTimeout,
                           const std::function<void(CLinkConfig&)>& adjust)
    : m_exchange(exchange), m_link(receiveTimeout, adjust)
{
    // The store holds what downloads fetch and the delete removes: d.txt, and folder T with a
    // nested S.
    TestFiles::Write(m_store.filePath(QStringLiteral("Documents/d.txt")), FileBody());
    TestFiles::Write(m_store.filePath(QStringLiteral("Folders/T/a")), "abc");
    TestFiles::Write(m_store.filePath(QStringLiteral("Folders/T/S/b")), FileBody());
    // m_book is passed to the device with --contacts; the files under out are what the sends
    // queue.
    m_book = TestFiles::Write(m_scratch.filePath(QStringLiteral("book.csv")), FileBody());
    m_file = TestFiles::Write(m_scratch.filePath(QStringLiteral("out/report.txt")), FileBody());
    TestFiles::Write(m_scratch.filePath(QStringLiteral("out/Tree/x")), FileBody());
    TestFiles::Write(m_scratch.filePath(QStringLiteral("out/Tree/Sub/y")), "yy");
    m_tree = m_scratch.filePath(QStringLiteral("out/Tree"));
    m_parent = m_scratch.filePath(QStringLiteral("parent"));
    m_dest = m_parent + QStringLiteral("/dest");
    QDir().mkpath(m_dest);
    // Holds "previous" so CheckDestination can tell whether the file was left alone or replaced
    // whole.
    m_contacts = TestFiles::Write(m_dest + QStringLiteral("/contacts.csv"), "previous");
}

QString CExchangeRun::Channel() const
{
    return OnBackChannel(m_exchange) ? QStringLiteral("back") : QStringLiteral("cmd");
}

QString CExchangeRun::QueuedPath() const
{
    return m_exchange == Exchange::kSendFolder ? m_tree : m_file;
}

bool CExchangeRun::Start(const QStringList& misbehaviour)
{
    // Queued before the device starts, so the pass that follows admission carries the entry.
    if (m_exchange == Exchange::kSendFile || m_exchange == Exchange::kSendFolder)
        m_link.Session().Queue().Add(QueuedPath());
    QStringList arguments = {QStringLiteral("--store"), m_store.path(),
                             QStringLiteral("--contacts"), m_book};
    if (!misbehaviour.isEmpty())
        arguments << misbehaviour << QStringLiteral("--on-channel") << Channel();
    m_device = StartDevice(m_link, arguments);
    return m_device->IsListening();
}

bool CExchangeRun::RunGood()
{
    if (!CLinkFixture::WaitForPassEnd(*m_device) ||
        m_device->WaitForLine(QStringLiteral("accepted")).isNull())
        return false;
    // Command-channel exchanges end once the device has accepted.
    return !OnBackChannel(m_exchange) || RunRequest();
}

bool CExchangeRun::RunRequest()
{
    CSyncSession& session = m_link.Session();
    const int done = m_link.Notices().Count(QStringLiteral("requestDone"));
    bool started = true;
    switch (m_exchange) {
    // A listing only refreshes; no "requestDone" is awaited for it.
    case Exchange::kListing:
        session.RefreshDeviceFiles();
        return true;
    case Exchange::kDownloadFile:
        started = session.StartRequest(kRequestDownload, QStringLiteral("Documents/d.txt"), m_dest);
        break;
    case Exchange::kDownloadFolder:
        started = session.StartRequest(kRequestDownload, QStringLiteral("Folders/T"), m_dest);
        break;
    case Exchange::kDelete:
        started = session.StartRequest(kRequestDelete, QStringLiteral("Documents/d.txt"));
        break;
    case Exchange::kContacts:
        started = session.StartRequest(kRequestContacts, m_contacts);
        break;
    // Admission and the sends have no back-channel request.
    default:
        return true;
    }
    return started && m_link.Notices().WaitFor(QStringLiteral("requestDone"), done + 1, 15s);
}

int RecordedCount(Exchange exchange, std::chrono::milliseconds receiveTimeout)
{
    // A run with no misbehaviour; -1 when it fails to start or finish.
    CExchangeRun run(exchange, receiveTimeout);
    if (!run.Start() || !run.RunGood())
        return -1;
    // The desktop's last "OK" may still be on its way into the device's trace: count once the
    // trace has been still for a while.
    const QByteArray channel = run.Channel().toLatin1();
    int count = ReceivedCount(run.Device(), channel);
    // The count must stay unchanged for five waits in a row; a change sets still to -1, so the
    // loop restarts from 0 and takes at least 200 ms more.
    for (int still = 0; still < 5; ++still) {
        QTest::qWait(40);
        const int now = ReceivedCount(run.Device(), channel);
        if (now != count) {
            count = now;
            still = -1;
        }
    }
    return count;
}

QString CheckDestination(const CExchangeRun& run, const QStringList& parentBefore)
{
    for (const QString& path : Added(parentBefore, Snapshot(run.Parent()))) {
        // Any new entry outside dest/, or one ending in .part, is reported.
        if (!path.startsWith(QStringLiteral("dest/")) || path.endsWith(QStringLiteral(".part")))
            return QStringLiteral("written: ") + path;
    }
    const QString dest = run.Dest();
    const struct
    {
        const char* path;
        QByteArray body;
    } known[] = {{"/d.txt", FileBody()}, {"/Folders/T/a", "abc"}, {"/Folders/T/S/b", FileBody()}};
    for (const auto& file : known) {
        const QString path = dest + QLatin1String(file.path);
        // A known file may be absent, but if present it must hold its whole body.
        if (QFile::exists(path) && TestFiles::Read(path) != file.body)
            return QStringLiteral("part of a file under its final name: ") + path;
    }
    const QByteArray contacts = TestFiles::Read(dest + QStringLiteral("/contacts.csv"));
    // The address book either keeps "previous" or holds the full body of m_book.
    if (contacts != "previous" && contacts != FileBody())
        return QStringLiteral("the address book was spoilt");
    return {};
}

QStringList Added(const QStringList& before, const QStringList& after)
{
    // A set for lookup; the added paths keep their order in after.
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

bool WaitForNoConnection(const CSyncSession& session, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    // qWait processes events, so the session can drop its connections while this polls every 10
    // ms; it returns false if a connection remains at the deadline.
    while (session.HasConnection()) {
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
    // Up to five retries 200 ms apart. The device is returned even if it is still not listening,
    // so callers check IsListening.
    for (int attempt = 0; attempt < 5 && !device->IsListening(); ++attempt) {
        device.reset();
        QTest::qWait(200);
        device = link.StartDevice(arguments, address);
    }
    return device;
}

QString AdmitNextDevice(CLinkFixture& link, const QByteArray& address, int timeoutMs)
{
    // The name "Next" is what the header check below expects.
    auto device = StartDevice(link, {QStringLiteral("--name"), QStringLiteral("Next")}, address);
    if (!device->IsListening())
        return QStringLiteral("the next device did not start: ") + device->ErrorOutput();
    if (!CLinkFixture::WaitForPassEnd(*device, 1, timeoutMs))
        return QStringLiteral("the next device was not admitted: ") +
               device->TraceLines("cmd").join(u'|');
    if (device->WaitForLine(QStringLiteral("accepted")).isNull())
        return QStringLiteral("no back-channel to the next device");
    // A request for the device's name shows it was treated as a new device.
    if (!device->TraceLines("cmd").contains(QStringLiteral("> SendDeviceName")))
        return QStringLiteral("the next device was taken for a known one");
    if (link.Notices().Header() != QStringLiteral("Connected to \"Next\""))
        return QStringLiteral("header: ") + link.Notices().Header();
    return {};
}

Resources CurrentResources()
{
    Resources r;
    // Counts are entries under /proc; where those folders do not exist, they stay 0.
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
