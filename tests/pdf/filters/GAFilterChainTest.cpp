#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../objects/ObjectBuilderTest.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/filters/GATypedFilters.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAProcessingStrategy.h"
#include "pdf/objects/GAVisitor.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

using Kind = GADocFactory::DictKind;

class FilterChainTest : public gatest::ObjectBuilderTest {
protected:
    std::string Print(const GAObject& o) {
        GBuffer out;
        GAInlineGenerator g(out);
        GADeepProcessingStrategy s;
        o.Accept(g, s);
        return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
    }
    GArray<GAFilter> Read(const GADict& d, Kind kind = Kind::kStream) {
        GArray<GAFilter> list;
        list.Append(GAFilters::MakeASCII85());  // replaced by the read
        GADocFactory::GetInstance().ReadFilters(d, list, kind);
        return list;
    }
    static std::string Types(const GArray<GAFilter>& list) {
        std::string s;
        for (const GAFilter& f : list) s += std::to_string(f.GetType());
        return s;
    }
};

TEST_F(FilterChainTest, NamesGiveTypesByTheirFirstBytes) {
    struct Case {
        const char* name;
        int32_t type;
    } cases[] = {{"AHx", 0},         {"ASCIIHexDecode", 0}, {"A85", 1}, {"ASCII85Decode", 1},
                 {"Abc", 1},         {"ASCIIHx", 0},        {"CCF", 2}, {"DCT", 3},
                 {"Fl", 4},          {"FooBar", 4},         {"LZW", 5}, {"RL", 6},
                 {"JBIG2Decode", 7}, {"JPXDecode", 8},      {"JZ", 9},  {"", 9},
                 {"XYZ", 9}};
    for (const Case& c : cases) EXPECT_EQ(GAFilters::GetTypeFromName(GBuffer(c.name)), c.type) << c.name;
    EXPECT_EQ(GAFilters::GetTypeName(4), GBuffer("FlateDecode"));
    EXPECT_EQ(GAFilters::GetTypeName(9), GBuffer());
    EXPECT_TRUE(GAFilters::IsMarkedType(4));
    EXPECT_FALSE(GAFilters::IsMarkedType(0));
    EXPECT_FALSE(GAFilters::IsMarkedType(10));
}

