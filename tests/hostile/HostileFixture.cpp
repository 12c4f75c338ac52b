/*
 * Builds a download folder under a pictured parent tree and drives a simulated device scripted to
 * answer downloads. The constructor starts the link, plants a folder link and a file link pointing
 * outside the download folder, seeds the device store, then records the parent tree's picture.
 * Start writes the script and launches the device, and Admit and Request wait on device lines and
 * notice counts. Snapshot and BeforePlus give sorted pictures for tests to compare, and
 * NextExchangeWorks checks the link after a case.
 */
#include "HostileFixture.h"

#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

CHostileFixture::CHostileFixture()
{
    m_link = std::make_unique<CLinkFixture>(kReceiveTimeout);
    QDir().mkpath(Destination());
    // Written before the picture is taken, so it appears in it as "outside/victim.txt f 7"; a
    // write through flink changes that entry.
    TestFiles::Write(Outside() + QStringLiteral("/victim.txt"), "keep me");
    // Relative targets resolve from dest, so "../outside" reaches the parent's outside folder.
    QFile::link(QStringLiteral("../outside"), Destination() + QStringLiteral("/link"));
    QFile::link(QStringLiteral("../outside/victim.txt"), Destination() + QStringLiteral("/flink"));
    // What the follow-up exchange deletes.
    TestFiles::Write(m_store.filePath(QStringLiteral("Documents/d.txt")), "d");
    // Taken after everything is planted, so the links are part of the before picture; the store
    // lives in its own temporary folder and is not pictured.
    m_before = Snapshot();
}

CHostileFixture::~CHostileFixture()
{
    // The device is released before the link that started it.
    m_device.reset();
    m_link.reset();
}

QByteArray CHostileFixture::Message(QByteArrayView bytes)
{
    QByteArray line = CDeviceSim::Escape(bytes);
    // An escaped line that begins with '@' or '#' would be read by the script as something other
    // than bytes to send, so its first character becomes a \x escape: "@ok" is written as
    // "\x40ok".
    if (line.startsWith('@') || line.startsWith('#'))
        line = (line[0] == '@' ? "\\x40" : "\\x23") + line.mid(1);
    return line;
}

QString CHostileFixture::WriteScript(const QString& name, const QList<QByteArray>& lines)
{
    QByteArray text;
    // Every line gets a newline, the last one included.
    for (const QByteArray& line : lines)
        text += line + '\n';
    return TestFiles::Write(m_scratch.filePath(name), text);
}

bool CHostileFixture::Start(const QList<QByteArray>& script, const QStringList& arguments,
                            bool retry)
{
    QStringList all = {QStringLiteral("--store"), m_store.path(),
                       QStringLiteral("--download-script"),
                       WriteScript(QStringLiteral("download.txt"), script)};
    // Caller arguments go last, after the store, script and retry options.
    if (retry)
        all << QStringLiteral("--retry");
    m_device = m_link->StartDevice(all + arguments);
    // m_device is set even when the device is not listening.
    return m_device->IsListening();
}

bool CHostileFixture::Admit(const QList<QByteArray>& script, const QStringList& arguments)
{
    // Each wait runs only if the step before it succeeded.
    return Start(script, arguments) && CLinkFixture::WaitForPassEnd(*m_device) &&
           !m_device->WaitForLine(QStringLiteral("admitted")).isNull() &&
           !m_device->WaitForLine(QStringLiteral("accepted")).isNull();
}

bool CHostileFixture::Request(RequestKind kind, const QString& first, const QString& second)
{
    // Counting first means the wait needs one more "requestDone" than now: with two already
    // recorded, it waits for the third, so an earlier request's notice cannot end it.
    const int done = Notices().Count(QStringLiteral("requestDone"));
    return Session().StartRequest(kind, first, second) &&
           Notices().WaitFor(QStringLiteral("requestDone"), done + 1,
                             std::chrono::milliseconds(kRequestWaitMs));
}

QStringList CHostileFixture::Snapshot() const
{
    const QDir root(Parent());
    QStringList entries;
    // Without FollowSymlinks the iterator does not descend into linked folders, so files reached
    // through a link are listed only under their real path.
    QDirIterator it(Parent(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString entry = root.relativeFilePath(it.filePath());
        // Tested before isDir, because a link to a folder also reports isDir.
        if (info.isSymLink())
            entry += QStringLiteral(" l -> ") + QFile::symLinkTarget(it.filePath());
        else if (info.isDir())
            entry += QStringLiteral(" d");
        else
            entry += QStringLiteral(" f %1").arg(info.size());
        entries.append(entry);
    }
    // Sorting makes the picture independent of directory order.
    entries.sort();
    return entries;
}

QStringList CHostileFixture::BeforePlus(const QStringList& destEntries) const
{
    QStringList expected = m_before;
    for (const QString& entry : destEntries) {
        // An entry that replaces one of before (a planted link) takes its place.
        const QString name = QStringLiteral("dest/") + entry.section(u' ', 0, 0);
        // Matching is by the name before the first space: "link f 3" removes "dest/link l -> …"
        // and adds "dest/link f 3".
        expected.erase(
            std::remove_if(expected.begin(), expected.end(),
                           [&](const QString& e) { return e.section(u' ', 0, 0) == name; }),
            expected.end());
        expected.append(QStringLiteral("dest/") + entry);
    }
    expected.sort();
    return expected;
}

bool CHostileFixture::BothClosed()
{
    return !m_device->WaitForLine(QStringLiteral("closed back")).isNull() &&
           !m_device->WaitForLine(QStringLiteral("closed cmd")).isNull();
}

bool CHostileFixture::BothOpen()
{
    const QStringList lines = m_device->Lines();
    // Substring matches over the lines seen so far, with no waiting; a second "admitted" line
    // makes it false.
    return lines.filter(QStringLiteral("closed")).isEmpty() &&
           lines.filter(QStringLiteral("admitted")).size() == 1;
}

bool CHostileFixture::NextExchangeWorks(bool keptOpen)
{
    if (!keptOpen) {
        // The device comes back by itself; its admission must be a whole new one.
        if (m_device->WaitForLine(QStringLiteral("admitted"), kRequestWaitMs).isNull() ||
            m_device->WaitForLine(QStringLiteral("accepted"), kRequestWaitMs).isNull())
            return false;
        // Count 2: the first header came with the original admission, the second with the new one.
        if (!Notices().WaitFor(QStringLiteral("header Connected to \"Satchel Sim\""), 2,
                               std::chrono::milliseconds(kRequestWaitMs)))
            return false;
    }
    // Deletes the file the constructor put in the store.
    return Request(kRequestDelete, QStringLiteral("Documents/d.txt")) &&
           Notices().Lines().contains(QStringLiteral("deleted 0 d.txt"));
}
