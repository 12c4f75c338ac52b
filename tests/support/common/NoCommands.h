#pragma once

#include "views/PaneCommands.h"

// Pane commands for a pane or window that a test or bench builds on its own, where nothing
// presses Add, Set Password or User Guide. Only for targets that link the UI library.
class CNoCommands final : public IPaneCommands
{
public:
    void OnAddFiles() override {}
    void OnSetPassword() override {}
    void OnUserGuide() override {}
};
