#pragma once

#include "base/core/GAllocator.h"
#include "base/core/GMatrix.h"
#include "base/core/GRefCount.h"

class GOCloneStrategy;

// The matrix part of a graphic state: shared by the states and elements made
// under it and never changed while shared (the holder copies it first). The
// count is atomic, since the default state's parts are shared by elements of
// documents on any thread.
class GOMatrixState : public GThreadSafeRefCount, public GFastAllocatable {
public:
    GOMatrixState() = default;
    explicit GOMatrixState(const GMatrix& matrix) : matrix(matrix) {}
    GOMatrixState(const GOMatrixState& other)
        : GThreadSafeRefCount(), GFastAllocatable(), matrix(other.matrix) {}
    ~GOMatrixState() override;
    GOMatrixState& operator=(const GOMatrixState&) = delete;

    // A new part with the same values; the strategy plays no part.
    virtual GOMatrixState* Clone(GOCloneStrategy* strategy) const;

    const GMatrix& GetMatrix() const { return matrix; }
    // Only on an unshared part.
    void SetMatrix(const GMatrix& value) { matrix = value; }

private:
    GMatrix matrix;
};