TEST_F(FilterChainTest, ReadsTheChainsOfTheExamples) {
    GADict two = Dict({{"Filter", Array({Name("FlateDecode"), Name("DCTDecode")})},
                       {"DecodeParms", Array({GANull(), Dict({{"ColorTransform", Number(0)}})})},
                       {"Width", Number(8)},
                       {"H", Number(4)},
                       {"ColorSpace", Name("DeviceRGB")}});
    GArray<GAFilter> list = Read(two);
    ASSERT_EQ(Types(list), "43");
    auto* dct = list[1].GetImp()->AsDCT();
    EXPECT_EQ(dct->decodeTransform, 0);
    EXPECT_EQ(dct->encodeTransform, -1);
    EXPECT_EQ(dct->columns, 8);
    EXPECT_EQ(dct->rows, 4);
    EXPECT_EQ(dct->colors, 3);
    EXPECT_EQ(dct->quality, 95);

    list = Read(Dict({{"Filter", Name("FlateDecode")},
                      {"DecodeParms", Array({Dict({{"Predictor", Number(12)}, {"Columns", Number(4)}})})}}));
    ASSERT_EQ(Types(list), "4");
    EXPECT_EQ(list[0].GetImp()->AsFlate()->predictor, 12);
    EXPECT_EQ(list[0].GetImp()->AsFlate()->columns, 4);

    list = Read(Dict({{"Filter", Array({Name("Crypt"), Name("FlateDecode")})},
                      {"DecodeParms", Array({Dict({{"Name", Name("Identity")}}), GANull()})}}));
    EXPECT_EQ(Types(list), "4");
    EXPECT_EQ(testsupport::CodeOf([&] {
                  Read(Dict({{"Filter", Array({Name("Crypt")})},
                             {"DecodeParms", Array({Dict({{"Name", Name("StdCF")}})})}}));
              }),
              1000119);

    // A value that is no name stands for a filter that cannot be undone.
    list = Read(Dict({{"Filter", Array({Name("FlateDecode"), Number(5), Name("LZWDecode")})},
                      {"DecodeParms", Array({GANull(), GANull(), Dict({{"EarlyChange", Number(0)}})})}}));
    ASSERT_EQ(Types(list), "495");
    EXPECT_EQ(list[2].GetImp()->AsLZW()->earlyChange, 0);
    EXPECT_EQ(Types(Read(Dict({{"Filter", Number(3)}}))), "9");
    EXPECT_EQ(Types(Read(Dict({{"Filter", Name("JZip")}}))), "9");
    EXPECT_EQ(Types(Read(Dict({}))), "");

    // External data: FFilter names the chain.
    EXPECT_EQ(Types(Read(Dict(
                  {{"F", GAString(*doc, GBuffer("data.bin"), kGAInline)}, {"Filter", Name("FlateDecode")}}))),
              "");
    EXPECT_EQ(
        Types(Read(Dict({{"F", GAString(*doc, GBuffer("data.bin"), kGAInline)}, {"FFilter", Name("AHx")}}))),
        "0");
    // Inline images: F and DP.
    list = Read(Dict({{"F", Name("AHx")}}), Kind::kInlineImage);
    EXPECT_EQ(Types(list), "0");
    list = Read(Dict({{"F", Name("Fl")}, {"DP", Dict({{"Predictor", Number(2)}})}}), Kind::kInlineImage);
    ASSERT_EQ(Types(list), "4");
    EXPECT_EQ(list[0].GetImp()->AsFlate()->predictor, 2);

    // Wrong shapes.
    EXPECT_EQ(testsupport::CodeOf([&] {
                  Read(Dict({{"Filter", Name("DCT")}, {"Width", Name("x")}}));
              }),
              1000000);
    EXPECT_EQ(testsupport::CodeOf([&] {
                  Read(Dict({{"Filter", Array({Name("Fl")})}, {"DecodeParms", Number(1)}}));
              }),
              1000000);
    EXPECT_EQ(testsupport::CodeOf([&] {
                  Read(Dict({{"Filter", Name("Fl")}, {"DecodeParms", Array({Number(1)})}}));
              }),
              1000000);
}

TEST_F(FilterChainTest, DescriptionsWriteOnlyWhatDiffersFromTheDefaults) {
    struct Case {
        GAFilter filter;
        std::string printed;
    } cases[] = {
        {GAFilters::MakeFlate(1, 5, 1, 8), "<< >>\n"},
        {GAFilters::MakeFlate(12, 5, 1, 8), "<< /Predictor 12\n/Columns 5\n>>\n"},
        {GAFilters::MakeLZW(1, 1, 8, 1, 0), "<< /EarlyChange 0\n>>\n"},
        {GAFilters::MakeRunLength(), "<< >>\n"},
        {GAFilters::MakeDCT(-1, 8, 8, 3, 95), "<< >>\n"},
        {GAFilters::MakeDCT(1, 8, 8, 3, 95), "<< /ColorTransform 1\n>>\n"},
        {GAFilters::MakeCCITTFax(0, false, false, 1728, 0, true, false, 0), "<< >>\n"},
        {GAFilters::MakeCCITTFax(-1, false, false, 1728, 0, false, false, 0), ""},
    };
    for (const Case& c : cases) {
        GADict params = Dict({{"Stale", Number(1)}});
        c.filter.WriteDecodeParameters(params);
        if (!c.printed.empty()) {
            EXPECT_EQ(Print(params), c.printed);
        } else {
            EXPECT_EQ(params.GetCount(), 2);
            EXPECT_EQ(GANumber(params.Get(GName("K"))).GetInt(), -1);
            EXPECT_FALSE(GABool(params.Get(GName("EndOfBlock"))).GetValue());
        }
    }
    // A CCITT dictionary with a boolean Columns keeps 1728.
    GACCITTFilter ccitt(GAFilters::MakeCCITTFax(Dict({{"Columns", GABool(*doc, true, kGAInline)}})));
    EXPECT_EQ(ccitt.GetColumns(), 1728);
    EXPECT_TRUE(ccitt.GetEndOfBlock());
    // A ColorTransform of 2 leaves the decoding transform alone.
    GAFilter dct = GAFilters::MakeDCT(-1, 1, 1, 1, 95);
    dct.ReadParameters(Dict({{"ColorTransform", Number(2)}}));
    EXPECT_EQ(dct.GetImp()->AsDCT()->decodeTransform, -1);

    // Quality to QFactor.
    for (auto [quality, factor] :
         {std::pair{0, 50.0}, {1, 50.0}, {25, 2.0}, {50, 1.0}, {95, 0.1}, {100, 0.1}}) {
        GADict out(*doc, kGAInline);
        GAFilters::MakeDCT(-1, 2, 2, 1, quality).WriteEncodeParameters(out);
        EXPECT_NEAR(GANumber(out.Get(GName("QFactor"))).GetValue(), factor, 1e-9) << quality;
    }
    GADict jpx(*doc, kGAInline);
    GAFilters::MakeJPX(4, 4, 3, 8, false, 0.01).WriteEncodeParameters(jpx);
    EXPECT_EQ(GANumber(jpx.Get(GName("Quality"))).GetInt(), 1);
    EXPECT_EQ(GANumber(GAArray(jpx.Get(GName("ColorSpace"))).GetDict(0).Get(GName("Method"))).GetInt(), 16);
}

