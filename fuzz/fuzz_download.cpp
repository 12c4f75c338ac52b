// A whole conversation with a device that says whatever the input says. The input's first
// line is the device path the user asked for (as the listing gave it); every further line is
// one turn of the device, played over a real loopback connection (within a turn, "\n" stands
// for a newline and "\\" for a backslash). With an empty device path the conversation is a
// listing, else a download into a fresh folder.
//
// Invariants: the exchange returns; nothing outside the destination folder changes (the
// destination holds links to its surroundings, as a user's folder may, and they are not
// followed out); no temporary file is left behind; the catalogue never stores a name with "/".
#include "FolderSnapshot.h"
#include "FuzzCheck.h"
#include "NoticeRecorder.h"
#include "TempHome.h"
#include "TurnPeer.h"
#include "protocol/Codec.h"
#include "protocol/SyncSession.h"
#include "store/FileCategory.h"
#include "store/PasswordStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdint>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The desktop's receive timeout is short so that a stalled conversation ends quickly; the
// peer gives the desktop less than that to speak before it takes its next turn anyway.
constexpr auto kDesktopTimeout = 50ms;
constexpr auto kTurnWait = 5ms;
constexpr auto kConversationBudget = 3000ms;
// Past this many turns a conversation only repeats itself more slowly.
constexpr qsizetype kMaxTurns = 400;

QByteArray Unescape(const QByteArray& line)
{
    QByteArray out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\')) {
            out.append(line[i + 1] == 'n' ? '\n' : '\\');
            ++i;
        } else {
            out.append(line[i]);
        }
    }
    return out;
}

// One process-wide world: a temporary HOME, the session the exchanges run in, and the folder
// that holds the destinations and the things around them.
struct World
{
    CTempHome home;
    CPasswordStore passwords;
    CNoticeRecorder notices;
    std::unique_ptr<CSyncSession> session;
    QString top;    // everything the download could reach lies under it
    QString parent; // where the destination folders are made, a few levels below top
    int made = 0;

    World()
    {
        CLinkConfig config;
        config.advertise = false;
        config.receiveTimeout = kDesktopTimeout;
        session = std::make_unique<CSyncSession>(config, passwords, nullptr,
                                                 home.Path() + QStringLiteral("/SKData.xml"));
        session->SetDeviceNotifier(&notices);
        top = home.Path() + QStringLiteral("/reach");
        parent = top + QStringLiteral("/a/b/c/d/e/f/parent");
        QDir().mkpath(parent + QStringLiteral("/outside-folder"));
        QFile file(parent + QStringLiteral("/outside-folder/file"));
        if (file.open(QIODevice::WriteOnly))
            file.write("kept as it was");
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// A fresh destination, holding links that lead out of it as a user's folder might.
QString MakeDestination(World& world)
{
    const QString name = QStringLiteral("dest-%1").arg(++world.made);
    const QString destination = world.parent + u'/' + name;
    QDir().mkpath(destination);
    QFile::link(QStringLiteral("../outside-folder"),
                destination + QStringLiteral("/linked-folder"));
    QFile::link(QStringLiteral("../outside-folder/file"),
                destination + QStringLiteral("/linked-file"));
    return destination;
}

bool HoldsTemporaryFile(const QString& folder)
{
    QDirIterator it(folder, {QStringLiteral(".satchel-*.part")},
                    QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return it.hasNext();
}

void CheckCatalogue(CSyncSession& session)
{
    for (int category = 0; category < FileCategory::kCount; ++category) {
        QStringList names;
        session.Catalogue().GetCategoryEntries(names, category);
        for (const QString& name : std::as_const(names))
            CheckInvariant(!name.contains(u'/'), "no stored name holds a \"/\"");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = TheWorld();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> lines = input.split('\n');
    const QString devicePath = Codec::FromWireName(Unescape(lines.takeFirst()));
    QList<QByteArray> turns;
    for (qsizetype i = 0; i < lines.size() && i < kMaxTurns; ++i)
        turns.append(Unescape(lines.at(i)));

    CSocket deviceEnd;
    CSocket desktop = CTurnPeer::ConnectPair(&deviceEnd);
    CheckInvariant(desktop.IsValid(), "a loopback connection can be made");
    desktop.SetTimeout(kDesktopTimeout);
    world.notices.Clear();

    const QString destination = devicePath.isEmpty() ? QString() : MakeDestination(world);
    const QString destinationName = QDir(world.top).relativeFilePath(destination);
    const FolderSnapshot before = TakeFolderSnapshot(world.top, destinationName);
    {
        CTurnPeer peer(std::move(deviceEnd), turns, kTurnWait, kConversationBudget);
        if (devicePath.isEmpty())
            world.session->RequestDeviceFiles(desktop);
        else
            world.session->ReceiveFromDevice(desktop, devicePath, destination);
        desktop.Shutdown();
    }
    CheckCatalogue(*world.session);
    if (destination.isEmpty())
        return 0;

    CheckInvariant(TakeFolderSnapshot(world.top, destinationName) == before,
                   "nothing outside the destination changes");
    CheckInvariant(QFileInfo(destination).isDir() && !QFileInfo(destination).isSymLink(),
                   "the destination is still a folder");
    // A device may name a file like our temporaries; only then may one be there.
    CheckInvariant(input.contains("satchel-") || !HoldsTemporaryFile(destination),
                   "no temporary file is left behind");
    QDir(destination).removeRecursively();
    return 0;
}
