/*
 * Builds the change-password dialog, with fields for the current password, the new one, its
 * confirmation and a hint, and checks them in accept() before anything is stored. OK calls
 * accept(); Cancel calls reject(). On any failed check or failed write accept() shows a stop
 * message and leaves the dialog open. It closes the dialog only once the new password and hint are
 * stored.
 */
#include "SetPasswordDlg.h"

#include "StoreNewPassword.h"
#include "store/PasswordStore.h"

#include <QLineEdit>
#include <QPushButton>

CSetPasswordDlg::CSetPasswordDlg(CPasswordStore& passwords, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Set Password"), 265, 100, 8, false),
      m_passwords(passwords)
{
    AddGroupBox({67, 3, 190, 91});
    auto* ok = AddButton(QStringLiteral("ok"), QStringLiteral("OK"), {209, 77, 42, 13}, true);
    auto* cancel = AddButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), {161, 77, 42, 13});
    m_currentEdit = AddEdit(QStringLiteral("currentPassword"), QStringLiteral("Current password"),
                            {132, 13, 119, 12}, true);
    m_newEdit = AddEdit(QStringLiteral("newPassword"), QStringLiteral("New password"),
                        {132, 28, 119, 12}, true);
    m_confirmEdit = AddEdit(QStringLiteral("confirmPassword"), QStringLiteral("Confirm password"),
                            {132, 43, 119, 12}, true);
    m_hintEdit = AddEdit(QStringLiteral("hint"), QStringLiteral("Hint"), {132, 58, 119, 12}, false);
    AddLabel(QStringLiteral("newLabel"), QStringLiteral("New Password:"), {83, 30, 45, 8});
    AddLabel(QStringLiteral("confirmLabel"), QStringLiteral("Confirm Password:"), {71, 45, 58, 8});
    AddLabel(QStringLiteral("currentLabel"), QStringLiteral("Current Password:"), {72, 15, 57, 8});
    AddPicture(QStringLiteral(":/dialogs/password-set.svg"), QSize(104, 127), 4, 14);
    AddLabel(QStringLiteral("hintLabel"), QStringLiteral("Hint:"), {115, 59, 14, 8});

    connect(ok, &QPushButton::clicked, this, &CSetPasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSetPasswordDlg::reject);
}

void CSetPasswordDlg::accept()
{
    m_newPassword = m_newEdit->text();
    m_confirmPassword = m_confirmEdit->text();
    m_currentPassword = m_currentEdit->text();
    m_hint = m_hintEdit->text();
    // Checks run in this order: a mismatch is reported even when the current password is also
    // wrong. Empty new and confirm fields are equal, so they pass this check.
    if (m_newPassword != m_confirmPassword) {
        ShowMessage(QStringLiteral("Passwords do not match."), IUserSeam::Icon::Stop);
        return;
    }
    // The current password is compared with the password read through the store's static reader,
    // not with the active one in m_passwords.
    if (m_currentPassword != CPasswordStore::GetStoredPassword()) {
        ShowMessage(QStringLiteral("The current password is invalid."), IUserSeam::Icon::Stop);
        return;
    }
    // On failure StoreNewPassword has put the earlier password back, so the dialog stays open with
    // the stored password unchanged.
    if (!StoreNewPassword(m_passwords, m_newPassword, m_hint)) {
        ShowMessage(StoreFailedMessage(), IUserSeam::Icon::Stop);
        return;
    }
    // The reminder is shown before the dialog closes, and only after a successful store.
    ShowMessage(QStringLiteral("You must set the same password on device in order to transfer."),
                IUserSeam::Icon::Information);
    CPanelDialog::accept();
}
