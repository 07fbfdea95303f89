#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GSignal.h"
#include "base/core/GStopwatch.h"

// Work that runs in small steps while the process is idle.
class GIdleTimeClient {
public:
    GIdleTimeClient() = default;
    GIdleTimeClient(const GIdleTimeClient&) = delete;
    GIdleTimeClient& operator=(const GIdleTimeClient&) = delete;
    // Leaves the process-wide manager, if there is one.
    virtual ~GIdleTimeClient();

    // One small step; false to stop being a client.
    virtual bool OnIdle() = 0;
};

// Hands idle time to its clients in turn on the idle-time tick (message id
// 101), which comes from outside the library. A pass starts at most every
// kPassSpacing seconds and gives turns for about kPassLength seconds. The
// manager listens to the tick only while it has clients. Clients are added,
// removed and served on the thread that sends the tick.
class GIdleTimeManager : public GReceiver<GEmptyMessage> {
public:
    static constexpr double kPassSpacing = 0.25;
    static constexpr double kPassLength = 0.05;

    GIdleTimeManager() = default;
    ~GIdleTimeManager() override;

    void Receive(int32_t id, const GEmptyMessage& message) override;

    // Appends the client unless it is there.
    void AddClient(GIdleTimeClient* client);
    void RemoveClient(GIdleTimeClient* client);
    bool HasClients() const { return !clients.IsEmpty(); }
    // True while a pass runs.
    bool IsInIdle() const { return inIdle; }

    // The process-wide manager between the base library's start and stop, or
    // null. Setting one deletes the one set before.
    static GIdleTimeManager* GetInstance();
    static void SetInstance(GIdleTimeManager* manager);

private:
    void UpdateSubscription();
    void GiveTurn();

    GStopwatch clock;
    int32_t lastTurn = 0;
    GArray<GIdleTimeClient*> clients;
    bool inIdle = false;
};
