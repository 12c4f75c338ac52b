/*
 * Starts the real program as separate processes that share one temporary HOME and runtime folder,
 * and checks how they agree on a single instance. Launch gives every process the same fixture
 * environment and keeps ownership so cleanup can kill any that are still running.
 * WaitUntilListening treats the socket file in the runtime folder as the sign that an instance
 * serves, LockIsFree probes the lock file in that folder, and Terminate sends a termination signal
 * and returns the exit code. init hands each test function, and each data row, fresh folders, so
 * no socket, lock or queue carries over.
 */
#include "ShellFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

// The real program started more than once in one session (one runtime folder): one instance
// runs, later starts hand their paths to it and end with 0, whatever the first is doing.
class TestInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void laterStartHandsOver_data();
    void laterStartHandsOver();
    void startsAtTheSameMomentMakeOneInstance();
    void lockOfAKilledInstanceIsTakenOver();

private:
    // Ownership stays in m_programs; the returned pointer lives until cleanup clears the list.
    QProcess* Launch(const QStringList& arguments);
    bool WaitUntilListening(QProcess* program);
    // Ends the program with SIGTERM; its exit code, or -1.
    int Terminate(QProcess* program);
    void StorePassword(const QString& password);
    bool LockIsFree() const;

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_files;
    // Every process started in the current test, including those that have already ended.
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

void TestInstance::init()
{
    // Replacing the old QTemporaryDir objects deletes their folders, so each row begins with no
    // lock, socket, settings or saved queue.
    m_home = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    m_files = std::make_unique<QTemporaryDir>();
}

void TestInstance::cleanup()
{
    // Kills what is still running so that a failed check cannot leave a process holding the lock
    // for the next test.
    for (auto& program : m_programs) {
        if (program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(5000);
        }
    }
    m_programs.clear();
}

QProcess* TestInstance::Launch(const QStringList& arguments)
{
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(
        ShellFixture::ProgramEnvironment(m_home->path(), m_runtime->path()));
    // SATCHEL_PROGRAM names the binary under test; when it is unset the start fails and later
    // waits time out.
    program->start(qEnvironmentVariable("SATCHEL_PROGRAM"), arguments);
    program->waitForStarted(10000);
    m_programs.push_back(std::move(program));
    return m_programs.back().get();
}

bool TestInstance::WaitUntilListening(QProcess* program)
{
    const QString socket = m_runtime->filePath(u"Satchel.socket"_s);
    // The wait stops early when the program exits, so a crash fails at once rather than after 15
    // seconds; the result is true only if the socket appeared and the program is still running.
    return QTest::qWaitFor(
               [&] { return QFile::exists(socket) || program->state() == QProcess::NotRunning; },
               15000) &&
           program->state() == QProcess::Running;
}

int TestInstance::Terminate(QProcess* program)
{
    ::kill(pid_t(program->processId()), SIGTERM);
    // A timeout or a crash both give -1, so a comparison with 0 fails either way.
    if (!program->waitForFinished(15000) || program->exitStatus() != QProcess::NormalExit)
        return -1;
    return program->exitCode();
}

void TestInstance::StorePassword(const QString& password)
{
    // Writes straight into the XDG config folder that ProgramEnvironment sets under the temporary
    // HOME, which is where the program looks for its stored password.
    TestFiles::Write(m_home->filePath(u".config/Brindlewood/Satchel.conf"_s),
                     "[General]\nPassword=" + password.toUtf8() + "\n");
}

bool TestInstance::LockIsFree() const
{
    QLockFile lock(m_runtime->filePath(u"Satchel.lock"_s));
    // tryLock(0) does not wait; the lock is released when this QLockFile goes out of scope.
    return lock.tryLock(0);
}

void TestInstance::laterStartHandsOver_data()
{
    QTest::addColumn<bool>("atPrompt");
    QTest::newRow("window open") << false;
    QTest::newRow("at the prompt") << true;
}

void TestInstance::laterStartHandsOver()
{
    QFETCH(bool, atPrompt);
    // With a stored password the first instance waits at the prompt rather than opening the
    // window.
    if (atPrompt)
        StorePassword(u"Secret"_s);
    const QString file = TestFiles::Write(m_files->filePath(u"handed over.txt"_s), "over");
    // One path that exists and one that does not: the later start must report the missing path and
    // still exit with 0.
    const QString missing = m_files->filePath(u"missing.txt"_s);
    QProcess* first = Launch({});
    QVERIFY(WaitUntilListening(first));

    // No second window and no second prompt: the later start ends by itself, at once.
    QProcess* later = Launch({file, missing});
    QVERIFY(later->waitForFinished(15000));
    QCOMPARE(later->exitStatus(), QProcess::NormalExit);
    QCOMPARE(later->exitCode(), 0);
    // Exactly one stderr line, and it names the missing file.
    const QList<QByteArray> lines = later->readAllStandardError().trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QFile::encodeName(missing)), lines.first().constData());
    QCOMPARE(first->state(), QProcess::Running);

    // A termination signal ends the first cleanly, at the prompt too, and frees the instance.
    QCOMPARE(Terminate(first), 0);
    QVERIFY(LockIsFree());
    // At the prompt the password was never given, so nothing was queued.
    QCOMPARE(ShellFixture::SavedQueue(m_home->path()),
             atPrompt ? QStringList() : QStringList{file});
}

void TestInstance::startsAtTheSameMomentMakeOneInstance()
{
    // Starting two at once is a race, so three rounds give it more chances to go wrong.
    for (int round = 0; round < 3; ++round) {
        QProcess* a = Launch({});
        QProcess* b = Launch({});
        QVERIFY(QTest::qWaitFor(
            [&] {
                return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning;
            },
            15000));
        // Whichever ended is the one that handed over; the other must hold the instance.
        QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
        QProcess* running = ended == a ? b : a;
        QCOMPARE(ended->exitCode(), 0);
        // The other one stays.
        QTest::qWait(500);
        QCOMPARE(running->state(), QProcess::Running);
        QCOMPARE(Terminate(running), 0);
    }
}

void TestInstance::lockOfAKilledInstanceIsTakenOver()
{
    QProcess* killed = Launch({});
    QVERIFY(WaitUntilListening(killed));
    // kill() sends SIGKILL, so the program gets no chance to remove its lock file.
    killed->kill();
    QVERIFY(killed->waitForFinished(5000));
    QVERIFY(QFile::exists(m_runtime->filePath(u"Satchel.lock"_s)));

    const QString file = TestFiles::Write(m_files->filePath(u"after.txt"_s), "after");
    QProcess* next = Launch({file});
    // No WaitUntilListening here: staying up for a second shows that the new start took the
    // instance instead of handing over to a dead one and exiting.
    QTest::qWait(1000);
    QCOMPARE(next->state(), QProcess::Running);
    QCOMPARE(Terminate(next), 0);
    // The file passed on the command line was queued by the new instance and saved at its exit.
    QCOMPARE(ShellFixture::SavedQueue(m_home->path()), QStringList{file});
}

QTEST_GUILESS_MAIN(TestInstance)
#include "test_instance.moc"
