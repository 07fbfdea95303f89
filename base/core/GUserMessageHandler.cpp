#include "base/core/GUserMessageHandler.h"

#include <atomic>
#include <memory>

#include "base/core/GUserMessage.h"

namespace {

constexpr int32_t kIdleTick = 100;

std::atomic<GUserMessageHandler*> gInstance{nullptr};

}  // namespace

GCommand::~GCommand() = default;

void GUserMessageHandler::ErrorMessageObject::Execute() {
    GUserMessage::GetInstance()->ShowError(title, message);
}

GUserMessageHandler* GUserMessageHandler::GetInstance() { return gInstance.load(); }

void GUserMessageHandler::SetInstance(GUserMessageHandler* handler) {
    GUserMessageHandler* old = gInstance.exchange(handler);
    if (old != handler) delete old;
}

GUserMessageHandler::~GUserMessageHandler() {
    {
        // No tick may reach the handler once its queue is going.
        GMutexLocker tickLock(GSignal<GEmptyMessage>::Instance(kIdleTick)->GetMutex());
        while (IsConnected(kIdleTick)) Disconnect(kIdleTick);
    }
    while (!queue.empty()) queue.pop_back();
}

void GUserMessageHandler::PostError(const GString& title, const GString& message) {
    Post(std::make_unique<ErrorMessageObject>(title, message));
}

// The idle tick's mutex is taken before the queue's, the order in which a
// delivery of the tick takes them (signal, then Receive). Taking the queue's
// first and then connecting, which takes the signal's, could deadlock against
// a thread that sends the tick.
void GUserMessageHandler::Post(std::unique_ptr<GCommand> command) {
    GSignal<GEmptyMessage>* tick = GSignal<GEmptyMessage>::Instance(kIdleTick);
    GMutexLocker tickLock(tick->GetMutex());
    bool wasEmpty;
    {
        GMutexLocker lock(queueMutex);
        wasEmpty = queue.empty();
        queue.push_back(std::move(command));
    }
    if (!wasEmpty) return;
    try {
        Connect(kIdleTick);
    } catch (...) {
        // Unheard, the command would wait for ever: take it back. Nothing
        // else touched the queue, the tick's mutex is held.
        GMutexLocker lock(queueMutex);
        queue.pop_back();
        throw;
    }
}

void GUserMessageHandler::Receive(int32_t id, const GEmptyMessage&) {
    if (id != kIdleTick) return;
    for (;;) {
        std::unique_ptr<GCommand> command;
        {
            GMutexLocker lock(queueMutex);
            if (queue.empty()) {
                Disconnect(kIdleTick);
                return;
            }
            command = std::move(queue.front());
            queue.pop_front();
        }
        command->Execute();
    }
}

int32_t GUserMessageHandler::GetQueueCount() {
    GMutexLocker lock(queueMutex);
    return static_cast<int32_t>(queue.size());
}
