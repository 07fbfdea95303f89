#pragma once

// Small PDF objects the content model's tests stand on.

#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"

namespace contenttest {

inline GAArray Numbers(const GADoc& doc, std::initializer_list<double> values) {
    GAArray array(doc, kGADirect);
    for (double v : values) array.Append(GANumber(doc, kGADirect, v));
    return array;
}

inline GAName Name(const GADoc& doc, const char* name) { return GAName(doc, GBuffer(name), kGADirect); }

// A form XObject painting its box black.
inline GAStream FormStream(const GADoc& doc, std::initializer_list<double> box = {0, 0, 10, 10}) {
    GADict dict(doc, kGADirect);
    dict.Put(GName("Type"), Name(doc, "XObject"));
    dict.Put(GName("Subtype"), Name(doc, "Form"));
    dict.Put(GName("BBox"), Numbers(doc, box));
    const std::string content = "0 g 0 0 10 10 re f";
    return GAStream(doc, dict, GBuffer(content.c_str()), GArray<GAFilter>(), false);
}

}  // namespace contenttest
