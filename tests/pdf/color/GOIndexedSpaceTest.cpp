/*
 * Checks indexed (palette) colour spaces, from parsing the PDF array to the colours a renderer
 * paints. Most tests build a space from PDF text, look up entries or turn an index into a colour
 * of the base or resolved space, and compare the numbers with hand-computed ones. The lookup table
 * is decoded on first use and then kept by the space, so the order of lookups and edits to the PDF
 * object matters. Bad input shows up either as a numeric error code, caught by CodeOf, or as a
 * null result. The last test saves a document and compares pdftoppm's pixels with the decoded
 * table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ColorSpaceTestSupport.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOIndexedSpace.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GANull.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "support/ToolTestSupport.h"

namespace {

using colortest::Bytes;
using colortest::CodeOf;

class GOIndexedSpaceTest : public colortest::ColorSpaceTest {};

GArray<double> Of(std::initializer_list<double> values) {
    GArray<double> array;
    for (double value : values) array.Append(value);
    return array;
}

// Copies the entry out, so two lookups can be compared without relying on the space's own storage.
// A null entry becomes an empty vector, which fails a comparison with expected components instead
// of crashing.
std::vector<double> Entry(GOIndexedSpace& space, int32_t index) {
    const GOColorNValue* entry = space.GetLookupColor(index);
    if (entry == nullptr) return {};
    const GArray<double>& c = entry->GetArray();
    return std::vector<double>(c.GetData(), c.GetData() + c.GetCount());
}

TEST_F(GOIndexedSpaceTest, TablesFromStringsAndStreams) {
    const double half = 128.0 / 255.0;
    // Hival 1 means two entries of three bytes each. Every byte is divided by 255, so 00 80 FF
    // decodes to 0, 128/255 and 1.
    GRef<GOIndexedSpace> fromString = Make<GOIndexedSpace>("[/Indexed /DeviceRGB 1 <0080FFFF0000>]");
    EXPECT_EQ(fromString->GetFamily(), 0x10);
    EXPECT_TRUE(fromString->GetKindSet().Contains(GOObjectKind::kIndexedSpace));
    EXPECT_EQ(Entry(*fromString, 0), std::vector<double>({0, half, 1}));
    EXPECT_EQ(Entry(*fromString, 1), std::vector<double>({1, 0, 0}));
    // Indexes outside 0..hival are clamped, not refused: -1 reads entry 0 and 7 reads entry 1.
    EXPECT_EQ(Entry(*fromString, -1), Entry(*fromString, 0));
    EXPECT_EQ(Entry(*fromString, 7), Entry(*fromString, 1));
    // The same bytes from a Flate stream, with a byte too many.
    GArray<GAFilter> flate;
    flate.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    // The trailing 0 only holds the place of the lookup, which the stream then replaces at array
    // position 3.
    GAArray array(Obj("[/Indexed /DeviceRGB 1 0]"));
    // The length 7 is passed explicitly because the data starts with a zero byte, where a C string
    // would end. Two RGB entries need six bytes, so the seventh must be ignored.
    array.Put(3, GAStream(Doc(), GADict(Doc(), kGADirect), GBuffer("\x00\x80\xff\xff\x00\x00\x07", 7), flate,
                          false));
    GRef<GOIndexedSpace> fromStream = Make<GOIndexedSpace>(array);
    EXPECT_EQ(Entry(*fromStream, 0), std::vector<double>({0, half, 1}));
    EXPECT_EQ(Entry(*fromStream, 1), std::vector<double>({1, 0, 0}));
    // Lab ranges scale the bytes.
    GRef<GOIndexedSpace> lab = Make<GOIndexedSpace>(
        "[/Indexed [/Lab << /WhitePoint [1 1 1] /Range [-128 127 -128 127] >>] 0 <00FF80>]");
    // L runs over 0..100 and a and b over -128..127. Byte FF gives -128 + 255 = 127, and byte 80
    // gives -128 + 128 = 0.
    EXPECT_EQ(Entry(*lab, 0), std::vector<double>({0, 127, 0}));
    // Decoded once: a change of the lookup afterwards is not seen; a copy
    // decodes its own.
    GAArray(fromString->GetObject())
        .Put(3, GAString(Doc(), GBuffer("\x01\x01\x01\x02\x02\x02", 6), kGADirect));
    EXPECT_EQ(Entry(*fromString, 1), std::vector<double>({1, 0, 0}));
    GRef<GOIndexedSpace> copy(static_cast<GOIndexedSpace*>(fromString->Clone(nullptr)));
    EXPECT_EQ(Entry(*copy, 1), std::vector<double>({2.0 / 255, 2.0 / 255, 2.0 / 255}));
}

TEST_F(GOIndexedSpaceTest, HivalsAndShortTables) {
    struct Row {
        std::string text;
        int32_t hival;  // -1: the code below
        int32_t code;
    };
    // Exactly enough one-byte gray entries for hival 255, the highest index the space reports. The
    // row asking for 1000 is cut down to 255 and so still finds a complete table.
    const std::string table256(256, 'x');
    const Row rows[] = {
        {"[/Indexed /DeviceGray 3 <00112233>]", 3, 0},
        {"[/Indexed /DeviceGray 1000 (" + table256 + ")]", 255, 0},
        {"[/Indexed /DeviceGray 255 (" + table256 + ")]", 255, 0},
        {"[/Indexed /DeviceGray -1 <00>]", -1, 1112026},
        {"[/Indexed /DeviceGray /x <00>]", -1, 1112019},
        {"[/Indexed /DeviceGray]", -1, 1112019},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40));
        // Building the space succeeds even for the malformed rows; their error is raised only when
        // the hival is needed, which is why this call stands outside CodeOf.
        GRef<GOIndexedSpace> space = Make<GOIndexedSpace>(row.text);
        int32_t hival = -1;
        EXPECT_EQ(CodeOf([&] { hival = space->GetHival(); }), row.code);
        GArray<double> ranges;
        EXPECT_EQ(CodeOf([&] { space->GetComponentRanges(ranges); }), row.code);
        if (row.code != 0) continue;
        EXPECT_EQ(hival, row.hival);
        // The component range of an indexed space is the index range itself, so its upper bound is
        // the hival after clamping.
        EXPECT_EQ(ranges[1], row.hival);
        EXPECT_NE(space->GetLookupColor(row.hival), nullptr);
    }
    // A table shorter than (hival + 1) * n fails on every lookup.
    GRef<GOIndexedSpace> shortTable = Make<GOIndexedSpace>("[/Indexed /DeviceRGB 1 <0080FFFF00>]");
    // Two RGB entries need six bytes and the table has five. Entry 0 would fit, but the length is
    // checked for the whole table, so even that lookup fails.
    EXPECT_EQ(CodeOf([&] { shortTable->GetLookupColor(0); }), 1112026);
    // Repeated on purpose: a failed decode must not be remembered as a finished one, or the second
    // call would return without the error.
    EXPECT_EQ(CodeOf([&] { shortTable->GetLookupColor(0); }), 1112026);
    // A lookup that is neither string nor stream gives the same code as a short table.
    EXPECT_EQ(CodeOf([&] { Make<GOIndexedSpace>("[/Indexed /DeviceRGB 0 5]")->GetLookupColor(0); }), 1112026);
    // A base that is the space itself gives no table and no colour.
    GAArray self(Doc(), kGAIndirect);
    self.Append(GAName(Doc(), GBuffer("Indexed"), kGADirect));
    // The array becomes its own base. Resolving the base must notice this and stop, as following
    // it would never end.
    self.Append(self);
    self.Append(GANumber(Doc(), kGADirect, 0));
    self.Append(GAString(Doc(), GBuffer("\x05", 1), kGADirect));
    GRef<GOIndexedSpace> loop = Make<GOIndexedSpace>(self);
    EXPECT_EQ(loop->GetBaseSpace(), nullptr);
    EXPECT_EQ(loop->GetLookupColor(0), nullptr);
    EXPECT_EQ(loop->CreateResolvedColor(GOIndexedValue(0)), nullptr);
    EXPECT_FALSE(GOColorSpaceResource::IsAdditiveSpace(*loop));
    EXPECT_EQ(GOColorSpaceResource::GetUnderlyingSpace(*loop), nullptr);
    // Breaks the cycle, which can happen only after the last check that depends on it.
    self.Put(1, GANull());
}

TEST_F(GOIndexedSpaceTest, ValuesAndColours) {
    GRef<GOIndexedSpace> space =
        Make<GOIndexedSpace>("[/Indexed /DeviceRGB 3 <000000 FF0000 00FF00 0000FF>]");
    struct Normalized {
        int32_t in, out;
    };
    // With hival 3 the valid indexes are 0..3, so -5 becomes 0, 9 becomes 3 and 2 stays.
    for (const Normalized& n : {Normalized{-5, 0}, Normalized{9, 3}, Normalized{2, 2}}) {
        GOIndexedValue value(n.in);
        space->NormalizeValue(value);
        EXPECT_EQ(value.GetIndex(), n.out);
    }
    struct Converted {
        std::unique_ptr<GOColorValue> value;
        int32_t index;  // -1: dropped
    };
    // Conversion truncates toward zero (2.9 to 2, -0.5 to 0) and saturates at the largest int32_t.
    // It doesn't clamp to the hival: 7 stays 7 although the table ends at 3. An RGB value has no
    // index and gives null.
    Converted rows[] = {
        {std::make_unique<GOColorNValue>(Of({2.9})), 2},
        {std::make_unique<GOColorNValue>(Of({-0.5})), 0},
        {std::make_unique<GOColorNValue>(Of({1e12})), 2147483647},
        {std::make_unique<GOIndexedValue>(7), 7},
        {std::make_unique<GORGBValue>(), -1},
    };
    for (Converted& row : rows) {
        std::unique_ptr<GOColorValue> converted = space->ConvertValue(std::move(row.value));
        if (row.index < 0) {
            EXPECT_EQ(converted, nullptr);
            continue;
        }
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(static_cast<GOIndexedValue&>(*converted).GetIndex(), row.index);
    }
    std::unique_ptr<GOColor> base = space->CreateBaseColor(GOIndexedValue(2));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_EQ(base->GetColorValue()->GetKind(), GOColorValue::kRGB);
    EXPECT_EQ(base->GetComponents()[1], 1.0);
    std::unique_ptr<GOColor> resolved = space->CreateResolvedColor(GOIndexedValue(3));
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->GetComponents()[2], 1.0);
    // Only an indexed value can select an entry; a tint is refused with null even though its
    // number would be in range.
    EXPECT_EQ(space->CreateBaseColor(GOTintValue(1)), nullptr);
    EXPECT_EQ(space->CreateResolvedColor(GOTintValue(1)), nullptr);
    EXPECT_EQ(space->GetResolvedSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_EQ(static_cast<GOIndexedValue&>(*space->CreateDefaultValue()).GetIndex(), 0);
    // The value's own operations.
    GOIndexedValue value(4);
    GArray<double> components;
    // The 9 is there beforehand to show that GetComponents appends to the array: the count becomes
    // 2, not 1.
    components.Append(9);
    value.GetComponents(components);
    EXPECT_EQ(components.GetCount(), 2);
    EXPECT_TRUE(value.IsEqual(GOIndexedValue(4)));
    // The number matches, but values of different kinds are not equal.
    EXPECT_FALSE(value.IsEqual(GOColorNValue(Of({4}))));
    // Only the first component is used, truncated from 5.7 to 5.
    value.Assign(GOColorNValue(Of({5.7, 1})));
    EXPECT_EQ(value.GetIndex(), 5);
}

// Entries of a palette over a Separation space are tints; resolving one
// goes on through the tint transform into the alternate.
TEST_F(GOIndexedSpaceTest, ResolvesThroughTheBaseTintTransform) {
    struct Row {
        const char* base;
        int32_t index;
        int32_t family;
        std::vector<double> resolved;
    };
    const char* const gold =
        "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] "
        "/N 1 "
        ">>]";
    const char* const ink =
        "[/Separation /Ink /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 2 >>]";
    const double half = 128.0 / 255.0;
    // A Separation base has one component, so each byte of FF8000 is an entry: tints 1, 128/255
    // and 0. Gold is linear (N 1) and scales C1 by the tint. Ink has N 2 and runs from 1 to 0,
    // which gives 1 - t * t.
    const Row rows[] = {
        {gold, 0, GOColorSpaceResource::kDeviceCMYK, {0, 0.2, 0.8, 0.1}},
        {gold, 1, GOColorSpaceResource::kDeviceCMYK, {0, 0.2 * half, 0.8 * half, 0.1 * half}},
        {gold, 2, GOColorSpaceResource::kDeviceCMYK, {0, 0, 0, 0}},
        {ink, 1, GOColorSpaceResource::kDeviceGray, {1 - half * half}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.base) + " " + std::to_string(row.index));
        GRef<GOIndexedSpace> space =
            Make<GOIndexedSpace>("[/Indexed " + std::string(row.base) + " 2 <FF8000>]");
        ASSERT_EQ(space->GetResolvedSpace()->GetFamily(), row.family);
        const GOColor color(space.Get(), std::make_unique<GOIndexedValue>(row.index));
        // Resolving through the space and through a colour that holds the space must agree.
        std::unique_ptr<GOColor> both[] = {space->CreateResolvedColor(GOIndexedValue(row.index)),
                                           color.CreateResolvedColor()};
        for (const std::unique_ptr<GOColor>& resolved : both) {
            ASSERT_NE(resolved, nullptr);
            EXPECT_EQ(resolved->GetColorSpace(), space->GetResolvedSpace());
            const GArray<double> got = resolved->GetComponents();
            // Must stop the test on a mismatch, since the loop below indexes the expected values
            // by the actual count.
            ASSERT_EQ(got.GetCount(), static_cast<int32_t>(row.resolved.size()));
            for (int32_t c = 0; c < got.GetCount(); ++c) EXPECT_NEAR(got[c], row.resolved[c], 1e-12) << c;
        }
    }
}

TEST_F(GOIndexedSpaceTest, EqualAndEquivalent) {
    struct Row {
        const char* a;
        const char* b;
        bool equal;
        bool equivalent;
    };
    // White points that differ by 0.00001 still count as equal, while 0.001 does not. A different
    // hival separates two spaces even when their table bytes are the same.
    const Row rows[] = {
        {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", "[/Indexed /DeviceRGB 1 <000000FFFFFF>]", true, true},
        {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", "[/Indexed /DeviceCMYK 1 <000000FFFFFF>]", false, false},
        {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", "[/Indexed /DeviceRGB 1 <000000FFFFFE>]", false, false},
        {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", "[/Indexed /DeviceRGB 0 <000000FFFFFF>]", false, false},
        {"[/Indexed [/CalGray << /WhitePoint [1 1 1] >>] 1 <00FF>]",
         "[/Indexed [/CalGray << /WhitePoint [1 1 1.00001] >>] 1 <00FF>]", true, true},
        {"[/Indexed [/CalGray << /WhitePoint [1 1 1] >>] 1 <00FF>]",
         "[/Indexed [/CalGray << /WhitePoint [1 1 1.001] >>] 1 <00FF>]", false, false},
        {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", "[/CalGray << /WhitePoint [1 1 1] >>]", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        // Goes through the factory as a general colour space, because one row compares against a
        // CalGray space.
        GRef<GOColorSpaceResource> a = Factory().GetColorSpace(Obj(row.a));
        GRef<GOColorSpaceResource> b = Factory().GetColorSpace(Obj(row.b));
        EXPECT_EQ(a->IsEqual(*b), row.equal);
        EXPECT_EQ(a->IsEquivalent(*b), row.equivalent);
    }
}

// An 8-bit Indexed image renders as the colours the table decodes to.
TEST_F(GOIndexedSpaceTest, PdftoppmRendersTheLookedUpColours) {
    GAObject indexed = Obj("[/Indexed /DeviceRGB 3 <102030C08040FFFF000000FF>]");
    indexed.SetStorage(kGAIndirect, Doc());
    document->InsertNewPage(0, GRect{0, 0, 40, 10});
    GADict dict(Obj("<< /Type /XObject /Subtype /Image /Width 4 /Height 1 /BitsPerComponent 8 >>"));
    dict.Put(GName("ColorSpace"), indexed);
    GAStream image(Doc(), dict, GBuffer("\x00\x01\x02\x03", 4), GArray<GAFilter>(), false);
    GADict xobjects(Doc(), kGADirect);
    xobjects.Put(GName("Im1"), image);
    GADict page = document->GetPage(0)->GetDict();
    GADict(page.Get(GName("Resources"))).Put(GName("XObject"), xobjects);
    // The matrix stretches the four samples over 40 x 10 points, so each index covers a column 10
    // points wide.
    page.Put(GName("Contents"), Stream("<< >>", "q 40 0 0 10 0 0 cm /Im1 Do Q"));
    GRef<GOIndexedSpace> space = Make<GOIndexedSpace>(indexed);
    const std::string path = Write("indexed.pdf", "");
    Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    if (!tooltest::RequireTool("pdftoppm")) TOOLTEST_ORACLE_UNAVAILABLE("pdftoppm missing");
    const std::string ppm = Write("out", "");
    // At 72 dpi one point is one pixel, and without antialiasing the column edges don't blend into
    // their neighbours.
    tooltest::RunCommand("pdftoppm -r 72 -aaVector no -aa no '" + path + "' '" + ppm + "' 2>&1");
    const std::string rendered = colortest::ReadBytes(ppm + "-1.ppm");
    // P6 header: "P6\n40 10\n255\n"; the middle of each index's column on
    // the fifth row.
    const size_t start = rendered.find("255\n");
    ASSERT_NE(start, std::string::npos) << rendered.substr(0, 20);
    const std::string pixels = rendered.substr(start + 4);
    // 40 x 10 pixels of three bytes; this also keeps the offsets below within the data.
    ASSERT_EQ(pixels.size(), 1200u);
    for (int32_t index = 0; index < 4; ++index) {
        const std::vector<double> entry = Entry(*space, index);
        for (int32_t c = 0; c < 3; ++c) {
            // For index 2 and channel 1 this is 3 * (200 + 20 + 5) + 1 = 676, five pixels into
            // that index's column.
            const size_t at = 3 * (40 * 5 + 10 * index + 5) + c;
            // The cast matters where char is signed: byte FF would otherwise read as -1 instead of
            // 255.
            EXPECT_NEAR(uint8_t(pixels[at]), entry[c] * 255, 1.0) << index << " " << c;
        }
    }
    std::remove((ppm + "-1.ppm").c_str());
}

}  // namespace
