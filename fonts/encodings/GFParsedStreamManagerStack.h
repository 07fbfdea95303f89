#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GFCachePSMF;
class GFParsedStreamManager;

// The process-wide stack of parsed-stream managers through which installed
// fonts and CMaps are found, and the cache that its files managers share.
// Made by the font engine's start with a bottom manager that finds nothing;
// the font resources push files managers over it. The stop empties both.
//
// Safe on any thread: one lock guards the stack and the cache slot.
class GFParsedStreamManagerStack {
public:
    static void Initialize();
    static void Terminate();

    // The top manager; null outside the font engine's start and stop.
    static std::shared_ptr<GFParsedStreamManager> GetTop();
    static void Push(std::shared_ptr<GFParsedStreamManager> manager);
    // Removes the top manager unless it is the bottom one; false then.
    static bool Pop();
    // Managers on the stack, the bottom one included.
    static int32_t GetDepth();
    static std::shared_ptr<GFCachePSMF> GetSharedCache();

    using Managers = std::vector<std::shared_ptr<GFParsedStreamManager>>;
    // Runs edit over the managers, bottom first, under the stack's lock; it
    // may push, pop and read above the bottom one (empty outside the start
    // and stop). edit must not call the stack again.
    static void Edit(const std::function<void(Managers&)>& edit);
};
