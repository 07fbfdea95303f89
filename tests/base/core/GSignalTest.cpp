#include "base/core/GSignal.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

}  // namespace
