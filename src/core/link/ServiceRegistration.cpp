/*
 * Wraps one DNS-SD registration and its wait for the daemon's answer. RegisterService drops any
 * earlier registration, registers the service on the given port, and then polls the reference's
 * socket so that DNSServiceProcessResult delivers the first reply to the C callback. The callback
 * forwards the reply to OnRegisterReply, which marks it as received and passes any error text from
 * ErrorText to the stored sink. The reference is kept until Release or destruction, and
 * deallocating it withdraws the advertisement.
 */
#include "ServiceRegistration.h"

#include <arpa/inet.h>
#include <chrono>
#include <dns_sd.h>
#include <poll.h>

namespace {

// context is the object handed to DNSServiceRegister; the library invokes this only from
// DNSServiceProcessResult.
void DNSSD_API RegisterReplyCallback(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode,
                                     const char*, const char*, const char*, void* context)
{
    static_cast<CServiceRegistration*>(context)->OnRegisterReply(errorCode);
}

} // namespace

CServiceRegistration::~CServiceRegistration()
{
    Release();
}

QString CServiceRegistration::ErrorText(int errorCode)
{
    // Each text says what the user can do about it: the device finds the desktop only through
    // this advertisement, so until it works the device cannot connect.
    switch (errorCode) {
    // The empty text tells OnRegisterReply there is nothing to report.
    case kDNSServiceErr_NoError:
        return {};
    case kDNSServiceErr_NameConflict:
        return QStringLiteral("Name in use, please choose another");
    case kDNSServiceErr_NoMemory:
        return QStringLiteral("Satchel could not announce itself on the network because the "
                              "network discovery service ran out of memory, so the device "
                              "cannot find this computer.\nRestart the discovery service "
                              "(avahi-daemon), then restart Satchel.");
    // Both codes mean the daemon would not publish, so they share one text.
    case kDNSServiceErr_Refused:
    case kDNSServiceErr_NoAuth:
        return QStringLiteral("The network discovery service refused to announce Satchel, so "
                              "the device cannot find this computer.\nCheck that the "
                              "discovery service (avahi-daemon) allows programs to publish "
                              "services, then restart Satchel.");
    case kDNSServiceErr_Firewall:
        return QStringLiteral("A firewall blocks the network discovery announcement, so the "
                              "device cannot find this computer.\nAllow multicast DNS "
                              "(UDP port 5353) and TCP port 6698, then restart Satchel.");
    case kDNSServiceErr_Incompatible:
    case kDNSServiceErr_Unsupported:
        return QStringLiteral("The network discovery service of this computer does not work "
                              "with Satchel's version of it, so the device cannot find this "
                              "computer.\nUpdate the discovery service (avahi-daemon), then "
                              "restart Satchel.");
    // Any other code is shown with its number so the user can quote it.
    default:
        return QStringLiteral("Satchel could not announce itself on the network (discovery "
                              "error %1), so the device cannot find this computer.\nCheck "
                              "that the network discovery service (avahi-daemon) is running "
                              "and the network is up, then restart Satchel.")
            .arg(errorCode);
    }
}

bool CServiceRegistration::RegisterService(quint16 port, ErrorSink onError,
                                           std::chrono::milliseconds replyTimeout)
{
    // A second call replaces the earlier advertisement instead of keeping two references.
    Release();
    // Stored before registering, because the reply may arrive during the processing below.
    m_onError = std::move(onError);
    // A null name asks for the computer's default name (the empty text is refused by some
    // daemons' client libraries).
    const DNSServiceErrorType rc =
        DNSServiceRegister(&m_ref, 0, 0, nullptr, "_harborlink._tcp", nullptr, nullptr, htons(port),
                           0, nullptr, RegisterReplyCallback, this);
    if (rc != kDNSServiceErr_NoError) {
        // Treated as unset, so IsRegistered stays false and Release does nothing.
        m_ref = nullptr;
        return false;
    }
    // Only the first reply is read, and only if it comes in time. Processing a result may
    // return before the reply callback ran, so poll again until it did.
    using Clock = std::chrono::steady_clock;
    // One deadline bounds every poll: with 3000 ms and a first result after 1200 ms that did not
    // reach the callback, the next poll waits at most about 1800 ms.
    const auto deadline = Clock::now() + replyTimeout;
    m_replied = false;
    while (!m_replied) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{DNSServiceRefSockFD(m_ref), POLLIN, 0};
        // The wait ends on an invalid descriptor, an expired deadline, or a poll timeout or error,
        // and the call still counts as accepted.
        if (p.fd < 0 || left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        // A processing failure also ends the wait, with no reply read.
        if (DNSServiceProcessResult(m_ref) != kDNSServiceErr_NoError)
            break;
    }
    // True even when no reply came or the reply was an error; errors reach the user only through
    // the sink.
    return true;
}

void CServiceRegistration::OnRegisterReply(int errorCode)
{
    // Ends the polling loop in RegisterService.
    m_replied = true;
    const QString text = ErrorText(errorCode);
    if (!text.isEmpty() && m_onError)
        m_onError(text);
}

void CServiceRegistration::Release()
{
    if (m_ref) {
        // Deallocating closes the connection to the daemon and withdraws the advertisement.
        DNSServiceRefDeallocate(m_ref);
        m_ref = nullptr;
    }
}
