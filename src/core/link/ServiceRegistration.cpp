#include "ServiceRegistration.h"

#include <arpa/inet.h>
#include <chrono>
#include <dns_sd.h>
#include <poll.h>

namespace {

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
    if (errorCode == kDNSServiceErr_NoError)
        return {};
    if (errorCode == kDNSServiceErr_NameConflict)
        return QStringLiteral("Name in use, please choose another");
    return QStringLiteral("Error!!!");
}

bool CServiceRegistration::RegisterService(quint16 port, ErrorSink onError,
                                           std::chrono::milliseconds replyTimeout)
{
    Release();
    m_onError = std::move(onError);
    // A null name asks for the computer's default name (the empty text is refused by some
    // daemons' client libraries).
    const DNSServiceErrorType rc =
        DNSServiceRegister(&m_ref, 0, 0, nullptr, "_harborlink._tcp", nullptr, nullptr, htons(port),
                           0, nullptr, RegisterReplyCallback, this);
    if (rc != kDNSServiceErr_NoError) {
        m_ref = nullptr;
        return false;
    }
    // Only the first reply is read, and only if it comes in time. Processing a result may
    // return before the reply callback ran, so poll again until it did.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + replyTimeout;
    m_replied = false;
    while (!m_replied) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{DNSServiceRefSockFD(m_ref), POLLIN, 0};
        if (p.fd < 0 || left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        if (DNSServiceProcessResult(m_ref) != kDNSServiceErr_NoError)
            break;
    }
    return true;
}

void CServiceRegistration::OnRegisterReply(int errorCode)
{
    m_replied = true;
    const QString text = ErrorText(errorCode);
    if (!text.isEmpty() && m_onError)
        m_onError(text);
}

void CServiceRegistration::Release()
{
    if (m_ref) {
        DNSServiceRefDeallocate(m_ref);
        m_ref = nullptr;
    }
}
