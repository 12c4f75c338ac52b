#include "ServiceBrowser.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <dns_sd.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// Filled by OnBrowseReply through the context pointer; once found is set, later announcements
// cannot replace the kept instance.
struct BrowseState
{
    // Empty matches any instance name.
    QByteArray wantedName;
    bool found = false;
    QByteArray name, type, domain;
    // Kept so that the resolve asks on the same interface the instance was seen on, and for the
    // loopback check.
    uint32_t interfaceIndex = 0;
    DNSServiceErrorType error = kDNSServiceErr_NoError;
};

struct ResolveState
{
    bool resolved = false;
    QByteArray host;
    quint16 port = 0;
    DNSServiceErrorType error = kDNSServiceErr_NoError;
};

// Records a daemon error and stops there. Otherwise it ignores removals (no Add flag), any reply
// after the first match, and instances whose name differs from a non-empty wantedName. Example:
// with wantedName "Desk", replies "Lab" then "Desk" keep "Desk".
void OnBrowseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                   DNSServiceErrorType error, const char* name, const char* type,
                   const char* domain, void* context)
{
    auto* state = static_cast<BrowseState*>(context);
    if (error != kDNSServiceErr_NoError) {
        state->error = error;
        return;
    }
    if (state->found || !(flags & kDNSServiceFlagsAdd))
        return;
    if (!state->wantedName.isEmpty() && state->wantedName != name)
        return;
    state->found = true;
    state->name = name;
    state->type = type;
    state->domain = domain;
    state->interfaceIndex = interfaceIndex;
}

// The port arrives in network byte order and is turned into host order with ntohs; the TXT record
// is ignored.
void OnResolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
                    const char*, const char* host, uint16_t port, uint16_t, const unsigned char*,
                    void* context)
{
    auto* state = static_cast<ResolveState*>(context);
    if (error != kDNSServiceErr_NoError) {
        state->error = error;
        return;
    }
    state->resolved = true;
    state->host = host;
    state->port = ntohs(port);
}

// Feeds the daemon's replies to the callbacks until done() holds, the deadline passes, the
// simulator stops or the daemon reports an error.
template <typename Done>
bool ProcessUntil(DNSServiceRef ref, Clock::time_point deadline, const std::atomic<bool>& stopping,
                  Done done)
{
    const int fd = DNSServiceRefSockFD(ref);
    while (!done()) {
        // A stop or a missing socket ends the wait as a failure before any further poll.
        if (stopping || fd < 0)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // Short slices, so that a stop is noticed without a wake-up of its own.
        pollfd p{fd, POLLIN, 0};
        // Each poll waits at most 200 ms or whatever is left, so with 150 ms left it waits 150 ms.
        // A timeout (rc 0) just loops back to check done, the stop flag and the deadline again.
        const int rc = ::poll(&p, 1, int(std::min<qint64>(left.count(), 200)));
        // EINTR retries; any other poll error ends the wait as a failure.
        if (rc < 0 && errno != EINTR)
            return false;
        // Each readable moment dispatches the pending replies into the callbacks; a dispatch error
        // ends the wait.
        if (rc > 0 && DNSServiceProcessResult(ref) != kDNSServiceErr_NoError)
            return false;
    }
    // True only when done() held. Callers still check the state's error, because done also holds
    // after an error.
    return true;
}

// Maps the index to a name, then scans every address entry of that name for IFF_LOOPBACK; false if
// either lookup fails.
bool IsLoopbackInterface(uint32_t index)
{
    char name[IF_NAMESIZE] = {};
    if (!if_indextoname(index, name))
        return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool loopback = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (a->ifa_name && qstrcmp(a->ifa_name, name) == 0 && (a->ifa_flags & IFF_LOOPBACK))
            loopback = true;
    }
    freeifaddrs(list);
    return loopback;
}

// Returns the first IPv4 address getaddrinfo yields, as dotted text, or empty when the lookup
// fails.
QByteArray LookUpIPv4(const QByteArray& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &result) != 0 || !result)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    freeaddrinfo(result);
    return QByteArray(text);
}

// Releases a service reference however the search ends.
struct RefGuard
{
    // Null until DNSServiceBrowse or DNSServiceResolve fills it; the destructor deallocates only a
    // filled reference.
    DNSServiceRef ref = nullptr;
    ~RefGuard()
    {
        if (ref)
            DNSServiceRefDeallocate(ref);
    }
};

} // namespace

std::optional<CServiceBrowser::Endpoint> CServiceBrowser::Find(const QString& serviceName,
                                                               int timeoutMs,
                                                               const std::atomic<bool>& stopping,
                                                               QString* error)
{
    // One deadline covers both the browse and the resolve, so a slow browse leaves the resolve
    // less time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

    BrowseState browse;
    browse.wantedName = serviceName.toUtf8();
    RefGuard browseRef;
    DNSServiceErrorType rc =
        DNSServiceBrowse(&browseRef.ref, 0, 0, kServiceType, nullptr, OnBrowseReply, &browse);
    if (rc != kDNSServiceErr_NoError) {
        *error = QStringLiteral("DNS-SD browse failed (%1); is the daemon running?").arg(rc);
        return std::nullopt;
    }
    // A timeout, a stop and a dispatch failure all arrive here with the same message.
    if (!ProcessUntil(browseRef.ref, deadline, stopping,
                      [&] { return browse.found || browse.error; })) {
        *error = QStringLiteral("no %1 service found").arg(QLatin1String(kServiceType));
        return std::nullopt;
    }
    // done() also returns on a callback error, so that case is told apart here.
    if (browse.error) {
        *error = QStringLiteral("DNS-SD browse reported %1").arg(browse.error);
        return std::nullopt;
    }

    ResolveState resolve;
    RefGuard resolveRef;
    rc = DNSServiceResolve(&resolveRef.ref, 0, browse.interfaceIndex, browse.name.constData(),
                           browse.type.constData(), browse.domain.constData(), OnResolveReply,
                           &resolve);
    // Also fails when the resolve ended on an error reported through the callback, since resolved
    // then stays false.
    if (rc != kDNSServiceErr_NoError ||
        !ProcessUntil(resolveRef.ref, deadline, stopping,
                      [&] { return resolve.resolved || resolve.error; }) ||
        !resolve.resolved) {
        *error =
            QStringLiteral("could not resolve the service %1").arg(QString::fromUtf8(browse.name));
        return std::nullopt;
    }

    Endpoint endpoint{LookUpIPv4(resolve.host), resolve.port};
    // A daemon confined to the loopback interface announces the machine's name, which the
    // resolver may not know; the service is on this machine either way.
    if (endpoint.address.isEmpty() && IsLoopbackInterface(browse.interfaceIndex))
        endpoint.address = "127.0.0.1";
    // Example: a host the resolver cannot look up, seen on a non-loopback interface, ends here
    // with its name in the error.
    if (endpoint.address.isEmpty()) {
        *error = QStringLiteral("cannot look up %1").arg(QString::fromLatin1(resolve.host));
        return std::nullopt;
    }
    return endpoint;
}
