#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Undoes the PNG row filters (predictors 10 to 15): every row starts with its
// filter type, None, Sub, Up, Average or Paeth. The decode parameters are
// checked at construction (GSimpleException 2452); a type above 4 throws
// 2457. A short last row is decoded over the bytes it has.
class GPNGOptiDecode : public GInStream {
public:
    GPNGOptiDecode(GInStream& source, int32_t columns, int32_t colors, int32_t bitsPerComponent);
    GPNGOptiDecode(std::unique_ptr<GInStream> adopted, int32_t columns, int32_t colors,
                   int32_t bitsPerComponent);
    ~GPNGOptiDecode() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    // Undoes filter type on row (count bytes) in place, with the row before
    // it (prior, at least count bytes) and bpp bytes per pixel.
    static void Unfilter(int type, uint8_t* row, const uint8_t* prior, int32_t count, int32_t bpp);
    static int Paeth(int a, int b, int c);

private:
    GPNGOptiDecode(const GPNGOptiDecode& other, std::unique_ptr<GInStream> sourceClone);
    void Init(int32_t columns, int32_t colors, int32_t bitsPerComponent);
    // Reads ahead until a whole row (type byte and row) is held, or the
    // source ends; false when nothing is left.
    bool FillRow();

    GMaybeOwned<GInStream> source;
    int32_t rowLength;
    int32_t bpp;
    GBuffer pending;
    GBuffer prior;
    // Source bytes read ahead of the rows decoded, from rawAt on: the source
    // is read in large pieces, not a row at a time.
    GBuffer raw;
    int32_t rawAt = 0;
    bool sourceEnded = false;
};
