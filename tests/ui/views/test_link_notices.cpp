#include "SeamRecorder.h"
#include "views/LinkNotices.h"

#include <QTest>
#include <atomic>
#include <thread>

// The notice contract: link threads hand notices over and go on at once; each thread's notices
// reach the UI thread in order; the two link-error boxes keep their guards; Detach() stops all.
class TestLinkNotices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachSendersOrderKept();
    void boxGuards_data();
    void boxGuards();
    void unknownErrorShowsNothing();
    void detachDropsQueuedNotices();
};

namespace {

const QString kMismatch =
    QStringLiteral("The password set in Desktop application does not match with password set on "
                   "the device. Tap on 'Settings' option to Set Password on the device.");
const QString kLost = QStringLiteral(
    "There was an error while transferring files.\nConnection to the device was lost.");

} // namespace

void TestLinkNotices::eachSendersOrderKept()
{
    CSeamRecorder seam;
    CLinkNotices notices(seam);
    QStringList headers;
    QStringList deleted;
    QStringList lastWords; // what came last of the request thread's own notices
    connect(&notices, &CLinkNotices::HeaderTextChanged, this,
            [&](const QString& text) { headers.append(text); });
    connect(&notices, &CLinkNotices::ItemDeleted, this,
            [&](CDeviceCategory category, const QString& name) {
                QCOMPARE(category, CDeviceCategory::Music);
                deleted.append(name);
                lastWords.append(QStringLiteral("deleted"));
            });
    connect(&notices, &CLinkNotices::RequestDone, this,
            [&] { lastWords.append(QStringLiteral("done")); });
    seam.whileMessageShown = [&](const CSeamRecorder::Message&) {
        lastWords.append(QStringLiteral("box"));
    };

    constexpr int kEach = 500;
    std::thread listener([&] {
        for (int i = 0; i < kEach; ++i)
            notices.SetHeaderText(QString::number(i));
    });
    std::thread request([&] {
        for (int i = 0; i < kEach; ++i)
            notices.RemoveDeletedItem(CDeviceCategory::Music, QString::number(i));
        notices.OnLinkError(IDeviceNotifier::kConnectionLost);
        notices.OnRequestDone();
    });
    listener.join();
    request.join();
    QTRY_COMPARE(lastWords.size(), kEach + 2);

    QStringList expected;
    for (int i = 0; i < kEach; ++i)
        expected.append(QString::number(i));
    QCOMPARE(headers, expected);
    QCOMPARE(deleted, expected);
    // A request's link error always comes before its end.
    QCOMPARE(lastWords.mid(kEach), (QStringList{QStringLiteral("box"), QStringLiteral("done")}));
}

void TestLinkNotices::boxGuards_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("password mismatch") << int(IDeviceNotifier::kPasswordMismatch) << kMismatch;
    QTest::newRow("connection lost") << int(IDeviceNotifier::kConnectionLost) << kLost;
}

void TestLinkNotices::boxGuards()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    const auto kind = IDeviceNotifier::LinkError(error);
    CSeamRecorder seam;
    CLinkNotices notices(seam);
    bool requestDone = false;
    connect(&notices, &CLinkNotices::RequestDone, this, [&] { requestDone = true; });

    // While the box is up (its own event loop runs), the sender sends the same error again
    // and ends its request; it must get through all of it without waiting for the box.
    std::atomic<bool> boxOpen{false};
    std::atomic<bool> senderFinished{false};
    bool seenWhileOpen = false;
    seam.whileMessageShown = [&](const CSeamRecorder::Message&) {
        boxOpen = true;
        seenWhileOpen = QTest::qWaitFor([&] { return senderFinished && requestDone; }, 5000);
    };
    std::thread sender([&] {
        notices.OnLinkError(kind);
        for (int i = 0; i < 5000 && !boxOpen; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        notices.OnLinkError(kind);
        notices.OnRequestDone();
        senderFinished = true;
    });
    QTRY_VERIFY(senderFinished.load());
    sender.join();
    QVERIFY(seenWhileOpen);
    QCOMPARE(seam.messages.size(), 1);
    QCOMPARE(seam.messages[0].title, QStringLiteral("Satchel"));
    QCOMPARE(seam.messages[0].text, text);
    QCOMPARE(seam.messages[0].icon, IUserSeam::Icon::Stop);

    // Once the box is closed, the next notice shows it again.
    seam.whileMessageShown = {};
    notices.OnLinkError(kind);
    QTRY_COMPARE(seam.messages.size(), 2);
}

void TestLinkNotices::unknownErrorShowsNothing()
{
    CSeamRecorder seam;
    CLinkNotices notices(seam);
    bool done = false;
    connect(&notices, &CLinkNotices::RequestDone, this, [&] { done = true; });
    notices.OnLinkError(IDeviceNotifier::LinkError(7));
    notices.OnRequestDone();
    QTRY_VERIFY(done);
    QCOMPARE(seam.messages.size(), 0);
}

void TestLinkNotices::detachDropsQueuedNotices()
{
    CSeamRecorder seam;
    CLinkNotices notices(seam);
    int signals = 0;
    for (auto signal : {&CLinkNotices::FileListRefreshed, &CLinkNotices::CategoriesRefreshed,
                        &CLinkNotices::RequestDone})
        connect(&notices, signal, this, [&] { ++signals; });
    connect(&notices, &CLinkNotices::HeaderTextChanged, this, [&] { ++signals; });

    // Sent while the window still listened, delivered after it stopped: dropped.
    std::thread([&] {
        notices.SetHeaderText(QStringLiteral("Connected to \"X\""));
        notices.RefreshFileList();
        notices.OnLinkError(IDeviceNotifier::kConnectionLost);
    }).join();
    notices.Detach();
    notices.RefreshCategories();
    notices.OnLinkError(IDeviceNotifier::kPasswordMismatch);
    notices.OnRequestDone();
    QTest::qWait(50);
    QCOMPARE(signals, 0);
    QCOMPARE(seam.messages.size(), 0);
}

QTEST_MAIN(TestLinkNotices)
#include "test_link_notices.moc"
