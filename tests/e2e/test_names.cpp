#include "LinkFixture.h"
#include "TestFiles.h"
#include "protocol/Codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The simulator keeps a device name's bytes as the Latin-1 characters of a local name.
QString StorePath(const QTemporaryDir& store, const QByteArray& devicePath)
{
    return store.filePath(QString::fromLatin1(devicePath));
}

// The desktop's message that follows the first line equal to after in a trace, or "".
QString MessageAfter(const QStringList& trace, const QString& after)
{
    const qsizetype at = trace.indexOf(after);
    for (qsizetype i = at + 1; at >= 0 && i < trace.size(); ++i) {
        if (trace.at(i).startsWith(u'>'))
            return trace.at(i);
    }
    return {};
}

QString Sent(const QByteArray& bytes)
{
    return u"> "_s + QString::fromLatin1(CDeviceSim::Escape(bytes));
}

} // namespace

// Names on their way between the device's 8-bit form and the desktop, checked byte for byte on
// the device's side: a name the device sent comes back as exactly its bytes, and a local name
// reaches the device whole, with what the 8-bit form cannot hold replaced.
class TestNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void deviceNames_data();
    void deviceNames();
    void localNames_data();
    void localNames();
    void treeNames();

private:
    bool Admit();
    bool Request(RequestKind kind, const QString& first, const QString& second = {});

    std::unique_ptr<CLinkFixture> m_link;
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<CDeviceSim> m_device;
};

void TestNames::init()
{
    m_link = std::make_unique<CLinkFixture>();
    m_store = std::make_unique<QTemporaryDir>();
    m_scratch = std::make_unique<QTemporaryDir>();
    QDir(m_store->path()).mkpath(u"Documents"_s);
}

void TestNames::cleanup()
{
    m_device.reset();
    m_link.reset();
}

bool TestNames::Admit()
{
    m_device = m_link->StartDevice({u"--store"_s, m_store->path()});
    return CLinkFixture::WaitForPassEnd(*m_device) &&
           !m_device->WaitForLine(u"accepted"_s).isNull();
}

bool TestNames::Request(RequestKind kind, const QString& first, const QString& second)
{
    const int done = m_link->Notices().Count(u"requestDone"_s);
    return m_link->Session().StartRequest(kind, first, second) &&
           m_link->Notices().WaitFor(u"requestDone"_s, done + 1);
}

void TestNames::deviceNames_data()
{
    QTest::addColumn<QByteArray>("name");      // the device's bytes
    QTest::addColumn<QByteArray>("neighbour"); // another item that a cut name would hit
    QTest::addColumn<QString>("saved");        // the local name of a download
    QTest::newRow("ascii") << QByteArray("plain.txt") << QByteArray("plain") << u"plain.txt"_s;
    QTest::newRow("latin-1") << QByteArray("caf\xe9.txt") << QByteArray("caf")
                             << u"caf\u00e9.txt"_s;
    QTest::newRow("0x92") << QByteArray("Bob\x92s.txt") << QByteArray("Bob") << u"Bob\u2019s.txt"_s;
    QTest::newRow("0x80-0x9F") << QByteArray("\x80\x8a\x9f.txt") << QByteArray(".txt")
                               << u"\u20ac\u0160\u0178.txt"_s;
    // Bytes the code page leaves undefined read as control characters, which no local name
    // takes: the download is refused, but the device is still asked for the very item.
    QTest::newRow("undefined in the code page")
        << QByteArray("\x81\x9d.txt") << QByteArray(".txt") << QString();
}

void TestNames::deviceNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, neighbour);
    QFETCH(QString, saved);
    const QByteArray body = TestFiles::Random(5000, 7);
    TestFiles::Write(StorePath(*m_store, "Documents/" + name), body);
    TestFiles::Write(StorePath(*m_store, "Documents/" + neighbour), "neighbour");
    QVERIFY(Admit());

    // Listing: the catalogue holds the name as the device's bytes, one character each.
    QStringList documents;
    m_link->Session().Catalogue().GetCategoryEntries(documents, 0);
    const QString listed = Codec::FromWireName(name);
    QVERIFY2(documents.contains(listed), qPrintable(documents.join(u", "_s)));

    // Listing -> download: the device is asked for exactly its bytes; the local file is named
    // as a person reads them.
    const QString dest = m_scratch->filePath(u"dest"_s);
    QDir().mkpath(dest);
    QVERIFY(Request(kRequestDownload, u"Documents/"_s + listed, dest));
    QCOMPARE(MessageAfter(m_device->TraceLines("back"), u"> FileReceive"_s),
             Sent("Documents/" + name));
    if (saved.isEmpty()) {
        QCOMPARE(m_link->Notices().Lines(u"refused"_s).size(), 1);
        QCOMPARE(TestFiles::Snapshot(dest), QStringList());
    } else {
        QCOMPARE(TestFiles::Snapshot(dest), QStringList{saved});
        QCOMPARE(TestFiles::Read(dest + u'/' + saved), body);
    }

    // Listing -> delete: exactly that item goes, on the device and in the catalogue.
    QVERIFY(Request(kRequestDelete, u"Documents/"_s + listed));
    QCOMPARE(MessageAfter(m_device->TraceLines("back"), u"> FileDelete"_s),
             Sent("Documents/" + name));
    QVERIFY(!QFile::exists(StorePath(*m_store, "Documents/" + name)));
    QCOMPARE(TestFiles::Read(StorePath(*m_store, "Documents/" + neighbour)),
             QByteArray("neighbour"));
    documents.clear();
    m_link->Session().Catalogue().GetCategoryEntries(documents, 0);
    QCOMPARE(documents, QStringList{Codec::FromWireName(neighbour)});
}

