#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GMaybeOwned.h"
#include "pdf/filters/GJPXImageInfo.h"
#include "pdf/objects/GAFilter.h"

class GADict;
class GBuffer;
class GName;
class GInStream;

// The streams one filter step can need.
enum class GAStreamKind : int32_t {
    kHexDecode,
    kHexEncode,
    kASCII85Decode,
    kASCII85Encode,
    kRunLengthDecode,
    kRunLengthEncode,
    kLZWDecode,
    kLZWEncode,
    kFlateDecode,
    kFlateEncode,
    kTIFFPred2Decode,
    kTIFFPred2Encode,
    kPNGDecode,
    kPNGNoneEncode,
    kPNGSubEncode,
    kPNGUpEncode,
    kPNGAvgEncode,
    kPNGPaethEncode,
    kCCITTDecode,
    kCCITTEncode,
    kJBIG2Decode,
    kDCTDecode,
    kDCTEncode,
    kJPXDecode,
    kJPXEncode,
};

// What the stream of one step is made with; each kind reads its own fields.
struct GAStreamSettings {
    // Predictors and bit layouts.
    int32_t columns = 1;
    int32_t colors = 1;
    int32_t bitsPerComponent = 8;
    // LZW.
    bool earlyChange = true;
    // Flate encoding.
    int32_t level = 6;
    // CCITT fax.
    int32_t k = 0;
    bool endOfLine = false;
    bool encodedByteAlign = false;
    int32_t rows = 0;
    bool endOfBlock = true;
    bool blackIs1 = false;
    int32_t damagedRowsBeforeError = 0;
    // DCT.
    int32_t colorTransform = -1;
    int32_t quality = 95;
    // JBIG2 globals, borrowed (may be null).
    GInStream* globals = nullptr;
    // JPX encoding.
    GJPXImageInfoRef image;
    double jpxQuality = 1.0;
    bool lossless = true;
};

// The defaults of descriptions made from stream dictionaries.
struct GAFilterDefaults {
    int32_t dctQuality = 95;
    bool jpxLossless = true;
    double jpxQuality = 1.0;
};

// Reads and writes the filter chains of stream dictionaries, wraps streams
// in the streams of a chain, and makes the stream of each filter step.
// One process-wide instance serves the filter descriptions.
class GADocFactory {
public:
    // Which entries describe the chain: a stream's own (Filter and
    // DecodeParms, or FFilter and FDecodeParms when the data is external),
    // or an inline image's (F and DP allowed).
    enum class DictKind : int32_t { kStream, kInlineImage };

    GADocFactory();
    virtual ~GADocFactory();
    GADocFactory(const GADocFactory&) = delete;
    GADocFactory& operator=(const GADocFactory&) = delete;

    // The stream of one step over source (taken over when owned, also when
    // this throws). This factory makes the ASCIIHex, ASCII85, RunLength,
    // LZW, Flate, predictor, CCITT fax, JBIG2, DCT and JPX decoding streams
    // and the ASCIIHex, ASCII85, RunLength, LZW, Flate, predictor, CCITT fax,
    // DCT and JPX encoders; other kinds throw GASimpleException 1000130 until a
    // factory that has them is installed. An owning JBIG2 decoder owns a
    // clone of the globals stream.
    virtual std::unique_ptr<GInStream> MakeStream(GAStreamKind kind, GMaybeOwned<GInStream> source,
                                                  const GAStreamSettings& settings);

    // Replaces out by the chain the dictionary names, in decoding order.
    // The kind follows the dictionary's storage (in memory: inline image).
    void ReadFilters(const GADict& dict, GArray<GAFilter>& out);
    void ReadFilters(const GADict& dict, GArray<GAFilter>& out, DictKind kind);
    // Makes the entries describe a chain given in encoding order; written in
    // decoding order.
    void WriteFilters(GADict& dict, const GArray<GAFilter>& encodingOrder);
    void WriteFilters(GADict& dict, const GArray<GAFilter>& encodingOrder, DictKind kind);
    void WriteInlineFilters(GADict& dict, const GArray<GAFilter>& decodingOrder);
    void WriteExternalFilters(GADict& dict, const GArray<GAFilter>& decodingOrder);

    // source wrapped in each filter's decoding (encoding) stream in list
    // order; the result owns the chain (an owned source with it). An empty
    // list answers the owned source itself, or a clone of a borrowed one.
    static std::unique_ptr<GInStream> ChainDecodeFilters(std::unique_ptr<GInStream> owned,
                                                         const GArray<GAFilter>& filters);
    static std::unique_ptr<GInStream> ChainDecodeFilters(GInStream& borrowed,
                                                         const GArray<GAFilter>& filters);
    static std::unique_ptr<GInStream> ChainEncodeFilters(std::unique_ptr<GInStream> owned,
                                                         const GArray<GAFilter>& filters);
    static std::unique_ptr<GInStream> ChainEncodeFilters(GInStream& borrowed,
                                                         const GArray<GAFilter>& filters);

    void SetFilterDefaults(const GAFilterDefaults& d) { *defaults = d; }
    const GAFilterDefaults& GetFilterDefaults() const { return *defaults; }

    // The installed factory, or a built-in one.
    static GADocFactory& GetInstance();
    // Installs a factory (deleting the one installed before); null returns
    // to the built-in one.
    static void SetInstance(std::unique_ptr<GADocFactory> factory);

private:
    void AddFilter(const GBuffer& name, const GADict* params, const GADict& dict, GArray<GAFilter>& out);
    void WriteCommon(GADict& dict, const GArray<GAFilter>& filters, const GName& filterKey,
                     const GName& paramsKey, bool inlineImage);

    std::unique_ptr<GAFilterDefaults> defaults;
};
