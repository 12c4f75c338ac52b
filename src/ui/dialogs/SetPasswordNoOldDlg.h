#pragma once

#include "PanelDialog.h"

class CPasswordStore;
class QLineEdit;

// Sets the first password, when none is set. Nothing is stored unless OK succeeds.
class CSetPasswordNoOldDlg final : public CPanelDialog
{
    Q_OBJECT
public:
    explicit CSetPasswordNoOldDlg(CPasswordStore& passwords, QWidget* parent = nullptr);

public Q_SLOTS:
    void accept() override;

private:
    CPasswordStore& m_passwords;
    QString m_newPassword;
    QString m_confirmPassword;
    QString m_hint;
    QLineEdit* m_newEdit;
    QLineEdit* m_confirmEdit;
    QLineEdit* m_hintEdit;
};
