#pragma once

#include <cstdint>

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"

// The counted start of a layer whose start so far only keeps the base library
// started; each Layer has a count of its own.
template <typename Layer>
class GBaseLibStart {
public:
    static bool Initialize() { return Starts().Start(&GBaseLib::Initialize); }
    static void Terminate() { Starts().Stop(&GBaseLib::Terminate); }
    static int32_t GetStartCount() { return Starts().Count(); }

private:
    static GStartCount& Starts() {
        static GStartCount starts;
        return starts;
    }
};
