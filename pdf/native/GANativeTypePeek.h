#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"

class GAArray;
class GAArrayNativeImp;
class GADocNativeImp;
class GAObjectImp;
class GAScanWindow;

// Reads the Type of dictionary objects of a file-backed document straight
// from its file, without building them, for walks that pass over many
// objects they need not load. One window of the file is kept between reads,
// and the last object read, which often has the shape of the next.
class GANativeTypePeek {
public:
    // The document must stay open while the peek is used.
    explicit GANativeTypePeek(GADocNativeImp& doc);
    ~GANativeTypePeek();
    GANativeTypePeek(const GANativeTypePeek&) = delete;
    GANativeTypePeek& operator=(const GANativeTypePeek&) = delete;

    // True with the name's bytes when the element at index is a reference
    // to an object that is neither loaded nor changed, that the file holds
    // at an offset whose header names it, and that is a well-formed
    // dictionary (no stream) naming Type once, as a name without escapes.
    // False when the object has to be loaded to tell.
    bool ElementType(const GAArray& array, int32_t index, GBuffer& type);

private:
    GADocNativeImp& doc;
    std::unique_ptr<GAScanWindow> window;
    // The array asked last, and its file-backed form or null.
    const GAObjectImp* lastArray = nullptr;
    const GAArrayNativeImp* lastNative = nullptr;
    // The last object read from the file, when it can stand for the shape
    // of the next.
    struct Shape;
    std::unique_ptr<Shape> shape;
};
