#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"

class GADict;
class GADoc;
class GInStream;
class GOColorSpaceResource;

// How image data are stored: the filter rules of new image data and the
// making of image streams. Filter lists are in encoding order.
struct GOImageStorage {
    // The list fitted to the image: CCITT fax only for one 1-bit component,
    // DCT only for 8 bits and up to 4 components (both else become Flate),
    // the predictor filters told the row layout, JPX the size, depth and the
    // colour specification of space (null: none). The given filters are left
    // as they were; the list holds new ones.
    static void PrepareFilters(GArray<GAFilter>& filters, int32_t width, int32_t height, int32_t components,
                               int32_t bits, GOColorSpaceResource* space);
    // Of each run of filters of one kind only the first stays. Only for data
    // still to be encoded: encoded data need every filter they went through.
    static void MergeFilterRuns(GArray<GAFilter>& filters);
    static bool HasFilter(const GArray<GAFilter>& filters, int32_t kind);
    // A new stream of doc from dict and data. The dictionary carries the
    // private component count only while the stream is made: it is gone
    // afterwards, also when making the stream fails.
    static GAStream MakeStream(const GADoc& doc, GADict& dict, GInStream& data,
                               const GArray<GAFilter>& filters, bool encoded, int32_t components);
    // Removes the private key from dict (an inline image's, a copied one).
    static void RemovePrivateKeys(GADict& dict);
};
