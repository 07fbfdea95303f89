#include "pdf/filters/GAFilterImps.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GAJPXDecodeStream.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"

namespace {

std::unique_ptr<GInStream> Make(GAStreamKind kind, GMaybeOwned<GInStream> source,
                                const GAStreamSettings& settings = {}) {
    return GADocFactory::GetInstance().MakeStream(kind, std::move(source), settings);
}

// Values a parameter writer stores: in memory for an in-memory dictionary.
GAObjectStorage StorageFor(const GADict& dict) {
    return dict.GetImp()->GetStorage() == kGAInline ? kGAInline : kGADirect;
}

void PutInt(GADict& dict, const char* key, int32_t value) {
    dict.Put(GName(key), GANumber(dict.GetDoc(), StorageFor(dict), value));
}

void PutReal(GADict& dict, const char* key, double value) {
    dict.Put(GName(key), GANumber(dict.GetDoc(), StorageFor(dict), value));
}

void PutBool(GADict& dict, const char* key, bool value) {
    dict.Put(GName(key), GABool(dict.GetDoc(), value, StorageFor(dict)));
}

void ReadInt(const GADict& dict, const char* key, int32_t& field) {
    GAObject value = dict.Get(GName(key));
    if (value.GetType() == kGANumberType) field = GANumber(value).GetInt();
}

void ReadBool(const GADict& dict, const char* key, bool& field) {
    GAObject value = dict.Get(GName(key));
    if (value.GetType() == kGABoolType) field = GABool(value).GetValue();
}

template <class T>
GAFilter Hold(T* imp) {
    return GAFilter(static_cast<GAFilterImp*>(imp));
}

}  // namespace

std::unique_ptr<GInStream> GAFilterImpBase::CreateEncodeStream(std::unique_ptr<GInStream> source) {
    return Encode(GMaybeOwned<GInStream>(std::move(source)));
}
std::unique_ptr<GInStream> GAFilterImpBase::CreateDecodeStream(std::unique_ptr<GInStream> source) {
    return Decode(GMaybeOwned<GInStream>(std::move(source)));
}
std::unique_ptr<GInStream> GAFilterImpBase::CreateEncodeStream(GInStream& source) {
    return Encode(GMaybeOwned<GInStream>(source));
}
std::unique_ptr<GInStream> GAFilterImpBase::CreateDecodeStream(GInStream& source) {
    return Decode(GMaybeOwned<GInStream>(source));
}

std::unique_ptr<GInStream> GAASCIIHexFilterImp::Encode(GMaybeOwned<GInStream> s) {
    return Make(GAStreamKind::kHexEncode, std::move(s));
}
std::unique_ptr<GInStream> GAASCIIHexFilterImp::Decode(GMaybeOwned<GInStream> s) {
    return Make(GAStreamKind::kHexDecode, std::move(s));
}
std::unique_ptr<GInStream> GAASCII85FilterImp::Encode(GMaybeOwned<GInStream> s) {
    return Make(GAStreamKind::kASCII85Encode, std::move(s));
}
std::unique_ptr<GInStream> GAASCII85FilterImp::Decode(GMaybeOwned<GInStream> s) {
    return Make(GAStreamKind::kASCII85Decode, std::move(s));
}
std::unique_ptr<GInStream> GARunLengthFilterImp::Encode(GMaybeOwned<GInStream> s) {
    return Make(GAStreamKind::kRunLengthEncode, std::move(s));
}
std::unique_ptr<GInStream> GARunLengthFilterImp::Decode(GMaybeOwned<GInStream> s) {
    return Make(GAStreamKind::kRunLengthDecode, std::move(s));
}

std::unique_ptr<GInStream> GAUnknownFilterImp::Encode(GMaybeOwned<GInStream>) {
    throw GASimpleException(GAExceptionCode::kUnknownFilter);
}
std::unique_ptr<GInStream> GAUnknownFilterImp::Decode(GMaybeOwned<GInStream>) {
    throw GASimpleException(GAExceptionCode::kUnknownFilter);
}

void GAUnknownFilterImp::WriteParameters(GADict& out) const {
    out.RemoveAll();
    if (!params.IsValid()) return;
    GADictIterator entries(params);
    GName key;
    GAObject value;
    while (entries.Next(key, value)) {
        GAImportInto(value, out.GetDoc(), out.GetImp()->IsInline());
        out.Put(key, value);
    }
}

