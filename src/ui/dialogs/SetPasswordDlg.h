#pragma once

#include "PanelDialog.h"

class CPasswordStore;
class QLineEdit;

// Changes the password: the current one must be given first. Nothing is stored unless OK
// succeeds.
class CSetPasswordDlg final : public CPanelDialog
{
    Q_OBJECT
public:
    explicit CSetPasswordDlg(CPasswordStore& passwords, QWidget* parent = nullptr);

public Q_SLOTS:
    void accept() override;

private:
    CPasswordStore& m_passwords;
    QString m_newPassword;
    QString m_confirmPassword;
    QString m_currentPassword;
    QString m_hint;
    QLineEdit* m_currentEdit;
    QLineEdit* m_newEdit;
    QLineEdit* m_confirmEdit;
    QLineEdit* m_hintEdit;
};