void TestNames::localNames_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QByteArray>("devicePath");
    QTest::addColumn<QString>("replaced"); // the notice, or "" when the name arrives as it is
    QTest::newRow("ascii") << u"report.docx"_s << QByteArray("Documents/report.docx") << QString();
    QTest::newRow("latin-1") << u"caf\u00e9.txt"_s << QByteArray("Documents/caf\xe9.txt")
                             << QString();
    // The code page holds the typographic apostrophe: the device shows the same name.
    QTest::newRow("code page") << u"Bob\u2019s.txt"_s << QByteArray("Documents/Bob\x92s.txt")
                               << QString();
    QTest::newRow("control 0x80-0x9F") << u"x\u0085.mp3"_s << QByteArray("Music/x\x85.mp3")
                                       << u"replaced x\u0085.mp3 -> x\u2026.mp3"_s;
    QTest::newRow("above 255") << u"\u65e5\u672c.txt"_s << QByteArray("Documents/__.txt")
                               << u"replaced \u65e5\u672c.txt -> __.txt"_s;
    QTest::newRow("all non-Latin")
        << u"\u03a9\u03bc\u03ad\u03b3\u03b1"_s << QByteArray("Folders/_____")
        << u"replaced \u03a9\u03bc\u03ad\u03b3\u03b1 -> _____"_s;
}

void TestNames::localNames()
{
    QFETCH(QString, local);
    QFETCH(QByteArray, devicePath);
    QFETCH(QString, replaced);
    const QByteArray body = TestFiles::Random(4097, 3);
    const QString path = TestFiles::Write(m_scratch->filePath(local), body);
    QVERIFY(m_link->Session().Queue().Add(path));
    QCOMPARE(m_link->Notices().Lines(u"replaced"_s),
             replaced.isEmpty() ? QStringList() : QStringList{replaced});

    QVERIFY(Admit());
    const QStringList trace = m_device->TraceLines("cmd");
    const qsizetype send = trace.indexOf(u"> FileSend"_s);
    QVERIFY(send >= 0);
    QCOMPARE(trace.value(send + 2), Sent(devicePath));
    QCOMPARE(TestFiles::Read(StorePath(*m_store, devicePath)), body);
    QTRY_COMPARE(m_link->Session().Queue().Count(), 0);
}

void TestNames::treeNames()
{
    // Inside a folder, two names that become one on the device: the first (by name) is sent,
    // the other is not, so that it never replaces the first there; the user is told of both.
    const QString tree = m_scratch->filePath(u"Trip"_s);
    TestFiles::Write(tree + u"/\u4e2d\u56fd.jpg"_s, "first");
    TestFiles::Write(tree + u"/\u65e5\u672c.jpg"_s, "second");
    TestFiles::Write(tree + u"/caf\u00e9/\u00e9t\u00e9.txt"_s, "summer");
    QVERIFY(m_link->Session().Queue().Add(tree));
    QVERIFY(m_link->Notices().WaitFor(u"replaced Trip/\u65e5\u672c.jpg -> "_s));
    QCOMPARE(m_link->Notices().Lines(u"replaced"_s),
             (QStringList{u"replaced Trip/\u4e2d\u56fd.jpg -> Trip/__.jpg"_s,
                          u"replaced Trip/\u65e5\u672c.jpg -> "_s}));

    QVERIFY(Admit());
    QCOMPARE(TestFiles::Snapshot(m_store->filePath(u"Folders"_s)),
             (QStringList{u"Trip"_s, u"Trip/__.jpg"_s, u"Trip/caf\u00e9"_s,
                          u"Trip/caf\u00e9/\u00e9t\u00e9.txt"_s}));
    QCOMPARE(TestFiles::Read(m_store->filePath(u"Folders/Trip/__.jpg"_s)), QByteArray("first"));
    QVERIFY(m_device->TraceLines("cmd").contains(Sent("Folders/Trip/caf\xe9/\xe9t\xe9.txt")));
}

QTEST_GUILESS_MAIN(TestNames)
#include "test_names.moc"
