/*
 * Checks GOImage, one placement of an image, against the resource that several placements may
 * share. ImageStream builds a stream in the test document, Resource turns it into a shared
 * resource, and a GOImage places it. The tests then edit the placement and look at three things:
 * what it answers, what its stream dictionary holds, and whether the original stream stayed as it
 * was. Two orders matter throughout: a stencil mask needs its colour before its colour space can
 * be asked for, and a replacement space stays pending only until the image is appended to content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GrayChainingFilter.h"
#include "SimpleExceptionCode.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GQuad.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImage.h"
#include "pdf/resources/GOImageFilter.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOImageStorage.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using contenttest::Name;
using resourcetest::CodeOf;
namespace K = GAFilterKind;

GArray<double> Values(std::initializer_list<double> values) {
    GArray<double> array;
    for (double v : values) array.Append(v);
    return array;
}

// Builds the string with an explicit length, so samples that contain zero bytes are compared
// whole.
std::string ReadAll(GInStream& in) {
    GBuffer all;
    GStreamUtils::ReadAll(in, all);
    return std::string(all.GetData(), size_t(all.GetLength()));
}

class GOImageTest : public PdfDocumentTest {
protected:
    GOImageTest() : PdfDocumentTest("vandrel-image") {}

    GANumber Number(double v) { return GANumber(Doc(), kGADirect, v); }
    GAArray Numbers(std::initializer_list<double> values) {
        GAArray array(Doc(), kGADirect);
        for (double v : values) array.Append(Number(v));
        return array;
    }
    // An image stream of the document with the samples stored plain.
    GAStream ImageStream(int32_t width, int32_t height, int32_t bits, const char* space,
                         const std::string& samples, bool indirect = true) {
        // Samples are passed by pointer and size to keep zero bytes, and the filter list is empty,
        // so the stream holds them as given. A null space leaves ColorSpace out, as the stencil
        // masks need.
        GADict dict(Doc(), kGADirect);
        dict.Put(GName("Type"), Name(Doc(), "XObject"));
        dict.Put(GName("Subtype"), Name(Doc(), "Image"));
        dict.Put(GName("Width"), Number(width));
        dict.Put(GName("Height"), Number(height));
        dict.Put(GName("BitsPerComponent"), Number(bits));
        if (space != nullptr) dict.Put(GName("ColorSpace"), Name(Doc(), space));
        (void)indirect;
        return GAStream(Doc(), dict, GBuffer(samples.data(), static_cast<int>(samples.size())),
                        GArray<GAFilter>(), false);
    }
    GRef<GOImageResource> Resource(const GAStream& stream) { return Factory().GetImageResource(stream); }
    GRef<GOColorSpaceResource> Space(const char* family) {
        return Factory().GetColorSpace(Name(Doc(), family));
    }
    // With true the image answers its samples as a caller should see them. For a JPEG 2000 grey
    // image these differ from what GetDataStream(false) reads.
    static std::string Samples(GOImageInterface& image) { return ReadAll(*image.GetDataStream(true)); }
    static std::vector<int32_t> Kinds(const GArray<GAFilter>& filters) {
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < filters.GetCount(); ++i) kinds.push_back(filters[i].GetType());
        return kinds;
    }
    // Knows two kinds only: anything other than kFlate becomes ASCII85, so a test that wants a
    // third kind has to extend the choice here first.
    static GArray<GAFilter> Filters(std::initializer_list<int32_t> kinds) {
        GArray<GAFilter> list;
        for (int32_t kind : kinds)
            list.Append(kind == K::kFlate ? GAFilters::MakeFlate(1, 1, 1, 8) : GAFilters::MakeASCII85());
        return list;
    }
};

// An edit makes the placement's image private: the other placement keeps
// its resource and its dictionary; a second edit changes the private copy
// in place.
TEST_F(GOImageTest, EditsAreCopyOnWrite) {
    GAStream stream = ImageStream(2, 1, 8, "DeviceGray", "\x10\x20");
    GRef<GOImageResource> shared = Resource(stream);
    GOImage first(shared.Get());
    GOImage second(shared.Get());
    // The resource is shared by two placements, so this first edit must give `first` a resource of
    // its own before it writes Interpolate.
    first.SetInterpolate(true);
    EXPECT_NE(first.GetResource(), shared.Get());
    EXPECT_EQ(second.GetResource(), shared.Get());
    EXPECT_TRUE(first.GetInterpolate());
    EXPECT_FALSE(second.GetInterpolate());
    EXPECT_FALSE(stream.GetDict().Has(GName("Interpolate")));
    GOImageResource* own = first.GetResource();
    first.SetDecode(Values({1.0, 0.0}));
    // The same pointer as before shows that the second edit made no further copy.
    EXPECT_EQ(first.GetResource(), own);
    GArray<double> decode;
    EXPECT_TRUE(first.GetDecode(decode));
    EXPECT_EQ(decode.GetCount(), 2);
    // The return value tells whether the image has a Decode of its own. The edit went to the
    // private copy, so `second` still has none.
    EXPECT_FALSE(second.GetDecode(decode));
    EXPECT_FALSE(stream.GetDict().Has(GName("Decode")));
    // Both still read the same samples.
    EXPECT_EQ(Samples(first), "\x10\x20");
    EXPECT_EQ(Samples(second), "\x10\x20");
}

TEST_F(GOImageTest, NewImagesAreMadeInTheDocument) {
    // 2 x 2 pixels of 3 one-byte components make 12 bytes. The values start at 1 because a string
    // made from a literal would end at the first zero byte.
    const std::string samples = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";
    const GBuffer bytes(samples.data(), 12);
    GMemoryInStream data(bytes);
    GRef<GOColorSpaceResource> rgb = Space("DeviceRGB");
    GOImage image(document.get(), 2, 2, 8, data, rgb.Get(), Filters({K::kFlate}), true);
    ASSERT_NE(image.GetResource(), nullptr);
    const GADict dict = image.GetResource()->GetStream().GetDict();
    // The private count key may serve while the stream is being made but must not show up in the
    // finished dictionary.
    EXPECT_FALSE(dict.Has(GName("VQTR:OrvantaNrComponents")));
    EXPECT_TRUE(dict.Has(GName("Filter")));
    int32_t w = 0, h = 0;
    image.GetSize(w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(image.GetBitsPerComponent(), 8);
    EXPECT_EQ(image.GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_EQ(image.GetImageClass(), 4);
    EXPECT_EQ(image.GetDecodedSize(), 12);
    EXPECT_EQ(Samples(image), samples);
    GArray<GAFilter> filters;
    image.GetFilters(filters);
    EXPECT_EQ(Kinds(filters), std::vector<int32_t>{K::kFlate});
    // The new stream is the image's own: an edit changes it in place.
    GOImageResource* made = image.GetResource();
    image.SetInterpolate(true);
    EXPECT_EQ(image.GetResource(), made);

    // Sizes are refused before anything is made.
    GMemoryInStream again(bytes);
    // A width of 0 makes the constructor throw, and CodeOf turns the exception into its code.
    EXPECT_EQ(CodeOf([&] { GOImage(document.get(), 0, 2, 8, again, rgb.Get(), Filters({}), true); }),
              1116000);
}

// Raw data merge runs of one filter kind; encoded data keep every filter
// they went through.
TEST_F(GOImageTest, SetDataMergesFilterRunsOnlyForRawData) {
    const std::string samples(60, 'x');
    GOImage image(Resource(ImageStream(20, 1, 8, "DeviceRGB", std::string(60, 'a'))).Get());
    const GBuffer bytes(samples.data(), 60);
    GMemoryInStream raw(bytes);
    // Filters are given in encoding order. The two Flate entries merge, which leaves Flate then
    // ASCII85, and GetFilters answers the reverse, since decoding undoes the last step first. The
    // 60 bytes are 20 pixels of 3 components at 8 bits.
    image.SetData(raw, Filters({K::kFlate, K::kFlate, K::kASCII85}), 20, 1, 3, 8, false, false);
    GArray<GAFilter> stored;
    image.GetFilters(stored);
    // Decoding order: ASCII85 first.
    EXPECT_EQ(Kinds(stored), (std::vector<int32_t>{K::kASCII85, K::kFlate}));
    EXPECT_EQ(Samples(image), samples);

    const GArray<GAFilter> twice = Filters({K::kFlate, K::kFlate});
    GMemoryInStream plain(bytes);
    // Runs the samples through Flate twice, to have data that really needs both entries for
    // decoding.
    std::unique_ptr<GInStream> encoder = GADocFactory::ChainEncodeFilters(plain, twice);
    GBuffer encoded;
    GStreamUtils::ReadAll(*encoder, encoded);
    GMemoryInStream given(encoded);
    // The flag true says that the bytes are already encoded. Merging the two entries here would
    // leave one layer of Flate undone, and the samples would come back still compressed.
    image.SetData(given, twice, 20, 1, 3, 8, true, false);
    image.GetFilters(stored);
    EXPECT_EQ(Kinds(stored), (std::vector<int32_t>{K::kFlate, K::kFlate}));
    EXPECT_EQ(Samples(image), samples);
    EXPECT_FALSE(image.GetResource()->GetStream().GetDict().Has(GName("VQTR:OrvantaNrComponents")));
}

TEST_F(GOImageTest, SetDataDropsSMaskInDataWithoutJPX) {
    GAStream stream = ImageStream(1, 1, 8, "DeviceGray", "\x01");
    // GetDict() gives access to the stream's own dictionary, so a Put through the temporary does
    // reach the stream. The check on `stream` at the end relies on this too.
    stream.GetDict().Put(GName("SMaskInData"), Number(1));
    stream.GetDict().Put(GName("Decode"), Numbers({1, 0}));
    GOImage image(Resource(stream).Get());
    const GBuffer bytes("\x02\x03");
    GMemoryInStream data(bytes);
    // The new data is not JPEG 2000, so SMaskInData no longer applies and has to go. Decode goes
    // as well in this call, while ColorSpace stays and still fits the single component.
    image.SetData(data, Filters({}), 2, 1, 1, 8, false, true);
    const GADict dict = image.GetResource()->GetStream().GetDict();
    EXPECT_FALSE(dict.Has(GName("SMaskInData")));
    EXPECT_FALSE(dict.Has(GName("Decode")));
    EXPECT_TRUE(dict.Has(GName("ColorSpace")));
    // The edit worked on a private copy, so the stream that the resource came from keeps its
    // entry.
    EXPECT_TRUE(stream.GetDict().Has(GName("SMaskInData")));
}

// The Matte goes into a soft mask of the image's own: a soft mask shared
// with another image stays as it was.
TEST_F(GOImageTest, MatteIsWrittenIntoAPrivateSoftMask) {
    GAStream mask = ImageStream(1, 1, 8, "DeviceGray", "\xff");
    GAStream a = ImageStream(1, 1, 8, "DeviceRGB", "abc");
    GAStream b = ImageStream(1, 1, 8, "DeviceRGB", "def");
    a.GetDict().Put(GName("SMask"), mask);
    b.GetDict().Put(GName("SMask"), mask);
    GOImage first(Resource(a).Get());
    GOImage second(Resource(b).Get());
    // The colour is made in the image's own space, which SetMatteColor requires. Its three values
    // differ, so components read back in a wrong order would show.
    GOColor matte(first.GetResource()->GetColorSpace(), Values({0.5, 0.25, 1.0}));
    EXPECT_TRUE(first.SetMatteColor(matte));
    // Both images point at this mask. Writing the Matte straight into it would have given `second`
    // a matte too.
    EXPECT_FALSE(mask.GetDict().Has(GName("Matte")));
    GOColor back;
    first.GetMatteColor(back);
    ASSERT_TRUE(back.HasValue());
    EXPECT_DOUBLE_EQ(back.GetComponents()[1], 0.25);
    GOColor none;
    second.GetMatteColor(none);
    EXPECT_FALSE(none.HasValue());
    // A colour of another space, or an image without a soft mask, is refused.
    GOColor gray(Space("DeviceGray").Get(), Values({0.5}));
    EXPECT_FALSE(first.SetMatteColor(gray));
    GOImage plain(Resource(ImageStream(1, 1, 8, "DeviceRGB", "ghi")).Get());
    // The same matte was accepted by `first`, and this image is RGB as well, so the missing soft
    // mask is the only reason for the refusal.
    EXPECT_FALSE(plain.SetMatteColor(matte));
}

TEST_F(GOImageTest, ImageClassesAndSizes) {
    struct Case {
        const char* space;
        int32_t width, height, bits;
        bool mask;
        int32_t imageClass;
        int64_t decoded;
    };
    // Classes: 1 for a stencil mask, 2 for one-bit grey, 3 for deeper grey, 4 for colour. Decoded
    // sizes round each row up to whole bytes: 9 one-bit pixels take 2 bytes; 10 RGB pixels at 1
    // bit are 30 bits, so 4 bytes a row and 12 for 3 rows; 3 CMYK pixels at 16 bits take 3 x 4 x 2
    // = 24.
    const Case cases[] = {
        {nullptr, 8, 2, 1, true, 1, 2},       {"DeviceGray", 9, 1, 1, false, 2, 2},
        {"DeviceGray", 3, 3, 8, false, 3, 9}, {"DeviceRGB", 10, 3, 1, false, 4, 12},
        {"DeviceRGB", 2, 1, 8, false, 4, 6},  {"DeviceCMYK", 3, 1, 16, false, 4, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.space ? c.space : "mask") << " " << c.bits);
        // All cases get 64 bytes, more than any of them needs, so the decoded size must come from
        // the dimensions and not from the length of the data.
        GAStream stream = ImageStream(c.width, c.height, c.bits, c.space, std::string(64, '\0'));
        if (c.mask) stream.GetDict().Put(GName("ImageMask"), GABool(Doc(), true, kGADirect));
        GOImage image(Resource(stream).Get());
        // A mask carries no colour space in its dictionary; its colour is set on the placement.
        if (c.mask) image.SetStencilColor(GOColor(Space("DeviceGray").Get(), Values({0.0})));
        EXPECT_EQ(image.IsImageMask(), c.mask);
        EXPECT_EQ(image.GetImageClass(), c.imageClass);
        EXPECT_EQ(image.GetDecodedSize(), c.decoded);
    }
}

TEST_F(GOImageTest, StencilMasksNeedAColour) {
    GAStream stream = ImageStream(8, 1, 1, nullptr, "\xf0");
    stream.GetDict().Put(GName("ImageMask"), GABool(Doc(), true, kGADirect));
    GOImage image(Resource(stream).Get());
    // Until a colour is set, each of these calls throws the same code, and so does trying to set
    // an empty colour or a null space.
    EXPECT_EQ(CodeOf([&] { image.GetColorSpace(); }), 1116001);
    EXPECT_EQ(CodeOf([&] { image.GetStencilColor(); }), 1116001);
    EXPECT_EQ(CodeOf([&] { image.SetStencilColor(GOColor()); }), 1116001);
    EXPECT_EQ(CodeOf([&] { image.SetColorSpace(nullptr); }), 1116001);
    GOGraphicState state;
    EXPECT_EQ(CodeOf([&] { image.CopyToGraphicState(state); }), 1116001);
    // From here the image answers the space of its stencil colour. The component count stays 1,
    // because the samples only say where to paint; the three RGB values belong to the colour.
    image.SetStencilColor(GOColor(Space("DeviceRGB").Get(), Values({1.0, 0.0, 0.0})));
    EXPECT_EQ(image.GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_EQ(image.GetComponentCount(), 1);
    // The stencil colour becomes the fill colour of the state, which is why the same call had to
    // fail before there was one.
    image.CopyToGraphicState(state);
    EXPECT_EQ(state.GetFillColor().GetFamily(), GOColorSpaceResource::kDeviceRGB);
    GArray<double> decode;
    // False means that the dictionary has no Decode. The array is filled all the same, with the
    // two default values for the one component.
    EXPECT_FALSE(image.GetDecode(decode));
    EXPECT_EQ(decode.GetCount(), 2);
}

TEST_F(GOImageTest, OverprintIsSetForBothOperations) {
    GOImage image(Resource(ImageStream(1, 1, 8, "DeviceGray", "a")).Get());
    // Setting the stroke flag alone has no effect on an image. The fill flag governs both, so the
    // stroke getter follows it.
    image.SetStrokeOverprint(true);
    EXPECT_FALSE(image.GetStrokeOverprint());
    image.SetFillOverprint(true);
    EXPECT_TRUE(image.GetFillOverprint());
    EXPECT_TRUE(image.GetStrokeOverprint());
}

// A replacement space waits for a parent; a resource of another component
// count drops it.
TEST_F(GOImageTest, ReplacementSpaces) {
    GOPageContent content;
    auto image = std::make_unique<GOImage>(Resource(ImageStream(1, 1, 8, "DeviceRGB", "abc")).Get());
    // Stays valid after the move into `content` below: ownership passes on, but the object keeps
    // its address.
    GOImage* placed = image.get();
    GRef<GOColorSpaceResource> cmyk = Space("DeviceCMYK");
    // An image resource is no colour space and is refused by its code.
    EXPECT_EQ(CodeOf([&] { placed->SetReplacementColorSpace(placed->GetResource()); }), 1116002);
    // The image has no parent yet, so the space is only remembered. GetColorSpace already answers
    // it, although the dictionary still says DeviceRGB.
    placed->SetReplacementColorSpace(Space("DeviceGray").Get());
    EXPECT_EQ(placed->GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    // The pending grey has 1 component and the new resource has 3, so the replacement is dropped.
    // In the two rounds that follow the counts agree, 3 with 3 and 1 with 1, and it is kept.
    placed->SetResource(Resource(ImageStream(1, 1, 8, "DeviceRGB", "def")).Get());
    EXPECT_EQ(placed->GetReplacementColorSpace(), nullptr);
    placed->SetReplacementColorSpace(Space("DeviceRGB").Get());
    placed->SetResource(Resource(ImageStream(1, 1, 8, "DeviceRGB", "ghi")).Get());
    ASSERT_NE(placed->GetReplacementColorSpace(), nullptr);
    placed->SetReplacementColorSpace(Space("DeviceGray").Get());
    placed->SetResource(Resource(ImageStream(1, 1, 8, "DeviceGray", "g")).Get());
    ASSERT_NE(placed->GetReplacementColorSpace(), nullptr);
    // Appending gives the image a parent, and the pending space is written into the resource's
    // ColorSpace. Nothing is pending afterwards, so the explicit call at the end has no work and
    // returns false.
    content.Append(std::move(image));
    EXPECT_EQ(placed->GetReplacementColorSpace(), nullptr);
    const GAObject written = placed->GetResource()->GetStream().GetDict().Get(GName("ColorSpace"));
    EXPECT_EQ(GAName(written).GetBytes(), GBuffer("DeviceGray"));
    EXPECT_FALSE(placed->ApplyReplacementColorSpace());
}

TEST_F(GOImageTest, DefaultDecodeByFamily) {
    GOImage image(Resource(ImageStream(1, 1, 4, "DeviceRGB", "ab")).Get());
    // Holds a counted reference, so each space lives until the loop has used it.
    struct Case {
        GRef<GOColorSpaceResource> space;
        std::vector<double> decode;
    };
    GAArray indexed(Doc(), kGADirect);
    indexed.Append(Name(Doc(), "Indexed"));
    indexed.Append(Name(Doc(), "DeviceRGB"));
    // The highest index is 15, which needs 16 table entries of 3 bytes, the 48 bytes below. It is
    // also the largest value of a 4-bit sample, so the expected Decode is 0 to 15.
    indexed.Append(Number(15));
    indexed.Append(GAString(Doc(), GBuffer(std::string(48, '\0').c_str(), 48), kGADirect));
    GAArray lab(Doc(), kGADirect);
    lab.Append(Name(Doc(), "Lab"));
    GADict labDict(Doc(), kGADirect);
    labDict.Put(GName("WhitePoint"), Numbers({0.95, 1, 1.09}));
    // The Lab default is 0 to 100 for the first component, followed by these two ranges unchanged.
    labDict.Put(GName("Range"), Numbers({-50, 50, -60, 60}));
    lab.Append(labDict);
    const std::vector<Case> cases = {
        {Space("DeviceGray"), {0, 1}},
        {Space("DeviceCMYK"), {0, 1, 0, 1, 0, 1, 0, 1}},
        {Factory().GetColorSpace(indexed), {0, 15}},
        {Factory().GetColorSpace(lab), {0, 100, -50, 50, -60, 60}},
    };
    for (const Case& c : cases) {
        // The image never gets a parent here, so each replacement stays pending and takes the
        // place of the one before. GetDefaultDecode goes by the pending space and not by the
        // stream's DeviceRGB.
        image.SetReplacementColorSpace(c.space.Get());
        GArray<double> decode;
        image.GetDefaultDecode(decode);
        ASSERT_EQ(decode.GetCount(), static_cast<int32_t>(c.decode.size()));
        for (int32_t i = 0; i < decode.GetCount(); ++i) EXPECT_DOUBLE_EQ(decode[i], c.decode[i]);
    }
}

}  // namespace

namespace {

// A chain that changes nothing.
class PassFilter : public GOImageChainingFilter {
public:
    // Copies the whole derived object, so the clone is again a PassFilter.
    std::unique_ptr<GOImageFilter> Clone() const override { return std::make_unique<PassFilter>(*this); }
};

// The chain's output is stored under the image's filters in their order,
// in the chain's space.
TEST_F(GOImageTest, ApplyFilterKeepsTheFiltersInTheirOrder) {
    // One red and one blue pixel. The length 6 is given because the literal contains zero bytes,
    // which would end the string early.
    GOImage image(
        Resource(ImageStream(2, 1, 8, "DeviceRGB", std::string("\xff\x00\x00\x00\x00\xff", 6))).Get());
    const GBuffer bytes("\xff\x00\x00\x00\x00\xff", 6);
    GMemoryInStream data(bytes);
    image.SetData(data, Filters({K::kFlate, K::kASCII85}), 2, 1, 3, 8, false, false);
    GArray<GAFilter> before;
    image.GetFilters(before);
    EXPECT_EQ(Kinds(before), (std::vector<int32_t>{K::kASCII85, K::kFlate}));

    // A chain that changes nothing reports false, so callers can tell that the image was not
    // stored anew.
    EXPECT_FALSE(image.ApplyFilter(std::make_unique<PassFilter>()));
    GRef<GOColorSpaceResource> gray = Space("DeviceGray");
    EXPECT_TRUE(image.ApplyFilter(std::make_unique<GrayChainingFilter>(gray.Get())));
    GArray<GAFilter> after;
    image.GetFilters(after);
    // The list is in decoding order, while encoding has to run the other way round. Equal kinds
    // here, together with the right samples below, show that the new data was encoded in the
    // matching order.
    EXPECT_EQ(Kinds(after), Kinds(before));
    EXPECT_EQ(image.GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    EXPECT_EQ(image.GetComponentCount(), 1);
    // 0.299 * 255 + 0.5 and 0.114 * 255 + 0.5, truncated.
    EXPECT_EQ(Samples(image), std::string("\x4c\x1d", 2));
}

// Samples given to a JPEG 2000 grey image are the linear ones it answers;
// what is stored is under the sRGB curve.
TEST_F(GOImageTest, JPXGreySamplesPassTheCurve) {
    std::string linear;
    // A ramp of 64 values from 0 to 252 in steps of 4, one for each pixel of the 8 by 8 image.
    for (int i = 0; i < 64; ++i) linear += static_cast<char>(i * 4);
    // A JPEG 2000 grey image: no ColorSpace, the space from its header.
    GArray<GAFilter> jpx;
    jpx.Append(GAFilters::MakeJPX(8, 8, 1, 8, true, 1.0));
    // Fills in the filter's grey colour specification. The dictionary below has no ColorSpace, so
    // the encoded data has to say what the space is.
    GOImageStorage::PrepareFilters(jpx, 8, 8, 1, 8, Space("DeviceGray").Get());
    GADict dict(Doc(), kGADirect);
    dict.Put(GName("Subtype"), Name(Doc(), "Image"));
    dict.Put(GName("Width"), Number(8));
    dict.Put(GName("Height"), Number(8));
    dict.Put(GName("BitsPerComponent"), Number(8));
    GOImage image(
        Resource(GAStream(Doc(), dict, GBuffer(std::string(64, '\x40').c_str()), jpx, false)).Get());
    // The curve applies only to such an image. Without this check the comparison below could pass
    // with samples that were stored and read unchanged.
    ASSERT_TRUE(image.GetResource()->IsJPXGray());
    const GBuffer bytes(linear.data(), static_cast<int>(linear.size()));
    GMemoryInStream data(bytes);
    image.SetData(data, jpx, 8, 8, 1, 8, false, true);
    ASSERT_TRUE(image.GetResource()->IsJPXGray());
    // Reads with false for the values under the curve; Samples reads with true and gets them
    // turned back to linear.
    const std::string stored = ReadAll(*image.GetDataStream(false));
    const std::string answered = Samples(image);
    ASSERT_EQ(answered.size(), linear.size());
    ASSERT_EQ(stored.size(), linear.size());
    int worst = 0;
    // The casts matter where char is signed: values from 128 up would turn negative and spoil the
    // differences.
    for (size_t i = 0; i < linear.size(); ++i)
        worst = std::max(
            worst, std::abs(static_cast<unsigned char>(answered[i]) - static_cast<unsigned char>(linear[i])));
    // The samples are rounded to 8 bits going through the curve and again coming back, so an exact
    // match cannot be expected.
    EXPECT_LE(worst, 3);
    // Mid grey is stored brighter under the curve.
    EXPECT_GT(static_cast<unsigned char>(stored[32]), static_cast<unsigned char>(linear[32]) + 40);
}

// Pixels per inch as placed, and bounds and hits of the unit square.
TEST_F(GOImageTest, ResolutionBoundsAndHits) {
    GOImage image(Resource(ImageStream(100, 50, 8, "DeviceGray", std::string(5000, 'a'))).Get());
    struct Case {
        GMatrix matrix;
        double x, y;
    };
    // Resolution is pixels divided by placed inches, at 72 units to the inch. In the first row 100
    // pixels over 72 units and 50 over 36 both give 100. The second row is rotated, so the lengths
    // of the matrix vectors count: 144 units are 2 inches for 100 pixels, 72 are 1 inch for 50.
    // The zero matrix has no length to divide by and must answer 0.
    const Case cases[] = {
        {GMatrix{72, 0, 0, 36, 0, 0}, 100, 100},
        {GMatrix{0, 144, -72, 0, 10, 10}, 50, 50},
        {GMatrix{144, 0, 0, 72, 0, 0}, 50, 50},
        {GMatrix{0, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        image.SetMatrix(c.matrix);
        // Starts at -1, which no row expects, so a call that leaves the outputs unset is noticed.
        double x = -1, y = -1;
        image.GetEffectiveResolution(x, y);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
    // Maps the unit square to x from 5 to 15 and y from 5 to 25. The first quad lies within that
    // area and the second wholly outside it.
    image.SetMatrix(GMatrix{10, 0, 0, 20, 5, 5});
    GRect box;
    image.GetBounds(box, 0);
    EXPECT_DOUBLE_EQ(box.x0, 5);
    EXPECT_DOUBLE_EQ(box.y1, 25);
    EXPECT_TRUE(image.HitTest(GQuad(GRect{6, 6, 7, 7})));
    EXPECT_FALSE(image.HitTest(GQuad(GRect{30, 30, 31, 31})));
}

}  // namespace