GAStreamSettings GACCITTFilterImp::Settings() const {
    GAStreamSettings s;
    s.k = k;
    s.endOfLine = endOfLine;
    s.encodedByteAlign = encodedByteAlign;
    s.columns = columns;
    s.rows = rows;
    s.endOfBlock = endOfBlock;
    s.blackIs1 = blackIs1;
    s.damagedRowsBeforeError = damagedRowsBeforeError;
    return s;
}

std::unique_ptr<GInStream> GACCITTFilterImp::Encode(GMaybeOwned<GInStream> s) {
    if (columns < 1 || columns > 65536 || rows < 0)
        throw GSimpleException(GExceptionCode::kInvalidEncodeData);
    return Make(GAStreamKind::kCCITTEncode, std::move(s), Settings());
}

std::unique_ptr<GInStream> GACCITTFilterImp::Decode(GMaybeOwned<GInStream> s) {
    if (columns < 1 || columns > 65536 || rows < 0)
        throw GSimpleException(GExceptionCode::kInvalidDecodeData);
    return Make(GAStreamKind::kCCITTDecode, std::move(s), Settings());
}

void GACCITTFilterImp::WriteParameters(GADict& out) const {
    out.RemoveAll();
    if (k != 0) PutInt(out, "K", k);
    if (endOfLine) PutBool(out, "EndOfLine", true);
    if (encodedByteAlign) PutBool(out, "EncodedByteAlign", true);
    if (columns != 1728) PutInt(out, "Columns", columns);
    if (rows != 0) PutInt(out, "Rows", rows);
    if (!endOfBlock) PutBool(out, "EndOfBlock", false);
    if (blackIs1) PutBool(out, "BlackIs1", true);
    if (damagedRowsBeforeError != 0) PutInt(out, "DamagedRowsBeforeError", damagedRowsBeforeError);
}

void GACCITTFilterImp::ReadParameters(const GADict& in) {
    ReadInt(in, "K", k);
    ReadBool(in, "EndOfLine", endOfLine);
    ReadBool(in, "EncodedByteAlign", encodedByteAlign);
    ReadInt(in, "Columns", columns);
    ReadInt(in, "Rows", rows);
    ReadBool(in, "EndOfBlock", endOfBlock);
    ReadBool(in, "BlackIs1", blackIs1);
    ReadInt(in, "DamagedRowsBeforeError", damagedRowsBeforeError);
}

std::unique_ptr<GInStream> GADCTFilterImp::Encode(GMaybeOwned<GInStream> s) {
    GAStreamSettings settings;
    settings.columns = columns;
    settings.rows = rows;
    settings.colors = colors;
    settings.colorTransform = encodeTransform;
    settings.quality = std::clamp(quality, 0, 95);
    return Make(GAStreamKind::kDCTEncode, std::move(s), settings);
}

std::unique_ptr<GInStream> GADCTFilterImp::Decode(GMaybeOwned<GInStream> s) {
    GAStreamSettings settings;
    settings.colorTransform = decodeTransform;
    return Make(GAStreamKind::kDCTDecode, std::move(s), settings);
}

void GADCTFilterImp::WriteParameters(GADict& out) const {
    out.RemoveAll();
    if (decodeTransform != -1) PutInt(out, "ColorTransform", decodeTransform);
}

void GADCTFilterImp::WriteEncodeParameters(GADict& out) const {
    out.RemoveAll();
    PutInt(out, "Colors", colors);
    PutInt(out, "Rows", rows);
    PutInt(out, "Columns", columns);
    const int32_t q = std::clamp(quality, 1, 95);
    PutReal(out, "QFactor", q > 49 ? 2.0 - 0.02 * q : 50.0 / q);
}

void GADCTFilterImp::ReadParameters(const GADict& in) {
    int32_t transform = -2;
    ReadInt(in, "ColorTransform", transform);
    if (transform == 0 || transform == 1) decodeTransform = transform;
}

GAStreamSettings GAPredictorFilterImp::CoderSettings() const { return GAStreamSettings(); }

void GAPredictorFilterImp::CheckRows(int32_t code) const {
    const bool bitsOk = bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 ||
                        bitsPerComponent == 8 || bitsPerComponent == 16;
    if (colors < 1 || colors > 32 || !bitsOk || columns < 1 ||
        static_cast<int64_t>(columns) * colors * bitsPerComponent / 8 > INT_MAX / 8) {
        throw GSimpleException(code);
    }
}

