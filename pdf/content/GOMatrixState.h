#pragma once

#include "base/core/GAllocator.h"
#include "base/core/GMatrix.h"
#include "pdf/content/GOStatePart.h"

class GOCloneStrategy;

// The matrix part of a graphic state: shared by the states and elements made
// under it and never changed while shared (the holder copies it first).
class GOMatrixState : public GOStatePart, public GFastAllocatable {
public:
    GOMatrixState() = default;
    explicit GOMatrixState(const GMatrix& matrix) : matrix(matrix) {}
    GOMatrixState(const GOMatrixState& other)
        : GOStatePart(),
          GFastAllocatable(),
          matrix(other.matrix),
          outer(other.outer),
          hasOuter(other.hasOuter) {}
    ~GOMatrixState() override;
    GOMatrixState& operator=(const GOMatrixState&) = delete;

    // A new part with the same values; the strategy plays no part.
    virtual GOMatrixState* Clone(GOCloneStrategy* strategy) const;

    const GMatrix& GetMatrix() const { return matrix; }
    // Only on an unshared part; forgets the outer matrix.
    void SetMatrix(const GMatrix& value) {
        matrix = value;
        hasOuter = false;
    }

    // The matrix a content's cm multiplied into this one, kept so that a
    // copy can write the two factors as the content did (a renderer
    // multiplies them in that order). Only on an unshared part.
    void SetOuter(const GMatrix& value) {
        outer = value;
        hasOuter = true;
    }
    const GMatrix* GetOuter() const { return hasOuter ? &outer : nullptr; }

private:
    GMatrix matrix;
    GMatrix outer;
    bool hasOuter = false;
};
