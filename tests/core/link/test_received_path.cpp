#include "protocol/ReceivedPath.h"

#include <QTest>

class TestReceivedPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
};

void TestReceivedPath::check_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("components"); // empty: refused

    const auto ok = [](const char* tag, const char* path, QStringList parts) {
        QTest::newRow(tag) << QString::fromUtf8(path) << parts;
    };
    const auto refused = [](const char* tag, const QString& path) {
        QTest::newRow(tag) << path << QStringList();
    };
    ok("file", "a.txt", {QStringLiteral("a.txt")});
    ok("folder path", "Folders/Trip/a.jpg",
       {QStringLiteral("Folders"), QStringLiteral("Trip"), QStringLiteral("a.jpg")});
    ok("dots inside a name", "a..b/..c", {QStringLiteral("a..b"), QStringLiteral("..c")});
    ok("colon later in a name", "10:30 notes", {QStringLiteral("10:30 notes")});
    refused("empty", QString());
    refused("parent", QStringLiteral(".."));
    refused("current", QStringLiteral("."));
    refused("climbs out", QStringLiteral("../x"));
    refused("climbs out later", QStringLiteral("a/../../x"));
    refused("ends in parent", QStringLiteral("a/.."));
    refused("absolute", QStringLiteral("/etc/x"));
    refused("drive and backslash", QStringLiteral("C:\\x"));
    refused("drive relative", QStringLiteral("C:x"));
    refused("unc", QStringLiteral("\\\\srv\\s\\x"));
    refused("backslash parents", QStringLiteral("..\\..\\x"));
    refused("backslash inside", QStringLiteral("a\\..\\x"));
    refused("empty component", QStringLiteral("a//b"));
    refused("trailing slash", QStringLiteral("a/"));
    refused("nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    refused("control", QStringLiteral("a\nb"));
    refused("long component", QString(300, u'x'));
    refused("too deep", QStringList(200, QStringLiteral("d")).join(u'/'));
}

void TestReceivedPath::check()
{
    QFETCH(QString, path);
    QFETCH(QStringList, components);
    const auto result = CheckReceivedPath(path);
    if (components.isEmpty()) {
        QVERIFY(!result.has_value());
    } else {
        QVERIFY(result.has_value());
        QCOMPARE(*result, components);
    }
}

QTEST_GUILESS_MAIN(TestReceivedPath)
#include "test_received_path.moc"