TEST_F(FilterChainTest, WritesChainsInDecodingOrderKeepingFittingNames) {
    GADocFactory& factory = GADocFactory::GetInstance();
    auto write = [&](GADict d, std::initializer_list<GAFilter> encoding, Kind kind = Kind::kStream) {
        GArray<GAFilter> list;
        for (const GAFilter& f : encoding) list.Append(f);
        factory.WriteFilters(d, list, kind);
        return Print(d);
    };
    EXPECT_EQ(write(Dict({}), {GAFilters::MakeFlate(1, 1, 1, 8), GAFilters::MakeASCII85()}),
              "<< /Filter [ /ASCII85Decode\n/FlateDecode\n]\n>>\n");
    EXPECT_EQ(write(Dict({{"Filter", Name("Fl")}}), {GAFilters::MakeFlate(1, 1, 1, 8)}),
              "<< /Filter /Fl\n>>\n");
    EXPECT_EQ(write(Dict({{"Filter", Name("Fl")}}), {GAFilters::MakeLZW(1, 1, 8, 1, 1)}),
              "<< /Filter /LZWDecode\n>>\n");
    // Only exact names or the standard abbreviation stay.
    EXPECT_EQ(write(Dict({{"Filter", Name("FooBar")}}), {GAFilters::MakeFlate(1, 1, 1, 8)}),
              "<< /Filter /FlateDecode\n>>\n");
    EXPECT_EQ(
        write(Dict({{"Filter", Array({Name("FlateDecode")})}}),
              {GAFilters::MakeRunLength(), GAFilters::MakeASCIIHex(), GAFilters::MakeFlate(1, 1, 1, 8)}),
        "<< /Filter [ /FlateDecode\n/ASCIIHexDecode\n/RunLengthDecode\n]\n>>\n");
    // Default parameters remove DecodeParms; others go beside their filter.
    EXPECT_EQ(write(Dict({{"DecodeParms", Dict({{"Predictor", Number(2)}})}, {"DP", Number(1)}}),
                    {GAFilters::MakeFlate(1, 1, 1, 8)}),
              "<< /Filter /FlateDecode\n>>\n");
    const std::string two = write(Dict({}), {GAFilters::MakeFlate(12, 3, 1, 8), GAFilters::MakeASCIIHex()});
    EXPECT_EQ(two,
              "<< /Filter [ /ASCIIHexDecode\n/FlateDecode\n]\n/DecodeParms [ null\n<< /Predictor "
              "12\n/Columns 3\n>>\n]\n>>\n")
        << two;
    // No filters at all.
    EXPECT_EQ(write(Dict({{"Filter", Name("Fl")}, {"DecodeParms", Dict({})}}), {}), "<< >>\n");
    // JBIG2 is written as the Flate it encodes to.
    EXPECT_EQ(write(Dict({}), {GAFilters::MakeJBIG2()}), "<< /Filter /FlateDecode\n>>\n");

    // External data: FFilter and FDecodeParms.
    GADict external = Dict({{"F", GAString(*doc, GBuffer("x"), kGAInline)}});
    GArray<GAFilter> one;
    one.Append(GAFilters::MakeLZW(1, 1, 8, 1, 0));
    factory.WriteFilters(external, one, Kind::kStream);
    EXPECT_EQ(GAName(external.Get(GName("FFilter"))).GetBytes(), GBuffer("LZWDecode"));
    EXPECT_TRUE(external.Has(GName("FDecodeParms")));
    EXPECT_FALSE(external.Has(GName("Filter")));

    // Inline images keep an abbreviation under F, drop DP.
    EXPECT_EQ(
        write(Dict({{"F", Name("AHx")}, {"DP", Number(1)}}), {GAFilters::MakeASCIIHex()}, Kind::kInlineImage),
        "<< /Filter /AHx\n>>\n");
    EXPECT_EQ(write(Dict({{"F", Name("AHx")}, {"DecodeParms", Dict({})}}), {}, Kind::kInlineImage),
              "<< >>\n");

    // An unknown filter writes back the name and parameters it was read with.
    GArray<GAFilter> read =
        Read(Dict({{"Filter", Name("XFilter")}, {"DecodeParms", Dict({{"Q", Number(3)}})}}));
    ASSERT_EQ(Types(read), "9");
    GADict rewritten = Dict({});
    factory.WriteFilters(rewritten, read, Kind::kStream);
    EXPECT_EQ(Print(rewritten), "<< /Filter /XFilter\n/DecodeParms << /Q 3\n>>\n>>\n");
}

