/*
 * Covers the helper functions that read, write, convert and copy PDF values. The getters share a
 * pattern: they return whether a fitting value was found and clear the output when it was not,
 * while the setters return whether the dictionary changed. Values come from the builder methods of
 * the base fixture and belong to its document. Bad input is sometimes answered with false and
 * sometimes with an exception, and the tests fix which one applies.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "IndirectTestArray.h"
#include "ObjectBuilderTest.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class ObjectUtilsTest : public gatest::ObjectBuilderTest {};

TEST_F(ObjectUtilsTest, GetOrCreateReplacesMissingWrongAndEmptyIndirectValues) {
    GAArray emptyIndirect = gatest::MakeIndirectArray(*doc, 5);
    GAArray fullIndirect = gatest::MakeIndirectArray(*doc, 6);
    fullIndirect.Append(Number(1));
    GAArray emptyDirect = Array({});
    GADict dict = Dict({{"E", emptyIndirect}, {"F", fullIndirect}, {"D", emptyDirect}, {"N", Number(1)}});
    // Only an empty array that is also indirect is replaced. The filled indirect one and the empty
    // direct one below are handed back as they are.
    EXPECT_FALSE(GAGetOrCreateArray(dict, GName("E"), kGAInline).IsSame(emptyIndirect));
    EXPECT_TRUE(GAGetOrCreateArray(dict, GName("F"), kGAInline).IsSame(fullIndirect));
    EXPECT_TRUE(GAGetOrCreateArray(dict, GName("D"), kGAInline).IsSame(emptyDirect));
    // /N holds a number, so a new array takes its place in the dictionary; the caller's handle and
    // the entry are the same object.
    GAArray made = GAGetOrCreateArray(dict, GName("N"), kGAInline);
    EXPECT_TRUE(dict.Get(GName("N")).IsSame(made));
    GADict sub = GAGetOrCreateDict(dict, GName("Missing"), kGAInline);
    // The first call stored what it made, so the second finds it.
    EXPECT_TRUE(GAGetOrCreateDict(dict, GName("Missing"), kGAInline).IsSame(sub));
}

TEST_F(ObjectUtilsTest, TypedValuesReportWhatChanged) {
    GADict dict = Dict({{"B", GABool(*doc, true, kGAInline)}, {"N", Number(3)}, {"S", String("abc")}});
    bool flag = true;
    EXPECT_TRUE(GAGetBool(dict, GName("B"), flag));
    EXPECT_TRUE(flag);
    // The wrong type counts as not found, and flag, true until now, is reset.
    EXPECT_FALSE(GAGetBool(dict, GName("N"), flag));
    EXPECT_FALSE(flag);
    GAObject before = dict.Get(GName("B"));
    // Writing an equal value changes nothing: the entry keeps its object, which spares the
    // document a needless modification.
    EXPECT_FALSE(GASetBool(dict, GName("B"), true));
    EXPECT_TRUE(dict.Get(GName("B")).IsSame(before));
    // A number is no boolean, so even false counts as a change and replaces it.
    EXPECT_TRUE(GASetBool(dict, GName("N"), false));
    EXPECT_EQ(dict.Get(GName("N")).GetType(), kGABoolType);

    // Starts with other content to show that a hit replaces the buffer instead of appending to it.
    GBuffer bytes("stale");
    EXPECT_TRUE(GAGetBytes(dict, GName("S"), bytes));
    EXPECT_EQ(bytes, GBuffer("abc"));
    EXPECT_FALSE(GASetBytes(dict, GName("S"), GBuffer("abc")));
    EXPECT_TRUE(GASetBytes(dict, GName("S"), GBuffer("abd")));
    EXPECT_FALSE(GAGetBytes(dict, GName("B"), bytes));
    EXPECT_EQ(bytes.GetLength(), 0);

    GString text;
    EXPECT_TRUE(GASetText(dict, GName("T"), GString("Title")));
    EXPECT_FALSE(GASetText(dict, GName("T"), GString("Title")));
    EXPECT_TRUE(GAGetText(dict, GName("T"), text));
    EXPECT_TRUE(text == GString("Title"));

    GAStream stream = GANewStream(GBuffer("0123456789"), *doc);
    dict.Put(GName("St"), stream);
    GBuffer data;
    EXPECT_TRUE(GAGetStreamData(dict, GName("St"), data));
    EXPECT_EQ(data, GBuffer("0123456789"));
    // The last argument is an upper limit on the data length. Ten bytes exceed 5 and throw, while
    // a limit of exactly 10 lets them through.
    EXPECT_EQ(testsupport::CodeOf([&] { GAGetStreamData(dict, GName("St"), data, 5); }), 2451);
    EXPECT_TRUE(GAGetStreamData(dict, GName("St"), data, 10));
    GMaybeOwned<GInStream> input;
    EXPECT_TRUE(GAGetStreamInput(dict, GName("St"), input));
    // input takes ownership of the reader it receives; the failed lookup below leaves it empty.
    EXPECT_TRUE(input.IsOwned());
    EXPECT_FALSE(GAGetStreamInput(dict, GName("S"), input));
    EXPECT_FALSE(input);
}

TEST_F(ObjectUtilsTest, RectanglesMatricesAndImageSizes) {
    GAArray six = Array({Number(0), Number(0), Number(0), Number(0), Number(0), Number(0)});
    // The six elements are cut to four. PDF has no infinity, so -INFINITY is stored as
    // -1000000000, and reading turns it back.
    GASetRectangle(GRect{10, 20, 5, -INFINITY}, six);
    EXPECT_EQ(six.GetCount(), 4);
    EXPECT_EQ(GANumber(six.Get(3)).GetValue(), -1000000000.0);
    GRect r;
    GAGetRectangle(six, r);
    // GAGetRectangle sorts the corners: x was stored as 10 then 5 and comes back as 5 and 10.
    EXPECT_EQ(r.x0, 5);
    EXPECT_EQ(r.x1, 10);
    EXPECT_TRUE(std::isinf(r.y0) && r.y0 < 0);
    EXPECT_EQ(r.y1, 20);
    GPoint ll, ur;
    GAGetRectanglePoints(six, ll, ur);
    // Reading as points keeps the stored order, so the first x is still 10.
    EXPECT_EQ(ll.x, 10);
    GAArray shorter = Array({});
    GASetRectangle(GPoint{1, 2}, GPoint{3, INFINITY}, shorter);
    EXPECT_EQ(shorter.GetCount(), 4);
    EXPECT_EQ(GANumber(shorter.Get(3)).GetValue(), 1000000000.0);
    EXPECT_EQ(testsupport::CodeOf([&] {
                  GAGetRectangle(Array({Name("x"), Number(1), Number(2), Number(3)}), r);
              }),
              1000000);

    GAArray m = Array({Number(9)});
    // The one-element array grows to the six numbers of a matrix.
    GASetMatrix(GMatrix{1, 2, 3, 4, 5, 6}, m);
    GMatrix back;
    GAGetMatrix(m, back);
    EXPECT_EQ(m.GetCount(), 6);
    EXPECT_EQ(back.e, 5);

    // Rows are padded to whole bytes: 10 pixels of 1 bit need 2 bytes, times 3 rows gives 6.
    EXPECT_EQ(GAGetImageDataSize(10, 3, 1, 1), 6);
    // The size is at least 1, even for an image without width.
    EXPECT_EQ(GAGetImageDataSize(0, 3, 1, 8), 1);
    // 100000 * 4 * 16 bits are 800000 bytes a row. The total of 80000000000 does not fit in 32
    // bits, so the arithmetic has to be 64-bit.
    EXPECT_EQ(GAGetImageDataSize(100000, 100000, 4, 16), int64_t{800000} * 100000);
}

TEST_F(ObjectUtilsTest, ColourSpaceComponents) {
    GADict iccDict = Dict({{"N", Number(4)}});
    GAStream icc(*doc, iccDict, GBuffer("profile"), GArray<GAFilter>(), true);
    GAStream noN(*doc, Dict({}), GBuffer("profile"), GArray<GAFilter>(), true);
    // -1 means the count is unknown. ICCBased depends on /N of its stream, so a profile without
    // /N, or a number in place of the stream, gives -1. Indexed gives -1 as well, although its
    // base is named.
    struct Case {
        GAObject space;
        int32_t count;
    } cases[] = {
        {Name("DeviceGray"), 1},
        {Name("DeviceRGB"), 3},
        {Name("DeviceCMYK"), 4},
        {Name("Pattern"), -1},
        {Array({Name("ICCBased"), icc}), 4},
        {Array({Name("ICCBased"), noN}), -1},
        {Array({Name("ICCBased"), Number(1)}), -1},
        {Array({Name("CalRGB"), Dict({})}), 3},
        {Array({Name("Lab"), Dict({})}), 3},
        {Array({Name("CalGray"), Dict({})}), 1},
        {Array({Name("Indexed"), Name("DeviceRGB"), Number(255), String("x")}), -1},
        {Number(1), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(GAGetColorComponentCount(c.space), c.count);
}

TEST_F(ObjectUtilsTest, FileSpecificationsStayInsideTheirFolder) {
    const GPathName base("/docs/job");
    GPathName out;
    EXPECT_TRUE(GAFileSpecToPath(String("image.tif"), base, out));
    EXPECT_EQ(out, GPathName("/docs/job/image.tif"));
    // With both names present, /UF wins over /F.
    EXPECT_TRUE(GAFileSpecToPath(Dict({{"UF", String("u.pdf")}, {"F", String("f.pdf")}}), base, out));
    EXPECT_EQ(out, GPathName("/docs/job/u.pdf"));
    // An embedded file (/EF) is no path on disk, so the /F beside it is not used.
    EXPECT_FALSE(GAFileSpecToPath(Dict({{"EF", Dict({})}, {"F", String("f.pdf")}}), base, out));
    EXPECT_FALSE(GAFileSpecToPath(Dict({{"UF", Number(1)}}), base, out));
    EXPECT_FALSE(GAFileSpecToPath(Number(1), base, out));
    // A relative path that climbs out of the document's folder is refused.
    EXPECT_FALSE(GAFileSpecToPath(String("../../etc/passwd"), base, out));
    EXPECT_TRUE(out.IsEmpty());
    // A URL is reported by an exception, unlike the other rejected values, which return false.
    EXPECT_EQ(testsupport::CodeOf([&] { GAFileSpecToPath(String("http://example.com/x"), base, out); }),
              40090);

    GADict spec = Dict({});
    EXPECT_TRUE(GAMakeFileSpec(GPathName("/docs/job/a.pdf"), spec));
    EXPECT_EQ(GAName(spec.Get(GName("Type"))).GetBytes(), GBuffer("Filespec"));
    // Reading the specification back against the same folder must lead to the path it was made
    // from.
    EXPECT_TRUE(GAFileSpecToPath(spec, base, out));
    EXPECT_EQ(out, GPathName("/docs/job/a.pdf"));
}

TEST_F(ObjectUtilsTest, CopyingAndImporting) {
    GADict source = Dict({{"A", Number(1)}, {"B", Array({Number(2)})}});
    GADict destination = Dict({{"Old", Number(0)}});
    GADeepCloneStrategy deep;
    // The destination is emptied first, so Old disappears; the copies equal the source's values
    // but are new objects.
    GACopyDictEntries(source, destination, deep);
    EXPECT_FALSE(destination.Has(GName("Old")));
    EXPECT_TRUE(destination.IsEqual(source));
    EXPECT_FALSE(destination.Get(GName("B")).IsSame(source.Get(GName("B"))));
    // Copying onto itself must not empty the dictionary before it is read.
    GACopyDictEntries(source, source, deep);
    EXPECT_EQ(source.GetCount(), 2);

    GAArray from = Array({Number(1), Array({Number(2)})});
    GAArray to = Array({Number(7), Number(8), Number(9)});
    // Three elements are replaced by two; a leftover 9 would make the arrays unequal.
    GACopyArrayElements(from, to, deep);
    EXPECT_TRUE(to.IsEqual(from));

    // Within its own document an in-memory object asked in memory is
    // copied when direct; another document's is deep-copied.
    GAObject null = GANull();
    EXPECT_FALSE(GAImportInto(null, *doc, true));
    // mine begins as a second handle to source. The import points it at the copy and leaves source
    // alone.
    GAObject mine = source;
    EXPECT_TRUE(GAImportInto(mine, *doc, true));
    EXPECT_FALSE(mine.IsSame(source));
    EXPECT_TRUE(mine.IsEqual(source));
    gatest::ScopedDoc other;
    GAObject moved = source;
    EXPECT_TRUE(GAImportInto(moved, *other, true));
    EXPECT_EQ(moved.GetDoc().GetDocImp(), other->GetDocImp());
}

TEST_F(ObjectUtilsTest, TextBytesDecodeAsUTF8OrTheirByteOrderMark) {
    GString out;
    GADecodeText(GBuffer("caf\xC3\xA9"), out);
    EXPECT_TRUE(out == GString("caf\xC3\xA9", GEncoding::GetUTF8(), true));
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end.
    GADecodeText(GBuffer("\xFE\xFF\x00\x41", 4), out);
    EXPECT_TRUE(out == GString("A"));
    // Not UTF-8: the platform's encoding takes the bytes.
    GADecodeText(GBuffer("\xE9t\xE9"), out);
    // E9 opens a multi-byte sequence in UTF-8 and t cannot continue it. The result depends on the
    // platform, so the test asks only for some text.
    EXPECT_FALSE(out.IsEmpty());
}

}  // namespace
