/*
 * Fits a list of encoding filters to one image and makes image streams that carry a component
 * count while they are built. PrepareFilters walks the list once and passes each filter to a
 * helper chosen by its type. The helper reads the old filter's settings and answers a new filter,
 * or Flate where the image does not suit the old one. MakeStream puts the private key in before
 * the stream is constructed and takes it out again on the way out. No call leaves state behind for
 * the next one, apart from the key's name.
 */
#include "pdf/resources/GOImageStorage.h"

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/color/GOICCSpace.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/filters/GATypedFilters.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANumber.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageInterface.h"

namespace {

// The key is built at the first call, so its use does not depend on the order in which static
// objects of different files are set up.
const GName& ComponentsKey() {
    static const GName key("VQTR:OrvantaNrComponents");
    return key;
}

// Flate in place of a filter that cannot carry the samples.
GAFilter FlateFallback() { return GAFilters::MakeFlate(1, 1, 1, 8); }

// An ICC based space is not counted, whatever its number of components, so PrepareDCT picks 0 for
// it when it has to choose.
bool IsRGBOrCMYK(int32_t family) {
    return family == GOColorSpaceResource::kDeviceRGB || family == GOColorSpaceResource::kDeviceCMYK ||
           family == GOColorSpaceResource::kCalRGB;
}

// The JPEG 2000 colour specification of a family; -1 for none.
int32_t JPXColorSpecOf(int32_t family) {
    // The 0 of an ICC based space is a mark for PrepareJPX to fetch the profile bytes. Families
    // without a case, such as Indexed, end at -1.
    switch (family) {
        case GOColorSpaceResource::kDeviceRGB:
        case GOColorSpaceResource::kCalRGB:
            return 16;
        case GOColorSpaceResource::kDeviceCMYK:
            return 12;
        case GOColorSpaceResource::kDeviceGray:
        case GOColorSpaceResource::kCalGray:
            return 17;
        case GOColorSpaceResource::kLab:
            return 14;
        case GOColorSpaceResource::kICCBased:
            return 0;
        default:
            return -1;
    }
}

// Size comes from the image and the coding settings from the old filter, so the columns and rows
// the given filter had are dropped.
GAFilter PrepareCCITT(const GAFilter& filter, int32_t width, int32_t height, int32_t components,
                      int32_t bits) {
    if (components != 1 || bits != 1) return FlateFallback();
    const GACCITTFilter old(filter);
    return GAFilters::MakeCCITTFax(old.GetK(), old.GetEndOfLine(), old.GetEncodedByteAlign(), width, height,
                                   old.GetEndOfBlock(), old.GetBlackIs1(), old.GetDamagedRowsBeforeError());
}

GAFilter PrepareDCT(const GAFilter& filter, int32_t width, int32_t height, int32_t components, int32_t bits,
                    int32_t family) {
    // A 16-bit image or one of five components leaves here as Flate, and its quality setting is
    // lost with the filter.
    if (bits != 8 || components > 4 || components < 1) return FlateFallback();
    const GADCTFilter old(filter);
    GADCTFilter made(GAFilters::MakeDCT(-1, width, height, components, old.GetQuality()));
    made.SetColorTransform(old.GetColorTransform(true), true);
    int32_t encoding = old.GetColorTransform(false);
    // A setting other than -1 is the caller's choice and stays. With -1, a 40 x 25 RGB image has
    // 1000 pixels and gets 1, while a 30 x 30 one has 900 and gets 0.
    if (encoding == -1) {
        // The product is taken in 64 bits because two large 32-bit sides could overflow.
        const bool large = width > 999 || height > 999 || int64_t(width) * height > 999;
        encoding = IsRGBOrCMYK(family) && large ? 1 : 0;
    }
    made.SetColorTransform(encoding, false);
    return made;
}

// The predictor is kept while the row layout is replaced by the image's, since a predictor works
// on rows and must know where they end.
GAFilter PreparePredictor(const GAFilter& filter, int32_t width, int32_t components, int32_t bits) {
    if (filter.GetType() == GAFilterKind::kLZW) {
        const GALZWFilter old(filter);
        return GAFilters::MakeLZW(old.GetPredictor(), components, bits, width, old.GetEarlyChange());
    }
    const GAFlateFilter old(filter);
    return GAFilters::MakeFlate(old.GetPredictor(), width, components, bits);
}

GAFilter PrepareJPX(const GAFilter& filter, int32_t width, int32_t height, int32_t components, int32_t bits,
                    GOColorSpaceResource* space) {
    const GAJPXFilter old(filter);
    GAJPXFilter made(
        GAFilters::MakeJPX(width, height, components, bits, old.GetEncodeLosslessly(), old.GetQuality()));
    const int32_t family = space != nullptr ? space->GetFamily() : GOColorSpaceResource::kUnknownFamily;
    GBuffer profile;
    const int32_t code = JPXColorSpecOf(family);
    if (code == 0) {
        // The cast gives null when the space says it is ICC based but is of another class; that
        // ends like an empty profile, with no colour specification.
        auto* icc = dynamic_cast<GOICCSpace*>(space);
        std::unique_ptr<GInStream> stream = icc != nullptr ? icc->GetProfileStream() : nullptr;
        if (stream) GStreamUtils::ReadAll(*stream, profile);
        // Without profile bytes there is nothing to specify.
        if (profile.GetLength() == 0) {
            made.SetColorSpace(-1, GBuffer());
            return made;
        }
    }
    // The profile is still empty here for families other than ICC based.
    made.SetColorSpace(code, profile);
    return made;
}

}  // namespace

