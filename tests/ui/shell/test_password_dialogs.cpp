/*
 * Drives the three password dialogs and the command that picks between them through their named
 * child widgets, then checks the outcome in three places: the messages caught by a CSeamRecorder,
 * the saved password and hint read through CPasswordStore's static getters, and the active
 * password of a CPasswordStore instance. Each test seeds the saved state through
 * ShellFixture::StorePassword before it builds a dialog. init resets that state before every run.
 * The helpers Type, Click and Dismiss find children by object name and record a failure if a name
 * is missing. Most tests are data-driven, one row per case.
 */
#include "SeamRecorder.h"
#include "ShellFixture.h"
#include "TempHome.h"
#include "dialogs/GetPasswordDlg.h"
#include "dialogs/SetPasswordCommand.h"
#include "dialogs/SetPasswordDlg.h"
#include "dialogs/SetPasswordNoOldDlg.h"
#include "store/PasswordStore.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Expected message texts. kReminder follows a successful change in CSetPasswordDlg, while the
// first-password dialog shows no message on success (see setFirstPassword).
const QString kReminder = u"You must set the same password on device in order to transfer."_s;
const QString kMismatch = u"Passwords do not match."_s;
const QString kWrongCurrent = u"The current password is invalid."_s;

// Sets the text directly, so no key events reach the field. QVERIFY2 returns only from this
// helper, so the caller keeps running after a failed lookup, with the failure already recorded.
void Type(QWidget* dialog, const QString& field, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(field);
    QVERIFY2(edit, qPrintable(field));
    edit->setText(text);
}

// Sends a left-button press and release to the button, as a user click would, so the dialog's
// clicked handling runs.
void Click(QWidget* dialog, const QString& button)
{
    auto* push = dialog->findChild<QPushButton*>(button);
    QVERIFY2(push, qPrintable(button));
    QTest::mouseClick(push, Qt::LeftButton);
}

// Ends a dialog the way a user can without OK.
void Dismiss(QDialog* dialog, const QString& how)
{
    // "button" prefers "quit", which the prompt has, and falls back to "cancel" for the set
    // dialogs. "Esc" goes through QDialog's Escape handling. Any other value, as with "close",
    // calls close() like the window's close box.
    if (how == u"button")
        Click(dialog, dialog->findChild<QPushButton*>(u"quit"_s) ? u"quit"_s : u"cancel"_s);
    else if (how == u"Esc")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
}

} // namespace

class TestPasswordDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void promptAcceptsOnlyTheStoredPassword_data();
    void promptAcceptsOnlyTheStoredPassword();
    void wrongPasswordKeepsThePrompt();
    void promptEndsWithoutOk_data();
    void promptEndsWithoutOk();
    void hintShowsTheStoredHint_data();
    void hintShowsTheStoredHint();
    void changePassword_data();
    void changePassword();
    void setFirstPassword_data();
    void setFirstPassword();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void failedWriteKeepsTheDialog_data();
    void failedWriteKeepsTheDialog();
    void commandPicksTheDialog_data();
    void commandPicksTheDialog();
    void panelAndLabelColours_data();
    void panelAndLabelColours();

private:
    // Built once with the test object, so every test function and row shares it.
    CTempHome m_home;
};

void TestPasswordDialogs::init()
{
    // Uses the same organisation and application names the tests expect the program's settings to
    // use. failedWriteKeepsTheDialog puts a folder at this path, and unless it is removed here
    // every later run would also fail to save.
    const QString settings = QSettings(u"Brindlewood"_s, u"Satchel"_s).fileName();
    if (QFileInfo(settings).isDir())
        QDir(settings).removeRecursively();
    // Each run starts with no saved password unless it stores one itself. setFirstPassword and
    // cancelChangesNothing rely on this when they expect empty saved values.
    ShellFixture::StorePassword({});
}

