// Proves that the ThreadSanitizer stage can still see a race across Qt's
// event queue, the road every load takes to the user-interface thread: a
// worker that writes after posting a queued call races with the call, and
// must be reported; one that writes before posting must not. Each case runs in
// a process of its own, since the tool ends the process it reports in.
// Outside a ThreadSanitizer build there is nothing to prove.

#include <cstdio>
#include <string_view>

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QThread>

#if defined(__SANITIZE_THREAD__)
#define VELKOR_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELKOR_THREAD_SANITIZER 1
#endif
#endif

namespace {

// ThreadSanitizer's exit code for a process in which it reported something.
constexpr int kReportedExitCode = 66;

int shared = 0;

class PostingThread final : public QThread
{
public:
    PostingThread(QObject& receiver, bool writeAfterPosting)
        : receiver_(receiver), writeAfterPosting_(writeAfterPosting)
    {}

protected:
    void run() override
    {
        if (!writeAfterPosting_)
            shared = 1;
        QMetaObject::invokeMethod(
            &receiver_,
            [] {
                std::printf("read %d\n", shared);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        if (writeAfterPosting_)
            shared = 2;
        // Nothing may order the write before the read but the queue itself.
        QThread::msleep(300);
    }

private:
    QObject& receiver_;
    const bool writeAfterPosting_;
};

int RunCase(bool writeAfterPosting)
{
    int argc = 1;
    char name[] = "ThreadSanitizerCanaryTest";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QObject receiver;
    PostingThread worker(receiver, writeAfterPosting);
    worker.start();
    application.exec();
    worker.wait();
    return 0;
}

} // namespace

class ThreadSanitizerCanaryTest : public QObject
{
    Q_OBJECT

private slots:
    void raceAcrossTheQueueIsReported_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("write after posting") << QStringLiteral("--write-after-posting") << kReportedExitCode;
        QTest::newRow("write before posting") << QStringLiteral("--write-before-posting") << 0;
    }

    void raceAcrossTheQueueIsReported()
    {
#ifndef VELKOR_THREAD_SANITIZER
        QSKIP("only meaningful in a ThreadSanitizer build");
#endif
        QFETCH(QString, mode);
        QFETCH(int, exitCode);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {mode});
        QVERIFY(child.waitForFinished(60'000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == exitCode,
                 output.constData());
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--write-after-posting")
        return RunCase(true);
    if (argc == 2 && std::string_view(argv[1]) == "--write-before-posting")
        return RunCase(false);
    QCoreApplication application(argc, argv);
    ThreadSanitizerCanaryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ThreadSanitizerCanaryTest.moc"
