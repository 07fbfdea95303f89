#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/core/GIdleTimeManager.h"

namespace {

// Passes are spaced by a real clock. A sleep only ever lasts longer than
// asked, so it safely waits for the next pass; what must happen within a
// time is checked against the times read around it, never against how
// promptly this thread runs.
void WaitForNextPass() { std::this_thread::sleep_for(std::chrono::milliseconds(270)); }
void Tick() { GSignal<GEmptyMessage>::SendID101(); }
double Now() { return GStopwatch::Now(); }

struct Client : GIdleTimeClient {
    Client(std::vector<int>& l, int n) : log(l), name(n) {}
    bool OnIdle() override {
        log.push_back(name);
        starts.push_back(Now());
        inIdle = manager && manager->IsInIdle();
        if (onIdle) return onIdle();
        if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        ends.push_back(Now());
        return keep;
    }
    std::vector<int>& log;
    int name;
    std::vector<double> starts;
    std::vector<double> ends;
    bool keep = true;
    int pause = 0;
    bool inIdle = false;
    GIdleTimeManager* manager = nullptr;
    std::function<bool()> onIdle;
};

TEST(GIdleTimeManager, ClientsTakeTurnsRoundRobinStartingWithTheSecond) {
    std::vector<int> log;
    GIdleTimeManager manager;
    Client a(log, 0), b(log, 1), c(log, 2);
    const double added = Now();
    for (Client* client : {&a, &b, &c}) {
        client->pause = 1;
        manager.AddClient(client);
    }
    double passStart = Now();
    Tick();
    double passEnd = Now();
    // Less than 0.25 s since the clock started running: no pass.
    if (passEnd - added < GIdleTimeManager::kPassSpacing) {
        EXPECT_TRUE(log.empty());
    }
    if (log.empty()) {
        WaitForNextPass();
        passStart = Now();
        Tick();
        passEnd = Now();
    }
    ASSERT_FALSE(log.empty());
    // 1 ms turns: a pass holds several, unless one took the whole pass.
    EXPECT_TRUE(log.size() >= 2 || passEnd - passStart >= GIdleTimeManager::kPassLength) << log.size();
    EXPECT_EQ(log[0], 1);
    for (size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i], (log[i - 1] + 1) % 3);
    const int last = log.back();
    log.clear();
    WaitForNextPass();
    Tick();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], (last + 1) % 3);
    for (Client* client : {&a, &b, &c}) manager.RemoveClient(client);
}

TEST(GIdleTimeManager, PassesStartAQuarterSecondApartAndLastAboutAFiftieth) {
    std::vector<int> log;
    GIdleTimeManager manager;
    Client client(log, 0);
    client.pause = 1;
    manager.AddClient(&client);
    WaitForNextPass();
    const double passStart = Now();
    Tick();
    const double passEnd = Now();
    const size_t firstPass = log.size();
    // One client is called again and again while less than 0.05 s passed:
    // the pass lasts that long, and its last turn was given before then (the
    // turn before it ended less than 0.05 s after the first began).
    ASSERT_GE(firstPass, 1u);
    EXPECT_GE(passEnd - passStart, GIdleTimeManager::kPassLength);
    if (firstPass >= 2) {
        EXPECT_LT(client.ends[firstPass - 2] - client.starts[0], GIdleTimeManager::kPassLength);
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Tick();
    // Less than 0.25 s after the start of the pass: too soon.
    if (Now() - passStart < GIdleTimeManager::kPassSpacing) {
        EXPECT_EQ(log.size(), firstPass);
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Tick();  // 0.3 s after the start of the pass, if not the one before
    EXPECT_GT(log.size(), firstPass);
    manager.RemoveClient(&client);
}

TEST(GIdleTimeManager, ClientThatDeclinesIsRemovedAndTheLastOneDisconnects) {
    std::vector<int> log;
    GIdleTimeManager manager;
    Client stays(log, 0), leaves(log, 1);
    stays.pause = 1;
    leaves.keep = false;
    manager.AddClient(&stays);
    manager.AddClient(&leaves);
    manager.AddClient(&leaves);  // once only
    EXPECT_TRUE(manager.IsConnected(101));
    WaitForNextPass();
    const double passStart = Now();
    Tick();
    const double passEnd = Now();
    EXPECT_EQ(std::count(log.begin(), log.end(), 1), 1);
    // The one that stays has turns after it, unless its turn took the pass.
    EXPECT_TRUE(std::count(log.begin(), log.end(), 0) >= 1 ||
                passEnd - passStart >= GIdleTimeManager::kPassLength);
    EXPECT_TRUE(manager.HasClients());

    stays.keep = false;
    WaitForNextPass();
    Tick();
    EXPECT_EQ(std::count(log.begin(), log.end(), 1), 1);
    EXPECT_FALSE(manager.HasClients());
    EXPECT_FALSE(manager.IsConnected(101));
    EXPECT_EQ(manager.GetIDs().size(), 0u);
}

TEST(GIdleTimeManager, InIdleIsSetDuringAPassAndRestoredAfterAThrow) {
    std::vector<int> log;
    GIdleTimeManager manager;
    Client client(log, 0);
    client.manager = &manager;
    client.onIdle = []() -> bool { throw std::runtime_error("client failed"); };
    manager.AddClient(&client);
    WaitForNextPass();
    EXPECT_THROW(Tick(), std::runtime_error);
    EXPECT_TRUE(client.inIdle);
    EXPECT_FALSE(manager.IsInIdle());
    // Still a client, still listening.
    EXPECT_TRUE(manager.HasClients());
    EXPECT_TRUE(manager.IsConnected(101));
    manager.RemoveClient(&client);
    EXPECT_FALSE(manager.IsConnected(101));
}

TEST(GIdleTimeManager, OtherIdsAreIgnored) {
    std::vector<int> log;
    GIdleTimeManager manager;
    Client client(log, 0);
    client.pause = 1;
    manager.AddClient(&client);
    WaitForNextPass();
    manager.Receive(100, GEmptyMessage());
    EXPECT_TRUE(log.empty());
    manager.Receive(101, GEmptyMessage());
    EXPECT_FALSE(log.empty());
    manager.RemoveClient(&client);
}

TEST(GIdleTimeManager, TheLibraryMakesOneAndClientsLeaveItWhenDestroyed) {
    GIdleTimeManager* manager = GIdleTimeManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->IsConnected(101));
    {
        std::vector<int> log;
        Client client(log, 0);
        manager->AddClient(&client);
        EXPECT_TRUE(manager->HasClients());
        EXPECT_TRUE(manager->IsConnected(101));
    }
    EXPECT_FALSE(manager->HasClients());
    EXPECT_FALSE(manager->IsConnected(101));
}

}  // namespace
