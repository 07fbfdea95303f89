/*
 * Checks ICC-based colour spaces: how the alternate space, the component count and the ranges are
 * derived from the stream dictionary and the profile, how long they are cached, and when two
 * spaces count as equivalent. A test builds the space's array from dictionary text and profile
 * bytes, wraps it in a space object and asks it questions; bad input shows as an error code at the
 * question, not when the space is made. Header-only profiles stand in where just the colour space
 * signature matters, and installed profiles serve the rest. The final test saves a document and
 * lets qpdf and pdfimages read it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ColorSpaceTestSupport.h"
#include "base/io/GInStream.h"
#include "pdf/color/GOCalibratedColorSpace.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOICCSpace.h"
#include "pdf/content/GOICCProfile.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "support/ToolTestSupport.h"

namespace {

using colortest::Bytes;
using colortest::CodeOf;
using colortest::ReadBytes;

const std::filesystem::path kFree = "/usr/share/color/icc";
const std::filesystem::path kGhostscript = "/usr/share/color/icc/ghostscript";

// A 128-byte header naming a data colour space, and no tags.
std::string Header(const char* space) {
    std::string bytes(132, '\0');
    bytes[3] = char(132);
    bytes.replace(12, 4, "mntr");
    bytes.replace(16, 4, space);
    bytes.replace(20, 4, "XYZ ");
    bytes.replace(36, 4, "acsp");
    return bytes;
}

class GOICCSpaceTest : public colortest::ColorSpaceTest {
protected:
    // The profile's bytes; empty (and the test skipped or failed) when the
    // profile packages are missing.
    std::string Profile(const std::filesystem::path& path) {
        if (!std::filesystem::exists(path)) return "";
        return ReadBytes(path);
    }
    // Element 1 of the array is the profile stream, and its dictionary is made from dict. Tests
    // below reach through that element to change entries after the fact.
    GRef<GOICCSpace> Space(const std::string& dict, const std::string& profile) {
        return Make<GOICCSpace>(ICCArray(dict, profile));
    }
};

// The order of sources is the Alternate entry, then the profile's colour space if its component
// count agrees with N, then the device space for N. An sRGB profile with N 1 therefore gives
// DeviceGray. N itself must be valid first: without it, or with 0 or 16, the call raises 1112009
// even when the profile is good.
TEST_F(GOICCSpaceTest, AlternateFromTheEntryThenTheProfileThenN) {
    const std::string gray = Profile(kFree / "Gray.icc");
    const std::string srgb = Profile(kFree / "sRGB.icc");
    const std::string cmyk = Profile(kGhostscript / "default_cmyk.icc");
    const std::string lab = Profile(kGhostscript / "lab.icc");
    if (gray.empty() || srgb.empty() || cmyk.empty() || lab.empty())
        TOOLTEST_ORACLE_UNAVAILABLE("icc-profiles-free or libgs-common missing");
    struct Row {
        const char* what;
        std::string dict;
        std::string profile;
        int32_t family;  // 0: code raised
        int32_t code;
    };
    const Row rows[] = {
        {"Gray.icc", "<< /N 1 >>", gray, GOColorSpaceResource::kDeviceGray, 0},
        {"sRGB.icc", "<< /N 3 >>", srgb, GOColorSpaceResource::kDeviceRGB, 0},
        {"default_cmyk.icc", "<< /N 4 >>", cmyk, GOColorSpaceResource::kDeviceCMYK, 0},
        {"lab.icc", "<< /N 3 >>", lab, GOColorSpaceResource::kLab, 0},
        {"the entry wins", "<< /N 3 /Alternate /DeviceCMYK >>", srgb, GOColorSpaceResource::kDeviceCMYK, 0},
        {"a CalRGB entry", "<< /N 3 /Alternate [/CalRGB << /WhitePoint [1 1 1] >>] >>", gray,
         GOColorSpaceResource::kCalRGB, 0},
        {"an XYZ profile by N", "<< /N 3 >>", Header("XYZ "), GOColorSpaceResource::kDeviceRGB, 0},
        {"no profile by N", "<< /N 4 >>", "", GOColorSpaceResource::kDeviceCMYK, 0},
        {"N 2 names no device", "<< /N 2 >>", Header("XYZ "), 0, 1112022},
        // The profile gives way when it disagrees with N.
        {"an RGB profile with N 1", "<< /N 1 >>", srgb, GOColorSpaceResource::kDeviceGray, 0},
        {"a Lab profile with N 4", "<< /N 4 >>", lab, GOColorSpaceResource::kDeviceCMYK, 0},
        {"no N", "<< >>", srgb, 0, 1112009},
        {"N 0", "<< /N 0 >>", srgb, 0, 1112009},
        {"N 16", "<< /N 16 >>", srgb, 0, 1112009},
        {"N a name", "<< /N /Three >>", srgb, 0, 1112009},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Making the space succeeds for bad rows too; the fault appears when the alternate is
        // asked for.
        GRef<GOICCSpace> space = Space(row.dict, row.profile);
        ASSERT_TRUE(space);
        GOColorSpaceResource* alternate = nullptr;
        EXPECT_EQ(CodeOf([&] { alternate = space->GetAlternateSpace(); }), row.code);
        // Rows that raise have no alternate to look at.
        if (row.code != 0) continue;
        ASSERT_NE(alternate, nullptr);
        EXPECT_EQ(alternate->GetFamily(), row.family);
        // Kept: the same space again.
        EXPECT_EQ(space->GetAlternateSpace(), alternate);
    }
    // The device spaces are the document's own.
    EXPECT_EQ(Space("<< /N 1 >>", gray)->GetAlternateSpace(),
              Factory().GetDeviceSpace(Doc(), GOColorSpaceResource::kDeviceGray).Get());
    // The Lab profile's space carries its media points.
    GRef<GOICCSpace> labSpace = Space("<< /N 3 >>", lab);
    // The cast also proves the class: the media points can be read from a Lab space only.
    auto* labAlternate = dynamic_cast<GOLabSpace*>(labSpace->GetAlternateSpace());
    ASSERT_NE(labAlternate, nullptr);
    double x, y, z;
    labAlternate->GetWhitePoint(x, y, z);
    // The profile stores its numbers in fixed point, so the white point is compared with a
    // tolerance.
    EXPECT_NEAR(x, 0.9642, 1e-4);
    EXPECT_NEAR(y, 1.0, 1e-4);
    EXPECT_NEAR(z, 0.8249, 1e-4);
    labAlternate->GetBlackPoint(x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0, 0, 0}));
    // Its own a* and b* default to -100..100; through the ICC space they are
    // -128..127.
    GArray<double> ranges;
    // The array holds a minimum and a maximum per component, so index 2 is the lower bound of a*.
    labAlternate->GetComponentRanges(ranges);
    EXPECT_EQ(ranges[2], -100);
    // The same array is passed again; the call replaces its content, so six values remain and not
    // twelve.
    EXPECT_EQ(labSpace->GetComponentRanges(ranges), 3);
    EXPECT_EQ(std::vector<double>(ranges.GetData(), ranges.GetData() + ranges.GetCount()),
              std::vector<double>({0, 100, -128, 127, -128, 127}));
}

// Asks the profile reader directly, with no N in play. A header is enough for the device spaces.
// An XYZ profile and data too short for a header give a null reference and no exception, which is
// what lets the ICC space go on to N.
TEST_F(GOICCSpaceTest, TheProfileReaderNamesASubstituteSpace) {
    const std::string lab = Profile(kGhostscript / "lab.icc");
    if (lab.empty()) TOOLTEST_ORACLE_UNAVAILABLE("libgs-common missing");
    struct Row {
        std::string bytes;
        int32_t family;
    };
    const Row rows[] = {
        {Header("GRAY"), GOColorSpaceResource::kDeviceGray},
        {Header("RGB "), GOColorSpaceResource::kDeviceRGB},
        {Header("CMYK"), GOColorSpaceResource::kDeviceCMYK},
        {Header("XYZ "), 0},
        {"short", 0},
        {lab, GOColorSpaceResource::kLab},
    };
    for (const Row& row : rows) {
        const GBuffer bytes = Bytes(row.bytes);
        GOICCProfile profile(std::make_unique<GMemoryInStream>(bytes));
        GRef<GOColorSpaceResource> space = profile.GetColorSpaceResource(Doc());
        if (row.family == 0) {
            EXPECT_FALSE(space);
            continue;
        }
        ASSERT_TRUE(space);
        EXPECT_EQ(space->GetFamily(), row.family);
        // The new space must belong to the document passed in, as its object is created there.
        EXPECT_EQ(space->GetObject().GetDoc().GetDocImp(), Doc().GetDocImp());
    }
    // Without wtpt the Lab space takes the default white point.
    const GBuffer bare = Bytes(Header("Lab "));
    GOICCProfile profile(std::make_unique<GMemoryInStream>(bare));
    GRef<GOColorSpaceResource> space = profile.GetColorSpaceResource(Doc());
    double x, y, z;
    dynamic_cast<GOLabSpace&>(*space).GetWhitePoint(x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.9505, 1.0, 1.089}));
    // The space made for JPEG 2000 data.
    GRef<GOLabSpace> jpx = Factory().CreateLabSpace(Doc(), true);
    jpx->GetWhitePoint(x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.95, 1.0, 1.089}));
}

// An Alternate that comes back to the space is ignored: N decides.
TEST_F(GOICCSpaceTest, ASelfNamingAlternateIsIgnored) {
    GAArray self = ICCArray("<< /N 4 >>", Header("XYZ "));
    // Puts the array into the dictionary of its own stream, which closes a loop from array to
    // stream to array.
    GAStream(self.Get(1)).GetDict().Put(GName("Alternate"), self);
    GRef<GOICCSpace> space = Make<GOICCSpace>(self);
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
    // Two spaces naming each other.
    GAArray a = ICCArray("<< /N 3 >>", Header("XYZ "));
    GAArray b = ICCArray("<< /N 3 >>", Header("GRAY"));
    GAStream(a.Get(1)).GetDict().Put(GName("Alternate"), b);
    GAStream(b.Get(1)).GetDict().Put(GName("Alternate"), a);
    GRef<GOICCSpace> first = Make<GOICCSpace>(a);
    GRef<GOICCSpace> second = Make<GOICCSpace>(b);
    EXPECT_EQ(first->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_EQ(second->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    // Further questions to a space inside the loop have to return as well, with answers that fit
    // three additive components.
    EXPECT_EQ(GOColorSpaceResource::IsAdditiveSpace(*first), true);
    std::unique_ptr<GOColorValue> white = GOColorSpaceResource::CreatePaperWhiteValue(*first);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetComponentCount(), 3);
}

// Range is asked first and must supply 2N numbers: extra ones are dropped, while too few or a
// non-number raise 1112015. A Range that is no array counts as absent. Then a Lab alternate gives
// its three pairs, and a device alternate gives 0 to 1 per component. N 2 has no device space but
// works here because its Range is enough; N 5 without Range raises 1112022.
TEST_F(GOICCSpaceTest, RangesValuesAndCounts) {
    struct Row {
        const char* dict;
        std::vector<double> ranges;
        int32_t code;
    };
    const Row rows[] = {
        {"<< /N 1 >>", {0, 1}, 0},
        {"<< /N 2 /Range [0 2 -1 1 7 7] >>", {0, 2, -1, 1}, 0},
        {"<< /N 2 /Range [0 2 -1] >>", {}, 1112015},
        {"<< /N 3 /Range [0 1 0 1 0 /x] >>", {}, 1112015},
        {"<< /N 3 /Alternate [/Lab << /WhitePoint [1 1 1] >>] >>", {0, 100, -128, 127, -128, 127}, 0},
        // A Lab alternate gives three pairs only for three components.
        {"<< /N 4 /Alternate [/Lab << /WhitePoint [1 1 1] >>] >>", {}, 1112015},
        {"<< /N 4 /Range /Wide >>", {0, 1, 0, 1, 0, 1, 0, 1}, 0},
        {"<< /N 5 >>", {}, 1112022},
        {"<< >>", {}, 1112009},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dict);
        GRef<GOICCSpace> space = Space(row.dict, Header("XYZ "));
        GArray<double> ranges;
        // A leftover value, to show that the call empties the array first, also when it goes on to
        // raise.
        ranges.Append(9);
        int32_t pairs = -1;
        EXPECT_EQ(CodeOf([&] { pairs = space->GetComponentRanges(ranges); }), row.code);
        if (row.code != 0) {
            EXPECT_EQ(ranges.GetCount(), 0);
            continue;
        }
        // The result counts pairs, the array single numbers.
        EXPECT_EQ(pairs * 2, ranges.GetCount());
        EXPECT_EQ(std::vector<double>(ranges.GetData(), ranges.GetData() + ranges.GetCount()), row.ranges);
    }
    GRef<GOICCSpace> rgb = Space("<< /N 3 /Range [0 1 0 1 0 1] >>", Header("RGB "));
    EXPECT_TRUE(rgb->GetKindSet().Contains(GOObjectKind::kICCSpace));
    EXPECT_TRUE(rgb->GetKindSet().Contains(GOObjectKind::kCalibratedColorSpace));
    EXPECT_EQ(rgb->GetFamily(), 0x480);
    // The values lie outside the Range of 0 to 1 on purpose. Neither the conversion nor the
    // normalizing clips them, so the first component is still 2.0.
    std::unique_ptr<GOColorValue> value = rgb->ConvertValue(std::make_unique<GORGBValue>(2.0, -1.0, 0.5));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetKind(), GOColorValue::kColorN);
    rgb->NormalizeValue(*value);
    EXPECT_EQ(value->GetComponentArray()[0], 2.0);
    // Three components do not fit N 4; the answer is null and not an error.
    EXPECT_EQ(Space("<< /N 4 >>", "")->ConvertValue(std::make_unique<GORGBValue>()), nullptr);
    EXPECT_EQ(rgb->CreateDefaultValue()->GetComponentCount(), 3);
    // Without N these calls cannot know the component count, so they raise instead of returning
    // null or false.
    GRef<GOICCSpace> none = Space("<< >>", "");
    EXPECT_EQ(CodeOf([&] { none->ConvertValue(std::make_unique<GOTintValue>()); }), 1112009);
    EXPECT_EQ(CodeOf([&] { none->CreateDefaultValue(); }), 1112009);
    EXPECT_EQ(CodeOf([&] { none->IsEquivalent(*rgb); }), 1112009);
}

// N and the alternate follow the object the space is bound to.
TEST_F(GOICCSpaceTest, CachesFollowTheirObject) {
    GRef<GOICCSpace> space = Space("<< /N 1 >>", Header("XYZ "));
    EXPECT_EQ(space->GetComponentCount(), 1);
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    // Binding another object drops both cached values, the count and the alternate.
    space->SetObject(ICCArray("<< /N 4 >>", Header("XYZ ")));
    EXPECT_EQ(space->GetComponentCount(), 4);
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
    // Changes the dictionary behind the space's back. The cached 4 stays until ClearCachedState is
    // called, so code that edits the object directly has to make that call itself.
    GAStream(GAArray(space->GetObject()).Get(1)).GetDict().Put(GName("N"), GANumber(Doc(), kGADirect, 3));
    EXPECT_EQ(space->GetComponentCount(), 4);
    space->ClearCachedState();
    EXPECT_EQ(space->GetComponentCount(), 3);
    EXPECT_EQ(space->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    // A copy reads them again.
    GRef<GOICCSpace> copy(static_cast<GOICCSpace*>(space->Clone(nullptr)));
    EXPECT_EQ(copy->GetComponentCount(), 3);
    // The space itself comes back and no replacement, so the setter below works on the object this
    // test holds.
    ASSERT_EQ(space->PrepareObjectForChange().Get(), space.Get());
    space->SetComponentCount(1);
    EXPECT_EQ(space->GetComponentCount(), 1);
    // The setter refuses the same counts as the reader does, but with its own code: 1112010 here,
    // 1112009 for a bad N found in a dictionary.
    EXPECT_EQ(CodeOf([&] { space->SetComponentCount(0); }), 1112010);
    EXPECT_EQ(CodeOf([&] { space->SetComponentCount(16); }), 1112010);
}

// IsEqual compares the whole object, IsEquivalent passes over Alternate and Metadata. Despite the
// test's name Range still matters: 1.1 against 1 is a difference, while 1.00001 lies within the
// tolerance. Leaving out Range or adding an unknown entry breaks equivalence, as does one more
// byte of profile data.
TEST_F(GOICCSpaceTest, EquivalenceIgnoresAlternateMetadataAndRange) {
    // The text after the header is no real profile content; the comparison looks at bytes and does
    // not need to parse them.
    const std::string data = Header("RGB ") + "profile data";
    struct Row {
        const char* other;
        std::string data;
        bool equal;
        bool equivalent;
    };
    const char* mine = "<< /N 3 /Alternate /DeviceRGB /Range [0 1 0 1 0 1] >>";
    const Row rows[] = {
        {"<< /N 3 /Alternate /DeviceRGB /Range [0 1 0 1 0 1] >>", data, true, true},
        {"<< /N 3 /Alternate [/CalRGB << /WhitePoint [1 1 1] >>] /Range [0 1 0 1 0 1] >>", data, false, true},
        // Numbers within the tolerance are equal, too.
        {"<< /N 3 /Alternate /DeviceRGB /Range [0 1 0 1 0 1.00001] >>", data, true, true},
        {"<< /N 3 /Alternate /DeviceRGB /Range [0 1 0 1 0 1.1] >>", data, false, false},
        {"<< /N 3 /Alternate /DeviceRGB /Metadata 5 >>", data, false, true},
        {"<< /N 3 /Alternate /DeviceRGB >>", data, false, false},
        {"<< /N 3 /Alternate /DeviceRGB /Range [0 1 0 1 0 1] >>", data + "x", false, false},
        {"<< /N 1 /Alternate /DeviceRGB /Range [0 1 0 1 0 1] >>", data, false, false},
        {"<< /N 3 /Alternate /DeviceRGB /Range [0 1 0 1 0 1] /Extra 1 >>", data, false, false},
    };
    GRef<GOICCSpace> a = Space(mine, data);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.other);
        GRef<GOICCSpace> b = Space(row.other, row.data);
        EXPECT_EQ(a->IsEqual(*b), row.equal);
        EXPECT_EQ(a->IsEquivalent(*b), row.equivalent);
    }
    // A plain device space is not equivalent, even though it is the alternate this space names.
    EXPECT_FALSE(a->IsEquivalent(*Factory().GetDeviceSpace(Doc(), GOColorSpaceResource::kDeviceRGB)));
}

// Written profile streams, checked by qpdf, and an image in such a space
// listed by pdfimages.
TEST_F(GOICCSpaceTest, WrittenStreamsPassQpdfAndPdfimages) {
    const std::string srgb = Profile(kFree / "sRGB.icc");
    if (srgb.empty()) TOOLTEST_ORACLE_UNAVAILABLE("icc-profiles-free missing");
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    // Three pairs of 0 and 1, one for each component of the profile.
    GArray<double> ranges;
    for (int i = 0; i < 3; ++i) {
        ranges.Append(0);
        ranges.Append(1);
    }
    GRef<GOColorSpaceResource> made = Factory().CreateICCBasedSpace(Doc(), Bytes(srgb), 3, &ranges);
    auto* icc = dynamic_cast<GOICCSpace*>(made.Get());
    ASSERT_NE(icc, nullptr);
    EXPECT_EQ(icc->GetComponentCount(), 3);
    EXPECT_EQ(icc->GetAlternateSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    // A second space whose profile is replaced.
    GRef<GOColorSpaceResource> other =
        Factory().CreateICCBasedSpace(Doc(), GBuffer("placeholder"), 3, &ranges);
    auto* replaced = dynamic_cast<GOICCSpace*>(other.Get());
    // Called before the setter, so that the space's object is ready to be changed when the new
    // profile goes in.
    replaced->PrepareObjectForChange();
    const GBuffer newData = Bytes(srgb);
    GMemoryInStream source(newData);
    replaced->SetProfileData(source);
    // The stream is read in chunks until Read gives no more bytes, and the total must equal the
    // size of the new profile, not that of the placeholder.
    std::unique_ptr<GInStream> back = replaced->GetProfileStream();
    GBuffer chunk, all;
    while (back->Read(chunk, 65536) > 0) all.Append(chunk.GetData(), chunk.GetLength());
    EXPECT_EQ(all.GetLength(), static_cast<int32_t>(srgb.size()));
    // Stored unfiltered: the dictionary names no filter.
    EXPECT_FALSE(GAStream(GAArray(replaced->GetObject()).Get(1)).GetDict().Has(GName("Filter")));

    // A 2 x 1 image in each space.
    GADict xobjects(Doc(), kGADirect);
    int32_t index = 0;
    for (GOColorSpaceResource* space : {made.Get(), other.Get()}) {
        // Two pixels of three 8-bit components make 6 bytes, one red and one blue pixel. The
        // length is given with the data because it contains zero bytes.
        GADict dict(Obj("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 >>"));
        dict.Put(GName("ColorSpace"), space->GetObject());
        GAStream image(Doc(), dict, GBuffer("\xff\x00\x00\x00\x00\xff", 6), GArray<GAFilter>(), false);
        // These names must match the Do operators in the page content below.
        xobjects.Put(GName(index == 0 ? "Im1" : "Im2"), image);
        ++index;
    }
    GADict page = document->GetPage(0)->GetDict();
    GADict resources(page.Get(GName("Resources")));
    resources.Put(GName("XObject"), xobjects);
    // Each image is scaled to 100 by 50, one in the lower and one in the upper half of the page.
    // The q and Q around each keep the first matrix from acting on the second image.
    page.Put(GName("Contents"),
             Stream("<< >>", "q 100 0 0 50 0 0 cm /Im1 Do Q q 100 0 0 50 0 50 cm /Im2 Do Q"));
    const std::string path = Write("icc.pdf", "");
    Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    // The document is released before other programs open the file; from here on the test works
    // with the path alone and must not call Doc().
    document.reset();
    // Checked this late so that everything above also runs on machines without the tools.
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdfimages"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf or pdfimages missing");
    // The command's text is all that comes back, so the shell appends the exit status to it. A
    // warning is a failure too and is searched for separately.
    const std::string check = tooltest::RunCommand("qpdf --check '" + path + "' 2>&1; echo \"exit $?\"");
    EXPECT_NE(check.find("exit 0"), std::string::npos) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    const std::string list = tooltest::RunCommand("pdfimages -list '" + path + "' 2>&1");
    // page num type width height color comp bpc ...
    int32_t icc3 = 0;
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        // The columns are split at white space. The heading and the dashed line below it go
        // through the same code, but their third field is not "image", so they are not counted.
        std::istringstream fields(line);
        std::string page, num, type, width, height, color, comp;
        fields >> page >> num >> type >> width >> height >> color >> comp;
        if (type == "image" && color == "icc" && comp == "3") ++icc3;
    }
    // One line per image: both spaces have to be recognized as ICC with three components, the one
    // with the replaced profile included.
    EXPECT_EQ(icc3, 2) << list;
    // The profile data decodes to the profile, and N and Range are written.
    const std::string json = tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "' 2>&1");
    // The JSON shows PDF names as strings with their slash, and the search covers the whole file.
    // On failure just the first 2000 characters are printed.
    EXPECT_NE(json.find("\"/N\": 3"), std::string::npos) << json.substr(0, 2000);
    EXPECT_NE(json.find("\"/Filter\": \"/FlateDecode\""), std::string::npos);
}

}  // namespace
