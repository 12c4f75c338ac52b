/*
 * Builds the no-handheld message from a host name, a list of addresses and a port. It also gathers
 * this computer's IPv4 addresses, from interfaces that are up and running and not loopback, to
 * fill that list.
 */
#include "ConnectHelp.h"

#include <QHostAddress>
#include <QNetworkInterface>

QString ConnectHelp::Text(const QString& hostName, const QStringList& addresses, quint16 port)
{
    const QString where = addresses.isEmpty()
                              ? QStringLiteral("none (this computer is on no network)")
                              : addresses.join(QStringLiteral(", "));
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the host name is
    // not taken as a marker; the port then fills %3.
    return QStringLiteral("No handheld is connected.\n\n"
                          "Open Satchel on the handheld, on the same network as this computer: "
                          "it finds this computer by itself.\n\n"
                          "Where it does not, enter this computer in Satchel on the handheld:\n"
                          "Name: %1\nAddress: %2\nPort: %3")
        .arg(hostName, where)
        .arg(port);
}

QStringList ConnectHelp::LocalAddresses()
{
    QStringList addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        // Interfaces that are down or not running are skipped, even when they still hold
        // addresses.
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            // IPv6 entries are left out, so an interface with only IPv6 addresses adds nothing,
            // and one with several IPv4 addresses adds each of them.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses.append(entry.ip().toString());
        }
    }
    return addresses;
}
