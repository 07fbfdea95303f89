// The image filters through the filter descriptions and chains: each
// encodes under Flate and decodes back, whoever owns the sources.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GAFilterImps.h"

namespace {

std::string RoundTrip(const GAFilter& filter, const std::string& raw) {
    // Encoding order: the image filter first, then Flate over it.
    GArray<GAFilter> encoding;
    encoding.Append(filter);
    encoding.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    GBuffer plain(raw.data(), static_cast<int>(raw.size()));
    GMemoryInStream source(plain);
    std::unique_ptr<GInStream> encoder(GADocFactory::ChainEncodeFilters(source, encoding));
    GBuffer coded;
    GStreamUtils::ReadAll(*encoder, coded);
    GArray<GAFilter> decoding;
    decoding.Append(encoding[1]);
    decoding.Append(encoding[0]);
    std::unique_ptr<GInStream> decoder(
        GADocFactory::ChainDecodeFilters(std::make_unique<GMemoryInStream>(coded), decoding));
    GBuffer back;
    GStreamUtils::ReadAll(*decoder, back);
    return std::string(back.GetData(), size_t(back.GetLength()));
}

TEST(ImageFilterChain, EncodeAndDecodeThroughTheFactory) {
    const int w = 64, h = 24;
    std::string grey, bits;
    for (int i = 0; i < w * h; ++i) grey += static_cast<char>(40 + i % w + i / w);
    for (int i = 0; i < w / 8 * h; ++i) bits += static_cast<char>(i % 3 ? 0xFF : 0x0F);
    // CCITT, lossless JPX: the same bytes; DCT: close.
    EXPECT_TRUE(RoundTrip(GAFilters::MakeCCITTFax(-1, false, false, w, h, true, false, 0), bits) == bits);
    EXPECT_TRUE(RoundTrip(GAFilters::MakeCCITTFax(2, true, true, w, 0, true, true, 0), bits) == bits);
    EXPECT_TRUE(RoundTrip(GAFilters::MakeJPX(w, h, 1, 8, true, 1.0), grey) == grey);
    const std::string jpeg = RoundTrip(GAFilters::MakeDCT(-1, w, h, 1, 95), grey);
    ASSERT_EQ(jpeg.size(), grey.size());
    for (size_t i = 0; i < grey.size(); ++i) ASSERT_LE(std::abs(uint8_t(jpeg[i]) - uint8_t(grey[i])), 6) << i;
}

}  // namespace