void GOImageStorage::PrepareFilters(GArray<GAFilter>& filters, int32_t width, int32_t height,
                                    int32_t components, int32_t bits, GOColorSpaceResource* space) {
    const int32_t family = space != nullptr ? space->GetFamily() : GOColorSpaceResource::kUnknownFamily;
    // The new list is built apart and assigned at the end, so a helper that throws leaves the
    // caller's list as it was.
    GArray<GAFilter> made;
    for (int32_t i = 0; i < filters.GetCount(); ++i) {
        const GAFilter& filter = filters[i];
        // Invalid entries are dropped, so the result can be shorter than the list given.
        if (!filter.IsValid()) continue;
        switch (filter.GetType()) {
            case GAFilterKind::kCCITTFax:
                made.Append(PrepareCCITT(filter, width, height, components, bits));
                break;
            case GAFilterKind::kDCT:
                made.Append(PrepareDCT(filter, width, height, components, bits, family));
                break;
            case GAFilterKind::kFlate:
            case GAFilterKind::kLZW:
                made.Append(PreparePredictor(filter, width, components, bits));
                break;
            case GAFilterKind::kJPX:
                made.Append(PrepareJPX(filter, width, height, components, bits, space));
                break;
            default:
                made.Append(filter);
                break;
        }
    }
    filters = made;
}

void GOImageStorage::MergeFilterRuns(GArray<GAFilter>& filters) {
    GArray<GAFilter> kept;
    for (int32_t i = 0; i < filters.GetCount(); ++i) {
        if (!filters[i].IsValid()) continue;
        // The comparison is with the last filter kept, so an invalid entry between two Flate
        // filters does not part them. Flate, Flate, DCT, Flate becomes Flate, DCT, Flate.
        if (kept.GetCount() > 0 && kept[kept.GetCount() - 1].GetType() == filters[i].GetType()) continue;
        kept.Append(filters[i]);
    }
    filters = kept;
}

bool GOImageStorage::HasFilter(const GArray<GAFilter>& filters, int32_t kind) {
    for (int32_t i = 0; i < filters.GetCount(); ++i) {
        if (filters[i].IsValid() && filters[i].GetType() == kind) return true;
    }
    return false;
}

void GOImageStorage::RemovePrivateKeys(GADict& dict) {
    if (dict.IsValid()) dict.Remove(ComponentsKey());
}

GAStream GOImageStorage::MakeStream(const GADoc& doc, GADict& dict, GInStream& data,
                                    const GArray<GAFilter>& filters, bool encoded, int32_t components) {
    dict.Put(ComponentsKey(), GANumber(doc, kGADirect, components));
    try {
        GAStream stream(doc, dict, data, filters, encoded);
        // The object layer drops the key when it stores; a stream kept in a
        // dictionary of its own loses it here.
        GADict stored = stream.GetDict();
        // This is still inside the try, so a failure while looking into the stored dictionary is
        // cleaned up as well.
        if (stored.Has(ComponentsKey())) stored.Remove(ComponentsKey());
        return stream;
    } catch (...) {
        // A failure must not leave the key in a dictionary that may still
        // be stored.
        RemovePrivateKeys(dict);
        // The caller gets the original exception once the key is gone.
        throw;
    }
}

// The image itself is not used; the result rests on the other arguments alone.
void GOImageInterface::PrepareFilters(GOImageInterface&, GArray<GAFilter>& filters, int32_t width,
                                      int32_t height, int32_t components, int32_t bits,
                                      GOColorSpaceResource* space) {
    GOImageStorage::PrepareFilters(filters, width, height, components, bits, space);
}
