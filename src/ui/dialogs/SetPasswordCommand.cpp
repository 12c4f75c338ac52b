/*
 * Opens the change-password dialog when the store has an active password, and the first-password
 * dialog when it is empty, each run modally.
 */
#include "SetPasswordCommand.h"

#include "SetPasswordDlg.h"
#include "SetPasswordNoOldDlg.h"
#include "store/PasswordStore.h"

void RunSetPassword(CPasswordStore& passwords, QWidget* parent)
{
    if (!passwords.GetActivePassword().isEmpty()) {
        CSetPasswordDlg dialog(passwords, parent);
        dialog.exec();
    } else {
        CSetPasswordNoOldDlg dialog(passwords, parent);
        dialog.exec();
    }
}