std::unique_ptr<GInStream> GAPredictorFilterImp::Decode(GMaybeOwned<GInStream> s) {
    const bool png = predictor >= 10 && predictor <= 15;
    if (predictor != 1 && predictor != 2 && !png) throw GSimpleException(GExceptionCode::kInvalidDecodeData);
    if (predictor != 1) CheckRows(GExceptionCode::kInvalidDecodeData);
    std::unique_ptr<GInStream> plain = Make(DecoderKind(), std::move(s), CoderSettings());
    if (predictor == 1) return plain;
    GAStreamSettings rows;
    rows.columns = columns;
    rows.colors = colors;
    rows.bitsPerComponent = bitsPerComponent;
    return Make(png ? GAStreamKind::kPNGDecode : GAStreamKind::kTIFFPred2Decode,
                GMaybeOwned<GInStream>(std::move(plain)), rows);
}

std::unique_ptr<GInStream> GAPredictorFilterImp::Encode(GMaybeOwned<GInStream> s) {
    // Predictor 15 lets the encoder choose; this one chooses none.
    if (predictor == 15) predictor = 1;
    if (predictor != 1 && predictor != 2 && (predictor < 10 || predictor > 14)) {
        throw GSimpleException(GExceptionCode::kInvalidEncodeData);
    }
    if (predictor == 1) return Make(EncoderKind(), std::move(s), CoderSettings());
    CheckRows(GExceptionCode::kInvalidEncodeData);
    static const GAStreamKind kPNG[] = {GAStreamKind::kPNGNoneEncode, GAStreamKind::kPNGSubEncode,
                                        GAStreamKind::kPNGUpEncode, GAStreamKind::kPNGAvgEncode,
                                        GAStreamKind::kPNGPaethEncode};
    GAStreamSettings rows;
    rows.columns = columns;
    rows.colors = colors;
    rows.bitsPerComponent = bitsPerComponent;
    std::unique_ptr<GInStream> predicted =
        Make(predictor == 2 ? GAStreamKind::kTIFFPred2Encode : kPNG[predictor - 10], std::move(s), rows);
    return Make(EncoderKind(), GMaybeOwned<GInStream>(std::move(predicted)), CoderSettings());
}

void GAPredictorFilterImp::WriteParameters(GADict& out) const {
    out.RemoveAll();
    if (predictor == 1) return;
    PutInt(out, "Predictor", predictor);
    if (colors != 1) PutInt(out, "Colors", colors);
    if (bitsPerComponent != 8) PutInt(out, "BitsPerComponent", bitsPerComponent);
    if (columns != 1) PutInt(out, "Columns", columns);
}

void GAPredictorFilterImp::ReadParameters(const GADict& in) {
    ReadInt(in, "Predictor", predictor);
    if (predictor <= 1) return;
    ReadInt(in, "Colors", colors);
    ReadInt(in, "BitsPerComponent", bitsPerComponent);
    ReadInt(in, "Columns", columns);
}

GAStreamSettings GALZWFilterImp::CoderSettings() const {
    GAStreamSettings s;
    s.earlyChange = earlyChange != 0;
    return s;
}

void GALZWFilterImp::WriteParameters(GADict& out) const {
    GAPredictorFilterImp::WriteParameters(out);
    if (earlyChange != 1) PutInt(out, "EarlyChange", earlyChange);
}

void GALZWFilterImp::ReadParameters(const GADict& in) {
    GAPredictorFilterImp::ReadParameters(in);
    ReadInt(in, "EarlyChange", earlyChange);
}

std::unique_ptr<GInStream> GAJBIG2FilterImp::Encode(GMaybeOwned<GInStream> s) {
    return Make(GAStreamKind::kFlateEncode, std::move(s));
}

std::unique_ptr<GInStream> GAJBIG2FilterImp::Decode(GMaybeOwned<GInStream> s) {
    GAStreamSettings settings;
    settings.globals = globals.get();
    return Make(GAStreamKind::kJBIG2Decode, std::move(s), settings);
}

void GAJBIG2FilterImp::WriteParameters(GADict& out) const {
    out.RemoveAll();
    if (!globals) return;
    globals->Reset();
    out.Put(GName("JBIG2Globals"), GANewStream(*globals, out.GetDoc()));
}

