#pragma once

// A piece of work queued to run later, on another occasion or thread.
class GCommand {
public:
    GCommand() = default;
    GCommand(const GCommand&) = delete;
    GCommand& operator=(const GCommand&) = delete;
    virtual void Execute() = 0;
    virtual ~GCommand();
};
