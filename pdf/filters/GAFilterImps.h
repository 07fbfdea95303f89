#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/core/GBuffer.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"

class GInStream;

// The descriptions of the standard filters. Each makes its streams through
// the process-wide GADocFactory; the owned forms take the source over, also
// when making the stream fails.
class GAFilterImpBase : public GAFilterImp {
public:
    std::unique_ptr<GInStream> CreateEncodeStream(std::unique_ptr<GInStream> source) override;
    std::unique_ptr<GInStream> CreateDecodeStream(std::unique_ptr<GInStream> source) override;
    std::unique_ptr<GInStream> CreateEncodeStream(GInStream& source) override;
    std::unique_ptr<GInStream> CreateDecodeStream(GInStream& source) override;
    bool IsGeneralPurpose() const override { return false; }

protected:
    virtual std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) = 0;
    virtual std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) = 0;
};

class GAASCIIHexFilterImp final : public GAFilterImpBase {
public:
    bool IsGeneralPurpose() const override { return true; }
    int32_t GetType() const override { return GAFilterKind::kASCIIHex; }
    GAASCIIHexFilterImp* AsASCIIHex() override { return this; }

protected:
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;
};

class GAASCII85FilterImp final : public GAFilterImpBase {
public:
    bool IsGeneralPurpose() const override { return true; }
    int32_t GetType() const override { return GAFilterKind::kASCII85; }
    GAASCII85FilterImp* AsASCII85() override { return this; }

protected:
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;
};

class GARunLengthFilterImp final : public GAFilterImpBase {
public:
    int32_t GetType() const override { return GAFilterKind::kRunLength; }
    GARunLengthFilterImp* AsRunLength() override { return this; }

protected:
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;
};

// A filter name no kind matches, or a Filter value that names none. Every
// stream request fails with GASimpleException 1000130 (the owned source
// deleted first); its name and parameters are kept to be written back.
class GAUnknownFilterImp final : public GAFilterImpBase {
public:
    GAUnknownFilterImp() = default;
    GAUnknownFilterImp(const GBuffer& name, const GADict& params) : name(name), params(params) {}
    int32_t GetType() const override { return GAFilterKind::kUnknown; }
    void WriteParameters(GADict& out) const override;
    const GBuffer& GetName() const { return name; }

protected:
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;

private:
    GBuffer name;
    GADict params;
};

class GACCITTFilterImp final : public GAFilterImpBase {
public:
    GACCITTFilterImp() = default;
    int32_t GetType() const override { return GAFilterKind::kCCITTFax; }
    void WriteParameters(GADict& out) const override;
    void ReadParameters(const GADict& in) override;
    GACCITTFilterImp* AsCCITTFax() override { return this; }

    int32_t k = 0;
    bool endOfLine = false;
    bool encodedByteAlign = false;
    int32_t columns = 1728;
    int32_t rows = 0;
    bool endOfBlock = true;
    bool blackIs1 = false;
    int32_t damagedRowsBeforeError = 0;

protected:
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;

private:
    GAStreamSettings Settings() const;
};

class GADCTFilterImp final : public GAFilterImpBase {
public:
    int32_t GetType() const override { return GAFilterKind::kDCT; }
    void WriteParameters(GADict& out) const override;
    void WriteEncodeParameters(GADict& out) const override;
    void ReadParameters(const GADict& in) override;
    GADCTFilterImp* AsDCT() override { return this; }

    int32_t decodeTransform = -1;
    int32_t encodeTransform = -1;
    int32_t colors = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t quality = 95;

protected:
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;
};

// Flate and LZW share the predictor fields.
class GAPredictorFilterImp : public GAFilterImpBase {
public:
    bool IsGeneralPurpose() const override { return true; }
    void WriteParameters(GADict& out) const override;
    void ReadParameters(const GADict& in) override;

    int32_t predictor = 1;
    int32_t colors = 1;
    int32_t bitsPerComponent = 8;
    int32_t columns = 1;

protected:
    // Decoding: the predictor stream over the plain decoder; encoding: the
    // plain encoder over the predictor stream. A predictor other than 1, 2
    // and 10 to 15, or row parameters out of range, throw
    // GSimpleException 2452 (2462 encoding) with the source deleted.
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    virtual GAStreamKind DecoderKind() const = 0;
    virtual GAStreamKind EncoderKind() const = 0;
    virtual GAStreamSettings CoderSettings() const;
    void CheckRows(int32_t code) const;
};

