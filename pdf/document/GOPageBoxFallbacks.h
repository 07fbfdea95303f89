#pragma once

#include <cstdint>

// Which box an absent box reads as: the fallbacks of the CropBox, ArtBox,
// BleedBox and TrimBox (in that order). By default the CropBox falls back to
// the MediaBox and the other three to the CropBox.
class GOPageBoxFallbacks {
public:
    // The fallback of type; 1 (MediaBox) for the MediaBox and other types.
    int32_t Get(int32_t type) const;
    // Changes the fallback of type 2 to 5; other types are ignored.
    void Set(int32_t type, int32_t fallback);
    // Every chain of fallbacks ends at the MediaBox without repeating a
    // type or leaving 1..5.
    bool IsValid() const;

    bool operator==(const GOPageBoxFallbacks&) const = default;

private:
    // The slot of a type, or -1.
    static int32_t Slot(int32_t type);

    int32_t fallbacks[4] = {1, 2, 2, 2};
};
