#pragma once

#include "LinkFixture.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

// What the hostile-device tests share: one exchange run against the simulated device, pictures
// of folders, the process's own resources, and the check that every misbehaving device is
// followed by: the next one is admitted in full.
namespace PeerFixture {

enum class Exchange
{
    kAdmission,
    kListing,
    kSendFile,
    kSendFolder,
    kDownloadFile,
    kDownloadFolder,
    kDelete,
    kContacts
};

// Whether the exchange runs on the back-channel (after an admission) or on the command channel.
bool OnBackChannel(Exchange exchange);

// Two chunks, the first one full: the body of every file the runs move.
QByteArray FileBody();

// One exchange with a simulated device from 127.0.0.2, from admission to its end, with any
// misbehaviour the extra arguments ask for (applied to the exchange's channel). Holds the
// folders it needs: the device's store, local files to send, and a parent folder around the
// download destination (which holds contacts.csv with "previous" in it).
class CExchangeRun final
{
public:
    CExchangeRun(Exchange exchange, std::chrono::milliseconds receiveTimeout,
                 const std::function<void(CLinkConfig&)>& adjust = {});
    Q_DISABLE_COPY_MOVE(CExchangeRun)

    CLinkFixture& Link() { return m_link; }
    CDeviceSim& Device() { return *m_device; }
    QString Parent() const { return m_parent; }
    QString Dest() const { return m_dest; }
    QString Store() const { return m_store.path(); }
    QString Channel() const;
    // What a send exchange put in the queue.
    QString QueuedPath() const;

    // Queues what a send needs and starts the device; false when it did not start.
    bool Start(const QStringList& misbehaviour = {});
    // Waits for the admission (with its back-channel), then runs the back-channel request.
    bool RunGood();
    // Runs the back-channel part: true once "request done" came (or the refresh returned).
    bool RunRequest();

private:
    Exchange m_exchange;
    CLinkFixture m_link;
    QTemporaryDir m_store;
    QTemporaryDir m_scratch;
    QString m_book, m_file, m_tree, m_parent, m_dest, m_contacts;
    std::unique_ptr<CDeviceSim> m_device;
};

// How many messages the device receives in a good run of the exchange: k of "close after k"
// and "stall after k" runs from 1 to this.
int RecordedCount(Exchange exchange, std::chrono::milliseconds receiveTimeout);

using TestFiles::Snapshot;
// Paths in after that are not in before.
QStringList Added(const QStringList& before, const QStringList& after);
// Empty when the run's destination holds only what belongs there: nothing outside it, no
// temporary file, every known file whole or absent; else what is wrong.
QString CheckDestination(const CExchangeRun& run, const QStringList& parentBefore);

// How many messages the device received on channel ("cmd" or "back") so far, as the
// simulator counts them for --close-after and --stall-after.
int ReceivedCount(const CDeviceSim& device, const QByteArray& channel);

// Waits until the desktop holds neither a command channel nor a back-channel.
bool WaitForNoConnection(const CSyncSession& session, std::chrono::milliseconds timeout);

// Starts a device as CLinkFixture::StartDevice does, trying again a few times when its port
// on that address is briefly taken (by a connection of another test, for instance).
std::unique_ptr<CDeviceSim> StartDevice(CLinkFixture& link, const QStringList& arguments,
                                        const QByteArray& address = "127.0.0.2");

// A well-behaved device from address admitted in full after whatever came before: password,
// name, connect-back, listing and an empty pass. Empty on success, else what went wrong.
QString AdmitNextDevice(CLinkFixture& link, const QByteArray& address = "127.0.0.9",
                        int timeoutMs = 10000);

// Open descriptors, threads and resident memory (kB) of this process.
struct Resources
{
    int descriptors = 0;
    int threads = 0;
    qint64 residentKb = 0;
};
Resources CurrentResources();

} // namespace PeerFixture

Q_DECLARE_METATYPE(PeerFixture::Exchange)
