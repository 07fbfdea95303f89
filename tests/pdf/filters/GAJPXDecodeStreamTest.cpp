#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../filters/JPXTestEncoder.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GAJPXDecodeStream.h"

namespace {

TEST(GANativeJPXDecodeStream, ForwardsToTheDecoderAndDescribesTheImage) {
    jpxtest::Image spec;
    spec.width = 5;
    spec.height = 6;
    spec.tileHeight = 2;
    spec.jp2 = true;
    std::string coded = jpxtest::Encode(spec);
    GBuffer data(coded.data(), static_cast<int>(coded.size()));
    // The owning form deletes its source with itself.
    GANativeJPXDecodeStream stream(std::make_unique<GMemoryInStream>(data));
    GJPXImageInfoRef info = stream.GetImageInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 5);
    EXPECT_EQ(info->GetColorSpaceCode(), GJPXImageInfo::kGray);
    GBuffer out;
    ASSERT_EQ(stream.Read(out, 12), 12);
    std::unique_ptr<GInStream> clone(stream.Clone());
    GBuffer rest, cloneRest;
    EXPECT_EQ(stream.Read(rest, 100), 18);
    EXPECT_EQ(clone->Read(cloneRest, 100), 18);
    EXPECT_EQ(rest, cloneRest);
    EXPECT_EQ(stream.Read(rest, 100), -1);
    stream.Reset();
    GBuffer again;
    EXPECT_EQ(stream.Read(again, 12), 12);
    EXPECT_EQ(again, out);

    GMemoryInStream borrowed(data);
    GANativeJPXDecodeStream keeping(borrowed);
    GBuffer all;
    EXPECT_EQ(keeping.Read(all, 1000), 30);
}

}  // namespace