class GAFlateFilterImp final : public GAPredictorFilterImp {
public:
    int32_t GetType() const override { return GAFilterKind::kFlate; }
    GAFlateFilterImp* AsFlate() override { return this; }

protected:
    GAStreamKind DecoderKind() const override { return GAStreamKind::kFlateDecode; }
    GAStreamKind EncoderKind() const override { return GAStreamKind::kFlateEncode; }
};

class GALZWFilterImp final : public GAPredictorFilterImp {
public:
    int32_t GetType() const override { return GAFilterKind::kLZW; }
    void WriteParameters(GADict& out) const override;
    void ReadParameters(const GADict& in) override;
    GALZWFilterImp* AsLZW() override { return this; }

    int32_t earlyChange = 1;

protected:
    GAStreamKind DecoderKind() const override { return GAStreamKind::kLZWDecode; }
    GAStreamKind EncoderKind() const override { return GAStreamKind::kLZWEncode; }
    GAStreamSettings CoderSettings() const override;
};

class GAJBIG2FilterImp final : public GAFilterImpBase {
public:
    int32_t GetType() const override { return GAFilterKind::kJBIG2; }
    void WriteParameters(GADict& out) const override;
    void ReadParameters(const GADict& in) override;
    virtual GAJBIG2FilterImp* AsJBIG2() { return this; }

    // The decoded global segments, owned; null without JBIG2Globals.
    std::unique_ptr<GInStream> globals;

protected:
    // There is no JBIG2 encoder: encoding gives Flate data.
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;
};

class GAJPXFilterImp final : public GAFilterImpBase {
public:
    int32_t GetType() const override { return GAFilterKind::kJPX; }
    void WriteEncodeParameters(GADict& out) const override;
    GAJPXFilterImp* AsJPX() override { return this; }

    int32_t width = 0;
    int32_t height = 0;
    int32_t colors = 1;
    int32_t bitsPerComponent = 8;
    int32_t colorSpaceCode = -1;
    GBuffer iccProfile;
    double quality = 0.5;
    bool lossless = false;

protected:
    std::unique_ptr<GInStream> Encode(GMaybeOwned<GInStream> source) override;
    // Takes the image's geometry and colour space from the new stream, so
    // the description re-encodes it losslessly as it was.
    std::unique_ptr<GInStream> Decode(GMaybeOwned<GInStream> source) override;
};

// Makers and name rules of the filter descriptions.
struct GAFilters {
    static GAFilter MakeASCIIHex();
    static GAFilter MakeASCII85();
    static GAFilter MakeRunLength();
    static GAFilter MakeJBIG2();
    static GAFilter MakeJBIG2(const GADict& params);
    // Note the order: columns second.
    static GAFilter MakeFlate(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent);
    static GAFilter MakeFlate(const GADict& params);
    // Note the order: columns fourth.
    static GAFilter MakeLZW(int32_t predictor, int32_t colors, int32_t bitsPerComponent, int32_t columns,
                            int32_t earlyChange);
    static GAFilter MakeLZW(const GADict& params);
    static GAFilter MakeCCITTFax(int32_t k, bool endOfLine, bool encodedByteAlign, int32_t columns,
                                 int32_t rows, bool endOfBlock, bool blackIs1,
                                 int32_t damagedRowsBeforeError);
    static GAFilter MakeCCITTFax(const GADict& params);
    // The colour transform goes to decoding and encoding alike.
    static GAFilter MakeDCT(int32_t colorTransform, int32_t columns, int32_t rows, int32_t colors,
                            int32_t quality);
    static GAFilter MakeJPX(int32_t width, int32_t height, int32_t colors, int32_t bitsPerComponent,
                            bool lossless, double quality);
    static GAFilter MakeJPX();
    static GAFilter MakeUnknown(const GBuffer& name, const GADict& params);

    // The kind of a name by its first bytes (9 for an empty name).
    static int32_t GetTypeFromName(const GBuffer& name);
    // The name written for kinds 0 to 8; empty otherwise.
    static GBuffer GetTypeName(int32_t type);
    // The names a writer keeps for a kind: the full name or its standard
    // abbreviation.
    static bool IsNameOfType(const GBuffer& name, int32_t type);
    static bool IsMarkedType(int32_t type);
};
