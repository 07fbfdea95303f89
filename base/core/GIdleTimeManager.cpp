#include "base/core/GIdleTimeManager.h"

#include <atomic>

namespace {

constexpr int32_t kIdleTimeTick = 101;

std::atomic<GIdleTimeManager*> gInstance{nullptr};

}  // namespace

GIdleTimeClient::~GIdleTimeClient() {
    if (GIdleTimeManager* manager = GIdleTimeManager::GetInstance()) manager->RemoveClient(this);
}

GIdleTimeManager::~GIdleTimeManager() {
    // Here, not in the receiver's destructor: no tick may reach a manager
    // that is half gone.
    while (IsConnected(kIdleTimeTick)) Disconnect(kIdleTimeTick);
}

GIdleTimeManager* GIdleTimeManager::GetInstance() { return gInstance.load(); }

void GIdleTimeManager::SetInstance(GIdleTimeManager* manager) {
    GIdleTimeManager* old = gInstance.exchange(manager);
    if (old != manager) delete old;
}

void GIdleTimeManager::AddClient(GIdleTimeClient* client) {
    if (!clients.AddUnique(client)) return;
    UpdateSubscription();
}

void GIdleTimeManager::RemoveClient(GIdleTimeClient* client) {
    clients.Remove(client);
    UpdateSubscription();
}

void GIdleTimeManager::UpdateSubscription() {
    const bool connected = IsConnected(kIdleTimeTick);
    if (!clients.IsEmpty() && !connected) {
        Connect(kIdleTimeTick);
        clock.Resume();
    } else if (clients.IsEmpty() && connected) {
        clock.Stop();
        Disconnect(kIdleTimeTick);
    }
}

void GIdleTimeManager::GiveTurn() {
    int32_t next = lastTurn + 1;
    if (next >= clients.GetCount()) next = 0;
    lastTurn = next;
    GIdleTimeClient* client = clients[next];
    if (!client->OnIdle()) RemoveClient(client);
}

void GIdleTimeManager::Receive(int32_t id, const GEmptyMessage&) {
    if (id != kIdleTimeTick) return;
    // Passes are spaced from the start of the previous one.
    if (clock.GetSeconds() < kPassSpacing) return;
    struct RestoreInIdle {
        bool& flag;
        bool old;
        ~RestoreInIdle() { flag = old; }
    } restore{inIdle, inIdle};
    inIdle = true;
    clock.Start();
    if (!clients.IsEmpty()) GiveTurn();
    while (!clients.IsEmpty() && clock.GetSeconds() < kPassLength) GiveTurn();
    UpdateSubscription();
}
