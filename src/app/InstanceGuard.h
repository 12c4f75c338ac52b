#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running instance per user session. The first start takes a lock file in the user's
// runtime folder and, holding it, listens on a local socket beside it; a later start fails to
// take the lock, hands its paths over that socket and ends. The lock decides alone, so two
// starts at the same moment still make exactly one instance; a lock left by a killed instance
// is taken over, since its process no longer runs.
class CInstanceGuard final : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        First,      // this process is the instance: it holds the lock and listens
        HandedOver, // another instance runs and took the paths
        Failed      // neither: the folder is unusable, or the instance did not answer
    };

    // folder: where the lock and the socket live; empty means the user's runtime folder.
    explicit CInstanceGuard(const QString& folder = {});
    ~CInstanceGuard() override;
    Q_DISABLE_COPY_MOVE(CInstanceGuard)

    // Becomes the instance, or hands paths to the one that runs. Waits at most timeout for an
    // instance that holds the lock but does not listen yet (it is starting or ending).
    Outcome Claim(const QStringList& paths,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Stops taking hand-overs; the lock stays until Release() or destruction.
    void StopListening();
    void Release();

    QString LockPath() const;
    QString SocketPath() const;
    // Why Claim() failed, for one line on standard error.
    QString ErrorText() const { return m_error; }

Q_SIGNALS:
    // A later start asked this instance to come forward, with the paths it was given.
    void HandOverReceived(const QStringList& paths);

private:
    bool Listen();
    bool HandOver(const QStringList& paths, std::chrono::milliseconds timeout);
    void OnConnection();
    void ReadHandOver(QLocalSocket* socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QString m_error;
};
