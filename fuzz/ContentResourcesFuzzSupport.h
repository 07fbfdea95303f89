#pragma once

// Resources that content fixtures name, built alike by the content fuzz
// entries and the content interpreter's tests.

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

namespace vandrelfuzz {

// An indirect Type 1 font of the standard 14, one width for codes 32 to 126.
inline GADict SimpleType1Font(GADoc& d, const char* baseFont, double width) {
    GADict font(d, kGAIndirect);
    font.Put(GName("Type"), GAName(d, GBuffer("Font"), kGADirect));
    font.Put(GName("Subtype"), GAName(d, GBuffer("Type1"), kGADirect));
    font.Put(GName("BaseFont"), GAName(d, GBuffer(baseFont), kGADirect));
    font.Put(GName("FirstChar"), GANumber(d, kGADirect, 32));
    GAArray widths(d, kGADirect);
    for (int c = 32; c < 127; ++c) widths.Append(GANumber(d, kGADirect, width));
    font.Put(GName("Widths"), widths);
    return font;
}

// An unfiltered image XObject of 8-bit DeviceGray samples.
inline GAStream GrayImageXObject(GADoc& d, int width, int height, const GBuffer& samples) {
    GADict image(d, kGADirect);
    image.Put(GName("Subtype"), GAName(d, GBuffer("Image"), kGADirect));
    image.Put(GName("Width"), GANumber(d, kGADirect, width));
    image.Put(GName("Height"), GANumber(d, kGADirect, height));
    image.Put(GName("BitsPerComponent"), GANumber(d, kGADirect, 8));
    image.Put(GName("ColorSpace"), GAName(d, GBuffer("DeviceGray"), kGADirect));
    return GAStream(d, image, samples, GArray<GAFilter>(), false);
}

// An unfiltered form XObject whose BBox is 0 0 size size.
inline GAStream FormXObject(GADoc& d, double size, const char* content) {
    GADict form(d, kGADirect);
    form.Put(GName("Subtype"), GAName(d, GBuffer("Form"), kGADirect));
    GAArray bbox(d, kGADirect);
    for (double v : {0.0, 0.0, size, size}) bbox.Append(GANumber(d, kGADirect, v));
    form.Put(GName("BBox"), bbox);
    return GAStream(d, form, GBuffer(content), GArray<GAFilter>(), false);
}

}  // namespace vandrelfuzz
