#pragma once

// The body of the path-expression fuzz target, shared with the test that
// replays its seeds. Answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "pdf/objects/GAException.h"
#include "pdf/paths/GAPDFPathExpression.h"

namespace vandrelfuzz {

// Parses a path expression; what parses prints to a text that parses back
// to an equal expression and prints the same again.
inline bool FuzzPathExpressionBody(const uint8_t* data, size_t size) {
    const int32_t length = static_cast<int32_t>(size > 1 << 19 ? 1 << 19 : size);
    GAPDFPathExpression first;
    try {
        first.Parse(GBuffer(data, length));
    } catch (const GASimpleException& e) {
        if (e.GetCode() < 1000400 || e.GetCode() > 1000412) return false;
        // What was kept before the error still prints and reads back.
    }
    GBuffer text;
    first.ToString(text);
    GAPDFPathExpression second;
    try {
        second.Parse(text);
    } catch (const GASimpleException&) {
        return false;
    }
    if (!(second == first)) return false;
    GBuffer again;
    second.ToString(again);
    return again == text;
}

struct PathFuzzRun {
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* PathFuzzThread(void* argument) {
    auto* run = static_cast<PathFuzzRun*>(argument);
    run->result = FuzzPathExpressionBody(run->data, run->size);
    return nullptr;
}

// Runs the body on a thread with the small stack.
inline bool FuzzPathExpression(const uint8_t* data, size_t size) {
    PathFuzzRun run{data, size, false};
    return RunOnSmallStack(PathFuzzThread, &run) && run.result;
}

}  // namespace vandrelfuzz
