#pragma once

#include <QString>

class QObject;

// What the desktop's session bus offers the program: the file manager showing an item, and a
// notification. Both calls go out without waiting; with no session bus, or nobody answering on
// it, the item's folder is opened instead (through the user seam) and a notification is dropped.
namespace DesktopBus {

// True when a session bus is there to be reached.
bool Available();
// Selects path in its folder in the file manager; context ends the wait for its answer.
void ShowItem(const QString& path, QObject* context);
// One notification, from "Satchel".
void Notify(const QString& summary, const QString& body);

} // namespace DesktopBus
