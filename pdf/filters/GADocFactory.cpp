#include "pdf/filters/GADocFactory.h"

#include <utility>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/io/GFlateDecode.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GHexDecode.h"
#include "base/io/GHexEncode.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/filters/GAJPXDecodeStream.h"
#include "pdf/filters/GASCII85Decode.h"
#include "pdf/filters/GASCII85Encode.h"
#include "pdf/filters/GCCITTFax.h"
#include "pdf/filters/GDCTDecode.h"
#include "pdf/filters/GJBIG2Decode.h"
#include "pdf/filters/GJPXEncode.h"
#include "pdf/filters/GLZWDecode.h"
#include "pdf/filters/GLZWEncode.h"
#include "pdf/filters/GPNGEncode.h"
#include "pdf/filters/GPNGOptiDecode.h"
#include "pdf/filters/GRunLengthDecode.h"
#include "pdf/filters/GRunLengthEncode.h"
#include "pdf/filters/GTIFFPredictor.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectUtils.h"

namespace {

// The keys, interned on first use.
struct Keys {
    GName filter{"Filter"}, decodeParms{"DecodeParms"}, f{"F"}, dp{"DP"}, fFilter{"FFilter"},
        fDecodeParms{"FDecodeParms"}, width{"Width"}, w{"W"}, height{"Height"}, h{"H"},
        bitsPerComponent{"BitsPerComponent"}, colorSpace{"ColorSpace"}, name{"Name"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

std::unique_ptr<GADocFactory>& Installed() {
    static std::unique_ptr<GADocFactory> factory;
    return factory;
}

// Releases a stream made on an owned source that did not reach its maker.
template <class T, class... A>
std::unique_ptr<GInStream> Over(GMaybeOwned<GInStream>& source, A&&... args) {
    if (source.IsOwned()) {
        std::unique_ptr<GInStream> adopted(source.Get());
        source.Disown();
        return std::make_unique<T>(std::move(adopted), std::forward<A>(args)...);
    }
    return std::make_unique<T>(*source, std::forward<A>(args)...);
}

bool IsInlineDict(const GADict& dict) { return dict.GetImp()->GetStorage() == kGAInline; }

int32_t ImageSide(const GADict& dict, const GName& longKey, const GName& shortKey) {
    GAObject value = dict.Get(longKey);
    if (value.GetType() == kGANullType) value = dict.Get(shortKey);
    return GANumber(value).GetInt();
}

GBuffer NameOf(const GAFilter& filter) {
    if (filter.GetType() == GAFilterKind::kUnknown) {
        return static_cast<GAUnknownFilterImp*>(filter.GetImp())->GetName();
    }
    return GAFilters::GetTypeName(filter.GetType());
}

// A name already in the dictionary stays when it names the filter exactly.
bool Fits(const GAObject& value, const GAFilter& filter) {
    if (value.GetType() != kGANameType) return false;
    const GBuffer written = GAName(value).GetBytes();
    if (filter.GetType() == GAFilterKind::kUnknown) return written == NameOf(filter);
    return GAFilters::IsNameOfType(written, filter.GetType());
}

GAObjectStorage StorageOf(const GAObject& value, bool inlineImage) {
    if (inlineImage) return kGAInline;
    return value.GetType() != kGANullType && value.IsIndirect() ? kGAIndirect : kGADirect;
}

}  // namespace

GADocFactory::GADocFactory() : defaults(std::make_unique<GAFilterDefaults>()) {}
GADocFactory::~GADocFactory() = default;

GADocFactory& GADocFactory::GetInstance() {
    static GADocFactory builtIn;
    return Installed() ? *Installed() : builtIn;
}

void GADocFactory::SetInstance(std::unique_ptr<GADocFactory> factory) { Installed() = std::move(factory); }

std::unique_ptr<GInStream> GADocFactory::MakeStream(GAStreamKind kind, GMaybeOwned<GInStream> source,
                                                    const GAStreamSettings& s) {
    switch (kind) {
        case GAStreamKind::kHexDecode:
            return Over<GHexDecode>(source);
        case GAStreamKind::kHexEncode:
            return Over<GHexEncode>(source, true);
        case GAStreamKind::kASCII85Decode:
            return Over<GASCII85Decode>(source);
        case GAStreamKind::kASCII85Encode:
            return Over<GASCII85Encode>(source);
        case GAStreamKind::kRunLengthDecode:
            return Over<GRunLengthDecode>(source);
        case GAStreamKind::kRunLengthEncode:
            return Over<GRunLengthEncode>(source);
        case GAStreamKind::kLZWDecode:
            return Over<GLZWDecode>(source, s.earlyChange);
        case GAStreamKind::kLZWEncode:
            return Over<GLZWEncode>(source);
        case GAStreamKind::kPNGDecode:
            return Over<GPNGOptiDecode>(source, s.columns, s.colors, s.bitsPerComponent);
        case GAStreamKind::kPNGNoneEncode:
            return Over<GPNGNoneEncode>(source, s.columns, s.colors, s.bitsPerComponent);
        case GAStreamKind::kPNGSubEncode:
            return Over<GPNGSubEncode>(source, s.columns, s.colors, s.bitsPerComponent);
        case GAStreamKind::kPNGUpEncode:
            return Over<GPNGUpEncode>(source, s.columns, s.colors, s.bitsPerComponent);
        case GAStreamKind::kPNGAvgEncode:
            return Over<GPNGAvgEncode>(source, s.columns, s.colors, s.bitsPerComponent);
        case GAStreamKind::kPNGPaethEncode:
            return Over<GPNGPaethEncode>(source, s.columns, s.colors, s.bitsPerComponent);
        case GAStreamKind::kTIFFPred2Decode:
            return Over<GTIFFPred2Decode>(source, s.columns, s.colors, s.bitsPerComponent);
        case GAStreamKind::kTIFFPred2Encode:
            return Over<GTIFFPred2Encode>(source, s.columns, s.colors, s.bitsPerComponent);
        case GAStreamKind::kFlateDecode:
            return Over<GFlateDecode>(source);
        case GAStreamKind::kFlateEncode:
            return Over<GFlateEncode>(source, s.level);
        case GAStreamKind::kJPXDecode:
            return Over<GANativeJPXDecodeStream>(source);
        case GAStreamKind::kDCTDecode:
            return Over<GDCTDecode>(source, s.colorTransform);
        case GAStreamKind::kDCTEncode:
            return Over<GDCTEncode>(source, s.columns, s.rows, s.colors, s.colorTransform, s.quality, false);
        case GAStreamKind::kCCITTDecode:
            return Over<GCCITTDecode>(source, GCCITTParams::From(s));
        case GAStreamKind::kCCITTEncode:
            return Over<GCCITTEncode>(source, GCCITTParams::From(s));
        case GAStreamKind::kJPXEncode: {
            GJPXEncodeParams params;
            params.quality = s.jpxQuality;
            params.lossy = s.lossless ? 0 : 1;
            return Over<GJPXEncode>(source, s.image, params);
        }
        case GAStreamKind::kJBIG2Decode:
            if (source.IsOwned()) {
                std::unique_ptr<GInStream> adopted(source.Get());
                source.Disown();
                std::unique_ptr<GInStream> globals(s.globals ? s.globals->Clone() : nullptr);
                if (s.globals && !globals) throw GSimpleException(GExceptionCode::kInvalidDecodeData);
                return std::make_unique<GJBIG2Decode>(std::move(adopted), std::move(globals));
            }
            return std::make_unique<GJBIG2Decode>(*source, s.globals);
        default:
            throw GASimpleException(GAExceptionCode::kUnknownFilter);
    }
}

void GADocFactory::ReadFilters(const GADict& dict, GArray<GAFilter>& out) {
    ReadFilters(dict, out, IsInlineDict(dict) ? DictKind::kInlineImage : DictKind::kStream);
}

void GADocFactory::ReadFilters(const GADict& dict, GArray<GAFilter>& out, DictKind kind) {
    while (!out.IsEmpty()) out.RemoveLast();
    const bool inlineImage = kind == DictKind::kInlineImage;
    GAObject filters;
    GName paramsKey = K().decodeParms;
    if (inlineImage) {
        GAObject f = dict.Get(K().f);
        filters = (f.GetType() & (kGANameType | kGAArrayType)) ? f : dict.Get(K().filter);
    } else if (dict.Get(K().f).GetType() != kGANullType) {
        filters = dict.Get(K().fFilter);
        paramsKey = K().fDecodeParms;
    } else {
        filters = dict.Get(K().filter);
    }
    GAObject params = inlineImage && dict.Has(K().dp) ? dict.Get(K().dp) : dict.Get(paramsKey);

    if (filters.GetType() == kGANameType) {
        GADict single;
        if (params.GetType() == kGADictType) {
            single = GADict(params);
        } else if (params.GetType() == kGAArrayType && GAArray(params).GetCount() == 1) {
            single = GAArray(params).GetDict(0);
        }
        AddFilter(GAName(filters).GetBytes(), single.IsValid() ? &single : nullptr, dict, out);
        return;
    }
    if (filters.GetType() == kGAArrayType) {
        GAArray list(filters);
        GAArray paramList;
        if (params.GetType() == kGAArrayType) {
            paramList = GAArray(params);
        } else if (params.GetType() != kGANullType) {
            throw GAExWrongObjectType();
        }
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            GAObject name = list.Get(i);
            if (name.GetType() != kGANameType) {
                // Skipping it would hand out data still encoded as decoded.
                out.Append(GAFilters::MakeUnknown(GBuffer(), GADict()));
                continue;
            }
            GADict p;
            if (paramList.IsValid() && i < paramList.GetCount() &&
                paramList.Get(i).GetType() == kGADictType) {
                p = GADict(paramList.Get(i));
            }
            AddFilter(GAName(name).GetBytes(), p.IsValid() ? &p : nullptr, dict, out);
        }
        return;
    }
    // A Filter value of another kind names no filter we know.
    if (filters.GetType() != kGANullType) out.Append(GAFilters::MakeUnknown(GBuffer(), GADict()));
}

void GADocFactory::AddFilter(const GBuffer& name, const GADict* p, const GADict& dict,
                             GArray<GAFilter>& out) {
    const char first = name.GetLength() > 0 ? name.GetData()[0] : 0;
    switch (first) {
        case 'A':
            out.Append(name == GBuffer("ASCIIHexDecode") || name == GBuffer("AHx")
                           ? GAFilters::MakeASCIIHex()
                           : GAFilters::MakeASCII85());
            return;
        case 'C':
            if (name == GBuffer("Crypt")) {
                if (!p) return;
                GAObject handler = p->Get(K().name);
                if (handler.GetType() == kGANameType && GAName(handler).GetBytes() != GBuffer("Identity")) {
                    throw GAExLowLevel(GAExceptionCode::kUnknownSecurityHandler);
                }
                return;
            }
            out.Append(p ? GAFilters::MakeCCITTFax(*p)
                         : GAFilters::MakeCCITTFax(0, false, false, 1728, 0, true, false, 0));
            return;
        case 'D': {
            const int32_t width = ImageSide(dict, K().width, K().w);
            const int32_t height = ImageSide(dict, K().height, K().h);
            const int32_t colors = GAGetColorComponentCount(dict.Get(K().colorSpace));
            GAFilter dct = GAFilters::MakeDCT(-1, width, height, colors, defaults->dctQuality);
            if (p) dct.ReadParameters(*p);
            out.Append(dct);
            return;
        }
        case 'F':
            out.Append(p ? GAFilters::MakeFlate(*p) : GAFilters::MakeFlate(1, 1, 1, 8));
            return;
        case 'J':
            if (name == GBuffer("JBIG2Decode")) {
                out.Append(p ? GAFilters::MakeJBIG2(*p) : GAFilters::MakeJBIG2());
                return;
            }
            if (name == GBuffer("JPXDecode")) {
                const int32_t width = ImageSide(dict, K().width, K().w);
                const int32_t height = ImageSide(dict, K().height, K().h);
                GAObject bits = dict.Get(K().bitsPerComponent);
                const int32_t bpc = bits.GetType() == kGANumberType ? GANumber(bits).GetInt() : 8;
                out.Append(
                    GAFilters::MakeJPX(width, height, -1, bpc, defaults->jpxLossless, defaults->jpxQuality));
                return;
            }
            break;
        case 'L':
            out.Append(p ? GAFilters::MakeLZW(*p) : GAFilters::MakeLZW(1, 1, 8, 1, 1));
            return;
        case 'R':
            out.Append(GAFilters::MakeRunLength());
            return;
        default:
            break;
    }
    out.Append(GAFilters::MakeUnknown(name, p ? *p : GADict()));
}

void GADocFactory::WriteFilters(GADict& dict, const GArray<GAFilter>& encodingOrder) {
    WriteFilters(dict, encodingOrder, IsInlineDict(dict) ? DictKind::kInlineImage : DictKind::kStream);
}

void GADocFactory::WriteFilters(GADict& dict, const GArray<GAFilter>& encodingOrder, DictKind kind) {
    GArray<GAFilter> decoding;
    for (int32_t i = encodingOrder.GetCount(); i-- > 0;) {
        const GAFilter& f = encodingOrder[i];
        // JBIG2 has no encoder: its data is written as Flate.
        decoding.Append(f.GetType() == GAFilterKind::kJBIG2 ? GAFilters::MakeFlate(1, 1, 1, 8) : f);
    }
    if (kind == DictKind::kInlineImage) {
        WriteInlineFilters(dict, decoding);
        return;
    }
    if (dict.Get(K().f).GetType() != kGANullType) {
        WriteExternalFilters(dict, decoding);
        return;
    }
    dict.Remove(K().f);
    dict.Remove(K().dp);
    WriteCommon(dict, decoding, K().filter, K().decodeParms, false);
}

void GADocFactory::WriteInlineFilters(GADict& dict, const GArray<GAFilter>& decodingOrder) {
    if (decodingOrder.IsEmpty()) {
        dict.Remove(K().dp);
        dict.Remove(K().f);
        dict.Remove(K().decodeParms);
        dict.Remove(K().filter);
        return;
    }
    dict.Remove(K().dp);
    // The abbreviated key takes the current value when Filter is absent.
    if (!dict.Has(K().filter) && dict.Has(K().f)) {
        GAObject current = dict.Get(K().f);
        dict.Remove(K().f);
        dict.Put(K().filter, current);
    } else {
        dict.Remove(K().f);
    }
    WriteCommon(dict, decodingOrder, K().filter, K().decodeParms, true);
}

void GADocFactory::WriteExternalFilters(GADict& dict, const GArray<GAFilter>& decodingOrder) {
    WriteCommon(dict, decodingOrder, K().fFilter, K().fDecodeParms, false);
}

void GADocFactory::WriteCommon(GADict& dict, const GArray<GAFilter>& filters, const GName& filterKey,
                               const GName& paramsKey, bool inlineImage) {
    const GADoc doc = dict.GetDoc();
    const int32_t n = filters.GetCount();
    if (n == 0) {
        dict.Remove(paramsKey);
        dict.Remove(filterKey);
        return;
    }
    GAObject current = dict.Get(filterKey);
    const GAObjectStorage nested = inlineImage ? kGAInline : kGADirect;
    if (n == 1) {
        if (!Fits(current, filters[0])) {
            dict.Put(filterKey, GAName(doc, NameOf(filters[0]), StorageOf(current, inlineImage)));
        }
        GADict params(doc, nested);
        filters[0].WriteDecodeParameters(params);
        if (params.GetCount() > 0) {
            dict.Put(paramsKey, params);
        } else {
            dict.Remove(paramsKey);
        }
        return;
    }
    if (current.GetType() == kGAArrayType) {
        GAArray names(current);
        const GAObjectStorage storage = StorageOf(names, inlineImage);
        while (names.GetCount() > n) names.Remove(names.GetCount() - 1);
        for (int32_t j = 0; j < n; ++j) {
            if (j < names.GetCount() && Fits(names.Get(j), filters[j])) continue;
            names.Put(j, GAName(doc, NameOf(filters[j]), storage));
        }
    } else {
        GAArray names(doc, inlineImage ? kGAInline : StorageOf(current, false));
        for (int32_t j = 0; j < n; ++j) names.Append(GAName(doc, NameOf(filters[j]), nested));
        dict.Put(filterKey, names);
    }
    GAArray paramList(doc, nested);
    bool any = false;
    for (int32_t j = 0; j < n; ++j) {
        GADict params(doc, nested);
        filters[j].WriteDecodeParameters(params);
        if (params.GetCount() > 0) {
            paramList.Append(params);
            any = true;
        } else {
            paramList.Append(GANull());
        }
    }
    if (any) {
        dict.Put(paramsKey, paramList);
    } else {
        dict.Remove(paramsKey);
    }
}

namespace {

template <bool kDecode>
std::unique_ptr<GInStream> Chain(std::unique_ptr<GInStream> owned, GInStream* borrowed,
                                 const GArray<GAFilter>& filters) {
    if (filters.IsEmpty()) {
        if (owned || !borrowed) return owned;
        return borrowed->Clone();
    }
    auto over = [](const GAFilter& f, std::unique_ptr<GInStream> adopted) {
        return kDecode ? f.CreateDecodeStream(std::move(adopted)) : f.CreateEncodeStream(std::move(adopted));
    };
    std::unique_ptr<GInStream> stream;
    if (owned || !borrowed) {
        stream = over(filters[0], std::move(owned));
    } else {
        stream = kDecode ? filters[0].CreateDecodeStreamKeepingSource(*borrowed)
                         : filters[0].CreateEncodeStreamKeepingSource(*borrowed);
    }
    for (int32_t i = 1; i < filters.GetCount(); ++i) stream = over(filters[i], std::move(stream));
    return stream;
}

}  // namespace

std::unique_ptr<GInStream> GADocFactory::ChainDecodeFilters(std::unique_ptr<GInStream> owned,
                                                            const GArray<GAFilter>& filters) {
    return Chain<true>(std::move(owned), nullptr, filters);
}
std::unique_ptr<GInStream> GADocFactory::ChainDecodeFilters(GInStream& borrowed,
                                                            const GArray<GAFilter>& filters) {
    return Chain<true>(nullptr, &borrowed, filters);
}
std::unique_ptr<GInStream> GADocFactory::ChainEncodeFilters(std::unique_ptr<GInStream> owned,
                                                            const GArray<GAFilter>& filters) {
    return Chain<false>(std::move(owned), nullptr, filters);
}
std::unique_ptr<GInStream> GADocFactory::ChainEncodeFilters(GInStream& borrowed,
                                                            const GArray<GAFilter>& filters) {
    return Chain<false>(nullptr, &borrowed, filters);
}
