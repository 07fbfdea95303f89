#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/core/GBuffer.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GAFilters.h"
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
