#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SimpleExceptionCode.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/QpdfJson.h"

namespace {

using contenttest::Name;
using resourcetest::CodeOf;

GArray<double> Of(std::initializer_list<double> values) {
    GArray<double> array;
    for (double value : values) array.Append(value);
    return array;
}

class GOColorSpaceResourceTest : public PdfDocumentTest {
protected:
    GOColorSpaceResourceTest() : PdfDocumentTest("vandrel-colorspace") {}
    // An array of names and numbers: a name is a string starting with '/'.
    GAArray Array(std::initializer_list<const char*> items, GAObjectStorage storage = kGADirect) {
        GAArray array(Doc(), storage);
        for (const char* item : items) {
            if (item[0] == '/')
                array.Append(Name(Doc(), item + 1));
            else
                array.Append(GANumber(Doc(), kGADirect, std::stod(item)));
        }
        return array;
    }
};

TEST_F(GOColorSpaceResourceTest, FamilyCodesAndFixedNames) {
    using S = GOColorSpaceResource;
    struct Row {
        int32_t family;
        int32_t code;
        const char* fixedName;
    };
    const Row rows[] = {
        {S::kDeviceRGB, 0x201, "DeviceRGB"},
        {S::kDeviceCMYK, 0x202, "DeviceCMYK"},
        {S::kDeviceGray, 0x208, "DeviceGray"},
        {S::kCalRGB, 0x401, nullptr},
        {S::kLab, 0x404, nullptr},
        {S::kCalGray, 0x408, nullptr},
        {S::kICCBased, 0x480, nullptr},
        {S::kIndexed, 0x10, nullptr},
        {S::kSeparation, 0x20, nullptr},
        {S::kDeviceN, 0x40, nullptr},
        {S::kShadingPattern, 0x800, "ShadingPattern"},
        {S::kColoredTilingPattern, 0x1000, "TilingPattern"},
        {S::kUncoloredTilingPattern, 0x2000, "UncoloredTilingPattern"},
        {S::kTilingBaseSpace, 0x4000, "TilingBaseSpace"},
        {S::kPatternFamily, 0x8000, "EmptyPattern"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.family, row.code);
        const char* name = S::FixedFamilyName(row.family);
        if (row.fixedName == nullptr) {
            EXPECT_EQ(name, nullptr) << row.code;
        } else {
            EXPECT_STREQ(name, row.fixedName);
        }
    }
}

TEST_F(GOColorSpaceResourceTest, DeviceSpacesConstantsAndKinds) {
    struct Row {
        const char* name;
        int32_t family;
        int32_t count;
        int32_t kind;
        int32_t valueKind;
    };
    const Row rows[] = {
        {"DeviceGray", GOColorSpaceResource::kDeviceGray, 1, 66, GOColorValue::kTint},
        {"DeviceRGB", GOColorSpaceResource::kDeviceRGB, 3, 67, GOColorValue::kRGB},
        {"DeviceCMYK", GOColorSpaceResource::kDeviceCMYK, 4, 65, GOColorValue::kCMYK},
    };
    for (const Row& row : rows) {
        GRef<GOColorSpaceResource> space = Factory().GetColorSpace(Name(Doc(), row.name));
        auto* device = dynamic_cast<GODeviceColorSpace*>(space.Get());
        ASSERT_NE(device, nullptr) << row.name;
        EXPECT_EQ(device->GetFamily(), row.family);
        GBuffer name;
        device->GetFamilyName(name);
        EXPECT_EQ(name, GBuffer(row.name));
        EXPECT_EQ(device->GetComponentCount(), row.count);
        for (int32_t kind : {32, 56, 64, row.kind}) EXPECT_TRUE(device->GetKindSet().Contains(kind)) << kind;
        EXPECT_EQ(device->CreateDefaultValue()->GetKind(), row.valueKind);
        EXPECT_TRUE(device->IsUniform());
        EXPECT_EQ(device->GetBaseSpace(), device);
        // Every instance of the family is equal and equivalent.
        GRef<GODeviceColorSpace> other = GODeviceColorSpace::Make(Name(GAGetScratchDoc(), row.name));
        EXPECT_TRUE(device->IsEqual(*other));
        EXPECT_TRUE(device->IsEquivalent(*other));
        EXPECT_FALSE(device->IsEqual(*Factory().GetDeviceRGBSpace()) &&
                     row.family != GOColorSpaceResource::kDeviceRGB);
        // The ranges replace what the array held.
        GArray<double> ranges = Of({5, 6, 7});
        EXPECT_EQ(device->GetComponentRanges(ranges), row.count);
        ASSERT_EQ(ranges.GetCount(), 2 * row.count);
        for (int32_t i = 0; i < ranges.GetCount(); ++i) EXPECT_EQ(ranges[i], i % 2);
    }
    EXPECT_EQ(Factory().GetDeviceGraySpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    EXPECT_EQ(Factory().GetDeviceCMYKSpace()->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
}

// Device spaces keep their own kind, re-type n-values of their count and
// drop the rest; values are clamped into 0..1.
TEST_F(GOColorSpaceResourceTest, DeviceConvertAndNormalize) {
    GODeviceColorSpace* gray = Factory().GetDeviceGraySpace();
    GODeviceColorSpace* rgb = Factory().GetDeviceRGBSpace();
    GODeviceColorSpace* cmyk = Factory().GetDeviceCMYKSpace();
    struct Row {
        GODeviceColorSpace* space;
        std::unique_ptr<GOColorValue> value;
        int32_t kind;  // -1: dropped
    };
    Row rows[] = {
        {gray, std::make_unique<GORGBValue>(), -1},
        {cmyk, std::make_unique<GORGBValue>(), -1},
        {rgb, std::make_unique<GOTintValue>(), -1},
        {rgb, std::make_unique<GOColorNValue>(Of({0.2, 2.0, -1.0})), GOColorValue::kRGB},
        {rgb, std::make_unique<GOColorNValue>(Of({0.2, 2.0, -1.0, 0})), -1},
        {gray, std::make_unique<GOColorNValue>(Of({0.4})), GOColorValue::kTint},
        {cmyk, std::make_unique<GOCMYKValue>(), GOColorValue::kCMYK},
        {cmyk, nullptr, -1},
    };
    for (Row& row : rows) {
        const GArray<double> before = row.value ? row.value->GetComponentArray() : GArray<double>();
        std::unique_ptr<GOColorValue> out = row.space->ConvertValue(std::move(row.value));
        if (row.kind < 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetKind(), row.kind);
        // Not clamped by the conversion.
        const GArray<double> after = out->GetComponentArray();
        ASSERT_EQ(after.GetCount(), before.GetCount());
        for (int32_t i = 0; i < after.GetCount(); ++i) EXPECT_EQ(after[i], before[i]);
    }
    GOCMYKValue value(-0.2, 0.5, 1.7, 1.0);
    cmyk->NormalizeValue(value);
    double c, m, y, k;
    value.GetCMYK(c, m, y, k);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 0.5);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(k, 1);
    GOTintValue one(1.0);
    gray->NormalizeValue(one);
    EXPECT_EQ(one.GetTint(), 1.0);
}

// A space whose base colour lies in another one that steps back to it: a
// palette based on itself.
class LoopSpace : public GOUniformColorSpace {
public:
    explicit LoopSpace(const GAObject& object) : GOUniformColorSpace(object) {}
    std::unique_ptr<GOColor> CreateBaseColor(const GOColorValue& value) override {
        ++steps;
        return std::make_unique<GOColor>(next.Get(), value.Clone());
    }
    int32_t GetComponentCount() const override { return 1; }
    int32_t GetComponentRanges(GArray<double>& ranges) const override {
        ranges.SetSize(0);
        return 0;
    }
    GRef<LoopSpace> next;
    int32_t steps = 0;
};

TEST_F(GOColorSpaceResourceTest, SelfBasedChainResolvesToNone) {
    GRef<LoopSpace> a = GMakeRef<LoopSpace>(Array({"/Indexed", "/A"}));
    GRef<LoopSpace> b = GMakeRef<LoopSpace>(Array({"/Indexed", "/B"}));
    a->next = b;
    b->next = a;
    EXPECT_EQ(a->CreateResolvedColor(GOColorNValue(Of({1}))), nullptr);
    EXPECT_LE(a->steps + b->steps, GOUniformColorSpace::kMaxResolveSteps + 1);
    // Break the cycle of counts.
    a->next = nullptr;
    b->next = nullptr;
}

TEST_F(GOColorSpaceResourceTest, FactoryRowsAndErrors) {
    struct Row {
        GAObject object;
        int32_t family;  // 0: the code below is raised
        int32_t code;
    };
    GADict shading(Doc(), kGADirect);
    shading.Put(GName("PatternType"), GANumber(Doc(), kGADirect, 2));
    GADict wrongPattern(Doc(), kGADirect);
    wrongPattern.Put(GName("PatternType"), GANumber(Doc(), kGADirect, 3));
    GADict tilingDict(Doc(), kGADirect);
    tilingDict.Put(GName("PatternType"), GANumber(Doc(), kGADirect, 1));
    const Row rows[] = {
        {Name(Doc(), "DeviceGray"), GOColorSpaceResource::kDeviceGray, 0},
        {Name(Doc(), "DeviceRGB"), GOColorSpaceResource::kDeviceRGB, 0},
        {Name(Doc(), "DeviceCMYK"), GOColorSpaceResource::kDeviceCMYK, 0},
        {Array({"/DeviceCMYK"}), GOColorSpaceResource::kDeviceCMYK, 0},
        {Name(Doc(), "Pattern"), GOColorSpaceResource::kPatternFamily, 0},
        {Array({"/Pattern"}), GOColorSpaceResource::kPatternFamily, 0},
        {Array({"/Pattern", "/DeviceRGB"}), GOColorSpaceResource::kTilingBaseSpace, 0},
        {Array({"/CalRGB"}), GOColorSpaceResource::kCalRGB, 0},
        {Array({"/CalGray"}), GOColorSpaceResource::kCalGray, 0},
        {Array({"/Lab"}), GOColorSpaceResource::kLab, 0},
        {Array({"/ICCBased"}), GOColorSpaceResource::kICCBased, 0},
        {Array({"/Indexed", "/DeviceRGB", "0"}), GOColorSpaceResource::kIndexed, 0},
        {Array({"/Separation", "/Spot"}), GOColorSpaceResource::kSeparation, 0},
        {Array({"/DeviceN"}), GOColorSpaceResource::kDeviceN, 0},
        {shading, 0, 0},
        {Array({"/Pattern", "/DeviceRGB", "1"}), 0, 1112030},
        {Array({"/Foo"}), 0, 1112030},
        {Array({}), 0, 1112030},
        {Array({"1"}), 0, 1112030},
        {Name(Doc(), "Foo"), 0, 1112030},
        {Name(Doc(), "CalRGB"), 0, 1112030},
        {GANumber(Doc(), kGADirect, 1), 0, 1112031},
        {GAString(Doc(), GBuffer("DeviceRGB"), kGADirect), 0, 1112031},
        {wrongPattern, 0, 1111008},
        {tilingDict, 0, 1111008},
    };
    for (const Row& row : rows) {
        if (row.code != 0) {
            EXPECT_EQ(CodeOf([&] { Factory().GetColorSpace(row.object); }), row.code);
            continue;
        }
        GRef<GOColorSpaceResource> space = Factory().GetColorSpace(row.object);
        ASSERT_TRUE(space);
        if (row.family != 0) {
            EXPECT_EQ(space->GetFamily(), row.family);
        }
    }
}

// One object gives one resource, kept until its document closes.
TEST_F(GOColorSpaceResourceTest, OneResourcePerObjectDroppedAtClose) {
    GAArray array = Array({"/CalGray"}, kGAIndirect);
    GRef<GOColorSpaceResource> first = Factory().GetColorSpace(array);
    EXPECT_EQ(Factory().GetColorSpace(array).Get(), first.Get());
    EXPECT_EQ(Factory().GetResource(array).Get(), first.Get());
    EXPECT_EQ(first->GetRefCount(), 2);
    // Each document has its own device spaces.
    GRef<GOColorSpaceResource> gray = Factory().GetColorSpace(Name(Doc(), "DeviceGray"));
    EXPECT_EQ(Factory().GetColorSpace(Name(Doc(), "DeviceGray")).Get(), gray.Get());
    GODocument second;
    EXPECT_NE(Factory().GetColorSpace(Name(second.GetGADoc(), "DeviceGray")).Get(), gray.Get());
    GAArray other = Array({"/CalGray"}, kGAIndirect);
    EXPECT_NE(Factory().GetColorSpace(other).Get(), first.Get());
    document.reset();
    // Only these references are left; the cache held the others.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(gray->GetRefCount(), 1);
}

// Whether a change may write a space's object in place is told by its
// document's count of the containers that name it and by the holders of
// the resource, whatever the caller believes.
TEST_F(GOColorSpaceResourceTest, ChangesInPlaceOnlyWhatOneContainerNames) {
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    GADict resources(document->GetPage(0)->GetDict().Get(GName("Resources")));
    GADict spaces(Doc(), kGADirect);
    resources.Put(GName("ColorSpace"), spaces);
    GAArray named = Array({"/CalGray"}, kGAIndirect);
    spaces.Put(GName("CS1"), named);
    GRef<GOColorSpaceResource> space = Factory().GetColorSpace(named);
    auto inPlace = [&] {
        GRef<GOResource> answer = space->PrepareObjectForChange();
        return answer.Get() == space.Get();
    };
    // One page's resources name it; the factory and this test hold it.
    EXPECT_TRUE(inPlace());
    spaces.Put(GName("CS2"), named);
    EXPECT_FALSE(inPlace());
    spaces.Remove(GName("CS2"));
    EXPECT_TRUE(inPlace());
    {
        GRef<GOColorSpaceResource> third = space;
        EXPECT_FALSE(inPlace());
    }
    // A new object no container names yet is private too.
    space = Factory().GetColorSpace(Array({"/CalRGB"}, kGAIndirect));
    EXPECT_TRUE(inPlace());
    space.Reset();

    // Read from a file, the same page's space has no count: it is copied.
    const std::string path = Write("once.pdf", "");
    Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    GODocument reopened{filetest::P(path)};
    const GADict read(reopened.GetPage(0)->GetDict().Get(GName("Resources")));
    const GAObject stored = GADict(read.Get(GName("ColorSpace"))).Get(GName("CS1"));
    ASSERT_TRUE(stored.IsIndirect());
    space = Factory().GetColorSpace(stored);
    EXPECT_FALSE(inPlace());
    space.Reset();
    Factory().ReleaseDocument(reopened.GetGADoc());
}

// A space shared by two pages is copied before a change; a private one is
// not.
TEST_F(GOColorSpaceResourceTest, CopyOnWriteOfASharedSpace) {
    document->InsertNewPage(0, GRect{0, 0, 100, 100});
    document->InsertNewPage(1, GRect{0, 0, 100, 100});
    GADict white(Doc(), kGADirect);
    white.Put(GName("WhitePoint"), Array({"0.9505", "1", "1.089"}));
    GAArray shared(Doc(), kGAIndirect);
    shared.Append(Name(Doc(), "CalRGB"));
    shared.Append(white);
    GADict spaces[2];
    for (int32_t page = 0; page < 2; ++page) {
        GADict resources(document->GetPage(page)->GetDict().Get(GName("Resources")));
        spaces[page] = GADict(Doc(), kGADirect);
        spaces[page].Put(GName("CS1"), shared);
        resources.Put(GName("ColorSpace"), spaces[page]);
    }
    GRef<GOColorSpaceResource> space = Factory().GetColorSpace(shared);
    GRef<GOResource> changed = space->PrepareObjectForChange();
    ASSERT_TRUE(changed);
    EXPECT_NE(changed.Get(), space.Get());
    EXPECT_TRUE(changed->IsPreparedForChange());
    EXPECT_FALSE(space->IsPreparedForChange());
    const int32_t original = shared.GetObjectNumber();
    const int32_t copy = changed->GetObject().GetObjectNumber();
    ASSERT_NE(copy, original);
    GADict(GAArray(changed->GetObject()).Get(1)).Put(GName("Gamma"), Array({"2.2", "2.2", "2.2"}));
    spaces[1].Put(GName("CS1"), changed->GetObject());
    // A private one keeps its object number.
    GRef<GOResource> kept = changed->PrepareObjectForChange();
    EXPECT_EQ(kept.Get(), changed.Get());
    GRef<GOColorSpaceResource> direct = Factory().GetColorSpace(Array({"/CalGray"}));
    EXPECT_EQ(direct->PrepareObjectForChange().Get(), direct.Get());

    const std::string path = Write("cow.pdf", "");
    Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    document.reset();
    if (!tooltest::RequireTool("qpdf")) TOOLTEST_ORACLE_UNAVAILABLE("qpdf missing");
    const std::string check = tooltest::RunCommand("qpdf --check '" + path + "' 2>&1; echo \"exit $?\"");
    EXPECT_NE(check.find("exit 0"), std::string::npos) << check;
    // The saved file renumbers objects: find both arrays through the pages.
    const std::string listing =
        tooltest::RunCommand("qpdf --json --json-key=pages --json-key=qpdf '" + path +
                             "' | python3 -c \"import json,sys\nd=json.load(sys.stdin)\nobjs=d['qpdf'][1]\n"
                             "for p in d['pages']:\n"
                             "  r=objs['obj:'+p['object']]['value']['/Resources']\n"
                             "  r=objs['obj:'+r]['value'] if isinstance(r,str) else r\n"
                             "  cs=r['/ColorSpace']['/CS1']\n"
                             "  print(cs, json.dumps(objs['obj:'+cs]['value'], sort_keys=True))\" 2>&1");
    EXPECT_NE(listing.find("\"/Gamma\""), std::string::npos) << listing;
    const size_t firstLine = listing.find('\n');
    ASSERT_NE(firstLine, std::string::npos) << listing;
    EXPECT_EQ(listing.substr(0, firstLine).find("Gamma"), std::string::npos) << listing;
    EXPECT_NE(listing.substr(0, listing.find(' ')),
              listing.substr(firstLine + 1, listing.find(' ', firstLine + 1) - firstLine - 1))
        << listing;
}

}  // namespace
