#include "fonts/objects/GFLib.h"

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "fonts/encodings/GFParsedStreamManagerStack.h"
#include "fonts/objects/GFMessages.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

bool Start() {
    GBaseLib::Initialize();
    try {
        GFMessage::Register();
        GFParsedStreamManagerStack::Initialize();
    } catch (...) {
        GBaseLib::Terminate();
        throw;
    }
    return true;
}

void Stop() {
    GFParsedStreamManagerStack::Terminate();
    GBaseLib::Terminate();
}

}  // namespace

bool GFLib::Initialize() { return Starts().Start(&Start); }

void GFLib::Terminate() { Starts().Stop(&Stop); }

int32_t GFLib::GetStartCount() { return Starts().Count(); }
