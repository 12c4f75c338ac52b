#pragma once

#include <QByteArray>

class CDeviceStore;
class CSimChannel;
struct CSimOptions;

// The device's side of one connection: the desktop speaks first and issues every command, the
// device answers. Both channels run the same loop; which commands a desktop sends on which is
// its own business.
class CCommandLoop final
{
public:
    CCommandLoop(CSimChannel& channel, CDeviceStore& store, const CSimOptions& options);
    Q_DISABLE_COPY_MOVE(CCommandLoop)

    // Answers commands until "EndConnection", a close, a timeout or a broken rule.
    void Run();

private:
    // Each answers one command; false ends the connection.
    bool Answer(const QByteArray& command);
    bool JudgePassword();
    bool SendName();
    bool SendListing();
    bool ReceiveFile();
    bool MakeFolder();
    bool SendItem();
    bool DeleteItem();
    bool SendContacts();

    CSimChannel& m_channel;
    CDeviceStore& m_store;
    const CSimOptions& m_options;
    bool m_admitted = false;
};