TEST_F(FilterChainTest, ChainsWrapStreamsAndUnknownFiltersFailWithoutLeaks) {
    GArray<GAFilter> chain;  // decoding order: hex first, then flate
    chain.Append(GAFilters::MakeASCIIHex());
    chain.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    GArray<GAFilter> encoding;
    encoding.Append(chain[1]);
    encoding.Append(chain[0]);
    GBuffer plain("hello, filters; hello, filters; hello, filters");
    GMemoryInStream source(plain);
    std::unique_ptr<GInStream> encoder(GADocFactory::ChainEncodeFilters(source, encoding));
    GBuffer coded;
    GStreamUtils::ReadAll(*encoder, coded);
    EXPECT_EQ(coded.GetData()[coded.GetLength() - 1], '>');
    std::unique_ptr<GInStream> decoder(
        GADocFactory::ChainDecodeFilters(std::make_unique<GMemoryInStream>(new GBuffer(coded)), chain));
    GBuffer back;
    GStreamUtils::ReadAll(*decoder, back);
    EXPECT_EQ(back, plain);

    // An empty chain: the owned source itself, a clone of a borrowed one.
    GArray<GAFilter> none;
    auto ownStream = std::make_unique<GMemoryInStream>(new GBuffer(plain));
    GInStream* own = ownStream.get();
    std::unique_ptr<GInStream> same(GADocFactory::ChainDecodeFilters(std::move(ownStream), none));
    EXPECT_EQ(same.get(), own);
    std::unique_ptr<GInStream> clone(GADocFactory::ChainDecodeFilters(source, none));
    EXPECT_NE(clone.get(), &source);

    // The unknown filter deletes the chain built so far (the sanitizers
    // watch for leaks) and raises 1000130; asking its kind does not.
    GArray<GAFilter> bad;
    bad.Append(GAFilters::MakeASCIIHex());
    bad.Append(GAFilters::MakeUnknown(GBuffer(), GADict()));
    EXPECT_EQ(bad[1].GetType(), 9);
    EXPECT_EQ(testsupport::CodeOf([&] {
                  (void)GADocFactory::ChainDecodeFilters(
                      std::make_unique<GMemoryInStream>(new GBuffer(coded)), bad);
              }),
              1000130);
    EXPECT_EQ(testsupport::CodeOf([&] { (void)bad[1].CreateDecodeStreamKeepingSource(source); }), 1000130);

    // Predictors out of range fail the same way, with the source deleted.
    for (GAFilter f : {GAFilters::MakeFlate(7, 1, 1, 8), GAFilters::MakeFlate(12, 0, 1, 8),
                       GAFilters::MakeFlate(12, 1, 33, 8), GAFilters::MakeFlate(2, 1, 1, 3),
                       GAFilters::MakeFlate(12, 1 << 30, 32, 16)}) {
        EXPECT_EQ(testsupport::CodeOf([&] {
                      (void)f.CreateDecodeStream(std::make_unique<GMemoryInStream>(new GBuffer(coded)));
                  }),
                  2452);
    }
    // Predictor 15 encodes without prediction and says so afterwards.
    GAFilter choose = GAFilters::MakeFlate(15, 4, 1, 8);
    (void)choose.CreateEncodeStream(std::make_unique<GMemoryInStream>(new GBuffer(plain)));
    EXPECT_EQ(choose.GetImp()->AsFlate()->predictor, 1);
    // Casts answer the description itself for its own kind only.
    GAFilter rl = GAFilters::MakeRunLength();
    EXPECT_EQ(rl.GetImp()->AsRunLength(), rl.GetImp());
    EXPECT_EQ(rl.GetImp()->AsDCT(), nullptr);
    EXPECT_FALSE(rl.IsGeneralFilter());
    EXPECT_TRUE(chain[1].IsGeneralFilter());
}

}  // namespace

