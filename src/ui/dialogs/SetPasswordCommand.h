#pragma once

class CPasswordStore;
class QWidget;

// The Set Password command, alike in both panes: changes the password when one is in use,
// otherwise sets the first one. Runs the dialog modally over parent.
void RunSetPassword(CPasswordStore& passwords, QWidget* parent);
