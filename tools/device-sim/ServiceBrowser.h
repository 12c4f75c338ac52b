#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// Finds the desktop the way the handheld does: browse for the service type, resolve the first
// instance found, look its host up. Every wait is bounded by one deadline and ends early when
// the simulator stops.
class CServiceBrowser final
{
public:
    static constexpr char kServiceType[] = "_harborlink._tcp";

    struct Endpoint
    {
        QByteArray address; // dotted IPv4
        quint16 port = 0;
    };

    // serviceName empty: any instance. Nothing on timeout or failure, with the reason in error.
    static std::optional<Endpoint> Find(const QString& serviceName, int timeoutMs,
                                        const std::atomic<bool>& stopping, QString* error);
};
