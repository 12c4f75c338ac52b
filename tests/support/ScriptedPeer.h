#pragma once

#include "link/Socket.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One step of what a scripted peer does on its connection.
struct CPeerStep
{
    enum class Kind
    {
        kExpect,        // receive exactly these bytes
        kExpectBytes,   // receive exactly count bytes, whatever they are
        kExpectMessage, // one receive of at most count bytes: whatever arrived is the message
        kExpectEnd,     // the other side closes without sending anything more
        kSend,          // one send of these bytes
        kSendBody,    // play the sending side of a file body: size text, chunks, each awaiting "OK"
        kReceiveBody, // play the device receiving a file: size text, chunks and continue flags
        kSleep,       // wait for duration
        kStall,       // hold the connection and answer nothing, for duration or until stopped
        kCall,        // run call on the peer's thread (a test hook between two messages)
        kClose,       // close the connection
        kAccept,      // accept a connection on the peer's listener
        kConnect,     // connect to 127.0.0.1:count, retrying until the peer's timeout
    };
    Kind kind;
    QByteArray bytes;
    qint64 count = 0;
    std::chrono::milliseconds duration{0};
    std::function<void()> call;
};

// The steps, named as the tests read them ("using namespace Script;").
namespace Script {
CPeerStep Expect(const QByteArray& bytes);
CPeerStep ExpectBytes(qint64 count);
CPeerStep ExpectMessage(qint64 max);
CPeerStep ExpectEnd();
CPeerStep Send(const QByteArray& bytes);
CPeerStep SendBody(const QByteArray& body);
CPeerStep ReceiveBody();
CPeerStep Sleep(std::chrono::milliseconds duration);
CPeerStep Stall(std::chrono::milliseconds duration = std::chrono::milliseconds{60000});
CPeerStep Call(std::function<void()> call);
CPeerStep Close();
CPeerStep Accept();
CPeerStep Connect(quint16 port);
} // namespace Script

// Plays the other end of a link (the device, usually) over a real loopback connection, from a
// script of steps run on a thread of its own, and records every message that crossed the wire
// so that a test can compare it byte for byte.
//
//     CScriptedPeer peer;
//     CSocket desktop = peer.ConnectDesktopSide();
//     peer.Run({Expect("FileSend"), Send("OK"), ...});
//     ... the code under test talks on desktop ...
//     desktop.Shutdown();
//     QVERIFY(peer.Wait());
//     QCOMPARE(peer.Error(), QString());
//     QCOMPARE(peer.Transcript(), expected);
//
// Every receive is bounded by the peer's timeout; the destructor wakes and joins the thread.
class CScriptedPeer final
{
public:
    using Millis = std::chrono::milliseconds;
    static constexpr Millis kDefaultTimeout{10000};

    struct Message
    {
        enum class Direction
        {
            kFromDesktop,
            kToDesktop
        };
        Direction direction;
        QByteArray bytes;
        bool operator==(const Message&) const = default;
    };
    static Message FromDesktop(const QByteArray& bytes)
    {
        return {Message::Direction::kFromDesktop, bytes};
    }
    static Message ToDesktop(const QByteArray& bytes)
    {
        return {Message::Direction::kToDesktop, bytes};
    }

    // Listens on 127.0.0.1 on a port of the system's choice.
    explicit CScriptedPeer(Millis timeout = kDefaultTimeout);
    ~CScriptedPeer();
    Q_DISABLE_COPY_MOVE(CScriptedPeer)

    // The port of the peer's listener, for code under test that connects to the peer (the
    // back-channel); the script takes that connection with an Accept step.
    quint16 Port() const { return m_listener.LocalPort(); }

    // Connects a socket to the peer and makes the accepted end the peer's connection; the
    // returned end (with the peer's timeout) is the one the code under test talks on. Call it
    // while no script runs.
    CSocket ConnectDesktopSide();

    // Starts running steps on the peer's thread, after any earlier script has ended.
    void Run(QList<CPeerStep> steps);
    // Waits until the script has ended (done or failed); false when it still runs.
    bool Wait(Millis timeout = kDefaultTimeout);
    // The first failure of the scripts so far, naming the step; empty when all went as written.
    QString Error() const;

    QList<Message> Transcript() const;
    void ClearTranscript();

    // Ends a running script: wakes any receive, sleep or stall and joins the thread.
    void Stop();

private:
    void Execute(const QList<CPeerStep>& steps);
    bool RunStep(const CPeerStep& step, QString* failure);
    bool Receive(qint64 count, QByteArray* bytes, QString* failure);
    bool SendBytes(const QByteArray& bytes, QString* failure);
    bool ReceiveBody(QString* failure);
    bool SendBody(const QByteArray& body, QString* failure);
    bool ExpectEnd(QString* failure);
    bool PauseFor(Millis duration); // false when stopped
    void Record(Message::Direction direction, const QByteArray& bytes);
    void Adopt(CSocket socket);

    const Millis m_timeout;
    CSocket m_listener;
    // Only the peer's thread (or the test thread while no script runs) replaces m_connection;
    // m_lock guards that replacement against Stop() shutting it down from another thread.
    CSocket m_connection;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QList<Message> m_transcript;
    QString m_error;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// Lets QCOMPARE print a message when two transcripts differ.
char* toString(const CScriptedPeer::Message& message);
