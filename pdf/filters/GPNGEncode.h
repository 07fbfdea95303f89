#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"

// Applies one PNG row filter to every row of its source: each row comes out
// as its filter type byte followed by the filtered row. The five classes
// below fix the type (predictors 10 to 14). The decode parameters are checked
// at construction (GSimpleException 2452). Reset starts over from the source's
// start; a clone continues where this stream stands.
class GPNGEncode : public GInStream {
public:
    ~GPNGEncode() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    void Reset() override;

    int GetType() const { return type; }

protected:
    GPNGEncode(GMaybeOwned<GInStream> source, int type, int32_t columns, int32_t colors,
               int32_t bitsPerComponent);
    GPNGEncode(const GPNGEncode& other, std::unique_ptr<GInStream> sourceClone);

private:
    void FilterRow(int32_t count, GBuffer& out);

    GMaybeOwned<GInStream> source;
    int type;
    int32_t rowLength;
    int32_t bpp;
    GBuffer pending;
    GBuffer row;
    // The previous raw row, bpp zero bytes in front (the left of pixel 0).
    GBuffer prior;
    bool ended;
};

#define VANDREL_PNG_ENCODER(Name, Type)                                                                     \
    class Name : public GPNGEncode {                                                                        \
    public:                                                                                                 \
        Name(GInStream& source, int32_t columns, int32_t colors, int32_t bitsPerComponent)                  \
            : GPNGEncode(GMaybeOwned<GInStream>(source), Type, columns, colors, bitsPerComponent) {}        \
        Name(std::unique_ptr<GInStream> adopted, int32_t columns, int32_t colors, int32_t bitsPerComponent) \
            : GPNGEncode(GMaybeOwned<GInStream>(std::move(adopted)), Type, columns, colors,                 \
                         bitsPerComponent) {}                                                               \
    };

VANDREL_PNG_ENCODER(GPNGNoneEncode, 0)
VANDREL_PNG_ENCODER(GPNGSubEncode, 1)
VANDREL_PNG_ENCODER(GPNGUpEncode, 2)
VANDREL_PNG_ENCODER(GPNGAvgEncode, 3)
VANDREL_PNG_ENCODER(GPNGPaethEncode, 4)

#undef VANDREL_PNG_ENCODER
