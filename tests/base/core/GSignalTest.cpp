#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "base/core/GSignal.h"

namespace {

struct Listener : GReceiver<GEmptyMessage> {
    std::vector<int32_t> heard;
    std::function<void()> onReceive;
    void Receive(int32_t id, const GEmptyMessage&) override {
        heard.push_back(id);
        if (onReceive) onReceive();
    }
};

void Send(int32_t id) { GSignal<GEmptyMessage>::Instance(id)->Send(GEmptyMessage()); }

TEST(GSignalTest, ReceiverConnectedTwiceHearsTwiceUntilOneDisconnect) {
    Listener listener;
    listener.Connect(5001);
    listener.Connect(5001);
    Send(5001);
    EXPECT_EQ(listener.heard.size(), 2u);
    listener.Disconnect(5001);
    EXPECT_EQ(listener.GetIDs(), std::vector<int32_t>{5001});
    Send(5001);
    EXPECT_EQ(listener.heard.size(), 3u);
}

TEST(GSignalTest, DisconnectingDuringDeliveryKeepsTheRestOfTheWalk) {
    Listener a, b, c, d;
    for (Listener* l : {&a, &b, &c, &d}) l->Connect(5002);
    // b drops itself and a (before it); c and d must still hear the message.
    b.onReceive = [&] {
        b.Disconnect(5002);
        a.Disconnect(5002);
    };
    Send(5002);
    EXPECT_EQ(a.heard.size(), 1u);
    EXPECT_EQ(b.heard.size(), 1u);
    EXPECT_EQ(c.heard.size(), 1u);
    EXPECT_EQ(d.heard.size(), 1u);
    Send(5002);
    EXPECT_EQ(a.heard.size(), 1u);
    EXPECT_EQ(c.heard.size(), 2u);
}

TEST(GSignalTest, SendingOnAnUnusedIdMakesTheSignal) {
    EXPECT_EQ(GSignalBase::Find(5003), nullptr);
    Send(5003);
    GSignalBase* made = GSignalBase::Find(5003);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetID(), 5003);
    EXPECT_EQ(GSignal<GEmptyMessage>::Instance(5003), made);
    EXPECT_EQ(GSignal<GEmptyMessage>::Instance(5003)->CountReceivers(), 0u);
}

TEST(GSignalTest, DisconnectOfAnotherIdLeavesTheIds) {
    Listener listener;
    listener.Connect(5004);
    listener.Connect(5005);
    listener.Disconnect(5006);
    EXPECT_EQ(listener.GetIDs(), (std::vector<int32_t>{5004, 5005}));
}

TEST(GSignalTest, DestroyedReceiverIsDisconnected) {
    {
        Listener listener;
        listener.Connect(5007);
        listener.Connect(5008);
        EXPECT_EQ(GSignal<GEmptyMessage>::Instance(5007)->CountReceivers(), 1u);
    }
    EXPECT_EQ(GSignal<GEmptyMessage>::Instance(5007)->CountReceivers(), 0u);
    EXPECT_EQ(GSignal<GEmptyMessage>::Instance(5008)->CountReceivers(), 0u);
}

TEST(GSignalTest, ReceiverMaySendAndConnectFromInsideReceive) {
    Listener outer, inner, late;
    outer.Connect(5009);
    inner.Connect(5010);
    outer.onReceive = [&] {
        outer.onReceive = nullptr;
        Send(5010);
        Send(5009);  // same signal again on this thread
        late.Connect(5009);
    };
    Send(5009);
    EXPECT_EQ(inner.heard.size(), 1u);
    EXPECT_EQ(outer.heard.size(), 2u);
    // Connected during the walk, after the walk's position: it follows and hears it.
    EXPECT_EQ(late.heard.size(), 1u);
}

TEST(GSignalTest, ExceptionFromAReceiverLeavesTheSignalUsable) {
    Listener thrower, other;
    thrower.Connect(5011);
    other.Connect(5011);
    thrower.onReceive = [] { throw 42; };
    EXPECT_THROW(Send(5011), int);
    thrower.onReceive = nullptr;
    Send(5011);
    EXPECT_EQ(other.heard.size(), 1u);
}

