/*
 * Drives the e-mail composer dialog against a real transfer queue inside a temporary home folder.
 * It checks the mailto text, the .mail file saved in the Email folder, the queue entry and
 * transfer start that follow, the window caption and the layout. The CTempHome member is built
 * with the test object, before any slot runs. init empties the data folder and installs a recorder
 * for message boxes shown through IUserSeam; cleanup removes it. Real QMessageBox questions are
 * answered by a timer that clicks a button once the box is the active modal widget.
 */
#include "TempHome.h"
#include "UserSeam.h"
#include "dialogs/EmailDlg.h"
#include "store/DataFolder.h"
#include "store/TransferQueue.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

// Takes the place of the program's user seam: it keeps every message box it is asked for, in
// order, and shows none. A test can then check title, text and icon without a modal box blocking
// it.
class CSeamRecorder final : public IUserSeam
{
public:
    struct Box
    {
        QString title;
        QString text;
        Icon icon;
    };
    void ShowMessage(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        boxes.append({title, text, icon});
    }
    void OpenFolder(const QString&) override {}
    QList<Box> boxes;
};

// The composer wired to a real queue, as the program wires it to the session's.
struct CComposerRig
{
    CTransferQueue queue;
    // Counts calls of the Outbox's third callback; each successful send is expected to raise it by
    // one.
    int transfersStarted = 0;
    CEmailDlg::Outbox Outbox()
    {
        // Every callback captures this, so the rig must outlive any dialog built from this Outbox.
        return {[this] { return queue.Entries(); },
                [this](const QString& path) { return queue.Add(path); },
                [this] { ++transfersStarted; }};
    }
};

// Lets the process write files of at most bytes until destroyed; a longer write fails with
// EFBIG, as it would with ENOSPC on a full disk.
class CFileSizeLimit final
{
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        // The old limit is kept whole and only the soft value is lowered. The hard value stays as
        // it was, so the destructor can raise the soft limit back.
        getrlimit(RLIMIT_FSIZE, &m_old);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of the signal
        // ending the test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        // The limit is restored before the handler, so no write can exceed the limit while the
        // signal's default action is back.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Answers the next message box with button, once it is up; remembers what it asked.
struct CBoxAnswer
{
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Polls every 10 ms from the event loop until a QMessageBox is the active modal widget, then
// copies its text, title and icon into seen and clicks button. It must be armed before the action
// that opens the box, and seen must outlive that box.
void AnswerNextBox(QMessageBox::StandardButton button, CBoxAnswer* seen)
{
    QTimer::singleShot(10, qApp, [button, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            AnswerNextBox(button, seen);
            return;
        }
        seen->text = box->text();
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        box->button(button)->click();
    });
}

// Types text into the body as a person would: Enter between the lines.
void TypeBody(QTextEdit* body, const QString& text)
{
    // For example "Line1\nLine2" types Line1, presses Return, then types Line2. An empty text
    // types nothing, and a trailing "\n" ends with a Return.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(body, Qt::Key_Return);
        QTest::keyClicks(body, lines.at(i));
    }
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every *.mail file under folder, relative to it.
QStringList MailFilesBelow(const QString& folder)
{
    QStringList found;
    // Hidden entries are included, so a dot-named leftover would still be counted.
    QDirIterator it(folder, {QStringLiteral("*.mail")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

} // namespace

class TestComposer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void mailtoText_data();
    void mailtoText();
    void sendSavesAndQueues_data();
    void sendSavesAndQueues();
    void unsentMessageIsNeverReplaced();
    void unwritableFileKeepsTheDialog_data();
    void unwritableFileKeepsTheDialog();
    void captionFollowsSubject();
    void looksAsDrawn();

private:
    // Built with the test object, so HOME and the XDG folders point into the temporary folder
    // before any slot asks for the data folder.
    CTempHome m_home;
    CSeamRecorder m_seam;
};

void TestComposer::init()
{
    // Each test starts from an empty data folder, so numbered names such as "Hi there (2).mail" do
    // not depend on files left by earlier tests.
    QDir(GetDataFolder()).removeRecursively();
    IUserSeam::Install(&m_seam);
    // Boxes recorded by the previous test are dropped, so counts start at zero.
    m_seam.boxes.clear();
}

void TestComposer::cleanup()
{
    // Uninstalled so that no code after this test reaches m_seam through the seam.
    IUserSeam::Install(nullptr);
}

void TestComposer::mailtoText_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("expected");

    // The CR LF in the body comes out as a single %0A, and an empty CC still gets its CC= key.
    QTest::newRow("example") << "friend"
                             << ""
                             << "Hi there"
                             << "Line1\r\nLine2"
                             << QByteArray(
                                    "mailto:friend?CC=&Subject=Hi%20there&Body=Line1%0ALine2");
    QTest::newRow("letters and digits unchanged")
        << "a@b.c"
        << "d@e.f"
        << "Report2024"
        << "x" << QByteArray("mailto:a@b.c?CC=d@e.f&Subject=Report2024&Body=x");
    QTest::newRow("empty body") << "a"
                                << ""
                                << "S"
                                << "" << QByteArray("mailto:a?CC=&Subject=S&Body=");
    // These rows fix the escaped form of each kind of line end (lone LF, CR LF, lone CR, CR CR
    // LF), so any change in line-end handling shows here.
    QTest::newRow("lone LF") << ""
                             << ""
                             << "S"
                             << "\n"
                             << QByteArray("mailto:?CC=&Subject=S&Body=%A");
    QTest::newRow("CR LF") << ""
                           << ""
                           << "S"
                           << "\r\n"
                           << QByteArray("mailto:?CC=&Subject=S&Body=%0A");
    QTest::newRow("lone CR") << ""
                             << ""
                             << "S"
                             << "\r" << QByteArray("mailto:?CC=&Subject=S&Body=%D");
    QTest::newRow("CR CR LF") << ""
                              << ""
                              << "S"
                              << "\r\r\n"
                              << QByteArray("mailto:?CC=&Subject=S&Body=%D%0A");
    QTest::newRow("tab, space, stop, percent")
        << ""
        << ""
        << "a\tb c.d%"
        << "" << QByteArray("mailto:?CC=&Subject=a%9b%20c%2Ed%25&Body=");
    // Non-ASCII characters are expected as one escaped byte each from the 8-bit form, and a
    // character that form lacks as %3F.
    QTest::newRow("non-ASCII from the 8-bit form")
        << ""
        << "" << QStringLiteral("caf\u00e9 \u20ac") << QStringLiteral("\u00ff")
        << QByteArray("mailto:?CC=&Subject=caf%E9%20%80&Body=%FF");
    QTest::newRow("outside the code page")
        << ""
        << "" << QStringLiteral("\u65e5") << "" << QByteArray("mailto:?CC=&Subject=%3F&Body=");
    // A CR before a byte from 0xA0 to 0xAF is no line break, whatever its escaped form.
    QTest::newRow("CR before copyright sign")
        << ""
        << ""
        << "S" << QStringLiteral("\r\u00a9") << QByteArray("mailto:?CC=&Subject=S&Body=%D%A9");
    // To and CC are expected unescaped, only converted to 8-bit, so the space and the ampersand
    // pass through as typed.
    QTest::newRow("To and Cc as typed, 8-bit")
        << QStringLiteral("jos\u00e9@x y") << "a&b"
        << "S"
        << "" << QByteArray("mailto:jos\xe9@x y?CC=a&b&Subject=S&Body=");
}

void TestComposer::mailtoText()
{
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QByteArray, expected);
    // MailtoText is called without a dialog, so only the text conversion is under test here.
    QCOMPARE(CEmailDlg::MailtoText(to, cc, subject, body), expected);
}

