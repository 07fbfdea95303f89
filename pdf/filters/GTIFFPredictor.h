#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// TIFF predictor 2 (horizontal differencing) over the rows of its source:
// every sample but the first Colors of a row is stored as its difference to
// the same component of the pixel to its left, modulo 2^BitsPerComponent,
// at every depth (1, 2, 4, 8 and 16 bits). The decoder restores the samples,
// the encoder makes the differences; either way the fill bits of a row's
// last byte after its Columns x Colors samples come out 0 (as qpdf decodes
// them), and an odd byte at the end of a short 16-bit row passes. The
// decode parameters are checked at construction (GSimpleException 2452). A
// short last row is transformed as far as it goes. Reset starts over from the
// source's start; a clone continues where this stream stands.
class GTIFFPredictor : public GInStream {
public:
    ~GTIFFPredictor() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // Undoes (decode) or applies the differencing on one row of count bytes
    // in place.
    static void Transform(uint8_t* row, int32_t count, int32_t samples, int32_t colors, int32_t bits,
                          bool decode);

protected:
    GTIFFPredictor(GMaybeOwned<GInStream> source, bool decode, int32_t columns, int32_t colors,
                   int32_t bitsPerComponent);
    GTIFFPredictor(const GTIFFPredictor& other, std::unique_ptr<GInStream> sourceClone);

private:
    GMaybeOwned<GInStream> source;
    bool decode;
    int32_t rowLength;
    int32_t samples;
    int32_t colors;
    int32_t bits;
    GBuffer pending;
    GBuffer row;
    bool ended = false;
};

class GTIFFPred2Decode : public GTIFFPredictor {
public:
    GTIFFPred2Decode(GInStream& source, int32_t columns, int32_t colors, int32_t bitsPerComponent)
        : GTIFFPredictor(GMaybeOwned<GInStream>(source), true, columns, colors, bitsPerComponent) {}
    GTIFFPred2Decode(std::unique_ptr<GInStream> adopted, int32_t columns, int32_t colors,
                     int32_t bitsPerComponent)
        : GTIFFPredictor(GMaybeOwned<GInStream>(std::move(adopted)), true, columns, colors,
                         bitsPerComponent) {}
};

class GTIFFPred2Encode : public GTIFFPredictor {
public:
    GTIFFPred2Encode(GInStream& source, int32_t columns, int32_t colors, int32_t bitsPerComponent)
        : GTIFFPredictor(GMaybeOwned<GInStream>(source), false, columns, colors, bitsPerComponent) {}
    GTIFFPred2Encode(std::unique_ptr<GInStream> adopted, int32_t columns, int32_t colors,
                     int32_t bitsPerComponent)
        : GTIFFPredictor(GMaybeOwned<GInStream>(std::move(adopted)), false, columns, colors,
                         bitsPerComponent) {}
};