void TestPasswordDialogs::promptAcceptsOnlyTheStoredPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Matching is exact. A different letter case or a trailing blank is refused, an empty entry is
    // refused while a password is saved, and non-ASCII text must survive saving and reading back.
    QTest::newRow("same") << u"Secret"_s << u"Secret"_s << true;
    QTest::newRow("other case") << u"Secret"_s << u"secret"_s << false;
    QTest::newRow("trailing blank") << u"Secret"_s << u"Secret "_s << false;
    QTest::newRow("empty") << u"Secret"_s << QString() << false;
    QTest::newRow("non-ASCII") << u"pässwörd€"_s << u"pässwörd€"_s << true;
}

// Return in the field must act like OK. For the "other case" row, "secret" against "Secret" leaves
// the prompt visible with result() still Rejected, its value before any accept, and exactly one
// "Password is invalid." message.
void TestPasswordDialogs::promptAcceptsOnlyTheStoredPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    ShellFixture::StorePassword(stored);
    CSeamRecorder seam;
    CGetPasswordDlg prompt;
    prompt.show();
    Type(&prompt, u"password"_s, typed);
    QTest::keyClick(prompt.findChild<QLineEdit*>(u"password"_s), Qt::Key_Return);
    QCOMPARE(prompt.isVisible(), !accepted);
    QCOMPARE(prompt.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(seam.Texts(), accepted ? QStringList() : QStringList{u"Password is invalid."_s});
}

void TestPasswordDialogs::wrongPasswordKeepsThePrompt()
{
    ShellFixture::StorePassword(u"Secret"_s);
    CSeamRecorder seam;
    CGetPasswordDlg prompt;
    prompt.show();
    // Waiting for activation is needed because focusWidget stays null until the window is active,
    // and the focus checks below would fail.
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    auto* edit = prompt.findChild<QLineEdit*>(u"password"_s);
    QCOMPARE(QApplication::focusWidget(), edit);
    // Four wrong guesses in a row must not stop the fifth, correct one from being accepted.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        edit->setText(u"guess %1"_s.arg(attempt));
        Click(&prompt, u"ok"_s);
        QVERIFY(prompt.isVisible());
        // The count equals the attempt number, so each wrong try adds exactly one message and
        // never more.
        QCOMPARE(seam.messages.size(), attempt);
        QCOMPARE(seam.messages.last().text, u"Password is invalid."_s);
        // The message title is the application name that init's QSettings call also uses.
        QCOMPARE(seam.messages.last().title, u"Satchel"_s);
        // The wrong text is selected, so that typing again replaces it.
        QCOMPARE(edit->selectedText(), edit->text());
        QCOMPARE(QApplication::focusWidget(), edit);
    }
    edit->setText(u"Secret"_s);
    Click(&prompt, u"ok"_s);
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
    QVERIFY(!prompt.isVisible());
}

void TestPasswordDialogs::promptEndsWithoutOk_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Quit") << u"button"_s;
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("close box") << u"close"_s;
}

// The correct password is typed but never confirmed, so ending the prompt any other way than OK
// rejects it without checking and shows no message.
void TestPasswordDialogs::promptEndsWithoutOk()
{
    QFETCH(QString, how);
    ShellFixture::StorePassword(u"Secret"_s);
    CSeamRecorder seam;
    CGetPasswordDlg prompt;
    prompt.show();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    Type(&prompt, u"password"_s, u"Secret"_s);
    Dismiss(&prompt, how);
    QVERIFY(!prompt.isVisible());
    QCOMPARE(prompt.result(), int(QDialog::Rejected));
    QVERIFY(seam.messages.isEmpty());
}

void TestPasswordDialogs::hintShowsTheStoredHint_data()
{
    QTest::addColumn<QString>("hint");
    QTest::newRow("a hint") << u"the cat's name"_s;
    QTest::newRow("empty hint") << QString();
}

// The saved hint is shown exactly as stored. For the empty row, a message with empty text still
// appears (Texts() is {""}), and the prompt stays open after the hint.
void TestPasswordDialogs::hintShowsTheStoredHint()
{
    QFETCH(QString, hint);
    ShellFixture::StorePassword(u"Secret"_s, hint);
    CSeamRecorder seam;
    CGetPasswordDlg prompt;
    prompt.show();
    Click(&prompt, u"hint"_s);
    QCOMPARE(seam.Texts(), QStringList{hint});
    QCOMPARE(seam.messages.first().title, u"Satchel"_s);
    QVERIFY(prompt.isVisible());
}