namespace {

// Every general-purpose filter, with and without predictors, encodes and
// decodes back through the chains of its description.
TEST_F(FilterChainTest, GeneralPurposeFiltersRoundTripThroughTheirChains) {
    std::string bytes;
    for (int i = 0; i < 4000; ++i) bytes += static_cast<char>((i * 7 + i / 13) & 0xFF);
    GBuffer plain(bytes.data(), static_cast<int>(bytes.size()));
    struct Case {
        const char* what;
        GAFilter filter;
    };
    const Case cases[] = {
        {"ASCII85", GAFilters::MakeASCII85()},
        {"RunLength", GAFilters::MakeRunLength()},
        {"LZW early change 1", GAFilters::MakeLZW(1, 1, 8, 1, 1)},
        {"LZW early change 0", GAFilters::MakeLZW(1, 1, 8, 1, 0)},
        {"LZW with PNG up rows", GAFilters::MakeLZW(12, 1, 8, 5, 1)},
        {"Flate with PNG sub rows", GAFilters::MakeFlate(11, 4, 3, 8)},
        {"Flate with PNG up rows", GAFilters::MakeFlate(12, 5, 1, 8)},
        {"Flate with PNG average rows", GAFilters::MakeFlate(13, 8, 2, 8)},
        {"Flate with PNG Paeth rows", GAFilters::MakeFlate(14, 10, 1, 16)},
        {"Flate with PNG rows of no prediction", GAFilters::MakeFlate(10, 20, 1, 8)},
    };
    for (const Case& c : cases) {
        GArray<GAFilter> chain;
        chain.Append(c.filter);
        GMemoryInStream source(plain);
        std::unique_ptr<GInStream> encoder(GADocFactory::ChainEncodeFilters(source, chain));
        GBuffer coded;
        GStreamUtils::ReadAll(*encoder, coded);
        std::unique_ptr<GInStream> decoder(
            GADocFactory::ChainDecodeFilters(std::make_unique<GMemoryInStream>(new GBuffer(coded)), chain));
        GBuffer back;
        GStreamUtils::ReadAll(*decoder, back);
        EXPECT_EQ(back, plain) << c.what;
    }
}

}  // namespace
