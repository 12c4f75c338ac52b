#pragma once

#include <QString>

// What the link tells the desktop pane. Called on link threads; like IDeviceNotifier (whose
// comment holds the whole contract), an implementation queues each notice for the UI thread
// and returns at once, never waiting for the window, and keeps each calling thread's order.
class IDesktopNotifier
{
public:
    virtual ~IDesktopNotifier() = default;

    // One step of the 300-unit progress scale of the file or folder being sent; 0.0 resets.
    virtual void OnTransferProgress(double step) = 0;
    // The DNS-SD daemon refused the advertisement; text is the message for the user.
    virtual void OnRegistrationError(const QString& text) = 0;
};