void TestPasswordDialogs::changePassword_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("messages");
    // When the change fails, the stored and active values stay "Old" and "old hint".
    QTest::addColumn<bool>("changed");

    QTest::newRow("changed") << u"Old"_s << u"New"_s << u"New"_s << u"new hint"_s
                             << QStringList{kReminder} << true;
    QTest::newRow("current in other case")
        << u"old"_s << u"New"_s << u"New"_s << u"h"_s << QStringList{kWrongCurrent} << false;
    QTest::newRow("confirmation in other case")
        << u"Old"_s << u"New"_s << u"NEW"_s << u"h"_s << QStringList{kMismatch} << false;
    // Current "wrong" and new "a" against confirm "b" give only kMismatch. The confirmation check
    // therefore runs first and stops the change before the current password is judged.
    QTest::newRow("mismatch reported before a wrong current password")
        << u"wrong"_s << u"a"_s << u"b"_s << u"h"_s << QStringList{kMismatch} << false;
    // With the right current password, empty new and confirm fields succeed and save an empty
    // password, and the reminder still shows.
    QTest::newRow("empty new password removes it")
        << u"Old"_s << QString() << QString() << QString() << QStringList{kReminder} << true;
    QTest::newRow("empty hint replaces the old one")
        << u"Old"_s << u"Old"_s << u"Old"_s << QString() << QStringList{kReminder} << true;
}

// Starts from a saved "Old" and "old hint" with "Old" active. In the "changed" row, OK gives one
// kReminder, closes the dialog, saves "New" and "new hint", and makes "New" active. In each
// failing row all three values stay as they were.
void TestPasswordDialogs::changePassword()
{
    QFETCH(QString, current);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(QString, hint);
    QFETCH(QStringList, messages);
    QFETCH(bool, changed);
    ShellFixture::StorePassword(u"Old"_s, u"old hint"_s);
    CPasswordStore passwords;
    passwords.SetActivePassword(u"Old"_s);
    CSeamRecorder seam;
    CSetPasswordDlg dialog(passwords);
    dialog.show();
    Type(&dialog, u"currentPassword"_s, current);
    Type(&dialog, u"newPassword"_s, newPassword);
    Type(&dialog, u"confirmPassword"_s, confirm);
    Type(&dialog, u"hint"_s, hint);
    Click(&dialog, u"ok"_s);

    QCOMPARE(seam.Texts(), messages);
    QCOMPARE(dialog.isVisible(), !changed);
    QCOMPARE(CPasswordStore::GetStoredPassword(), changed ? newPassword : u"Old"_s);
    QCOMPARE(CPasswordStore::GetStoredHint(), changed ? hint : u"old hint"_s);
    QCOMPARE(passwords.GetActivePassword(), changed ? newPassword : u"Old"_s);
    // A failed change leaves the typed fields as they were, so the user can correct them.
    if (!changed) // the fields stay as typed
        QCOMPARE(dialog.findChild<QLineEdit*>(u"newPassword"_s)->text(), newPassword);
}

void TestPasswordDialogs::setFirstPassword_data()
{
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("stored");
    QTest::newRow("set, no reminder") << u"First"_s << u"First"_s << u"a hint"_s << true;
    QTest::newRow("mismatch") << u"First"_s << u"first"_s << u"a hint"_s << false;
    QTest::newRow("empty hint") << u"First"_s << u"First"_s << QString() << true;
}

// No password is saved (init cleared it), so the dialog has no current-password field to fill. A
// success shows no message, unlike the change dialog, and a mismatch leaves all three values
// empty.
void TestPasswordDialogs::setFirstPassword()
{
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(QString, hint);
    QFETCH(bool, stored);
    CPasswordStore passwords;
    CSeamRecorder seam;
    CSetPasswordNoOldDlg dialog(passwords);
    dialog.show();
    Type(&dialog, u"newPassword"_s, newPassword);
    Type(&dialog, u"confirmPassword"_s, confirm);
    Type(&dialog, u"hint"_s, hint);
    Click(&dialog, u"ok"_s);

    QCOMPARE(seam.Texts(), stored ? QStringList() : QStringList{kMismatch});
    QCOMPARE(dialog.isVisible(), !stored);
    QCOMPARE(CPasswordStore::GetStoredPassword(), stored ? newPassword : QString());
    QCOMPARE(CPasswordStore::GetStoredHint(), stored ? hint : QString());
    QCOMPARE(passwords.GetActivePassword(), stored ? newPassword : QString());
}