TEST(GSignalTest, IdleAndPreferenceTicksReachTheirReceivers) {
    Listener idle, idleTime, prefs;
    idle.Connect(100);
    idleTime.Connect(101);
    prefs.Connect(105);
    GSignal<GEmptyMessage>::SendID100();
    GSignal<GEmptyMessage>::SendID101();
    GSignal<GEmptyMessage>::SendID105();
    EXPECT_EQ(idle.heard, std::vector<int32_t>{100});
    EXPECT_EQ(idleTime.heard, std::vector<int32_t>{101});
    EXPECT_EQ(prefs.heard, std::vector<int32_t>{105});
    EXPECT_TRUE(idle.IsConnected(100));
    EXPECT_FALSE(idle.IsConnected(101));
}

TEST(GSignalTest, DeferredReceiversHearTheQueuedCopyAtTheNextDispatch) {
    Listener now, later, afterwards;
    now.Connect(5020);
    GSignal<GEmptyMessage>* signal = GSignal<GEmptyMessage>::Instance(5020);
    signal->AddDeferredReceiver(&later);
    signal->AddDeferredReceiver(&afterwards);
    Send(5020);
    Send(5020);
    EXPECT_EQ(now.heard.size(), 2u);
    EXPECT_TRUE(later.heard.empty());
    // A message sent during the dispatch waits for the next one.
    later.onReceive = [&] {
        later.onReceive = nullptr;
        Send(5020);
    };
    GSignalBase::DeliverDelayedMessages();
    EXPECT_EQ(later.heard.size(), 2u);
    EXPECT_EQ(afterwards.heard.size(), 2u);
    GSignalBase::DeliverDelayedMessages();
    EXPECT_EQ(later.heard.size(), 3u);
    GSignalBase::DeliverDelayedMessages();
    EXPECT_EQ(later.heard.size(), 3u);
    signal->RemoveDeferredReceiver(&later);
    signal->RemoveDeferredReceiver(&afterwards);
}

struct Client : GSignalClient {
    int fired = 0;
    void OnSignalFired() override { ++fired; }
};

TEST(GSignalTest, PendingClientIsToldOnceWhateverFired) {
    Client client, other;
    GSignal<GEmptyMessage>* a = GSignal<GEmptyMessage>::Instance(5030);
    GSignal<GEmptyMessage>* b = GSignal<GEmptyMessage>::Instance(5031);
    a->AddPendingClient(&client);
    b->AddPendingClient(&client);
    b->AddPendingClient(&other);
    GSignalBase::DeliverDelayedMessages();
    EXPECT_EQ(client.fired, 0);  // nothing fired yet
    Send(5030);
    Send(5031);
    Send(5031);
    GSignalBase::DeliverDelayedMessages();
    EXPECT_EQ(client.fired, 1);
    EXPECT_EQ(other.fired, 1);
    GSignalBase::DeliverDelayedMessages();
    EXPECT_EQ(client.fired, 1);
    b->RemovePendingClient(&client);
    b->RemovePendingClient(&other);
    Send(5031);
    GSignalBase::DeliverDelayedMessages();
    EXPECT_EQ(client.fired, 1);
    a->RemovePendingClient(&client);
}

// Senders hold the signal's mutex while receivers run; connecting threads
// hold the receiver's. Neither order may deadlock against the other.
TEST(GSignalTest, ConcurrentSendAndConnectFinish) {
    struct Counter : GReceiver<GEmptyMessage> {
        std::atomic<int> heard{0};
        // Before the receiver part goes: a sender may still be about to call.
        ~Counter() override {
            while (IsConnected(5040)) Disconnect(5040);
        }
        void Receive(int32_t, const GEmptyMessage&) override {
            ++heard;
            (void)GetIDs();  // takes this receiver's mutex inside the delivery
        }
    };
    Counter fixed;
    fixed.Connect(5040);
    std::atomic<bool> stop{false};
    // At least one send, however late the thread starts.
    std::thread sender([&] {
        do {
            Send(5040);
        } while (!stop.load());
    });
    // The connectors start once the sender is delivering, so the two overlap
    // however the threads are scheduled.
    for (int waited = 0; fixed.heard.load() == 0 && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::thread> connectors;
    for (int t = 0; t < 3; ++t) {
        connectors.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                Counter c;
                c.Connect(5040);
                c.Connect(5040);
                c.Disconnect(5040);
            }
        });
    }
    for (auto& c : connectors) c.join();
    stop = true;
    sender.join();
    EXPECT_GT(fixed.heard.load(), 0);
    EXPECT_EQ(GSignal<GEmptyMessage>::Instance(5040)->CountReceivers(), 1u);
}

}  // namespace
