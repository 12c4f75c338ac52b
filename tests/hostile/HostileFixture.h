#pragma once

#include "LinkFixture.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

// A desktop session with a simulated device whose answer to every download is a script, and a
// download folder inside a parent folder whose whole tree is pictured before and after, so
// that a write anywhere outside the chosen folder shows, whatever path it took.
//
// Planted in the download folder for every case: "link", a symbolic link to a folder outside,
// and "flink", a symbolic link to a file outside.
class CHostileFixture final
{
public:
    // Short timeouts: a case that hangs shows as a failure within seconds.
    static constexpr std::chrono::milliseconds kReceiveTimeout{1500};
    static constexpr int kRequestWaitMs = 15000;

    CHostileFixture();
    ~CHostileFixture();
    Q_DISABLE_COPY_MOVE(CHostileFixture)

    // One script line that sends bytes exactly as they are (escaped for the script file).
    static QByteArray Message(QByteArrayView bytes);

    // Writes a script file (one step a line) into the fixture's scratch folder; its path.
    QString WriteScript(const QString& name, const QList<QByteArray>& lines);
    // Starts the device answering downloads with the script. With retry, the device comes
    // back a second after the desktop drops it, so that the next admission can be checked.
    bool Start(const QList<QByteArray>& script, const QStringList& arguments = {},
               bool retry = true);
    // Start(), then waits until the device is admitted with a back-channel.
    bool Admit(const QList<QByteArray>& script, const QStringList& arguments = {});
    // Runs a request and waits (bounded) for its "request done".
    bool Request(RequestKind kind, const QString& first, const QString& second = {});
    bool Download(const QString& devicePath)
    {
        return Request(kRequestDownload, devicePath, Destination());
    }

    // Every entry below the parent folder, relative to it: "dest/a f 5" (a 5-byte file),
    // "dest/Folders d", "dest/link l -> ../outside".
    QStringList Snapshot() const;
    // The picture from before the device was admitted.
    const QStringList& Before() const { return m_before; }
    // The parent's picture as it should be now: Before() plus these entries of dest.
    QStringList BeforePlus(const QStringList& destEntries) const;

    QString Parent() const { return m_scratch.filePath(QStringLiteral("parent")); }
    QString Destination() const { return Parent() + QStringLiteral("/dest"); }
    QString Outside() const { return Parent() + QStringLiteral("/outside"); }

    QString Store() const { return m_store.path(); }
    CLinkFixture& Link() { return *m_link; }
    CNoticeRecorder& Notices() { return m_link->Notices(); }
    CSyncSession& Session() { return m_link->Session(); }
    CDeviceSim& Device() { return *m_device; }

    // The desktop dropped both connections (the device saw both close).
    bool BothClosed();
    // Nothing was closed so far: the device was admitted once and both channels are open.
    bool BothOpen();
    // The link works after the case: with keptOpen, a delete runs on the same back-channel;
    // otherwise the device is admitted anew (name and connection back included) first.
    bool NextExchangeWorks(bool keptOpen);

private:
    QTemporaryDir m_scratch;
    QTemporaryDir m_store;
    std::unique_ptr<CLinkFixture> m_link;
    std::unique_ptr<CDeviceSim> m_device;
    QStringList m_before;
};
