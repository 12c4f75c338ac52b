/*
 * Builds a password prompt on a panel dialog: a group box, OK, Quit and Hint buttons, a password
 * field, a picture and a bold title. OK compares the typed text with the stored password and
 * closes the dialog only on a match. On a mismatch it shows an error and selects the text so it
 * can be typed again. Hint shows the stored reminder.
 */
#include "GetPasswordDlg.h"

#include "store/PasswordStore.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A bold face whose cell (ascent plus descent) is height pixels, as a font asked for by its
// cell height comes out.
QFont BoldFontOfCellHeight(int height)
{
    QFont font(QStringLiteral("Lucida Sans Unicode"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Bold);
    // Shrinks the pixel size one step at a time until the face's height fits. For 18 it tries 18,
    // 17 and so on, and it stops at 2 even if that is still too tall.
    int pixels = height;
    do {
        font.setPixelSize(pixels);
    } while (QFontMetrics(font).height() > height && --pixels > 1);
    return font;
}

} // namespace

CGetPasswordDlg::CGetPasswordDlg(QWidget* parent)
    : CPanelDialog(parent, QStringLiteral("Satchel"), 238, 70, 9, true),
      m_boldFont(BoldFontOfCellHeight(18))
{
    AddGroupBox({55, 11, 176, 53});
    auto* ok = AddButton(QStringLiteral("ok"), QStringLiteral("OK"), {184, 49, 39, 12}, true);
    auto* quit = AddButton(QStringLiteral("quit"), QStringLiteral("Quit"), {139, 49, 39, 12});
    AddLabel(QStringLiteral("passwordLabel"), QStringLiteral("Password:"), {61, 28, 33, 8});
    m_passwordEdit =
        AddEdit(QStringLiteral("password"), QStringLiteral("Password"), {100, 26, 122, 12}, true);
    AddPicture(QStringLiteral(":/dialogs/password-prompt.svg"), QSize(96, 96), 0, 15);
    QLabel* title = AddLabel(QStringLiteral("title"), QStringLiteral("Satchel needs Password"),
                             {56, 4, 127, 9});
    title->setFont(m_boldFont);
    // Resizes the title to its text in the bold face instead of the box it was given.
    title->adjustSize();
    auto* hint = AddButton(QStringLiteral("hint"), QStringLiteral("Hint"), {60, 49, 39, 12});
    hint->setToolTip(QStringLiteral("Show the reminder stored with the password"));

    connect(ok, &QPushButton::clicked, this, &CGetPasswordDlg::accept);
    connect(quit, &QPushButton::clicked, this, &CGetPasswordDlg::reject);
    connect(hint, &QPushButton::clicked, this, &CGetPasswordDlg::ShowHint);
}

void CGetPasswordDlg::showEvent(QShowEvent* event)
{
    CPanelDialog::showEvent(event);
    // Puts the focus on the field each time the dialog is shown, after the base class has handled
    // the show.
    m_passwordEdit->setFocus(Qt::OtherFocusReason);
}

void CGetPasswordDlg::accept()
{
    // Stored before the check, so it holds the last attempt even when that attempt is wrong.
    m_password = m_passwordEdit->text();
    if (m_password != CPasswordStore::GetStoredPassword()) {
        ShowMessage(QStringLiteral("Password is invalid."), IUserSeam::Icon::Stop);
        m_passwordEdit->selectAll();
        m_passwordEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Only a matching password reaches the base accept.
    CPanelDialog::accept();
}

void CGetPasswordDlg::ShowHint()
{
    ShowMessage(CPasswordStore::GetStoredHint(), IUserSeam::Icon::Information);
}
