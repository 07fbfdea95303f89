#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "base/core/GCommand.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"

// Runs queued commands, such as errors to show, at the next idle tick
// (message id 100) instead of in the middle of the operation that failed. The
// handler listens to the tick only while its queue holds commands. Commands
// may be posted from any thread; they run on the thread that sends the tick.
class GUserMessageHandler : public GReceiver<GEmptyMessage> {
public:
    // Shows one error through the installed GUserMessage.
    class ErrorMessageObject : public GCommand {
    public:
        ErrorMessageObject(const GString& t, const GString& m) : title(t), message(m) {}
        void Execute() override;

    private:
        GString title;
        GString message;
    };

    GUserMessageHandler() = default;
    // Deletes the queued commands without running them, last first.
    ~GUserMessageHandler() override;

    // Runs every queued command, oldest first, also those posted meanwhile;
    // then stops listening.
    void Receive(int32_t id, const GEmptyMessage& message) override;

    // Queues an ErrorMessageObject with copies of both texts.
    void PostError(const GString& title, const GString& message);
    // Queues command; on failure it goes unrun and the failure passes on.
    void Post(std::unique_ptr<GCommand> command);

    int32_t GetQueueCount();

    // The process-wide handler between the base library's start and stop, or
    // null. Setting one deletes the one set before.
    static GUserMessageHandler* GetInstance();
    static void SetInstance(GUserMessageHandler* handler);

private:
    GRecursiveMutex queueMutex;
    // Oldest first: a drain takes from the front.
    std::deque<std::unique_ptr<GCommand>> queue;
};
