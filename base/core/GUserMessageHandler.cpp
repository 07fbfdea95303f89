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
    for (int32_t i = queue.GetCount(); i-- > 0;) delete queue[i];
}

void GUserMessageHandler::PostError(const GString& title, const GString& message) {
    Post(new ErrorMessageObject(title, message));
}

// The idle tick's mutex is taken before the queue's, the order in which a
// delivery of the tick takes them (signal, then Receive). Taking the queue's
// first and then connecting, which takes the signal's, could deadlock against
// a thread that sends the tick.
void GUserMessageHandler::Post(GCommand* command) {
    std::unique_ptr<GCommand> owned(command);
    GSignal<GEmptyMessage>* tick = GSignal<GEmptyMessage>::Instance(kIdleTick);
    GMutexLocker tickLock(tick->GetMutex());
    bool wasEmpty;
    {
        GMutexLocker lock(queueMutex);
        wasEmpty = queue.IsEmpty();
        queue.Append(command);
        owned.release();
    }
    if (!wasEmpty) return;
    try {
        Connect(kIdleTick);
    } catch (...) {
        // Unheard, the command would wait for ever: take it back. Nothing
        // else touched the queue, the tick's mutex is held.
        GMutexLocker lock(queueMutex);
        delete queue[queue.GetCount() - 1];
        queue.RemoveLast();
        throw;
    }
}

void GUserMessageHandler::Receive(int32_t id, const GEmptyMessage&) {
    if (id != kIdleTick) return;
    for (;;) {
        GCommand* command;
        {
            GMutexLocker lock(queueMutex);
            if (queue.IsEmpty()) {
                Disconnect(kIdleTick);
                return;
            }
            command = queue[0];
            queue.RemoveAt(0);
        }
        std::unique_ptr<GCommand> owned(command);
        command->Execute();
    }
}

int32_t GUserMessageHandler::GetQueueCount() {
    GMutexLocker lock(queueMutex);
    return queue.GetCount();
}