void TestPasswordDialogs::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("firstPassword");
    QTest::addColumn<QString>("how");
    // Six rows: each dialog crossed with each way of ending it, named for example "first, Esc".
    for (const bool first : {false, true})
        for (const QString& how : {u"button"_s, u"Esc"_s, u"close"_s})
            QTest::addRow("%s, %s", first ? "first" : "change", qPrintable(how)) << first << how;
}

// Every field holds valid, matching input before the dialog is dismissed. Dismissing must still
// reject, show no message and write nothing. Holding the dialog as a QDialog pointer lets one body
// drive both classes.
void TestPasswordDialogs::cancelChangesNothing()
{
    QFETCH(bool, firstPassword);
    QFETCH(QString, how);
    if (!firstPassword)
        ShellFixture::StorePassword(u"Old"_s, u"old hint"_s);
    // With no saved password (the first-password rows) the active password is empty, and it must
    // stay so.
    const QString active = firstPassword ? QString() : u"Old"_s;
    CPasswordStore passwords;
    passwords.SetActivePassword(active);
    CSeamRecorder seam;
    std::unique_ptr<QDialog> dialog;
    if (firstPassword)
        dialog = std::make_unique<CSetPasswordNoOldDlg>(passwords);
    else
        dialog = std::make_unique<CSetPasswordDlg>(passwords);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    if (!firstPassword)
        Type(dialog.get(), u"currentPassword"_s, u"Old"_s);
    Type(dialog.get(), u"newPassword"_s, u"New"_s);
    Type(dialog.get(), u"confirmPassword"_s, u"New"_s);
    Type(dialog.get(), u"hint"_s, u"new hint"_s);
    Dismiss(dialog.get(), how);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(seam.messages.isEmpty());
    QCOMPARE(CPasswordStore::GetStoredPassword(), active);
    QCOMPARE(CPasswordStore::GetStoredHint(), firstPassword ? QString() : u"old hint"_s);
    QCOMPARE(passwords.GetActivePassword(), active);
}

void TestPasswordDialogs::failedWriteKeepsTheDialog_data()
{
    QTest::addColumn<bool>("firstPassword");
    QTest::newRow("first password") << true;
    QTest::newRow("change") << false;
}

// The settings cannot be written (here: a folder stands where the settings file belongs, which
// even the superuser cannot write as a file). The user is told, the dialog stays, and the
// password in use is the one it was.
void TestPasswordDialogs::failedWriteKeepsTheDialog()
{
    // For the change dialog the current field is left empty. The single expected message is still
    // the save failure.
    QFETCH(bool, firstPassword);
    const QString settings = QSettings(u"Brindlewood"_s, u"Satchel"_s).fileName();
    QVERIFY(QDir().mkpath(settings));
    CPasswordStore passwords;
    passwords.SetActivePassword(u"in use"_s);
    CSeamRecorder seam;
    std::unique_ptr<QDialog> dialog;
    if (firstPassword)
        dialog = std::make_unique<CSetPasswordNoOldDlg>(passwords);
    else
        dialog = std::make_unique<CSetPasswordDlg>(passwords);
    dialog->show();
    Type(dialog.get(), u"newPassword"_s, u"New"_s);
    Type(dialog.get(), u"confirmPassword"_s, u"New"_s);
    Click(dialog.get(), u"ok"_s);

    QCOMPARE(seam.messages.size(), 1);
    QVERIFY2(seam.messages.first().text.contains(u"could not be saved"_s),
             qPrintable(seam.messages.first().text));
    // The failure is reported with the Stop icon.
    QCOMPARE(seam.messages.first().icon, IUserSeam::Icon::Stop);
    QVERIFY(dialog->isVisible());
    // The active password is untouched, so a failed save does not switch the password in use.
    QCOMPARE(passwords.GetActivePassword(), u"in use"_s);
    // The blocking folder remains; the failed save does not remove it.
    QVERIFY(QFileInfo(settings).isDir());
}

