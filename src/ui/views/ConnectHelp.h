#pragma once

#include <QString>
#include <QStringList>

// What the device pane says while no handheld is connected: how to connect, and this
// computer's name and addresses with the port, for networks where discovery does not reach.
namespace ConnectHelp {

QString Text(const QString& hostName, const QStringList& addresses, quint16 port);
// This computer's IPv4 addresses on the interfaces that are up, loopback left out.
QStringList LocalAddresses();

} // namespace ConnectHelp
