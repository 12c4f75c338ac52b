#include "HostileFixture.h"

#include <QDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Sizes the device announces for a downloaded file, and bodies that do not match them. A size
// that cannot be read leaves the desktop unable to tell where the body ends, so the transfer
// fails and the link starts over; "-1" is the one refusal that keeps the exchange in step (no
// body follows it). Whatever happens, no partial file is left under any name.
class TestHostileSizes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void announcedSize_data();
    void announcedSize();
    void noSpaceTakenBeforeBytesArrive();
    void failingWriteLeavesNothing();
};

namespace {

enum class Expected
{
    kArrives, // the file arrives with the size given; the link goes on
    kRefused, // nothing is written, the user is told, the link goes on
    kLost     // the transfer fails: nothing is written, the loss is reported, both closed
};

const QString kDevicePath = QStringLiteral("Documents/x.bin");

// Checks what the case left behind and that the link works afterwards.
void CheckOutcome(CHostileFixture& fixture, Expected expected, qint64 size)
{
    const bool arrived = expected == Expected::kArrives;
    QCOMPARE(fixture.Snapshot(),
             fixture.BeforePlus(arrived ? QStringList{QStringLiteral("x.bin f %1").arg(size)}
                                        : QStringList()));
    QCOMPARE(fixture.Notices().Lines(QStringLiteral("refused")).size(),
             expected == Expected::kRefused ? 1 : 0);
    if (expected == Expected::kLost) {
        QCOMPARE(fixture.Notices().Lines(QStringLiteral("linkError")),
                 QStringList{QStringLiteral("linkError 0")});
        QVERIFY(fixture.BothClosed());
    } else {
        QCOMPARE(fixture.Notices().Lines(QStringLiteral("linkError")), QStringList());
        QVERIFY(fixture.BothOpen());
    }
    // The request's word comes last, whatever happened before it.
    QCOMPARE(fixture.Notices().Lines().last(), QStringLiteral("requestDone"));
    QVERIFY(fixture.NextExchangeWorks(expected != Expected::kLost));
}

} // namespace

void TestHostileSizes::announcedSize_data()
{
    QTest::addColumn<QList<QByteArray>>("answer"); // what follows "FileSend"
    QTest::addColumn<int>("expected");
    QTest::addColumn<qint64>("size");
    const auto row = [](const char* name, const QList<QByteArray>& answer, Expected expected,
                        qint64 size = 0) {
        QTest::newRow(name) << answer << int(expected) << size;
    };
    row("zero", {"0", "@ok"}, Expected::kArrives);
    row("plus sign", {"+5", "@ok", "@body 5"}, Expected::kArrives, 5);
    row("leading blank", {" 5", "@ok", "@body 5"}, Expected::kArrives, 5);
    row("minus one: no body", {"-1", "@ok"}, Expected::kRefused);
    // An empty message cannot cross the wire: the body comes where the size should be.
    row("no size, the body at once", {"@raw 10", "@ok"}, Expected::kLost);
    row("blanks only", {"  ", "@ok"}, Expected::kLost);
    row("hexadecimal", {"0x10", "@ok", "@body 16"}, Expected::kLost);
    row("exponent", {"1e3", "@ok", "@body 1000"}, Expected::kLost);
    row("twenty digits", {"99999999999999999999", "@ok", "@body 4096"}, Expected::kLost);
    row("one past a 32-bit count", {"2147483648", "@ok", "@body 4096"}, Expected::kLost);
    row("longer than a size text", {QByteArray(40, '1'), "@ok"}, Expected::kLost);
    // The announced bytes are the file; the rest came unasked and goes before the next command.
    row("bytes beyond the announced size", {"10", "@ok", "@raw 20", "@ok"}, Expected::kArrives, 10);
    row("bytes beyond, over several chunks", {"5000", "@ok", "@body 4096", "@raw 1000", "@ok"},
        Expected::kArrives, 5000);
    // The desktop waits for the rest of the chunk, which never comes.
    row("short chunk before the last", {"8192", "@ok", "@raw 100", "@ok", "@body 4096"},
        Expected::kLost);
    row("body ends early", {"10000", "@ok", "@body 4096", "@close"}, Expected::kLost);
}

void TestHostileSizes::announcedSize()
{
    QFETCH(QList<QByteArray>, answer);
    QFETCH(int, expected);
    QFETCH(qint64, size);
    CHostileFixture fixture;
    QVERIFY(fixture.Admit(QList<QByteArray>{"FileSend", "@ok"} + answer));
    QVERIFY(fixture.Download(kDevicePath));
    CheckOutcome(fixture, Expected(expected), size);
}

void TestHostileSizes::noSpaceTakenBeforeBytesArrive()
{
    // The largest count there is, then two chunks and silence: only what arrived may take room.
    CHostileFixture fixture;
    QVERIFY(fixture.Admit({"FileSend", "@ok", "2147483647", "@ok", "@body 8192", "@stall"}));
    QVERIFY(fixture.Session().StartRequest(kRequestDownload, kDevicePath, fixture.Destination()));
    // The file being received has no name yet: it is found among this process's descriptors.
    const QString folder = QFileInfo(fixture.Destination()).canonicalFilePath() + u'/';
    QDeadlineTimer deadline(CHostileFixture::kRequestWaitMs);
    qint64 allocated = -1;
    while (allocated < 0 && !deadline.hasExpired()) {
        const QStringList fds =
            QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : fds) {
            const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
            char target[4096];
            const ssize_t n = ::readlink(link.constData(), target, sizeof target);
            struct stat st;
            if (n > 0 && QFile::decodeName(QByteArray(target, n)).startsWith(folder) &&
                ::stat(link.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 8192)
                allocated = qint64(st.st_blocks) * 512;
        }
        QTest::qWait(5);
    }
    QVERIFY2(allocated >= 0, "the partial file never held the two chunks");
    QVERIFY2(!QFileInfo::exists(fixture.Destination() + QStringLiteral("/x.bin")),
             "half a file under its final name");
    QVERIFY2(allocated <= 64 * 1024, qPrintable(QString::number(allocated)));
    QVERIFY(fixture.Notices().WaitFor(QStringLiteral("requestDone"), 1,
                                      std::chrono::milliseconds(CHostileFixture::kRequestWaitMs)));
    CheckOutcome(fixture, Expected::kLost, 0);
}

namespace {

// Lets this process write files of at most limit bytes while it lives, as a full disk would.
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit next = m_old;
        next.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &next);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    Q_DISABLE_COPY_MOVE(FileSizeLimit)

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

void TestHostileSizes::failingWriteLeavesNothing()
{
    // A file larger than the room left: the write fails part way, the rest of the body is read
    // and dropped so that the link stays in step, and the user is told the file was not kept.
    CHostileFixture fixture;
    QVERIFY(fixture.Admit({"FileSend", "@ok", "1048576", "@ok", "@body 1048576"}));
    {
        const FileSizeLimit limit(64 * 1024);
        QVERIFY(fixture.Download(kDevicePath));
    }
    CheckOutcome(fixture, Expected::kRefused, 0);
}

QTEST_GUILESS_MAIN(TestHostileSizes)
#include "test_hostile_sizes.moc"