void TestPasswordDialogs::commandPicksTheDialog_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("dialogClass");
    QTest::newRow("a password is in use") << u"Old"_s << u"CSetPasswordDlg"_s;
    QTest::newRow("none is in use") << QString() << u"CSetPasswordNoOldDlg"_s;
}

// RunSetPassword does not return while its dialog is open. The zero-delay timer is therefore
// posted first and runs inside that dialog's loop, where it records the class name of the modal
// widget and closes it. If no modal appears, shown stays empty and the comparison fails.
void TestPasswordDialogs::commandPicksTheDialog()
{
    QFETCH(QString, active);
    QFETCH(QString, dialogClass);
    CPasswordStore passwords;
    passwords.SetActivePassword(active);
    QString shown;
    QTimer::singleShot(0, this, [&shown] {
        if (QWidget* modal = ShellFixture::WaitForModal()) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    RunSetPassword(passwords, nullptr);
    QCOMPARE(shown, dialogClass);
}

void TestPasswordDialogs::panelAndLabelColours_data()
{
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("prompt") << u"CGetPasswordDlg"_s << QStringList{u"passwordLabel"_s, u"title"_s};
    QTest::newRow("change") << u"CSetPasswordDlg"_s
                            << QStringList{u"newLabel"_s, u"confirmLabel"_s, u"currentLabel"_s,
                                           u"hintLabel"_s};
    QTest::newRow("first") << u"CSetPasswordNoOldDlg"_s
                           << QStringList{u"newLabel"_s, u"confirmLabel"_s, u"hintLabel"_s};
}

// Builds the dialog named in the row. It then checks the panel colour at two points, each two
// pixels inside the image edge, the text colour, background and width of each listed label, and
// that the picture label shows a drawn pixel. For the prompt it also checks the title font.
void TestPasswordDialogs::panelAndLabelColours()
{
    QFETCH(QString, dialogClass);
    QFETCH(QStringList, labels);
    CPasswordStore passwords;
    std::unique_ptr<QDialog> dialog;
    if (dialogClass == u"CGetPasswordDlg")
        dialog = std::make_unique<CGetPasswordDlg>();
    else if (dialogClass == u"CSetPasswordDlg")
        dialog = std::make_unique<CSetPasswordDlg>(passwords);
    else
        dialog = std::make_unique<CSetPasswordNoOldDlg>(passwords);
    dialog->show();
    // grab() renders the widget into a pixmap, so the check reads the dialog's own painting.
    const QImage image = dialog->grab().toImage();
    QCOMPARE(image.pixelColor(2, 2), QColor(214, 221, 229));
    QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(214, 221, 229));
    for (const QString& name : labels) {
        auto* label = dialog->findChild<QLabel*>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(!label->autoFillBackground()); // the panel shows through
        // Nothing that the label says is cut off.
        QVERIFY(label->width() >= label->sizeHint().width());
    }
    // The picture is drawn, not left blank.
    auto* picture = dialog->findChild<QLabel*>(u"picture"_s);
    QVERIFY(picture);
    const QImage drawn = picture->pixmap().toImage();
    // A non-zero alpha at the centre shows the pixmap is not fully transparent there.
    QVERIFY(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2).alpha() > 0);
    if (dialogClass == u"CGetPasswordDlg") {
        const QFont title = dialog->findChild<QLabel*>(u"title"_s)->font();
        QVERIFY(title.bold());
        // The title's font height must lie between 15 and 18 pixels inclusive.
        QVERIFY(QFontMetrics(title).height() <= 18);
        QVERIFY(QFontMetrics(title).height() >= 15);
    }
}

QTEST_MAIN(TestPasswordDialogs)
#include "test_password_dialogs.moc"