void GAJBIG2FilterImp::ReadParameters(const GADict& in) {
    static const GName kGlobals("JBIG2Globals");
    if (!in.Has(kGlobals)) return;
    globals = in.GetStream(kGlobals).GetInStream(true);
}

std::unique_ptr<GInStream> GAJPXFilterImp::Encode(GMaybeOwned<GInStream> s) {
    GAStreamSettings settings;
    GJPXImageInfoRef image(new GJPXImageInfo);
    image->width = width;
    image->height = height;
    image->components = colors;
    image->bitDepth = bitsPerComponent;
    image->SetColorSpace(colorSpaceCode, iccProfile);
    settings.image = image;
    settings.jpxQuality = quality;
    settings.lossless = lossless;
    return Make(GAStreamKind::kJPXEncode, std::move(s), settings);
}

std::unique_ptr<GInStream> GAJPXFilterImp::Decode(GMaybeOwned<GInStream> s) {
    std::unique_ptr<GInStream> stream = Make(GAStreamKind::kJPXDecode, std::move(s));
    if (auto* jpx = dynamic_cast<GAJPXDecodeStream*>(stream.get())) {
        if (GJPXImageInfoRef info = jpx->GetImageInfo()) {
            colors = info->components;
            bitsPerComponent = info->bitDepth;
            width = info->width;
            height = info->height;
            colorSpaceCode = info->GetColorSpaceCode();
            if (colorSpaceCode == GJPXImageInfo::kICC) iccProfile = info->GetICCProfile();
            lossless = true;
            quality = 1.0;
        }
    }
    return stream;
}

void GAJPXFilterImp::WriteEncodeParameters(GADict& out) const {
    out.RemoveAll();
    PutBool(out, "ColorTransform", false);
    PutBool(out, "EncodeLosslessly", lossless);
    int32_t q = lossless ? 100 : static_cast<int32_t>(quality * 30);
    PutInt(out, "Quality", q == 0 ? 1 : q);
    PutInt(out, "ResProgressionSize", 5);
    PutInt(out, "Width", width);
    PutInt(out, "Height", height);
    PutInt(out, "Colors", colors);
    PutInt(out, "BitsPerComponent", bitsPerComponent);
    PutInt(out, "TileHeight", 256);
    PutInt(out, "TileWidth", 256);
    int32_t method = colorSpaceCode;
    if (method != 12 && method != 14 && method != 16 && method != 17) {
        method = colors == 2 ? 12 : colors == 3 ? 16 : colors == 4 ? 12 : 17;
    }
    GADict space(out.GetDoc(), StorageFor(out));
    PutInt(space, "Method", method);
    GAArray spaces(out.GetDoc(), StorageFor(out));
    spaces.Append(space);
    out.Put(GName("ColorSpace"), spaces);
}

GAFilter GAFilters::MakeASCIIHex() { return Hold(new GAASCIIHexFilterImp); }
GAFilter GAFilters::MakeASCII85() { return Hold(new GAASCII85FilterImp); }
GAFilter GAFilters::MakeRunLength() { return Hold(new GARunLengthFilterImp); }
GAFilter GAFilters::MakeJBIG2() { return Hold(new GAJBIG2FilterImp); }

GAFilter GAFilters::MakeJBIG2(const GADict& params) {
    GAFilter filter = MakeJBIG2();
    filter.ReadParameters(params);
    return filter;
}

GAFilter GAFilters::MakeFlate(int32_t predictor, int32_t columns, int32_t colors, int32_t bits) {
    auto* imp = new GAFlateFilterImp;
    GAFilter filter = Hold(imp);
    imp->predictor = predictor;
    imp->columns = columns;
    imp->colors = colors;
    imp->bitsPerComponent = bits;
    return filter;
}

GAFilter GAFilters::MakeFlate(const GADict& params) {
    GAFilter filter = MakeFlate(1, 1, 1, 8);
    filter.ReadParameters(params);
    return filter;
}

GAFilter GAFilters::MakeLZW(int32_t predictor, int32_t colors, int32_t bits, int32_t columns,
                            int32_t earlyChange) {
    auto* imp = new GALZWFilterImp;
    GAFilter filter = Hold(imp);
    imp->predictor = predictor;
    imp->colors = colors;
    imp->bitsPerComponent = bits;
    imp->columns = columns;
    imp->earlyChange = earlyChange;
    return filter;
}

GAFilter GAFilters::MakeLZW(const GADict& params) {
    GAFilter filter = MakeLZW(1, 1, 8, 1, 1);
    filter.ReadParameters(params);
    return filter;
}