void TestComposer::sendSavesAndQueues_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("answer"); // to the empty-subject question, or 0 when none comes
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("enterKey"); // Enter in the To field in place of the click

    const auto yes = int(QMessageBox::Yes);
    const auto no = int(QMessageBox::No);
    // Only this row sends with Enter in the To field; every other row clicks Send.
    QTest::newRow("example") << "Hi there"
                             << "Line1\nLine2" << 0 << "Hi there.mail"
                             << QByteArray(
                                    "mailto:friend?CC=&Subject=Hi%20there&Body=Line1%0ALine2")
                             << true;
    QTest::newRow("no subject, Yes")
        << ""
        << "" << yes << "Untitled.mail" << QByteArray("mailto:friend?CC=&Subject=Untitled&Body=")
        << false;
    // Answering No must save nothing, which the empty fileName and content mark.
    QTest::newRow("no subject, No") << ""
                                    << "kept" << no << "" << QByteArray() << false;
    // Characters a file name cannot hold become underscores in the name, while the mailto text
    // keeps them escaped. For example "../x" is saved as .._x.mail, so the file stays inside the
    // Email folder.
    QTest::newRow("slash") << "a/b"
                           << "" << 0 << "a_b.mail"
                           << QByteArray("mailto:friend?CC=&Subject=a%2Fb&Body=") << false;
    QTest::newRow("parent folder")
        << "../x"
        << "" << 0 << ".._x.mail" << QByteArray("mailto:friend?CC=&Subject=%2E%2E%2Fx&Body=")
        << false;
    QTest::newRow("characters other systems refuse")
        << "a\\b:c*d?e\"f<g>h|i\tj"
        << "" << 0 << "a_b_c_d_e_f_g_h_i_j.mail"
        << QByteArray("mailto:friend?CC=&Subject=a%5Cb%3Ac%2Ad%3Fe%22f%3Cg%3Eh%7Ci%9j&Body=")
        << false;
    QTest::newRow("non-ASCII name kept")
        << QStringLiteral("Caf\u00e9") << "" << 0 << QStringLiteral("Caf\u00e9.mail")
        << QByteArray("mailto:friend?CC=&Subject=Caf%E9&Body=") << false;
}

