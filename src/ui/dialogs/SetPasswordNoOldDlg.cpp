/*
 * Builds the first-password dialog: a new password, its confirmation and a hint, with no current
 * password asked for. accept() stores them only when the two entries match. On a mismatch or a
 * failed write it shows a stop message and keeps the dialog open.
 */
#include "SetPasswordNoOldDlg.h"

#include "StoreNewPassword.h"

#include <QLineEdit>
#include <QPushButton>

CSetPasswordNoOldDlg::CSetPasswordNoOldDlg(CPasswordStore& passwords, QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Set Password"), 243, 88, 8, false),
      m_passwords(passwords)
{
    AddGroupBox({65, 2, 172, 79});
    auto* ok = AddButton(QStringLiteral("ok"), QStringLiteral("OK"), {189, 63, 42, 13}, true);
    auto* cancel = AddButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), {141, 63, 42, 13});
    AddLabel(QStringLiteral("newLabel"), QStringLiteral("New Password:"), {81, 16, 45, 8});
    AddLabel(QStringLiteral("confirmLabel"), QStringLiteral("Confirm Password:"), {68, 31, 58, 8});
    m_newEdit = AddEdit(QStringLiteral("newPassword"), QStringLiteral("New password"),
                        {130, 14, 101, 12}, true);
    m_confirmEdit = AddEdit(QStringLiteral("confirmPassword"), QStringLiteral("Confirm password"),
                            {130, 29, 101, 12}, true);
    AddPicture(QStringLiteral(":/dialogs/password-set.svg"), QSize(104, 127), 3, 9);
    AddLabel(QStringLiteral("hintLabel"), QStringLiteral("Hint:"), {112, 47, 14, 8});
    m_hintEdit = AddEdit(QStringLiteral("hint"), QStringLiteral("Hint"), {130, 44, 101, 12}, false);

    connect(ok, &QPushButton::clicked, this, &CSetPasswordNoOldDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSetPasswordNoOldDlg::reject);
}

void CSetPasswordNoOldDlg::accept()
{
    m_newPassword = m_newEdit->text();
    m_confirmPassword = m_confirmEdit->text();
    m_hint = m_hintEdit->text();
    // The comparison is exact, so case and spaces count: "abc" and "abc " do not match.
    if (m_newPassword != m_confirmPassword) {
        ShowMessage(QStringLiteral("Passwords do not match."), IUserSeam::Icon::Stop);
        return;
    }
    // Unlike the change dialog, a successful store shows no reminder message before closing.
    if (!StoreNewPassword(m_passwords, m_newPassword, m_hint)) {
        ShowMessage(StoreFailedMessage(), IUserSeam::Icon::Stop);
        return;
    }
    // The base accept() ends the exec() in RunSetPassword with an accepted result.
    CPanelDialog::accept();
}