GAFilter GAFilters::MakeCCITTFax(int32_t k, bool endOfLine, bool encodedByteAlign, int32_t columns,
                                 int32_t rows, bool endOfBlock, bool blackIs1, int32_t damaged) {
    auto* imp = new GACCITTFilterImp;
    GAFilter filter = Hold(imp);
    imp->k = k;
    imp->endOfLine = endOfLine;
    imp->encodedByteAlign = encodedByteAlign;
    imp->columns = columns;
    imp->rows = rows;
    imp->endOfBlock = endOfBlock;
    imp->blackIs1 = blackIs1;
    imp->damagedRowsBeforeError = damaged;
    return filter;
}

GAFilter GAFilters::MakeCCITTFax(const GADict& params) {
    GAFilter filter = Hold(new GACCITTFilterImp);
    filter.ReadParameters(params);
    return filter;
}

GAFilter GAFilters::MakeDCT(int32_t colorTransform, int32_t columns, int32_t rows, int32_t colors,
                            int32_t quality) {
    auto* imp = new GADCTFilterImp;
    GAFilter filter = Hold(imp);
    imp->decodeTransform = colorTransform;
    imp->encodeTransform = colorTransform;
    imp->columns = columns;
    imp->rows = rows;
    imp->colors = colors;
    imp->quality = quality;
    return filter;
}

GAFilter GAFilters::MakeJPX(int32_t width, int32_t height, int32_t colors, int32_t bits, bool lossless,
                            double quality) {
    auto* imp = new GAJPXFilterImp;
    GAFilter filter = Hold(imp);
    imp->width = width;
    imp->height = height;
    imp->colors = colors;
    imp->bitsPerComponent = bits;
    imp->lossless = lossless;
    imp->quality = quality;
    return filter;
}

GAFilter GAFilters::MakeJPX() { return MakeJPX(0, 0, 1, 8, false, 0.5); }

GAFilter GAFilters::MakeUnknown(const GBuffer& name, const GADict& params) {
    return Hold(new GAUnknownFilterImp(name, params));
}

int32_t GAFilters::GetTypeFromName(const GBuffer& name) {
    const char* p = name.GetData();
    const int n = name.GetLength();
    if (n == 0) return GAFilterKind::kUnknown;
    const char second = n > 1 ? p[1] : 0;
    switch (p[0]) {
        case 'A':
            if (second == '8') return GAFilterKind::kASCII85;
            if (second == 'H') return GAFilterKind::kASCIIHex;
            return n > 5 && p[5] == 'H' ? GAFilterKind::kASCIIHex : GAFilterKind::kASCII85;
        case 'C':
            return GAFilterKind::kCCITTFax;
        case 'D':
            return GAFilterKind::kDCT;
        case 'F':
            return GAFilterKind::kFlate;
        case 'L':
            return GAFilterKind::kLZW;
        case 'R':
            return GAFilterKind::kRunLength;
        case 'J':
            if (second == 'B') return GAFilterKind::kJBIG2;
            if (second == 'P') return GAFilterKind::kJPX;
            return GAFilterKind::kUnknown;
        default:
            return GAFilterKind::kUnknown;
    }
}

namespace {

struct TypeNames {
    const char* full;
    const char* abbreviation;
};

constexpr TypeNames kTypeNames[] = {
    {"ASCIIHexDecode", "AHx"}, {"ASCII85Decode", "A85"}, {"CCITTFaxDecode", "CCF"},
    {"DCTDecode", "DCT"},      {"FlateDecode", "Fl"},    {"LZWDecode", "LZW"},
    {"RunLengthDecode", "RL"}, {"JBIG2Decode", nullptr}, {"JPXDecode", nullptr},
};

}  // namespace

GBuffer GAFilters::GetTypeName(int32_t type) {
    if (type < 0 || type > GAFilterKind::kJPX) return GBuffer();
    return GBuffer(kTypeNames[type].full);
}

bool GAFilters::IsNameOfType(const GBuffer& name, int32_t type) {
    if (type < 0 || type > GAFilterKind::kJPX) return false;
    const TypeNames& names = kTypeNames[type];
    return name == GBuffer(names.full) || (names.abbreviation && name == GBuffer(names.abbreviation));
}

bool GAFilters::IsMarkedType(int32_t type) {
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
        case 9:
            return true;
        default:
            return false;
    }
}
