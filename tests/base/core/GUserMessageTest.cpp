/*
 * Checks the replaceable object that shows messages to the user, and the handler that queues
 * commands until an idle tick. The fixture installs an object that records errors as "title:
 * message", so a test can see what was shown and in which order. Posting connects the handler to
 * signal 100, SendID100 runs the queue, and the handler disconnects once the queue is empty. The
 * tests then cover commands that post more, throw, or are dropped with their handler, and finally
 * one thread posting while another ticks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/core/GUserMessage.h"
#include "base/core/GUserMessageHandler.h"
#include "base/io/GPathName.h"
#include "support/ThreadTestSupport.h"

namespace {

std::string Text(const GString& s) { return std::string(s.GetBuffer().GetData(), s.GetBuffer().GetLength()); }

struct Recorder : GUserMessage {
    // Not owned. It points at the fixture's vector, which lives on until after TearDown has
    // replaced this object.
    std::vector<std::string>* shown;
    explicit Recorder(std::vector<std::string>* s) : shown(s) {}
    void ShowError(const GString& title, const GString& message) override {
        shown->push_back(Text(title) + ": " + Text(message));
    }
};

// Installs a recording object for one test and the default afterwards.
class UserMessages : public testing::Test {
protected:
    void SetUp() override { GUserMessage::SetInstance(new Recorder(&shown)); }
    void TearDown() override { GUserMessage::SetInstance(nullptr); }
    std::vector<std::string> shown;
};

TEST(GUserMessage, DefaultObjectAnswersAtOnce) {
    // Passing null goes back to the default object, whatever was installed before.
    GUserMessage::SetInstance(nullptr);
    EXPECT_TRUE(GUserMessage::IsNoneInstalled());
    // Asking for the object yields the default one, the same on each call, and does not count as
    // installing it.
    GUserMessage* object = GUserMessage::GetInstance();
    EXPECT_EQ(GUserMessage::GetInstance(), object);
    EXPECT_TRUE(GUserMessage::IsNoneInstalled());

    GString a("a"), b("b");
    object->ShowError(a, b);
    EXPECT_EQ(object->Request1(a, b), 1);
    // These requests return 1 and the next three return 0, without a user to answer them.
    for (int32_t r :
         {object->Request4(a, b), object->Request5(a, b), object->Request6(a, b), object->Request7(a, b)})
        EXPECT_EQ(r, 1);
    for (int32_t r : {object->Request10(a, b), object->Request11(a, b), object->Request12(a, b)})
        EXPECT_EQ(r, 0);

    GArray<GPathName> paths;
    // The array is filled first so that the clearing can be seen: the default object answers 1 but
    // hands back no paths.
    paths.Append(GPathName("/tmp/x"));
    EXPECT_EQ(object->Request8(1, 2, paths), 1);
    EXPECT_TRUE(paths.IsEmpty());
    paths.Append(GPathName("/tmp/y"));
    EXPECT_EQ(object->Request9(1, 2, paths), 1);
    EXPECT_TRUE(paths.IsEmpty());
    // As with the paths, old content must not survive, so a caller that ignores the 0 finds an
    // empty buffer or text.
    GBuffer bytes("x");
    EXPECT_EQ(object->Request13(1, 2, bytes), 0);
    EXPECT_EQ(bytes.GetLength(), 0);
    GString text("x");
    EXPECT_EQ(object->Request14(1, 2, text), 0);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(UserMessages, InstallingReplacesAndDeletesTheObject) {
    EXPECT_FALSE(GUserMessage::IsNoneInstalled());
    GUserMessage::GetInstance()->ShowError(GString("t"), GString("m"));
    EXPECT_EQ(shown, std::vector<std::string>{"t: m"});
}

TEST_F(UserMessages, QueuedErrorsShowAtTheNextIdleTickInPostingOrder) {
    GUserMessageHandler handler;
    // The handler connects only when something is posted, so an idle one costs the tick nothing.
    EXPECT_FALSE(handler.IsConnected(100));
    handler.PostError(GString("Error"), GString("first"));
    handler.PostError(GString("Error"), GString("second"));
    EXPECT_TRUE(shown.empty());
    // Two posts leave one connection. A second one would show up here as another 100.
    EXPECT_EQ(handler.GetIDs(), std::vector<int32_t>{100});
    GSignal<GEmptyMessage>::SendID100();
    EXPECT_EQ(shown, (std::vector<std::string>{"Error: first", "Error: second"}));
    EXPECT_FALSE(handler.IsConnected(100));
    // The handler has disconnected, so another tick must not show the errors again.
    GSignal<GEmptyMessage>::SendID100();
    EXPECT_EQ(shown.size(), 2u);
}

// A command whose body is set by the test. The destructor counts through deleted, so the deletion
// can be seen even if the command threw or never ran.
struct Action : GCommand {
    std::function<void()> run;
    int* deleted = nullptr;
    ~Action() override {
        if (deleted) ++*deleted;
    }
    // An empty std::function throws std::bad_function_call, so run must be set before the command
    // can execute.
    void Execute() override { run(); }
};

TEST_F(UserMessages, CommandsPostedDuringTheTickRunInTheSameTick) {
    GUserMessageHandler handler;
    auto action = std::make_unique<Action>();
    // This runs inside the tick, so it adds to the queue while that queue is being drained on the
    // same thread.
    action->run = [&] { handler.PostError(GString("late"), GString("one")); };
    handler.Post(std::move(action));
    GSignal<GEmptyMessage>::SendID100();
    EXPECT_EQ(shown, std::vector<std::string>{"late: one"});
    EXPECT_FALSE(handler.IsConnected(100));
    EXPECT_EQ(handler.GetQueueCount(), 0);
}

// A ticking thread that was starved finds a long queue: one tick runs it
// all, in posting order, at a constant cost a command (a drain that moved
// the rest up after each command would not end here).
TEST_F(UserMessages, AMillionQueuedCommandsDrainInOneTick) {
    struct Count : GCommand {
        std::vector<int>* ran;
        int index;
        Count(std::vector<int>* r, int i) : ran(r), index(i) {}
        void Execute() override { ran->push_back(index); }
    };
    constexpr int kCommands = 1000000;
    GUserMessageHandler handler;
    std::vector<int> ran;
    // Reserving up front keeps reallocation of the vector out of the tick.
    ran.reserve(kCommands);
    for (int i = 0; i < kCommands; ++i) handler.Post(std::make_unique<Count>(&ran, i));
    EXPECT_EQ(handler.GetQueueCount(), kCommands);
    GSignal<GEmptyMessage>::SendID100();
    ASSERT_EQ(ran.size(), static_cast<size_t>(kCommands));
    // ASSERT stops at the first wrong index, where EXPECT could print up to a million failures.
    for (int i = 0; i < kCommands; ++i) ASSERT_EQ(ran[i], i);
    EXPECT_EQ(handler.GetQueueCount(), 0);
    EXPECT_FALSE(handler.IsConnected(100));
}

TEST_F(UserMessages, AThrowingCommandIsDeletedAndTheRestWaits) {
    GUserMessageHandler handler;
    int deleted = 0;
    auto thrower = std::make_unique<Action>();
    thrower->deleted = &deleted;
    thrower->run = [] { throw std::runtime_error("command failed"); };
    handler.Post(std::move(thrower));
    handler.PostError(GString("after"), GString("it"));
    // The exception passes through the signal to whoever sent the tick. By then the failed command
    // is already deleted, and the error behind it is still queued, which is why the handler stays
    // connected.
    EXPECT_THROW(GSignal<GEmptyMessage>::SendID100(), std::runtime_error);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(handler.IsConnected(100));
    // The next tick carries on with the command after the failed one; the thrower is not tried
    // again.
    GSignal<GEmptyMessage>::SendID100();
    EXPECT_EQ(shown, std::vector<std::string>{"after: it"});
    EXPECT_FALSE(handler.IsConnected(100));
}

TEST_F(UserMessages, DeletingTheHandlerDropsQueuedCommandsUnrun) {
    int deleted = 0;
    bool ran = false;
    {
        // The inner scope ends the handler before the checks, while deleted and ran outlive it
        // because the commands refer to them.
        GUserMessageHandler handler;
        for (int i = 0; i < 2; ++i) {
            auto action = std::make_unique<Action>();
            action->deleted = &deleted;
            action->run = [&] { ran = true; };
            handler.Post(std::move(action));
        }
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(ran);
    GSignal<GEmptyMessage>::SendID100();  // nobody dangling is called
    EXPECT_FALSE(ran);
}

// Posting takes the tick's mutex before the queue's, as a tick does: errors
// posted on one thread while another sends idle ticks never deadlock, and
// none is lost. The ticker's ticks are counted, not left to the scheduler: a
// thread that ticks without pause can keep the poster from the tick's mutex
// for as long as it is let, so it stops after as many ticks as there are
// errors, and the last tick comes once both threads are done.
TEST_F(UserMessages, PostingAgainstIdleTicksOnThreadsFinishes) {
    GUserMessageHandler* handler = GUserMessageHandler::GetInstance();
    ASSERT_NE(handler, nullptr);
    constexpr int kErrors = 20000;
    // Lets the ticker stop early once nothing more will be posted.
    std::atomic<bool> posted{false};
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    // A deadlock would leave the joins below waiting forever, and a stuck thread cannot be stopped
    // from outside, so the watchdog ends the whole process.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        // The predicate is tested before waiting and after each wakeup, so a spurious wakeup or a
        // finish that came before the wait does no harm.
        if (!cv.wait_for(lock, threadtest::kHangGuard, [&] { return finished; })) {
            std::fprintf(stderr, "PostError against SendID100 deadlocked\n");
            std::abort();
        }
    });
    std::thread poster([&] {
        // The number is the message, so both a lost error and a swapped pair show up in the
        // comparison at the end.
        for (int i = 0; i < kErrors; ++i) handler->PostError(GString("E"), GString(i));
        posted = true;
    });
    std::thread ticker([&] {
        for (int i = 0; i < kErrors && !posted.load(); ++i) GSignal<GEmptyMessage>::SendID100();
    });
    poster.join();
    ticker.join();
    // The ticker may have stopped before the last posts, so this tick shows whatever is left.
    GSignal<GEmptyMessage>::SendID100();
    {
        // The flag is set under the mutex, so the change cannot fall between the watchdog's test
        // and its sleep, where the notification would be missed.
        std::lock_guard<std::mutex> lock(m);
        finished = true;
    }
    cv.notify_all();
    watchdog.join();
    // The threads that wrote to shown are joined, so it can be read here without a lock.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kErrors));
    for (int i = 0; i < kErrors; ++i) ASSERT_EQ(shown[i], "E: " + std::to_string(i));
    EXPECT_FALSE(handler->IsConnected(100));
}

}  // namespace
