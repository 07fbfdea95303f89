#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GSet.h"

// What a reader let pass in a damaged file: the object concerned and, in
// English, what was found.
struct GAReadWarning {
    enum Kind : int32_t {
        // No definition of the object where its entry leads nor anywhere
        // else in the file: it reads as null.
        kMissingObject = 1,
        // "n g obj endobj": it reads as null.
        kEmptyObject,
        // A value where a dictionary key is due, skipped; the rest is read.
        kStrayValue,
        // A stream's Length falls short of its "endstream": the data is read
        // to it.
        kShortStreamLength,
        // The page tree's root Count does not say how many pages it holds:
        // they are counted.
        kPageCount,
    };

    Kind kind = kMissingObject;
    int32_t number = 0;
    int32_t generation = 0;
    GBuffer text;
};

// A document's log of such warnings: one per kind and object, in the order
// they came, up to kMaxWarnings; the rest are counted. Used on the thread
// that uses its document.
class GAReadLog {
public:
    static constexpr int32_t kMaxWarnings = 1000;

    // False when the object has a warning of this kind already or the log is full.
    bool Add(GAReadWarning::Kind kind, int32_t number, int32_t generation, const GBuffer& text);
    const GArray<GAReadWarning>& GetWarnings() const { return warnings; }
    // Warnings that came after the log was full.
    int64_t GetDroppedCount() const { return dropped; }

private:
    GArray<GAReadWarning> warnings;
    GSet<uint64_t> seen;
    int64_t dropped = 0;
};
