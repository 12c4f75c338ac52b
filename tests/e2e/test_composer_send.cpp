/*
 * Fills in the email composer with simulated keystrokes and a click on Send, then checks the
 * finished message on the simulated device and in the local save. The device is admitted first, so
 * the message goes over in a second pass that the composer starts itself; the test checks the
 * exact mailto text on both sides and that the session's queue empties.
 */
#include "LinkFixture.h"
#include "TestFiles.h"
#include "dialogs/EmailDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

// A message written in the composer travels to the simulated device like any other file.
class TestComposerSend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messageReachesTheDevice();
};

void TestComposerSend::messageReachesTheDevice()
{
    CLinkFixture link;
    QTemporaryDir store;
    auto device = link.StartDevice({QStringLiteral("--store"), store.path()});
    // Prints the simulator's error output if it never began listening.
    QVERIFY2(device->IsListening(), qPrintable(device->ErrorOutput()));
    QVERIFY(CLinkFixture::WaitForPassEnd(*device));

    // The outbox is taken from the fixture's session, so a sent message goes into that session's
    // queue.
    CEmailDlg dialog(CEmailDlg::SessionOutbox(link.Session()));
    dialog.show();
    QTest::keyClicks(dialog.ToField(), QStringLiteral("friend"));
    QTest::keyClicks(dialog.SubjectField(), QStringLiteral("Hi there"));
    QTest::keyClicks(dialog.BodyField(), QStringLiteral("Line1"));
    // Return starts a new line in the body, which the expected text encodes as %0A.
    QTest::keyClick(dialog.BodyField(), Qt::Key_Return);
    QTest::keyClicks(dialog.BodyField(), QStringLiteral("Line2"));
    QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The composer started the pass itself: the device was admitted before the message existed.
    QVERIFY(CLinkFixture::WaitForPassEnd(*device, 2));
    // The To field appears right after "mailto:", the empty CC stays as "CC=", and the space in
    // the subject becomes %20.
    const QByteArray expected("mailto:friend?CC=&Subject=Hi%20there&Body=Line1%0ALine2");
    QCOMPARE(TestFiles::Read(store.filePath(QStringLiteral("Email/Hi there.mail"))), expected);
    QCOMPARE(TestFiles::Read(dialog.SavedPath()), expected);
    // The queue may still be clearing after the pass ends, so this check retries until the count
    // reaches 0.
    QTRY_COMPARE(link.Session().Queue().Count(), 0);
}

// The dialog needs a full GUI application, unlike the GUI-less tests.
QTEST_MAIN(TestComposerSend)
#include "test_composer_send.moc"
