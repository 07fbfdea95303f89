/*
 * Checks the flow cache through a subclass that replaces loading with small counted objects, so no
 * real flow is ever parsed. The tests look files up by path and key and then compare three things:
 * which object came back, how often the loader ran and how many objects are still alive. The files
 * on disk matter only by their existence, identity and modification time. Because the cache trims
 * itself at the start of a lookup, the order of the lookups decides the expected counts.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/flow/CachedFlowsManager.h"

namespace {

using MXCore::CachedFlowObject;
using MXCore::CachedFlowsManager;

// Counts the objects alive so that the tests see when the cache lets go.
struct Loaded : CachedFlowObject {
    Loaded(QString path, QString key, std::atomic<int>* alive)
        : path(std::move(path)), key(std::move(key)), alive(alive) {
        ++*alive;
    }
    ~Loaded() override { --*alive; }
    QString path;
    QString key;
    std::atomic<int>* alive;
};

// Stands in for a real cache, with a limit that tests can change at any time. loadsOf is a plain
// hash without a lock, so the concurrent test relies on the manager running one load at a time.
class CountingCache : public CachedFlowsManager {
public:
    quint32 getCacheSize() override { return limit; }
    CachedFlowObject* loadFlow(const QString& filePath, const QString& key) override {
        // Counted before the failures below, so a load that throws or returns null is included in
        // the numbers.
        ++loads;
        ++loadsOf[QFileInfo(filePath).fileName() + u'|' + key];
        // Both switches reset themselves, so exactly one load fails and the next lookup shows
        // whether the cache recovered.
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("unreadable flow");
        }
        if (nullNext) {
            nullNext = false;
            return nullptr;
        }
        return new Loaded(filePath, key, &alive);
    }

    // High enough that nothing is evicted in the tests that do not set it.
    quint32 limit = 100;
    std::atomic<int> loads{0};
    QHash<QString, int> loadsOf;
    std::atomic<int> alive{0};
    bool throwNext = false;
    bool nullNext = false;
};

class CachedFlowsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Make(const QString& name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Data/>");
        return path;
    }
    // A modification time that differs from the file's by whole seconds.
    static void Touch(const QString& path, int seconds) {
        // Opened for writing because setFileTime needs an open file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QDateTime changed = QFileInfo(path).lastModified().addSecs(seconds);
        ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir;
    CountingCache cache;
};

TEST_F(CachedFlowsManagerTest, SharesOneObjectPerFileAndKey) {
    const QString path = Make("a.flow");
    const auto first = cache.getCachedFlowPrivate(path, "k");
    const auto again = cache.getCachedFlowPrivate(path, "k");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.data(), again.data());
    EXPECT_EQ(cache.loads, 1);

    const auto other = cache.getCachedFlowPrivate(path, "K");
    EXPECT_NE(other.data(), first.data()) << "keys compare with case";
    EXPECT_EQ(cache.loads, 2);

    // Other spellings of the same file find the group made first.
    ASSERT_TRUE(QFile::link(path, dir.filePath("link.flow")));
    const auto linked = cache.getCachedFlowPrivate(dir.filePath("link.flow"), "k");
    const auto dotted = cache.getCachedFlowPrivate(dir.path() + "/./a.flow", "k");
    const QString relative = QDir::current().relativeFilePath(path);
    const auto fromHere = cache.getCachedFlowPrivate(relative, "k");
    EXPECT_EQ(linked.data(), first.data());
    EXPECT_EQ(dotted.data(), first.data());
    EXPECT_EQ(fromHere.data(), first.data());
    EXPECT_EQ(cache.loads, 2);
    EXPECT_EQ(static_cast<const Loaded*>(first.data())->path, path);
}

TEST_F(CachedFlowsManagerTest, ChangedOrRemovedFilesAreDropped) {
    const QString path = Make("a.flow");
    const QString kept = Make("b.flow");
    auto one = cache.getCachedFlowPrivate(path, "1");
    auto two = cache.getCachedFlowPrivate(path, "2");
    cache.getCachedFlowPrivate(kept, "1");
    EXPECT_EQ(cache.loads, 3);

    // The lookup of key "1" notices the new time and drops everything held for the file. Key "2"
    // therefore loads again as well, while b.flow is unaffected.
    Touch(path, 5);
    const auto reloaded = cache.getCachedFlowPrivate(path, "1");
    EXPECT_NE(reloaded.data(), one.data());
    cache.getCachedFlowPrivate(path, "2");
    cache.getCachedFlowPrivate(kept, "1");
    EXPECT_EQ(cache.loadsOf.value("a.flow|1"), 2);
    EXPECT_EQ(cache.loadsOf.value("a.flow|2"), 2);
    EXPECT_EQ(cache.loadsOf.value("b.flow|1"), 1);

    // Objects handed out outlive their group.
    EXPECT_EQ(static_cast<const Loaded*>(one.data())->key, "1");
    // Five are the two old objects still held here, their two replacements and the one of b.flow.
    EXPECT_EQ(cache.alive, 5);
    one.reset();
    two.reset();
    EXPECT_EQ(cache.alive, 3);

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(cache.getCachedFlowPrivate(path, "1"));
    // The two left are reloaded, held by this test, and the object of b.flow in the cache; the one
    // for key "2" went with its file.
    EXPECT_EQ(cache.alive, 2) << "only the caller's reference is left";
}

TEST_F(CachedFlowsManagerTest, EvictsTheOldestFileFirst) {
    cache.limit = 2;
    const QString a = Make("a.flow"), b = Make("b.flow"), c = Make("c.flow");
    cache.getCachedFlowPrivate(a, "k");
    cache.getCachedFlowPrivate(b, "k");
    cache.getCachedFlowPrivate(c, "k");
    EXPECT_EQ(cache.alive, 3) << "trimming runs before a new object is added";
    // This lookup trims a's object away before it looks up b.
    cache.getCachedFlowPrivate(b, "k");
    // Now b and c are left. Both are found without loading, and only a has to be loaded again,
    // which makes its count 2.
    EXPECT_EQ(cache.alive, 2);
    EXPECT_EQ(cache.loads, 3);
    cache.getCachedFlowPrivate(c, "k");
    cache.getCachedFlowPrivate(a, "k");
    EXPECT_EQ(cache.loadsOf.value("a.flow|k"), 2);
    EXPECT_EQ(cache.loadsOf.value("b.flow|k"), 1);
    EXPECT_EQ(cache.loadsOf.value("c.flow|k"), 1);
}

TEST_F(CachedFlowsManagerTest, EmptyPathsAndMissingFilesGiveNull) {
    EXPECT_FALSE(cache.getCachedFlowPrivate(QString(), "k"));
    EXPECT_FALSE(cache.getCachedFlowPrivate(dir.filePath("none.flow"), "k"));
    EXPECT_EQ(cache.loads, 0);
}

TEST_F(CachedFlowsManagerTest, FailedLoadsAreNotKept) {
    // With no room at all, each lookup first clears out what earlier ones left.
    cache.limit = 0;
    const QString a = Make("a.flow"), b = Make("b.flow");
    cache.throwNext = true;
    EXPECT_THROW(cache.getCachedFlowPrivate(a, "k"), std::runtime_error);
    // The group left empty neither blocks the lock nor stops eviction.
    cache.nullNext = true;
    EXPECT_FALSE(cache.getCachedFlowPrivate(a, "k"));
    EXPECT_TRUE(cache.getCachedFlowPrivate(a, "k"));
    // One load threw, one gave null and one succeeded. Had a failure been remembered, the loader
    // would have run less often.
    EXPECT_EQ(cache.loadsOf.value("a.flow|k"), 3);
    cache.throwNext = true;
    EXPECT_THROW(cache.getCachedFlowPrivate(b, "k"), std::runtime_error);
    const auto kept = cache.getCachedFlowPrivate(b, "k");
    ASSERT_TRUE(kept);
    // The object of a.flow stayed until a lookup of b.flow trimmed it away.
    EXPECT_EQ(cache.alive, 1) << "a limit of 0 keeps only the object just loaded";
    EXPECT_EQ(cache.loadsOf.value("b.flow|k"), 2);
}

TEST_F(CachedFlowsManagerTest, ConcurrentLookupsShareTheCache) {
    // One place fewer than there are files, so the threads keep evicting and reloading while
    // others look up.
    cache.limit = 3;
    QStringList paths;
    for (int i = 0; i < 4; ++i) paths.append(Make(QStringLiteral("f%1.flow").arg(i)));
    std::vector<std::thread> threads;
    std::atomic<int> misses{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The thread number shifts the starting point, so at the same step the four
                // threads ask for different files.
                const QString& path = paths[(t + i) % paths.size()];
                if (!cache.getCachedFlowPrivate(path, "k")) ++misses;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(misses, 0);
    // Three may be kept, plus the one added after trimming.
    EXPECT_LE(cache.alive, 4);
}

}  // namespace
