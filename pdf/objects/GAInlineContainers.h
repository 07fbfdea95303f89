#pragma once

#include <cstdint>

#include "base/core/GRef.h"

class GACloneStrategy;
class GADoc;
class GAObjectImp;

// Shared by the in-memory arrays and dictionaries.
namespace GAInlineContainers {

// Gives up a container's reference on a member. A member of a container
// being destroyed whose last reference this is waits in a list of the
// thread until the outermost destruction ends, so releasing a deeply nested
// graph takes constant stack.
void ReleaseMember(GRef<GAObjectImp>& member);

// Marks a container destructor's scope for ReleaseMember.
class DestructionScope {
public:
    DestructionScope();
    ~DestructionScope();
    DestructionScope(const DestructionScope&) = delete;
    DestructionScope& operator=(const DestructionScope&) = delete;
};

// Copies an in-memory array or dictionary into target under the strategy.
// Nested in-memory containers are copied from an explicit stack, not by
// recursion, so chains of any depth copy.
GRef<GAObjectImp> Clone(GAObjectImp* root, GACloneStrategy& strategy, const GADoc& target);

// The deepest nesting a recursive conversion follows; deeper graphs fail
// with GAException rather than overflow the stack.
constexpr int32_t kMaxConversionDepth = 2000;

class ConversionDepthScope {
public:
    ConversionDepthScope();
    ~ConversionDepthScope();
    ConversionDepthScope(const ConversionDepthScope&) = delete;
    ConversionDepthScope& operator=(const ConversionDepthScope&) = delete;
};

}  // namespace GAInlineContainers