void TestComposer::sendSavesAndQueues()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(int, answer);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, enterKey);

    CComposerRig rig;
    CEmailDlg dialog(rig.Outbox());
    dialog.show();
    QTest::keyClicks(dialog.ToField(), QStringLiteral("friend"));
    // Inserted as a paste would: key events cannot carry a tab or non-ASCII letters.
    dialog.SubjectField()->insert(subject);
    TypeBody(dialog.BodyField(), body);

    CBoxAnswer seen;
    // Armed before the send: the question is up while the click or the key press is still being
    // handled.
    if (answer != 0)
        AnswerNextBox(QMessageBox::StandardButton(answer), &seen);
    if (enterKey)
        QTest::keyClick(dialog.ToField(), Qt::Key_Return);
    else
        QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);

    if (answer != 0) {
        QCOMPARE(seen.title, QStringLiteral("Satchel"));
        QCOMPARE(seen.text,
                 QStringLiteral("This message has no subject. Are you sure you want to send it?"));
        QCOMPARE(seen.icon, QMessageBox::Question);
    }
    // The empty-subject question is a real QMessageBox, not a seam box, so on every row the
    // recorder must stay empty.
    QVERIFY(m_seam.boxes.isEmpty());
    const QString home = m_home.Path();
    // The declined send: the dialog stays open and unaccepted, the body is kept, and nothing is
    // saved, queued or started.
    if (fileName.isEmpty()) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(dialog.BodyField()->toPlainText(), body);
        QVERIFY(MailFilesBelow(home).isEmpty());
        QCOMPARE(rig.queue.Count(), 0);
        QCOMPARE(rig.transfersStarted, 0);
        return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    const QString path = GetEmailFolder() + u'/' + fileName;
    QCOMPARE(dialog.SavedPath(), path);
    QCOMPARE(ReadAll(path), content);
    // Nothing anywhere else in the home folder: the file stays inside the Email folder.
    QCOMPARE(MailFilesBelow(home), QStringList{QDir(home).relativeFilePath(path)});
    // The saved path is queued exactly once and one transfer is started.
    QCOMPARE(rig.queue.Entries(), QStringList{path});
    QCOMPARE(rig.transfersStarted, 1);
}

void TestComposer::unsentMessageIsNeverReplaced()
{
    CComposerRig rig;
    // Each call builds a fresh, unshown dialog. SavedPath is read before the dialog is destroyed
    // at the end of the lambda.
    const auto send = [&rig](const QString& subject, const QString& body) {
        CEmailDlg dialog(rig.Outbox());
        dialog.SubjectField()->setText(subject);
        dialog.BodyField()->setPlainText(body);
        dialog.SendButton()->click();
        return dialog.SavedPath();
    };
    const QString folder = GetEmailFolder();
    const QString first = send(QStringLiteral("Hi there"), QStringLiteral("one"));
    const QString second = send(QStringLiteral("Hi there"), QStringLiteral("two"));
    // This subject differs only in case and is still expected to get (3), so names clash without
    // regard to case.
    const QString third = send(QStringLiteral("hi THERE"), QStringLiteral("three"));
    QCOMPARE(first, folder + QStringLiteral("/Hi there.mail"));
    QCOMPARE(second, folder + QStringLiteral("/Hi there (2).mail"));
    QCOMPARE(third, folder + QStringLiteral("/hi THERE (3).mail"));
    QVERIFY(ReadAll(first).endsWith("&Body=one"));
    QVERIFY(ReadAll(second).endsWith("&Body=two"));
    QCOMPARE(rig.queue.Entries(), (QStringList{first, second, third}));

    // Once the first has reached the device, its name is free again.
    QVERIFY(rig.queue.Remove(first));
    QCOMPARE(send(QStringLiteral("Hi there"), QStringLiteral("four")), first);
    QVERIFY(ReadAll(first).endsWith("&Body=four"));
    // Count stays 3 because the first entry left the queue and came back. transfersStarted counts
    // all four sends.
    QCOMPARE(rig.queue.Count(), 3);
    QCOMPARE(rig.transfersStarted, 4);
}

void TestComposer::unwritableFileKeepsTheDialog_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("Email folder cannot be made") << false;
    QTest::newRow("disk full") << true;
}

