#pragma once

#include "link/Socket.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One message of a conversation, seen from the desktop's side of the wire.
struct CWireStep
{
    enum class Kind
    {
        Say,
        Hear,
        HearClose,
        HearNothing
    };
    Kind kind = Kind::Say;
    QByteArray bytes;
    bool chunk = false; // traced as "<chunk N bytes>"
};
using CConversation = QList<CWireStep>;
Q_DECLARE_METATYPE(CConversation)

CWireStep Say(const QByteArray& bytes);
CWireStep Hear(const QByteArray& bytes);
CWireStep SayChunk(const QByteArray& bytes);
CWireStep HearChunk(const QByteArray& bytes);
// The device closes the connection.
CWireStep HearClose();
// The device sends nothing for a moment and keeps the connection open.
CWireStep HearNothing();

// The password exchange, answered with the verdict.
CConversation Admit(const QByteArray& password, const QByteArray& verdict);
// A body as the desktop sends it: size, then chunks with a continue flag after every full one;
// with cancelAtChunk >= 0, that full chunk is followed by "0" and the body ends there.
CConversation SendBody(const QByteArray& body, int cancelAtChunk = -1);
// A body as the device sends it: size, then chunks, each answered by "OK".
CConversation ReceiveBody(const QByteArray& body);

// Files for a store: "Documents/a.txt" -> contents; a path ending in "/" is a folder.
void FillFolder(const QString& root, const QMap<QString, QByteArray>& items);

// The desktop's end of the link, played by the test over real loopback sockets: it listens for
// the device's command channel and opens the back-channel to the device's port.
class CFakeDesktop final
{
public:
    CFakeDesktop();
    Q_DISABLE_COPY_MOVE(CFakeDesktop)

    quint16 Port() const { return m_listener.LocalPort(); }
    // "--host 127.0.0.1 --desktop-port <port>".
    QStringList SimArguments() const;

    bool AcceptDevice(int timeoutMs = 10000);
    bool ConnectBack(quint16 port, const QByteArray& address = "127.0.0.1");
    CSocket& Command() { return m_command; }
    CSocket& Back() { return m_back; }
    QByteArray DeviceAddress() const { return m_deviceAddress; }

    // Plays the steps on the socket: an empty text when every step went as written, otherwise
    // what differed at which step.
    static QString Converse(CSocket& socket, const CConversation& steps);
    // The trace lines the steps leave on the device's side ("> UserPassword", "< OK").
    static QStringList ExpectedTrace(const CConversation& steps);

private:
    CSocket m_listener;
    CSocket m_command;
    CSocket m_back;
    QByteArray m_deviceAddress;
};
