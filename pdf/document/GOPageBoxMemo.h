#pragma once

#include <cstdint>

#include "base/core/GRect.h"
#include "pdf/document/GOPageBoxFallbacks.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"

// What the box and matrix reads of one page looked up on the page and its
// ancestors: the view-mode dictionary, the inherited MediaBox and CropBox
// (as found and as read) and Rotate, and the boxes as read (slots 1 to 5 by
// type, 6 the inherited MediaBox) under the fallbacks they were read with.
// Kept while GAChangeCount stands still; stamp 0 keeps nothing.
struct GOPageBoxMemo {
    uint64_t stamp = 0;
    bool walked = false;
    bool viewRead = false;
    GADict view;
    GAObject mediaEntry;
    GAObject cropEntry;
    int32_t rotate = 0;
    bool mediaRead = false;
    bool cropRead = false;
    GRect mediaRect;
    GRect cropRect;
    uint32_t keptMask = 0;
    GRect kept[7];
    GOPageBoxFallbacks fallbacks;
};

// What the walk up from one page-tree node found for the inherited MediaBox,
// CropBox and Rotate, with the rectangles of the two boxes as read, and the
// depth it went to (the node at 1); a document keeps the last one from a
// page's Parent, so that the pages of one node share it, and the last one
// from a Parent's Parent, so that the nodes of one node share that, while
// GAChangeCount stands still.
struct GOPageParentMemo {
    uint64_t stamp = 0;
    GADict node;
    GAObject mediaEntry;
    GAObject cropEntry;
    int32_t rotate = 0;
    int32_t depth = 0;
    bool mediaRead = false;
    bool cropRead = false;
    GRect mediaRect;
    GRect cropRect;
};