void TestComposer::unwritableFileKeepsTheDialog()
{
    QFETCH(bool, diskFull);
    // The data folder exists in both cases, so each case breaks only its own step: making the
    // Email folder, or writing the file.
    QDir().mkpath(GetDataFolder());
    std::optional<CFileSizeLimit> limit;
    if (diskFull) {
        // Room for part of the message only, as on a disk that fills up while it is written.
        QDir().mkpath(GetEmailFolder());
        // Twenty bytes cannot hold the 47-byte text
        // "mailto:friend?CC=&Subject=Hi%20there&Body=Line1", so the write fails partway.
        limit.emplace(20);
    } else {
        // A file where the folder should be: nothing can be written below it, not even by root.
        QFile blocker(GetEmailFolder());
        // The QFile is closed when this block ends, and the empty file stays where the folder
        // should be.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    CComposerRig rig;
    CEmailDlg dialog(rig.Outbox());
    dialog.show();
    dialog.ToField()->setText(QStringLiteral("friend"));
    dialog.SubjectField()->setText(QStringLiteral("Hi there"));
    dialog.BodyField()->setPlainText(QStringLiteral("Line1"));
    dialog.SendButton()->click();

    // Exactly one box, with the Stop icon: the failure is reported once and the dialog keeps
    // everything typed.
    QCOMPARE(m_seam.boxes.size(), 1);
    QCOMPARE(m_seam.boxes.at(0).title, QStringLiteral("Satchel"));
    QCOMPARE(m_seam.boxes.at(0).icon, IUserSeam::Icon::Stop);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.SubjectField()->text(), QStringLiteral("Hi there"));
    QCOMPARE(dialog.BodyField()->toPlainText(), QStringLiteral("Line1"));
    QCOMPARE(rig.queue.Count(), 0);
    QCOMPARE(rig.transfersStarted, 0);
    // Lifted before the remaining checks, so nothing after the dialog's write runs under the
    // 20-byte limit.
    limit.reset();
    // No .mail file anywhere in the home folder, neither in the Email folder nor elsewhere.
    QVERIFY(MailFilesBelow(m_home.Path()).isEmpty());
    // Not even a part of it under another name.
    if (diskFull)
        QCOMPARE(QDir(GetEmailFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestComposer::captionFollowsSubject()
{
    CComposerRig rig;
    CEmailDlg dialog(rig.Outbox());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // With no subject yet, the caption is "Untitled". It is expected to follow the subject only
    // when focus leaves the Subject field.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Untitled"));
    dialog.SubjectField()->setFocus();
    QTest::keyClicks(dialog.SubjectField(), QStringLiteral("Plans"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Untitled")); // not while typing
    dialog.BodyField()->setFocus();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Plans"));
    dialog.SubjectField()->setFocus();
    dialog.SubjectField()->setText(QStringLiteral("Draft [*] v2"));
    dialog.BodyField()->setFocus();
    // "[*]" is Qt's placeholder for the modified marker. Reading the native window's title checks
    // that it is shown literally, not taken as a marker.
    QCOMPARE(dialog.windowHandle()->title(), QStringLiteral("Draft [*] v2")); // as shown
    dialog.SubjectField()->setFocus();
    dialog.SubjectField()->clear();
    dialog.ToField()->setFocus();
    // Clearing the subject and leaving the field brings "Untitled" back.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Untitled"));
}

void TestComposer::looksAsDrawn()
{
    CComposerRig rig;
    CEmailDlg dialog(rig.Outbox());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // One button, the default, holding the focus; Esc discards.
    const auto buttons = dialog.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("Send Email"));
    QVERIFY(buttons.at(0)->isDefault());
    QCOMPARE(QApplication::focusWidget(), buttons.at(0));
    // The single button is expected to be taller than it is wide.
    QVERIFY(buttons.at(0)->height() > buttons.at(0)->width());

    QStringList captions;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        captions.append(label->text());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Every caption sits to the left of the fields, and each is drawn in black.
        QVERIFY(label->geometry().right() < dialog.SubjectField()->x());
    }
    QCOMPARE(captions,
             (QStringList{QStringLiteral("To"), QStringLiteral("Cc"), QStringLiteral("Subject")}));

    const QImage image = dialog.grab().toImage();
    // Two opposite corners, each 2 px in, must show the same background colour, so that colour
    // covers the whole dialog.
    QCOMPARE(image.pixelColor(2, 2), QColor(214, 221, 229));
    QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(214, 221, 229));

    // Enter in the body is a new line, not a send.
    QTest::keyClick(dialog.BodyField(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // Escape closes the dialog as Rejected, and nothing is queued.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(rig.queue.Count(), 0);
}

// Creates the QApplication, then the test object (and with it the temporary home), and runs every
// slot in turn.
QTEST_MAIN(TestComposer)
#include "test_composer.moc"
