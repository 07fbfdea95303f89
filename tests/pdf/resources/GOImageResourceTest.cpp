/*
 * Tests the image resource at the level of its stream dictionary: what getters read, what setters
 * write, and which error code comes out when an entry cannot be read. Images are mostly built in
 * memory from dictionary text, made ready for change and then queried or edited; Entry reads the
 * dictionary itself, so a setter is checked apart from its getter. For JPEG 2000, small builders
 * wrap a codestream in header boxes of a chosen colour, so that the space and depth derived from
 * the file can be tested case by case. That test needs the OpenJPEG tools.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/color/ColorSpaceTestSupport.h"
#include "pdf/color/GOCalibratedColorSpace.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOICCSpace.h"
#include "pdf/color/GOIndexedSpace.h"
#include "pdf/color/GOSRGBProfile.h"
#include "pdf/filters/FilterTestSupport.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/ImageFilterTestSupport.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GASelfContainedObjectImp.h"
#include "pdf/objects/GATraversalStep.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOImageResource.h"
#include "support/ToolTestSupport.h"

namespace {

using resourcetest::CodeOf;

// A stream whose dictionary the object layer cannot read.
class BrokenStreamImp final : public GAStreamImp, public GASelfContainedObjectImp {
public:
    // Reading the contents throws, while the methods that ask for type or identity answer as for
    // an ordinary stream. A resource can therefore be built around this object and fails once a
    // method touches the dictionary.
    GADict GetDict() override { throw GAExWrongObjectType(); }
    void GetData(GBuffer&) override { throw GAExWrongObjectType(); }
    GAObjectImp* GetObject() override { return this; }
    std::unique_ptr<GInStream> GetInStream(bool) override { throw GAExWrongObjectType(); }
    void GetFilters(GArray<GAFilter>&) override { throw GAExWrongObjectType(); }
    void SetData(GInStream&, const GArray<GAFilter>&, bool) override { throw GAExWrongObjectType(); }
    GAObjectType GetType() const override { return kGAStreamType; }
    GADoc GetDoc() const override { return GADoc(); }
    bool IsEquivalent(const GAObject&, GAEquivalenceStrategy&) override { return false; }
    uint32_t Hash(GAObjectHasher&) override { return 0; }
    void AppendTraversalSteps(GArray<GATraversalStep>&) override {}
    GAStreamImp* AsStream() override { return this; }
};

// Counts the image-resource visits.
class ImageVisits : public GOVDefault {
public:
    using GOVDefault::Visit;
    void Visit(GOXObjectResource&) override { ++xobjects; }
    GOProcessingStrategy* GetProcessingStrategy() override { return nullptr; }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }
    int xobjects = 0;
};

// Big-endian, as numbers in JP2 boxes are: 12 gives 00 00 00 0c. The casts to char keep the low
// byte of each shifted value.
std::string U32(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string U16(uint32_t v) { return std::string{char(v >> 8), char(v)}; }
// The length counts the 8 bytes of length and type as well. Enumerated has a payload of 3 + 4 = 7
// bytes, so its box states 15.
std::string Box(const std::string& type, const std::string& payload) {
    return U32(static_cast<uint32_t>(8 + payload.size())) + type + payload;
}
// colr of an enumerated space.
std::string Enumerated(uint32_t space) { return Box("colr", std::string("\x01\x00\x00", 3) + U32(space)); }
// colr of a profile (method 2).
std::string Profile(const std::string& bytes) { return Box("colr", std::string("\x02\x00\x00", 3) + bytes); }
// pclr of rows of one-byte columns.
std::string Palette(int entries, int columns, const std::string& rows) {
    // Two bytes for the entry count, one for the column count, then a depth byte per column.
    // Depths are stored less one, so 07 is 8 bits. The rows follow without gaps: 4 entries of 3
    // columns need 12 bytes.
    return Box("pclr", U16(entries) + char(columns) + std::string(size_t(columns), '\x07') + rows);
}
// cmap of (component, type, column) triples.
std::string Mapping(const std::vector<std::array<int, 3>>& channels) {
    // Four bytes per output channel: {0, 1, 2} becomes 00 00 01 02, component 0 looked up in
    // palette column 2. Type 0 takes the component directly, without the palette.
    std::string payload;
    for (const auto& c : channels) payload += U16(c[0]) + char(c[1]) + char(c[2]);
    return Box("cmap", payload);
}
// A JP2 file: the header boxes around a codestream.
std::string JP2(int width, int height, int components, const std::string& header,
                const std::string& codestream) {
    // Height comes before width in this box. The first 07 is the depth less one, so the box states
    // 8 bits whatever the codestream holds, and callers should pass 8-bit codestreams.
    const std::string ihdr =
        Box("ihdr", U32(height) + U32(width) + U16(components) + std::string("\x07\x07\x00\x00", 4));
    return Box("jP  ", "\r\n\x87\n") + Box("ftyp", "jp2 " + U32(0) + "jp2 ") + Box("jp2h", ihdr + header) +
           Box("jp2c", codestream);
}
// A 128-byte profile header of a data colour space.
std::string ProfileHeader(const char* space) {
    // Fills in the size, the data colour space at byte 16 and the acsp signature at byte 36; the
    // rest stays zero. space must be exactly four characters, hence "XYZ " with its blank, or the
    // replacement would shift what follows and change the length.
    std::string header(128, '\0');
    header.replace(0, 4, U32(128));
    header.replace(16, 4, space);
    header.replace(36, 4, "acsp");
    return header;
}

// Image and JPXImage give resources ready for setters, and Entry and Describe turn dictionary
// values into short text for comparing. GreyCodestream and Dump call the OpenJPEG tools, one to
// make input and the other for a second opinion on a file.
class GOImageResourceTest : public colortest::ColorSpaceTest {
protected:
    // An image stream of the dictionary text (Subtype Image added) and the
    // data, stored as encoded by the filters the dictionary names.
    GRef<GOImageResource> Image(const std::string& entries, const std::string& data = "") {
        // The filters are taken from the dictionary text, so the two cannot disagree. Without a
        // Filter entry the list stays empty and data is stored as it stands.
        GADict dict(Obj("<< /Type /XObject /Subtype /Image " + entries + " >>"));
        GArray<GAFilter> filters;
        GADocFactory::GetInstance().ReadFilters(dict, filters);
        const GAStream stream(Doc(), dict, colortest::Bytes(data), filters, true);
        return Prepared(Factory().GetImageResource(stream));
    }
    // A JPEG 2000 image of the file, its filters as the dictionary names them.
    GRef<GOImageResource> JPXImage(const std::string& entries, const std::string& file) {
        // Building the image does not decode file, so a test can pass in damaged data and see the
        // failure later, when a getter asks for the header.
        GADict dict(Obj("<< /Type /XObject /Subtype /Image /Filter /JPXDecode " + entries + " >>"));
        GArray<GAFilter> filters;
        GADocFactory::GetInstance().ReadFilters(dict, filters);
        const GAStream stream(Doc(), dict, colortest::Bytes(file), filters, true);
        return Prepared(Factory().GetImageResource(stream));
    }
    // Does the copy-on-write step up front so that setters can follow. The result is dropped
    // because both callers have just built the stream and nothing else refers to it;
    // FactoryRowsBySubtype covers a shared stream, where a different resource comes back.
    static GRef<GOImageResource> Prepared(GRef<GOImageResource> image) {
        (void)image->PrepareObjectForChange();
        return image;
    }
    static std::string Text(const GAObject& object) {
        return object.IsValid() ? std::to_string(object.GetType()) : "-";
    }
    // The entry's value written as PDF-ish text (names, numbers, arrays).
    std::string Entry(GOImageResource& image, const char* key) {
        // Goes to the dictionary and not through a getter, so it shows what is really written
        // there, with no default or precedence applied.
        return Describe(image.GetStream().GetDict().Get(GName(key)));
    }
    static std::string Describe(const GAObject& value) {
        // A question mark stands for an empty handle. An absent entry comes back as a null object
        // instead, so tests compare removed entries with "null".
        if (!value.IsValid()) return "?";
        switch (value.GetType()) {
            case kGANullType:
                return "null";
            case kGABoolType:
                return GABool(value).GetValue() ? "true" : "false";
            case kGANameType:
                return "/" +
                       std::string(GAName(value).GetBytes().GetData(), GAName(value).GetBytes().GetLength());
            case kGANumberType: {
                GBuffer text;
                text.SetNumber(GANumber(value).GetValue());
                return std::string(text.GetData(), text.GetLength());
            }
            case kGAArrayType: {
                std::string out = "[";
                const GAArray array(value);
                for (int32_t i = 0; i < array.GetCount(); ++i) out += (i ? " " : "") + Describe(array.Get(i));
                return out + "]";
            }
            case kGAStreamType:
                return "stream";
            case kGADictType:
                return "dict";
            default:
                return "other";
        }
    }
    // The codestream of a small grey image made by opj_compress; empty
    // when the tool is missing or fails.
    std::string GreyCodestream(filtertest::ScratchDir& dir, const char* name, int width, int height) {
        // The bytes climb by 37 and wrap at 256, so the last of 4 x 2 pixels is 259 - 256 = 3. The
        // ending of name picks the output: j2k gives a bare codestream, jp2 a file with boxes.
        std::string raster;
        for (int i = 0; i < width * height; ++i) raster += static_cast<char>(i * 37);
        imagetest::WriteFile(dir.File("g.pgm"), imagetest::PnmFile(width, height, 1, raster));
        std::string log;
        if (!tooltest::RunTool(
                "opj_compress -n 1 -i " + dir.File("g.pgm") + " -o " + dir.File(name) + " 2>&1", log))
            return "";
        return imagetest::ReadFile(dir.File(name));
    }
    // What opj_dump says of a file: components, depth of the first, size.
    static std::string Dump(filtertest::ScratchDir& dir, const std::string& file) {
        imagetest::WriteFile(dir.File("dump.jp2"), file);
        std::string out;
        tooltest::RunTool("opj_dump -i " + dir.File("dump.jp2") + " 2>&1", out);
        // Takes the text from the key's first occurrence to the next comma or line end. For prec=
        // that is the first component, so a different depth further on does not show. A key that
        // is not found gives a question mark, which also covers a failed run. A grey 4 x 2 image
        // of 8 bits reads "1 8 4x2".
        auto field = [&](const char* key) {
            const size_t at = out.find(key);
            if (at == std::string::npos) return std::string("?");
            const size_t end = out.find_first_of(",\n", at);
            return out.substr(at + strlen(key), end - at - strlen(key));
        };
        return field("numcomps=") + " " + field("prec=") + " " + field("x1=") + "x" + field("y1=");
    }
};

TEST_F(GOImageResourceTest, EveryOperationRaisesItsCodeWhenTheObjectLayerFails) {
    // Built without the factory, straight around the stream that throws. The cast names the base
    // class GAStream is to be made from, since BrokenStreamImp has two.
    GRef<GOImageResource> image =
        GMakeRef<GOImageResource>(GAStream(static_cast<GAStreamImp*>(new BrokenStreamImp)));
    (void)image->PrepareObjectForChange();
    GRef<GOImageResource> other = Image("/Width 1 /Height 1 /BitsPerComponent 1 /ImageMask true");
    GRef<GOColorSpaceResource> gray = Factory().GetColorSpace(Obj("/DeviceGray"));
    int32_t w = 0;
    int32_t h = 0;
    GArray<double> decode;
    GArray<int32_t> key;
    struct Row {
        const char* name;
        std::function<void()> call;
        int32_t code;
    };
    // Some methods share a code: 1116000 covers both size getters, 1116001 the space and the grey
    // flag, 1116012 the soft-mask queries and HasMask, and 1116004 the stencil flag and HasNoMask.
    // Changing which entry a combined query reads first can therefore change the code callers see.
    const Row rows[] = {
        {"GetSize", [&] { image->GetSize(w, h); }, 1116000},
        {"GetPackedSize", [&] { image->GetPackedSize(); }, 1116000},
        {"GetColorSpace", [&] { image->GetColorSpace(); }, 1116001},
        {"IsJPXGray", [&] { image->IsJPXGray(); }, 1116001},
        {"SetColorSpace", [&] { image->SetColorSpace(gray.Get()); }, 1116002},
        {"RemoveMasks", [&] { image->RemoveMasks(); }, 1116003},
        {"IsImageMask", [&] { image->IsImageMask(); }, 1116004},
        {"SetImageMask", [&] { image->SetImageMask(true); }, 1116004},
        {"HasColorKeyMask", [&] { image->HasColorKeyMask(); }, 1116006},
        {"GetColorKeyMask", [&] { image->GetColorKeyMask(key); }, 1116007},
        {"SetColorKeyMask", [&] { image->SetColorKeyMask(key); }, 1116008},
        {"HasStencilMask", [&] { image->HasStencilMask(); }, 1116009},
        {"GetStencilMask", [&] { image->GetStencilMask(); }, 1116010},
        {"SetStencilMask", [&] { image->SetStencilMask(other.Get()); }, 1116011},
        {"HasSMask", [&] { image->HasSMask(); }, 1116012},
        {"HasSMaskInData", [&] { image->HasSMaskInData(); }, 1116012},
        {"GetSMask", [&] { image->GetSMask(); }, 1116013},
        {"SetSMask", [&] { image->SetSMask(other.Get()); }, 1116014},
        {"GetDecode", [&] { image->GetDecode(decode); }, 1116015},
        {"SetDecode", [&] { image->SetDecode(decode); }, 1116016},
        {"GetBitsPerComponent", [&] { image->GetBitsPerComponent(); }, 1116017},
        {"GetInterpolate", [&] { image->GetInterpolate(); }, 1116018},
        {"SetInterpolate", [&] { image->SetInterpolate(true); }, 1116019},
        {"SetBitsPerComponent", [&] { image->SetBitsPerComponent(8); }, 1116020},
        {"GetIntent", [&] { image->GetIntent(); }, 1120000},
        {"SetIntent", [&] { image->SetIntent(GBuffer("Perceptual")); }, 1120001},
        {"SetSize", [&] { image->SetSize(2, 3); }, 1120002},
        {"HasMask", [&] { image->HasMask(); }, 1116012},
        {"HasNoMask", [&] { image->HasNoMask(); }, 1116004},
    };
    for (const Row& row : rows) EXPECT_EQ(CodeOf(row.call), row.code) << row.name;
    // OPI, Alternates and Matte pass the object layer's failure on.
    EXPECT_THROW(image->GetOPI(), GAException);
    EXPECT_THROW(image->HasAlternates(false), GAException);
    EXPECT_THROW(image->GetMatte(), GAException);
}

TEST_F(GOImageResourceTest, EntriesThatCannotBeRead) {
    // call takes the image as an argument because each row gets an image of its own, built from
    // entries. A code of 0 stands for a call that succeeds.
    struct Row {
        std::string entries;
        std::function<void(GOImageResource&)> call;
        int32_t code;
    };
    GArray<double> decode;
    GArray<int32_t> key;
    int32_t w = 0;
    int32_t h = 0;
    // A size needs two positive integers that fit 32 bits: 0, -1 and 3000000000, which is above
    // 2147483647, are refused, as are a name and a missing Width. A missing depth or space is an
    // error here because these images have no JPEG 2000 header to fall back on. The last row tests
    // a setter, which refuses a width of 0.
    const Row rows[] = {
        {"/Width /x /Height 2", [&](GOImageResource& i) { i.GetSize(w, h); }, 1116000},
        {"/Height 2", [&](GOImageResource& i) { i.GetSize(w, h); }, 1116000},
        {"/Width 0 /Height 2", [&](GOImageResource& i) { i.GetSize(w, h); }, 1116000},
        {"/Width 3 /Height -1", [&](GOImageResource& i) { i.GetSize(w, h); }, 1116000},
        {"/Width 3000000000 /Height 2", [&](GOImageResource& i) { i.GetSize(w, h); }, 1116000},
        {"/Width 3 /Height 2", [&](GOImageResource& i) { i.GetSize(w, h); }, 0},
        {"/Intent 5", [&](GOImageResource& i) { i.GetIntent(); }, 1120000},
        {"/Decode [0 /x]", [&](GOImageResource& i) { i.GetDecode(decode); }, 1116015},
        {"/Mask [1 /x]", [&](GOImageResource& i) { i.GetColorKeyMask(key); }, 1116007},
        {"/ColorSpace /DeviceRGB", [&](GOImageResource& i) { i.GetBitsPerComponent(); }, 1116017},
        {"/BitsPerComponent /x /ColorSpace /DeviceRGB", [&](GOImageResource& i) { i.GetBitsPerComponent(); },
         1116017},
        {"/BitsPerComponent 8", [&](GOImageResource& i) { i.GetColorSpace(); }, 1116001},
        {"/ColorSpace /NoSuchSpace", [&](GOImageResource& i) { i.GetColorSpace(); }, 1116001},
        {"", [&](GOImageResource& i) { i.SetSize(0, 4); }, 1120002},
    };
    for (const Row& row : rows) {
        GRef<GOImageResource> image = Image(row.entries);
        EXPECT_EQ(CodeOf([&] { row.call(*image); }), row.code) << row.entries;
    }
}

TEST_F(GOImageResourceTest, GettersAndSettersRoundTrip) {
    GRef<GOImageResource> image = Image("/Width 7 /Height 5 /BitsPerComponent 4 /ColorSpace /DeviceRGB");
    int32_t w = 0;
    int32_t h = 0;
    // The packed form keeps the width in the low 32 bits and the height in the high ones: 7 and 5
    // give 5 * 4294967296 + 7 = 21474836487.
    EXPECT_EQ(image->GetSize(w, h), int64_t(7) | (int64_t(5) << 32));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(image->GetBitsPerComponent(), 4);
    image->SetSize(300, 2);
    image->SetBitsPerComponent(16);
    EXPECT_EQ(
        Entry(*image, "Width") + " " + Entry(*image, "Height") + " " + Entry(*image, "BitsPerComponent"),
        "300 2 16");
    EXPECT_EQ(image->GetPackedSize(), int64_t(300) | (int64_t(2) << 32));
    EXPECT_EQ(image->GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    // A second space is set after DeviceRGB has been read. The getter must then return the very
    // object given, not the earlier one and not another made from the name in the dictionary.
    GRef<GOColorSpaceResource> cmyk = Factory().GetColorSpace(Obj("/DeviceCMYK"));
    image->SetColorSpace(cmyk.Get());
    EXPECT_EQ(Entry(*image, "ColorSpace"), "/DeviceCMYK");
    EXPECT_EQ(image->GetColorSpace(), cmyk.Get());
    // Decode: an empty array removes it.
    GArray<double> decode;
    image->GetDecode(decode);
    EXPECT_TRUE(decode.IsEmpty());
    decode.Append(1);
    decode.Append(0.5);
    image->SetDecode(decode);
    EXPECT_EQ(Entry(*image, "Decode"), "[1 0.5]");
    GArray<double> read;
    image->GetDecode(read);
    EXPECT_EQ(std::vector<double>(read.begin(), read.end()), std::vector<double>({1, 0.5}));
    image->SetDecode(GArray<double>());
    EXPECT_EQ(Entry(*image, "Decode"), "null");
    // Intent: empty bytes remove it.
    EXPECT_EQ(image->GetIntent(), nullptr);
    // Passed as bytes and written as a name. The getter returns a pointer that is null without an
    // entry, hence the ASSERT before it is dereferenced.
    image->SetIntent(GBuffer("Saturation"));
    ASSERT_NE(image->GetIntent(), nullptr);
    EXPECT_EQ(*image->GetIntent(), GBuffer("Saturation"));
    EXPECT_EQ(Entry(*image, "Intent"), "/Saturation");
    image->SetIntent(GBuffer());
    EXPECT_EQ(image->GetIntent(), nullptr);
    EXPECT_EQ(Entry(*image, "Intent"), "null");
    // Interpolate: false unless a boolean says true.
    EXPECT_FALSE(image->GetInterpolate());
    image->SetInterpolate(true);
    EXPECT_TRUE(image->GetInterpolate());
    EXPECT_FALSE(Image("/Interpolate 1")->GetInterpolate());
    // OPI.
    EXPECT_EQ(image->GetOPI().GetType(), kGANullType);
    image->SetOPI(Obj("<< /1.3 << /Type /OPI >> >>"));
    EXPECT_EQ(image->GetOPI().GetType(), kGADictType);
    image->RemoveOPI();
    EXPECT_EQ(image->GetOPI().GetType(), kGANullType);
    // Kinds and visits.
    EXPECT_TRUE(image->GetKindSet().Contains(GOObjectKind::kImageResource));
    EXPECT_TRUE(image->GetKindSet().Contains(GOObjectKind::kXObjectResource));
    ImageVisits visits;
    image->Accept(&visits);
    EXPECT_EQ(visits.xobjects, 1);
}

TEST_F(GOImageResourceTest, FactoryRowsBySubtype) {
    const GAStream image = Stream("<< /Subtype /Image /Width 1 /Height 1 >>", "x");
    const GAStream form = Stream("<< /Subtype /Form /BBox [0 0 1 1] >>", "");
    // This subtype has no class of its own here, so the factory gives the general XObject
    // resource, which both casts below have to reject.
    const GAStream ps = Stream("<< /Subtype /PS >>", "");
    EXPECT_NE(dynamic_cast<GOImageResource*>(Factory().GetXObject(image).Get()), nullptr);
    EXPECT_NE(dynamic_cast<GOFormResource*>(Factory().GetXObject(form).Get()), nullptr);
    GRef<GOXObjectResource> plain = Factory().GetXObject(ps);
    EXPECT_EQ(dynamic_cast<GOImageResource*>(plain.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<GOFormResource*>(plain.Get()), nullptr);
    // Copy-on-write of a shared image gives the image of the copy, also
    // for a mask stream without Subtype.
    const GAStream mask = Stream("<< /ImageMask true /Width 1 /Height 1 >>", "x");
    // Two references from one array make the mask a shared object. That is what makes
    // PrepareObjectForChange hand back a copy; with a single user the test would prove nothing.
    GAArray users(Doc(), kGAIndirect);
    users.Append(mask);
    users.Append(mask);
    GRef<GOImageResource> shared = Factory().GetImageResource(mask);
    // The copy is the return value, while shared still stands for the old stream. The cast has to
    // succeed although the dictionary has no Subtype that would mark the copy as an image.
    GRef<GOResource> copy = shared->PrepareObjectForChange();
    auto* copied = dynamic_cast<GOImageResource*>(copy.Get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, shared.Get());
    EXPECT_FALSE(copied->GetObject().IsSame(mask));
    EXPECT_TRUE(copied->IsImageMask());
    // One resource per stream, also through the generic lookup.
    EXPECT_EQ(Factory().GetXObject(image).Get(), Factory().GetResource(image).Get());
    // Pointers are compared, so all three ways into the factory must lead to one object. With two
    // resources for one stream, a change made through one could go unseen by the other.
    EXPECT_EQ(Factory().GetXObject(image).Get(), Factory().GetImageResource(image).Get());
}

TEST_F(GOImageResourceTest, MasksAndTheirPrecedence) {
    struct Row {
        std::string entries;
        bool stencil;
        bool colorKey;
        bool stencilMask;
        bool smask;
        bool smaskInData;
        bool hasMask;
        bool noMask;
    };
    const std::string mask = "/Mask [0 10]";
    // hasMask and noMask are not opposites: an image that is itself a stencil mask answers false
    // to both. A number in ImageMask is not a boolean, so /ImageMask 1 counts as unset and noMask
    // is true. In the last three rows the colour key stays in force, because SMaskInData does not
    // displace it there.
    const Row rows[] = {
        {"", false, false, false, false, false, false, true},
        {"/ImageMask true", true, false, false, false, false, false, false},
        {"/ImageMask 1", false, false, false, false, false, false, true},
        {mask, false, true, false, false, false, true, false},
        // SMaskInData without JPXDecode, or not integral, does not count.
        {mask + " /SMaskInData 1", false, true, false, false, false, true, false},
        {mask + " /SMaskInData 1.5", false, true, false, false, false, true, false},
        {mask + " /SMaskInData 0", false, true, false, false, false, true, false},
    };
    for (const Row& row : rows) {
        GRef<GOImageResource> image = Image(row.entries);
        EXPECT_EQ(image->IsImageMask(), row.stencil) << row.entries;
        EXPECT_EQ(image->HasColorKeyMask(), row.colorKey) << row.entries;
        EXPECT_EQ(image->HasStencilMask(), row.stencilMask) << row.entries;
        EXPECT_EQ(image->HasSMask(), row.smask) << row.entries;
        EXPECT_EQ(image->HasSMaskInData(), row.smaskInData) << row.entries;
        EXPECT_EQ(image->HasMask(), row.hasMask) << row.entries;
        EXPECT_EQ(image->HasNoMask(), row.noMask) << row.entries;
    }
    // SMaskInData counts with JPXDecode.
    EXPECT_TRUE(Image("/Width 1 /Height 1 /Filter /JPXDecode /SMaskInData 1")->HasSMaskInData());
    EXPECT_FALSE(Image("/Width 1 /Height 1 /Filter /JPXDecode /SMaskInData 0.5")->HasSMaskInData());

    // A stencil mask as Mask, then an SMask: each setter drops the others.
    GRef<GOImageResource> image = Image("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray");
    GRef<GOImageResource> stencil = Image("/Width 2 /Height 2 /ImageMask true");
    GRef<GOImageResource> soft =
        Image("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [0.2 0.5]");
    GArray<int32_t> ranges;
    ranges.Append(3);
    ranges.Append(9);
    image->SetColorKeyMask(ranges);
    EXPECT_EQ(Entry(*image, "Mask"), "[3 9]");
    const GArray<int32_t> key = image->GetColorKeyMask();
    EXPECT_EQ(std::vector<int32_t>(key.begin(), key.end()), std::vector<int32_t>({3, 9}));
    // Both kinds of mask use the Mask entry, an array for a colour key and a stream for a stencil
    // mask, so writing one replaces the other.
    image->SetStencilMask(stencil.Get());
    EXPECT_TRUE(image->HasStencilMask());
    EXPECT_EQ(image->GetStencilMask().Get(), stencil.Get());
    EXPECT_FALSE(image->HasColorKeyMask());
    image->SetSMask(soft.Get());
    EXPECT_EQ(Entry(*image, "Mask"), "null");
    EXPECT_EQ(image->GetSMask().Get(), soft.Get());
    // With an SMask, a Mask array is ignored.
    image->GetStream().GetDict().Put(GName("Mask"), Obj("[1 2]"));
    // The array was put into the dictionary past the setters, because SetColorKeyMask would have
    // dropped the SMask. The entry is there, yet the colour-key and stencil queries report
    // nothing: the soft mask wins.
    EXPECT_FALSE(image->HasColorKeyMask());
    EXPECT_TRUE(image->GetColorKeyMask().IsEmpty());
    EXPECT_FALSE(image->HasStencilMask());
    EXPECT_EQ(image->GetStencilMask().Get(), nullptr);
    image->RemoveMasks();
    EXPECT_EQ(Entry(*image, "Mask") + Entry(*image, "SMask") + Entry(*image, "SMaskInData"), "nullnullnull");

    // A stencil mask refuses a colour key and stays as it was.
    GRef<GOImageResource> refusing = Image("/ImageMask true /SMask 5");
    // The refusal has to come before anything is removed. A setter that cleared the other masks
    // first would lose the SMask value 5, which the next check looks for.
    EXPECT_EQ(CodeOf([&] { refusing->SetColorKeyMask(ranges); }), 1116008);
    EXPECT_EQ(Entry(*refusing, "Mask") + " " + Entry(*refusing, "SMask"), "null 5");
}

TEST_F(GOImageResourceTest, StencilFlagAndDecodeDefaults) {
    // 8 bits: nothing changes.
    GRef<GOImageResource> deep = Image("/BitsPerComponent 8 /ColorSpace /DeviceGray");
    // A stencil mask is one bit deep, so for this image the request is passed over without an
    // error.
    deep->SetImageMask(true);
    EXPECT_FALSE(deep->IsImageMask());
    EXPECT_EQ(Entry(*deep, "ColorSpace"), "/DeviceGray");
    // 1 bit with a space and masks: both go, ImageMask true.
    GRef<GOImageResource> image = Image("/BitsPerComponent 1 /ColorSpace /DeviceRGB /SMask 3 /Mask [0 0]");
    // Reading the space first gives the resource a chance to hold on to DeviceRGB. Going to a mask
    // and back has to discard it, or the later check of the family would still find RGB.
    EXPECT_EQ(image->GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    image->SetImageMask(true);
    EXPECT_TRUE(image->IsImageMask());
    EXPECT_EQ(Entry(*image, "ColorSpace") + " " + Entry(*image, "SMask") + " " + Entry(*image, "Mask") + " " +
                  Entry(*image, "ImageMask"),
              "null null null true");
    EXPECT_EQ(image->GetBitsPerComponent(), 1);
    // Back: DeviceGray, and the space read again.
    image->SetImageMask(false);
    // The earlier DeviceRGB does not come back. An image that is no mask needs a space, so
    // DeviceGray is written when the flag is cleared.
    EXPECT_EQ(Entry(*image, "ImageMask") + " " + Entry(*image, "ColorSpace"), "null /DeviceGray");
    EXPECT_EQ(image->GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    // A stencil mask's depth is 1 whatever the dictionary says.
    EXPECT_EQ(Image("/ImageMask true /BitsPerComponent 8")->GetBitsPerComponent(), 1);
}

TEST_F(GOImageResourceTest, MasksFromAnotherDocumentAreImported) {
    // Objects of one document cannot be referred to from another, so whatever a setter takes from
    // this one has to be copied into the document of image.
    GODocument source;
    const GADoc& there = source.GetGADoc();
    GADict maskDict(there, kGADirect);
    maskDict.Put(GName("Subtype"), GAName(there, GBuffer("Image"), kGADirect));
    maskDict.Put(GName("ImageMask"), GABool(there, true, kGADirect));
    const GAStream foreign(there, maskDict, GBuffer("\xF0"), GArray<GAFilter>(), false);
    GRef<GOImageResource> mask = Factory().GetImageResource(foreign);
    GRef<GOImageResource> image = Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray");
    image->SetStencilMask(mask.Get());
    const GAObject written = image->GetStream().GetDict().Get(GName("Mask"));
    ASSERT_EQ(written.GetType(), kGAStreamType);
    // Two things are needed: the stored stream belongs to the target document, and it is a new
    // object and not the foreign one itself.
    EXPECT_TRUE(written.GetDoc().IsSame(Doc()));
    EXPECT_FALSE(written.IsSame(foreign));
    image->SetSMask(mask.Get());
    const GAObject soft = image->GetStream().GetDict().Get(GName("SMask"));
    ASSERT_EQ(soft.GetType(), kGAStreamType);
    EXPECT_TRUE(soft.GetDoc().IsSame(Doc()));
    // An alternate from the other document, with Alternates of its own.
    GADict altDict(there, kGADirect);
    altDict.Put(GName("Subtype"), GAName(there, GBuffer("Image"), kGADirect));
    // A bare number is enough, as the checks only ask whether the key is present. An alternate
    // image may not have alternates of its own, so AddAlternate has to drop the entry from what it
    // stores.
    GAArray own(there, kGADirect);
    own.Append(GANumber(there, kGADirect, 1));
    altDict.Put(GName("Alternates"), own);
    const GAStream alternate(there, altDict, GBuffer("a"), GArray<GAFilter>(), false);
    image->AddAlternate(alternate);
    GArray<GAStream> alternates = image->GetAlternates(false);
    ASSERT_EQ(alternates.GetCount(), 1);
    EXPECT_TRUE(alternates[0].GetDoc().IsSame(Doc()));
    EXPECT_FALSE(alternates[0].GetDict().Has(GName("Alternates")));
    EXPECT_TRUE(alternate.GetDict().Has(GName("Alternates")));
    // One of the same document: the caller's stream keeps its Alternates too.
    const GAStream local = Stream("<< /Subtype /Image /Alternates [1] >>", "b");
    // No import happens within one document, so dropping the entry calls for a copy all the same.
    // Editing the caller's stream in place would fail the last check.
    image->AddAlternate(local);
    alternates = image->GetAlternates(false);
    ASSERT_EQ(alternates.GetCount(), 2);
    EXPECT_FALSE(alternates[1].GetDict().Has(GName("Alternates")));
    EXPECT_TRUE(local.GetDict().Has(GName("Alternates")));
}

TEST_F(GOImageResourceTest, AlternatesAndMatte) {
    GRef<GOImageResource> image = Image("/Width 1 /Height 1");
    EXPECT_FALSE(image->HasAlternates(false));
    const GAStream first = Stream("<< /Subtype /Image >>", "1");
    image->AddAlternate(first);
    // A one-element indirect array holding an indirect dictionary with Image.
    const GAObject array = image->GetStream().GetDict().Get(GName("Alternates"));
    ASSERT_EQ(array.GetType(), kGAArrayType);
    EXPECT_TRUE(array.IsIndirect());
    ASSERT_EQ(GAArray(array).GetCount(), 1);
    // The array holds dictionaries that keep the stream under Image, not the streams themselves,
    // which leaves room beside it for flags such as DefaultForPrinting.
    const GAObject entry = GAArray(array).Get(0);
    EXPECT_TRUE(entry.IsIndirect());
    EXPECT_TRUE(GADict(entry).Get(GName("Image")).IsSame(first));
    EXPECT_TRUE(image->HasAlternates(false));
    EXPECT_FALSE(image->HasAlternates(true));
    // With true, the query counts alternates marked for printing, and AddAlternate sets no such
    // mark. The test writes it into the entry itself; since the entry is indirect, the image sees
    // the change through its array.
    GADict(entry).Put(GName("DefaultForPrinting"), GABool(Doc(), true, kGADirect));
    EXPECT_TRUE(image->HasAlternates(true));
    const GAStream second = Stream("<< /Subtype /Image >>", "2");
    image->AddAlternate(second);
    EXPECT_EQ(image->GetAlternates(false).GetCount(), 2);
    ASSERT_EQ(image->GetAlternates(true).GetCount(), 1);
    EXPECT_TRUE(image->GetAlternates(true)[0].IsSame(first));
    // Elements that are no dictionaries, or without a stream, are passed by.
    GRef<GOImageResource> odd = Image("/Alternates [5 << /Image 3 >> << /DefaultForPrinting true >>]");
    // HasAlternates(true) is content with the mark, while GetAlternates needs a stream as well.
    // The third element has the mark but no Image, so the answer is true and the list is still
    // empty.
    EXPECT_TRUE(odd->HasAlternates(false));
    EXPECT_TRUE(odd->HasAlternates(true));
    EXPECT_EQ(odd->GetAlternates(true).GetCount(), 0);
    image->RemoveAlternates();
    EXPECT_FALSE(image->HasAlternates(false));

    // Matte: numbers only.
    struct Row {
        const char* entries;
        std::vector<double> matte;
    };
    // One element that is no number discards the whole array, and a bare number is not taken for
    // an array of one.
    const Row rows[] = {{"/Matte [0.2 /x 0.5]", {}},
                        {"/Matte [0.2 0.5]", {0.2, 0.5}},
                        {"/Matte []", {}},
                        {"/Matte 0.3", {}},
                        {"", {}}};
    for (const Row& row : rows) {
        std::unique_ptr<GOColorValue> value = Image(row.entries)->GetMatte();
        std::vector<double> got;
        if (value) {
            GArray<double> components;
            value->GetComponents(components);
            got.assign(components.begin(), components.end());
        }
        EXPECT_EQ(got, row.matte) << row.entries;
    }
    GRef<GOImageResource> soft = Image("/BitsPerComponent 8");
    GArray<double> components;
    components.Append(0.25);
    components.Append(1);
    soft->SetMatte(GOColorNValue(components));
    const GAObject matte = soft->GetStream().GetDict().Get(GName("Matte"));
    EXPECT_TRUE(matte.IsIndirect());
    EXPECT_EQ(Describe(matte), "[0.25 1]");
    soft->RemoveMatte();
    EXPECT_EQ(soft->GetMatte(), nullptr);
}

TEST_F(GOImageResourceTest, SpaceAndDepthFromJPEG2000Headers) {
    if (!tooltest::RequireTool("opj_compress") || !tooltest::RequireTool("opj_dump")) return;
    filtertest::ScratchDir dir;
    // The bare codestream goes into the boxes built by hand below. The jp2 file has boxes written
    // by opj_compress, so its rows do not rest on the builders of this test.
    const std::string codestream = GreyCodestream(dir, "g.j2k", 4, 2);
    const std::string opjFile = GreyCodestream(dir, "g.jp2", 4, 2);
    if (codestream.empty() || opjFile.empty()) TOOLTEST_ORACLE_UNAVAILABLE("opj_compress failed");
    // An RGB file of opj_compress.
    std::string rgb;
    for (int i = 0; i < 4 * 2 * 3; ++i) rgb += static_cast<char>(i * 11);
    imagetest::WriteFile(dir.File("c.ppm"), imagetest::PnmFile(4, 2, 3, rgb));
    std::string log;
    if (!tooltest::RunTool("opj_compress -n 1 -i " + dir.File("c.ppm") + " -o " + dir.File("c.jp2") + " 2>&1",
                           log))
        TOOLTEST_ORACLE_UNAVAILABLE("opj_compress failed: " + log);
    const std::string opjRGB = imagetest::ReadFile(dir.File("c.jp2"));

    const GBuffer srgb = GOSRGBProfile::GetBytes();
    const std::string srgbProfile(srgb.GetData(), srgb.GetLength());
    // Four palette rows of three bytes: black, red, green and blue. The length is given because
    // the first byte is already a zero.
    const std::string rows4 = std::string("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
    const std::vector<std::array<int, 3>> mapped = {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}};
    // Rows that expect an error leave family and components at 0, since the loop stops before
    // using them. dump is what opj_dump says of the file, not what the resource should answer.
    struct Row {
        const char* name;
        std::string file;
        int32_t family;
        int32_t components;
        bool jpxGray;
        int32_t code;
        std::string dump;
    };
    // The hand-made files share a codestream of one component even where the space has 3 or 4,
    // because here the boxes decide the space. A palette with a full mapping gives an Indexed
    // space, which has one component. The last three rows each break the mapping in one way: a
    // channel taken directly, column 5 of a palette with 3 columns, and 2 channels for a base
    // space that needs 3.
    const Row rows[] = {
        {"opj grey", opjFile, GOColorSpaceResource::kCalGray, 1, true, 0, "1 8 4x2"},
        {"opj rgb", opjRGB, GOColorSpaceResource::kICCBased, 3, false, 0, "3 8 4x2"},
        {"cmyk", JP2(4, 2, 1, Enumerated(12), codestream), GOColorSpaceResource::kDeviceCMYK, 4, false, 0,
         "1 8 4x2"},
        {"lab", JP2(4, 2, 1, Enumerated(14), codestream), GOColorSpaceResource::kLab, 3, false, 0, "1 8 4x2"},
        {"srgb", JP2(4, 2, 1, Enumerated(16), codestream), GOColorSpaceResource::kICCBased, 3, false, 0,
         "1 8 4x2"},
        {"grey", JP2(4, 2, 1, Enumerated(17), codestream), GOColorSpaceResource::kCalGray, 1, true, 0,
         "1 8 4x2"},
        {"sycc", JP2(4, 2, 1, Enumerated(18), codestream), 0, 0, false, 1116001, "1 8 4x2"},
        {"icc rgb", JP2(4, 2, 1, Profile(srgbProfile), codestream), GOColorSpaceResource::kICCBased, 3, false,
         0, "1 8 4x2"},
        {"icc grey", JP2(4, 2, 1, Profile(ProfileHeader("GRAY")), codestream),
         GOColorSpaceResource::kICCBased, 1, false, 0, "1 8 4x2"},
        {"icc other", JP2(4, 2, 1, Profile(ProfileHeader("XYZ ")), codestream),
         GOColorSpaceResource::kICCBased, 1, false, 0, "1 8 4x2"},
        {"palette", JP2(4, 2, 1, Enumerated(16) + Palette(4, 3, rows4) + Mapping(mapped), codestream),
         GOColorSpaceResource::kIndexed, 1, false, 0, "1 8 4x2"},
        {"palette direct",
         JP2(4, 2, 1, Enumerated(16) + Palette(4, 3, rows4) + Mapping({{0, 0, 0}, {0, 1, 1}, {0, 1, 2}}),
             codestream),
         0, 0, false, 1116001, "1 8 4x2"},
        {"palette column",
         JP2(4, 2, 1, Enumerated(16) + Palette(4, 3, rows4) + Mapping({{0, 1, 0}, {0, 1, 1}, {0, 1, 5}}),
             codestream),
         0, 0, false, 1116001, "1 8 4x2"},
        {"palette channels",
         JP2(4, 2, 1, Enumerated(16) + Palette(4, 2, rows4.substr(0, 8)) + Mapping({{0, 1, 0}, {0, 1, 1}}),
             codestream),
         0, 0, false, 1116001, "1 8 4x2"},
    };
    for (const Row& row : rows) {
        // Asks OpenJPEG first, so a box built wrongly shows here and is not mistaken for a fault
        // in the resource.
        EXPECT_EQ(Dump(dir, row.file), row.dump) << row.name;
        GRef<GOImageResource> image = JPXImage("/Width 4 /Height 2", row.file);
        // True also for rows whose space cannot be derived: it tells where the space has to come
        // from, not that it can be read.
        EXPECT_TRUE(image->IsColorSpaceFromJPX()) << row.name;
        EXPECT_EQ(image->GetBitsPerComponent(), 8) << row.name;
        EXPECT_EQ(CodeOf([&] { image->GetColorSpace(); }), row.code) << row.name;
        if (row.code != 0) continue;
        GOColorSpaceResource* space = image->GetColorSpace();
        EXPECT_EQ(space->GetFamily(), row.family) << row.name;
        auto* uniform = dynamic_cast<GOUniformColorSpace*>(space);
        ASSERT_NE(uniform, nullptr) << row.name;
        EXPECT_EQ(uniform->GetComponentCount(), row.components) << row.name;
        EXPECT_EQ(image->IsJPXGray(), row.jpxGray) << row.name;
        EXPECT_EQ(Entry(*image, "ColorSpace"), "null") << row.name;
        if (row.family == GOColorSpaceResource::kICCBased && row.components == 3) {
            GArray<double> ranges;
            uniform->GetComponentRanges(ranges);
            EXPECT_EQ(std::vector<double>(ranges.begin(), ranges.end()),
                      std::vector<double>({0, 1, 0, 1, 0, 1}))
                << row.name;
        }
    }
    // The palette's table: the rows of the palette, hival 3.
    GRef<GOImageResource> palette =
        JPXImage("/Width 4 /Height 2",
                 JP2(4, 2, 1, Enumerated(16) + Palette(4, 3, rows4) + Mapping(mapped), codestream));
    auto* indexed = dynamic_cast<GOIndexedSpace*>(palette->GetColorSpace());
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->GetHival(), 3);
    EXPECT_EQ(indexed->GetBaseSpace()->GetFamily(), GOColorSpaceResource::kICCBased);
    std::vector<double> table;
    // Colours come back between 0 and 1, and times 255 they are the palette bytes again. Comparing
    // doubles exactly works because the table holds nothing but 0 and 255.
    for (int k = 0; k < 4; ++k)
        for (double c : indexed->GetLookupColor(k)->GetArray()) table.push_back(c * 255);
    EXPECT_EQ(table, std::vector<double>({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    // Columns mapped out of order take those columns.
    GRef<GOImageResource> swapped = JPXImage(
        "/Width 4 /Height 2",
        JP2(4, 2, 1, Enumerated(16) + Palette(4, 3, rows4) + Mapping({{0, 1, 2}, {0, 1, 1}, {0, 1, 0}}),
            codestream));
    auto* reversed = dynamic_cast<GOIndexedSpace*>(swapped->GetColorSpace());
    ASSERT_NE(reversed, nullptr);
    // Palette entry 1 is FF 00 00. With the columns reversed, column 0 feeds the third channel, so
    // red turns into blue and index 2 holds 1.0.
    EXPECT_DOUBLE_EQ(reversed->GetLookupColor(1)->GetArray()[2], 1.0);
    // A space set by hand clears the grey flag; the dictionary then has it.
    GRef<GOImageResource> grey = JPXImage("/Width 4 /Height 2", opjFile);
    EXPECT_TRUE(grey->IsJPXGray());
    GRef<GOColorSpaceResource> gray = Factory().GetColorSpace(Obj("/DeviceGray"));
    grey->SetColorSpace(gray.Get());
    EXPECT_FALSE(grey->IsJPXGray());
    EXPECT_FALSE(grey->IsColorSpaceFromJPX());
    // Components of different depths: no depth, and a header the decoder
    // refuses tells nothing either.
    std::string mixed = opjRGB;
    const size_t siz = mixed.find("\xFF\x51");
    ASSERT_NE(siz, std::string::npos);
    // Counted from the SIZ marker: 2 bytes of marker, 2 of length, 2 of capabilities, 32 for eight
    // size fields, 2 for the component count and 3 for the first component, 43 in all. That is the
    // depth byte of the second component. It is stored less one, so 3 means 4 bits, against 8 in
    // the others.
    mixed[siz + 2 + 2 + 2 + 32 + 2 + 3] = 3;
    EXPECT_EQ(Dump(dir, mixed).substr(0, 1), "3");
    GRef<GOImageResource> uneven = JPXImage("/Width 4 /Height 2 /ColorSpace /DeviceRGB", mixed);
    EXPECT_EQ(CodeOf([&] { uneven->GetBitsPerComponent(); }), 1116017);
    GRef<GOImageResource> broken = JPXImage("/Width 4 /Height 2", "not a JPEG 2000 file");
    // The image was built without complaint; the bad data shows when the header is asked for.
    // Depth and space then fail with the same codes as for a missing entry in an ordinary image.
    EXPECT_EQ(CodeOf([&] { broken->GetBitsPerComponent(); }), 1116017);
    EXPECT_EQ(CodeOf([&] { broken->GetColorSpace(); }), 1116001);
    // BitsPerComponent in the dictionary wins over the header.
    EXPECT_EQ(JPXImage("/Width 4 /Height 2 /BitsPerComponent 4", opjFile)->GetBitsPerComponent(), 4);
    // No JPXDecode: no header to ask.
    EXPECT_EQ(CodeOf([&] { Image("/Width 1 /Height 1")->GetColorSpace(); }), 1116001);
}

}  // namespace
