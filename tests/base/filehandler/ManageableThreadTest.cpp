#include <gtest/gtest.h>
#include <pthread.h>

#include <QMetaType>
#include <functional>
#include <future>
#include <stdexcept>

#include "base/filehandler/ManageableThread.h"

namespace {

// The calling thread's cancel state, which QThread::setTerminationEnabled
// sets on Linux; reading it means setting it, so it is put back at once.
bool TerminationEnabled() {
    int old = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &old);
    pthread_setcancelstate(old, nullptr);
    return old == PTHREAD_CANCEL_ENABLE;
}

struct Seen {
    bool before = false;
    bool inside = false;
    bool after = false;
    bool afterThrow = false;
};

// Runs the guarded operations the copy and move follow, once ending
// normally and once by an exception.
Seen Protocol() {
    Seen seen;
    seen.before = TerminationEnabled();
    {
        ManageableThread::TerminationGuard guard;
        seen.inside = TerminationEnabled();
    }
    seen.after = TerminationEnabled();
    try {
        ManageableThread::TerminationGuard guard;
        throw std::runtime_error("operation failed");
    } catch (const std::runtime_error&) {
    }
    seen.afterThrow = TerminationEnabled();
    return seen;
}

template <typename Thread>
Seen RunOn(Thread& thread) {
    // QThread::wait is invisible to ThreadSanitizer (Qt is not instrumented):
    // the promise orders the worker's writes before the reads.
    std::promise<Seen> done;
    thread.body = [&] { done.set_value(Protocol()); };
    thread.start();
    Seen seen = done.get_future().get();
    thread.wait();
    return seen;
}

struct MarkedThread : ManageableThread {
    std::function<void()> body;
    void run() override {
        QThread::setTerminationEnabled(true);
        body();
    }
};

struct PlainThread : QThread {
    std::function<void()> body;
    void run() override { body(); }
};

TEST(ManageableThreadTest, ProtocolTurnsTerminationOffAndOnForAMarkedThreadOnly) {
    MarkedThread marked;
    Seen seen = RunOn(marked);
    EXPECT_TRUE(seen.before);
    EXPECT_FALSE(seen.inside);
    EXPECT_TRUE(seen.after);
    EXPECT_TRUE(seen.afterThrow);

    PlainThread plain;
    seen = RunOn(plain);
    EXPECT_EQ(seen.inside, seen.before);
    EXPECT_EQ(seen.after, seen.before);
    EXPECT_EQ(seen.afterThrow, seen.before);

    seen = Protocol();
    EXPECT_EQ(seen.inside, seen.before);
    EXPECT_EQ(seen.after, seen.before);
    EXPECT_FALSE(ManageableThread::IsCurrent());
}

TEST(ManageableThreadTest, IsKnownToQtsObjectCastAndMetaTypes) {
    MarkedThread derived;
    EXPECT_STREQ(ManageableThread::staticMetaObject.className(), "ManageableThread");
    EXPECT_NE(qobject_cast<ManageableThread*>(static_cast<QObject*>(&derived)), nullptr);
    PlainThread plain;
    EXPECT_EQ(qobject_cast<ManageableThread*>(static_cast<QObject*>(&plain)), nullptr);

    QMetaType type = QMetaType::fromType<ManageableThread>();
    EXPECT_STREQ(type.name(), "ManageableThread");
    void* made = type.create();
    ASSERT_NE(made, nullptr);
    auto* thread = static_cast<ManageableThread*>(made);
    EXPECT_EQ(thread->parent(), nullptr);
    EXPECT_FALSE(thread->isRunning());
    type.destroy(made);
}

}  // namespace
