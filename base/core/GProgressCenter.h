#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/core/GMaybeOwned.h"

template <class T>
class GThreadTable;
class GProgressor;
class GRecursiveMutex;

// Where long operations report progress as nested, weighted steps, and where
// a cancel request becomes a GAbortException at the next step boundary. The
// engine calls the static BeginStep and EndStep, which go to the installed
// center; the base library's start installs a GDefaultProgressCenter.
class GProgressCenter {
public:
    GProgressCenter();
    GProgressCenter(const GProgressCenter&) = delete;
    GProgressCenter& operator=(const GProgressCenter&) = delete;
    // Deletes the progressor when it owns it.
    virtual ~GProgressCenter();

    // Opens a step of the calling thread with its share of the step around it.
    virtual void OnBeginStep(double weight) = 0;
    // Asks for the work to stop; does nothing here.
    virtual void Abort();
    // Closes the calling thread's innermost step.
    virtual void OnEndStep() = 0;
    // Deletes the progressor held before when it is owned, then holds this one.
    virtual void SetProgressor(GProgressor* progressor);
    // GProgressor::Reset on the held progressor, if any.
    virtual void ResetProgressor();
    // Throws GAbortException when an abort was asked for.
    virtual void CheckAbort() = 0;

    // The held progressor; another thread's SetProgressor may delete it, so
    // calls on it belong under ProgressorMutex.
    GProgressor* GetProgressor() const { return progressor.Get(); }
    // Whether the progressor is deleted with the center or when it is
    // replaced, the one held now included; true after construction.
    void SetOwnsProgressor(bool owns);

    // Installs center (or null) and returns the one installed before; null
    // when there was none.
    static GProgressCenter* SetDefault(GProgressCenter* center);
    static GProgressCenter* GetDefault();

    // The installed center's steps; nothing happens while none is installed.
    static void BeginStep(double weight);
    // An exception from the center ends the process.
    static void EndStep() noexcept;

protected:
    // Held around every call on the progressor and around its replacement:
    // threads ending steps share the one progressor. Recursive, so a display
    // may call back into the center from its On* operations.
    GRecursiveMutex& ProgressorMutex() { return *progressorMutex; }

private:
    GMaybeOwned<GProgressor> progressor;
    // For the progressors set from now on.
    bool ownsProgressor = true;
    std::unique_ptr<GRecursiveMutex> progressorMutex;
};

// The process-wide center: one stack of open steps per thread.
class GDefaultProgressCenter : public GProgressCenter {
public:
    GDefaultProgressCenter();
    ~GDefaultProgressCenter() override;

    // CheckAbort first, then a step {weight, 0} on the calling thread's stack.
    void OnBeginStep(double weight) override;
    // Sets the abort request; the next step that begins, on whichever
    // thread, throws and clears it.
    void Abort() override;
    // Pops the step and adds its weight to the one around it (at most 1.0),
    // then passes maximum x GetFraction to the progressor. Without an open
    // step it does nothing.
    void OnEndStep() override;
    void CheckAbort() override;

    // How much of the calling thread's work is done, 0 to 1; 1.0 without an
    // open step.
    virtual double GetFraction();

    // Hand the progressor smaller values too (off after construction).
    void SetAllowBackwards(bool allow) { allowBackwards = allow; }

    struct Step {
        double weight;
        double done;
    };

private:
    std::unique_ptr<GThreadTable<Step>> stacks;
    std::atomic<bool> abortRequested{false};
    bool allowBackwards = false;
};
