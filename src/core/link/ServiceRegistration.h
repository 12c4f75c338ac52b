#pragma once

#include <QString>
#include <chrono>
#include <functional>

typedef struct _DNSServiceRef_t* DNSServiceRef;

// The DNS-SD advertisement of the desktop: service type "_harborlink._tcp", the computer's
// default name, the default domain, our listening port.
class CServiceRegistration final
{
public:
    // Receives the text to show the user when the daemon answered the registration with an
    // error (ErrorText).
    using ErrorSink = std::function<void(const QString& text)>;

    CServiceRegistration() = default;
    ~CServiceRegistration();
    Q_DISABLE_COPY_MOVE(CServiceRegistration)

    // Registers and waits at most replyTimeout for the daemon's first reply, so that the
    // window never freezes on a daemon that does not answer. True when the call was accepted
    // (even if the reply then reported an error); false when no daemon took it.
    bool RegisterService(quint16 port, ErrorSink onError,
                         std::chrono::milliseconds replyTimeout = std::chrono::seconds(3));
    void Release();
    bool IsRegistered() const { return m_ref != nullptr; }

    // The user's text for a registration reply's error code: what went wrong and what to do
    // about it; empty for no error.
    static QString ErrorText(int errorCode);
    // The daemon's reply to the registration (called from within RegisterService).
    void OnRegisterReply(int errorCode);

private:
    DNSServiceRef m_ref = nullptr;
    ErrorSink m_onError;
    bool m_replied = false;
};
