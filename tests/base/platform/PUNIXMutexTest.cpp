/*
 * Checks that a mutex can be retaken by its owner but not by another thread, and that thread
 * identities compare and hash consistently. A second thread leaves its result in a captured local,
 * read only after the join.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/platform/PUNIXMutex.h"

TEST(PUNIXMutex, TryLockIsRecursiveForTheOwnerAndFailsForOtherThreads) {
    GRecursiveMutex m;
    ASSERT_TRUE(m.TryLock());
    EXPECT_TRUE(m.TryLock());  // same thread, recursive
    bool otherGot = true;
    std::thread t([&] { otherGot = m.TryLock(); });
    t.join();
    EXPECT_FALSE(otherGot);
    // Two successful tries need two unlocks; after only one, the second thread's try would still
    // fail.
    m.Unlock();
    m.Unlock();
    std::thread t2([&] {
        otherGot = m.TryLock();
        if (otherGot) m.Unlock();
    });
    t2.join();
    EXPECT_TRUE(otherGot);
}

TEST(PUNIXThread, IdentifiesThreadsApart) {
    pthread_t mine = PUNIXThread::GetCurrentID();
    pthread_t other{};
    std::thread t([&] { other = PUNIXThread::GetCurrentID(); });
    t.join();
    EXPECT_TRUE(pthread_equal(mine, PUNIXThread::GetCurrentID()));
    EXPECT_FALSE(pthread_equal(mine, other));
}

// The per-thread tables key on these: equal identities hash alike, and a live
// thread's identity is never equal to another live thread's.
TEST(PUNIXThread, EqualAndHashFollowTheIdentity) {
    pthread_t mine = PUNIXThread::GetCurrentID();
    EXPECT_TRUE(PUNIXThread::Equal(mine, PUNIXThread::GetCurrentID()));
    EXPECT_EQ(PUNIXThread::Hash(mine), PUNIXThread::Hash(PUNIXThread::GetCurrentID()));
    // Both flags start opposite to the expected result, so a comparison that never ran fails the
    // test.
    bool equal = true;
    bool selfEqual = false;
    std::thread t([&] {
        pthread_t other = PUNIXThread::GetCurrentID();
        // Compared here while both threads are alive, since an identity may be reused after a
        // join.
        equal = PUNIXThread::Equal(mine, other);
        selfEqual = PUNIXThread::Equal(other, PUNIXThread::GetCurrentID());
    });
    t.join();
    EXPECT_FALSE(equal);
    EXPECT_TRUE(selfEqual);
}
