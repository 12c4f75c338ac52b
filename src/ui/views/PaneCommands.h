#pragma once

// The menu commands that the main window hands to its active pane. Both panes answer them
// alike, so the menu does the same whichever pane has the focus.
class IPaneCommands
{
public:
    virtual ~IPaneCommands() = default;

    // File > Add (Ctrl+D): choose files and queue them for the device.
    virtual void OnAddFiles() = 0;
    // File > Set Password (Ctrl+P).
    virtual void OnSetPassword() = 0;
    // Help > User Guide.
    virtual void OnUserGuide() = 0;
};
