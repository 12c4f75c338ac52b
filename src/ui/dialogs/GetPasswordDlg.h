#pragma once

#include "PanelDialog.h"

class QLineEdit;

// The start-up prompt: the program runs on only when the typed password equals the stored one.
// "Quit", Esc and the close box reject it.
class CGetPasswordDlg final : public CPanelDialog
{
    Q_OBJECT
public:
    explicit CGetPasswordDlg(QWidget* parent = nullptr);

    QString Password() const { return m_password; }

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowHint();

    QString m_password;
    QFont m_boldFont;
    QLineEdit* m_passwordEdit;
};
