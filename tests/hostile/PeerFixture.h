#pragma once

#include "LinkFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

// What the hostile-device tests share: pictures of folders, the process's own resources, and
// the checks that every misbehaving device is followed by.
namespace PeerFixture {

// Every path below root, relative, links marked " ->": compare two to see what was written.
QStringList Snapshot(const QString& root);
// Paths in after that are not in before.
QStringList Added(const QStringList& before, const QStringList& after);

// How many messages the device received on channel ("cmd" or "back") so far, as the
// simulator counts them for --close-after and --stall-after.
int ReceivedCount(const CDeviceSim& device, const QByteArray& channel);

// Waits until the desktop holds neither a command channel nor a back-channel.
bool WaitForNoConnection(std::chrono::milliseconds timeout);
// Whether the desktop holds a current command channel.
bool HasConnection();

// Starts a device as CLinkFixture::StartDevice does, trying again a few times when its port
// on that address is briefly taken (by a connection of another test, for instance).
std::unique_ptr<CDeviceSim> StartDevice(CLinkFixture& link, const QStringList& arguments,
                                        const QByteArray& address = "127.0.0.2");

// A well-behaved device from address admitted in full after whatever came before: its
// password, name, connect-back (to address only), listing and an empty pass. Returns an
// empty string on success, else what went wrong.
QString AdmitNextDevice(CLinkFixture& link, const QByteArray& address = "127.0.0.9");

// Open descriptors, threads and resident memory (kB) of this process.
struct Resources
{
    int descriptors = 0;
    int threads = 0;
    qint64 residentKb = 0;
};
Resources CurrentResources();

} // namespace PeerFixture
