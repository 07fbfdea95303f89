#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/filehandler/FileHandler.h"
#include "base/filehandler/ILogInterface.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class Counting : public Orvanta::ILogInterface {
public:
    Counting(bool listening, int* deaths) : ILogInterface(listening), deaths(deaths) {}
    ~Counting() override {
        stopListening();
        if (deaths) ++*deaths;
    }
    void log(Severity severity, const QString& message, const QString&) override {
        last = severity;
        lastMessage = message;
        ++count;
    }
    int* deaths;
    Severity last = Information;
    QString lastMessage;
    int count = 0;
};

TEST(ILogInterfaceTest, GlobalLoggerIsOwnedAndReplaced) {
    int deaths = 0;
    Orvanta::logError("nobody hears this", "test");  // goes nowhere, fails nothing
    auto* first = new Counting(false, &deaths);
    Orvanta::ILogInterface::setGlobalLogger(first);
    Orvanta::ILogInterface::setGlobalLogger(first);  // the same one stays
    EXPECT_EQ(deaths, 0);
    Orvanta::logDebug("one", "test");
    EXPECT_EQ(first->count, 1);
    EXPECT_EQ(first->last, Orvanta::ILogInterface::Debug);
    auto* second = new Counting(false, &deaths);
    Orvanta::ILogInterface::setGlobalLogger(second);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Orvanta::ILogInterface::globalLogger(), second);
    Orvanta::ILogInterface::resetGlobalLogger();
    Orvanta::ILogInterface::resetGlobalLogger();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(Orvanta::ILogInterface::globalLogger(), nullptr);
}

TEST(ILogInterfaceTest, HandlerSeveritiesReachListenersUntilTheyGo) {
    Orvanta::FileHandler handler;
    auto listener = std::make_unique<Counting>(true, nullptr);
    const struct {
        void (Orvanta::FileHandler::*call)(const QString&, const QString&);
        int severity;
    } cases[] = {{&Orvanta::FileHandler::LogAssert, -2},
                 {&Orvanta::FileHandler::LogDebug, -1},
                 {&Orvanta::FileHandler::LogError, 3}};
    for (const auto& c : cases) {
        (handler.*c.call)("text", "src");
        EXPECT_EQ(listener->last, c.severity);
    }
    Counting quiet(false, nullptr);
    Orvanta::logAssert("x", "y");
    EXPECT_EQ(quiet.count, 0);  // not listening
    Counting* raw = listener.get();
    EXPECT_EQ(raw->count, 4);
    listener.reset();
    Orvanta::logAssert("after", "y");  // would reach freed memory under the sanitizer
}

TEST(ILogInterfaceTest, ListenersComeAndGoWhileOtherThreadsLog) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 4; ++i) {
        loggers.emplace_back([&] {
            while (!stop) Orvanta::logDebug("busy", "thread");
        });
    }
    // The most derived class joins last and leaves first. It keeps no text:
    // Qt's shared texts would drag the (uninstrumented) library into the
    // thread checker's view.
    struct Safe : Orvanta::ILogInterface {
        Safe() : ILogInterface(false) { startListening(); }
        ~Safe() override { stopListening(); }
        void log(Severity, const QString&, const QString&) override { ++count; }
        int count = 0;
    };
    for (int i = 0; i < 2000; ++i) {
        Safe listener;
    }
    stop = true;
    for (auto& t : loggers) t.join();
}

// Takes its time to be made and to go, so that a listener holding it is
// half made, then half destroyed, for a while.
struct Slow {
    Slow() { Spin(); }
    ~Slow() { Spin(); }
    static void Spin() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
};

// A listener made with the listening flag, as the plain form does. Its log
// touches a member that exists only while it is whole (made after the slow
// one, and destroyed before it): a call that reaches it half made or half
// destroyed aborts ("pure virtual method called") or shows under the
// sanitizers. It keeps no Qt text (see above).
struct Plain : Orvanta::ILogInterface {
    Plain() : ILogInterface(true), seen(1, 0) {}
    Slow slow;
    void log(Severity severity, const QString& message, const QString&) override {
        seen.push_back(static_cast<int>(severity));
        if (message == QLatin1String("early")) ++early;
        ++count;
    }
    std::vector<int> seen;
    std::atomic<int> count{0};
    int early = 0;
};

TEST(ILogInterfaceTest, PlainListenersComeAndGoWhileEightThreadsLogConcurrently) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 8; ++i) {
        loggers.emplace_back([&] {
            while (!stop) Orvanta::logDebug("busy", "thread");
        });
    }
    for (int i = 0; i < 200; ++i) {
        auto listener = std::make_unique<Plain>();
        // This thread's own message takes the listener in and reaches it.
        Orvanta::logError("mine", "test");
        EXPECT_GE(listener->count, 1);
    }
    stop = true;
    for (auto& t : loggers) t.join();
}

// Another thread's messages logged before the maker's next call are kept and
// handed over then, on the maker's thread, before its own message.
TEST(ILogInterfaceTest, OtherThreadMessagesBeforeTheMakersNextCallReachAPlainListenerThen) {
    auto listener = std::make_unique<Plain>();
    std::thread other([] {
        Orvanta::logAssert("early", "thread");
        Orvanta::logAssert("early", "thread");
    });
    other.join();
    EXPECT_EQ(listener->count, 0);
    Orvanta::logDebug("now", "test");
    EXPECT_EQ(listener->count, 3);
    EXPECT_EQ(listener->early, 2);
    EXPECT_EQ(listener->seen, (std::vector<int>{0, -2, -2, -1}));
    // A listener gone before its maker's next call is forgotten.
    listener.reset();
    Orvanta::logDebug("after", "test");
}

TEST(ILogInterfaceTest, DefaultContextFillsOnlyANullPointer) {
    Orvanta::FileHandler handler;
    int mine = 1;
    int fallback = 2;
    void* ctx = nullptr;
    handler.applyDefaultContext(ctx);
    EXPECT_EQ(ctx, nullptr);
    handler.setDefaultContext(&fallback);
    handler.applyDefaultContext(ctx);
    EXPECT_EQ(ctx, &fallback);
    ctx = &mine;
    handler.applyDefaultContext(ctx);
    EXPECT_EQ(ctx, &mine);
}

}  // namespace
