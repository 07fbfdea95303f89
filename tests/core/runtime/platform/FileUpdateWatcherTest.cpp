#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/runtime/platform/FileUpdateWatcher.h"
#include "support/ThreadTestSupport.h"

namespace {

// The watcher needs an event loop; the announcements are timed from the
// start of the test. What must come is waited for (up to a guard against a
// hang); only what must not come is watched for a fixed time.
class FileUpdateWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) application = std::make_unique<QCoreApplication>(argc, argv);
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("watched.txt");
        clock.start();
    }

    // A watcher of the path, started, whose announcements are recorded.
    std::unique_ptr<MXCore::FileUpdateWatcher> StartWatcher(int settleMilliseconds, int pollMilliseconds) {
        auto watcher =
            std::make_unique<MXCore::FileUpdateWatcher>(path, settleMilliseconds, pollMilliseconds);
        QObject::connect(watcher.get(), &MXCore::FileUpdateWatcher::FileUpdated,
                         [this](const QString& updated) {
                             EXPECT_EQ(updated, path);
                             announced.push_back(clock.elapsed());
                         });
        watcher->StartWatching();
        return watcher;
    }

    void Append(const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static void RunFor(int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Runs the event loop until done() holds; false after the guard.
    static bool RunUntil(const std::function<bool()>& done) {
        QElapsedTimer guard;
        guard.start();
        while (!done()) {
            if (guard.hasExpired(std::chrono::milliseconds(threadtest::kHangGuard).count())) return false;
            RunFor(10);
        }
        return true;
    }

    int argc = 1;
    char name[8] = "watcher";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    QTemporaryDir folder;
    QString path;
    QElapsedTimer clock;
    std::vector<qint64> announced;
};

// A file that grows for a second is announced only once it has settled:
// every announcement comes a settling time after the write before it, and
// none twice for the same write. A machine that stalls the writer for longer
// than the settling time makes a settled file of its own, which is announced
// too; with writes 100 ms apart that takes a stall of seconds.
TEST_F(FileUpdateWatcherTest, GrowingFileIsAnnouncedOnlyOnceItSettles) {
    constexpr int kSettle = 2000;
    Append("start\n");
    auto watcher = StartWatcher(kSettle, 50);

    // When each write began: the file's time is no earlier.
    std::vector<qint64> writes;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        writes.push_back(clock.elapsed());
        Append(QByteArray(1000, 'x'));
        if (writes.size() == 10) writer.stop();
    });
    writer.start(100);
    ASSERT_TRUE(RunUntil(
        [&] { return writes.size() == 10 && !announced.empty() && announced.back() >= writes.back(); }));
    size_t next = 0;
    qint64 before = -1;
    for (qint64 at : announced) {
        while (next < writes.size() && writes[next] < at) before = writes[next++];
        ASSERT_GE(before, 0) << "announced before the first write";
        // The file system keeps modification times to a few milliseconds.
        EXPECT_GE(at, before + kSettle - 20) << "announced before the file settled";
    }
    // One announcement per quiet spell: two without a write between them
    // would stand for the same state.
    for (size_t i = 1; i < announced.size(); ++i) {
        const bool written = std::any_of(writes.begin(), writes.end(),
                                         [&](qint64 w) { return w >= announced[i - 1] && w < announced[i]; });
        EXPECT_TRUE(written) << "announced twice without a write between";
    }
}

TEST_F(FileUpdateWatcherTest, UnchangedFileIsNotAnnounced) {
    Append("still\n");
    auto watcher = StartWatcher(100, 20);
    RunFor(400);
    EXPECT_TRUE(announced.empty());
}

TEST_F(FileUpdateWatcherTest, CreatedFileIsAnnouncedAfterSettling) {
    constexpr int kSettle = 300;
    auto watcher = StartWatcher(kSettle, 20);
    RunFor(100);
    Append("new\n");
    const qint64 created = clock.elapsed();
    ASSERT_TRUE(RunUntil([&] { return !announced.empty(); }));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_GE(announced[0], created + kSettle - 20);
}

// A vanished file has an invalid time, earlier than any: no settling wait.
TEST_F(FileUpdateWatcherTest, VanishedFileIsAnnouncedAtOnce) {
    Append("gone soon\n");
    auto watcher = StartWatcher(60000, 20);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(RunUntil([&] { return !announced.empty(); }));
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(FileUpdateWatcherTest, TimeSetBackIsAnnouncedAtOnce) {
    Append("old\n");
    auto watcher = StartWatcher(60000, 20);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(RunUntil([&] { return !announced.empty(); }));
    EXPECT_EQ(announced.size(), 1u);
}

// Starting a running watch again leaves its timer alone: calls more frequent
// than the poll interval do not keep the poll from coming.
TEST_F(FileUpdateWatcherTest, StartingAgainKeepsTheTimer) {
    Append("x\n");
    auto watcher = StartWatcher(60000, 100);
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, watcher.get(), &MXCore::FileUpdateWatcher::StartWatching);
    again.start(20);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(RunUntil([&] { return !announced.empty(); }));
    EXPECT_EQ(announced.size(), 1u);
}

// A change seen before the stop stays pending and is announced after the
// restart; nothing is announced while stopped.
TEST_F(FileUpdateWatcherTest, PendingChangeSurvivesStop) {
    constexpr int kSettle = 200;
    Append("a\n");
    auto watcher = StartWatcher(kSettle, 20);
    RunFor(50);
    Append("b\n");
    RunFor(60);
    watcher->StopWatching();
    RunFor(kSettle + 200);
    EXPECT_TRUE(announced.empty());
    watcher->StartWatching();
    ASSERT_TRUE(RunUntil([&] { return !announced.empty(); }));
    EXPECT_EQ(announced.size(), 1u);
}

}  // namespace
