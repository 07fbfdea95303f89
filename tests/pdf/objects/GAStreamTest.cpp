#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "PdfTestSupport.h"
#include "base/core/GArray.h"
#include "base/io/GFlateDecode.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GStreamUtils.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

// A Flate description over the base library's streams.
class TestFlateFilter final : public GAFilterImp {
public:
    std::unique_ptr<GInStream> CreateEncodeStream(std::unique_ptr<GInStream> source) override {
        return std::make_unique<GFlateEncode>(std::move(source), 6);
    }
    std::unique_ptr<GInStream> CreateDecodeStream(std::unique_ptr<GInStream> source) override {
        return std::make_unique<GFlateDecode>(std::move(source));
    }
    std::unique_ptr<GInStream> CreateEncodeStream(GInStream& source) override {
        return std::make_unique<GFlateEncode>(source, 6);
    }
    std::unique_ptr<GInStream> CreateDecodeStream(GInStream& source) override {
        return std::make_unique<GFlateDecode>(source);
    }
    bool IsGeneralPurpose() const override { return true; }
    int32_t GetType() const override { return GAFilterKind::kFlate; }
};

GArray<GAFilter> FlateChain() {
    GArray<GAFilter> chain;
    chain.Append(GAFilter(new TestFlateFilter));
    return chain;
}

std::string ReadAll(std::unique_ptr<GInStream> owned) {
    GBuffer out;
    GStreamUtils::ReadAll(*owned, out);
    return pdftest::Bytes(out);
}

TEST(GAStreamTest, StoresAndDecodesThroughTheChain) {
    gatest::ScopedDoc doc;
    const GBuffer plain("stream data stream data stream data");
    GADict dict(*doc, kGAInline);

    GAStream unfiltered(*doc, dict, plain, GArray<GAFilter>(), false);
    EXPECT_EQ(ReadAll(unfiltered.GetInStream(false)), pdftest::Bytes(plain));

    GAStream flate(*doc, dict, plain, FlateChain(), false);
    const std::string stored = ReadAll(flate.GetInStream(false));
    EXPECT_NE(stored, pdftest::Bytes(plain));
    EXPECT_EQ(ReadAll(flate.GetInStream(true)), pdftest::Bytes(plain));
    GBuffer data;
    flate.GetData(data);
    EXPECT_EQ(pdftest::Bytes(data), pdftest::Bytes(plain));
    EXPECT_TRUE(flate.GetDict().IsSame(dict));

    // Already encoded bytes are stored as they are.
    GAStream encoded(*doc, dict, GBuffer(stored.data(), static_cast<int>(stored.size())), FlateChain(), true);
    EXPECT_EQ(ReadAll(encoded.GetInStream(false)), stored);
    encoded.GetData(data);
    EXPECT_EQ(pdftest::Bytes(data), pdftest::Bytes(plain));
    GArray<GAFilter> filters;
    encoded.GetFilters(filters);
    ASSERT_EQ(filters.GetCount(), 1);
    EXPECT_EQ(filters[0].GetType(), 4);

    encoded.SetData(GBuffer("new"), GArray<GAFilter>(), false);
    encoded.GetData(data);
    EXPECT_EQ(pdftest::Bytes(data), "new");
}

TEST(GAStreamTest, BoundedReadsStopAtTheLimit) {
    gatest::ScopedDoc doc;
    // 1 MiB of zeros compresses to about a kilobyte.
    GBuffer plain;
    plain.SetLength(1 << 20);
    std::memset(plain.GetWritableData(), 0, static_cast<size_t>(plain.GetLength()));
    GAStream bomb(*doc, GADict(*doc, kGAInline), plain, FlateChain(), false);
    GBuffer out;
    EXPECT_EQ(testsupport::CodeOf([&] { bomb.GetData(out, 4096); }), 40290);
    EXPECT_EQ(out.GetLength(), 0);
    bomb.GetData(out, 1 << 20);
    EXPECT_EQ(out.GetLength(), 1 << 20);
}

TEST(GAStreamTest, KeepingAndTakingOverTheSource) {
    const GBuffer plain("abcabcabcabc");
    GMemoryInStream source(plain);
    GAFilter flate(new TestFlateFilter);
    {
        std::unique_ptr<GInStream> encoder(flate.CreateEncodeStreamKeepingSource(source));
        GBuffer out;
        GStreamUtils::ReadAll(*encoder, out);
        EXPECT_GT(out.GetLength(), 0);
    }
    source.Reset();
    GBuffer again;
    GStreamUtils::ReadAll(source, again);
    EXPECT_EQ(pdftest::Bytes(again), "abcabcabcabc");
    // The owning form deletes the source with itself (the sanitizer checks).
    (void)flate.CreateDecodeStream(std::make_unique<GMemoryInStream>(new GBuffer(plain)));
}

TEST(GAStreamTest, ConversionAndDisplayNames) {
    gatest::ScopedDoc doc;
    EXPECT_THROW(GAStream(GADict(*doc, kGAInline)), GAExWrongObjectType);
    EXPECT_EQ(GAFilterDisplayNameId(0), 1000501);
    EXPECT_EQ(GAFilterDisplayNameId(4), 1000505);
    EXPECT_EQ(GAFilterDisplayNameId(9), 1000510);
    EXPECT_EQ(GAFilterDisplayNameId(10), 1000510);
    EXPECT_EQ(GAFilterDisplayNameId(-1), 1000510);
    GAFilter empty;
    EXPECT_FALSE(empty.IsValid());
    GAFilter flate(new TestFlateFilter);
    GAFilter copy = flate;
    EXPECT_EQ(copy.GetImp(), flate.GetImp());
    EXPECT_TRUE(copy.IsGeneralFilter());
    EXPECT_EQ(copy.GetImp()->AsCCITTFax(), nullptr);
    GADict params(*doc, kGAInline);
    params.Put("K", GANumber(*doc, kGAInline, 1));
    copy.WriteDecodeParameters(params);
    EXPECT_EQ(params.GetCount(), 0);
}

}  // namespace
