// The Default and Device colour-space visitors and the survey, over page
// contents built in code under a Resources dictionary with Default spaces.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/color/GOColorState.h"
#include "pdf/content/GOPath.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/processing/GOColorSpaceVisitors.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using contenttest::Name;
using contenttest::Numbers;
using F = GOColorSpaceResource::Family;

class GOColorSpaceVisitorsTest : public PdfDocTest {
protected:
    GOColorSpaceVisitorsTest() : PdfDocTest("vandrel-csvisitors") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
        resources = std::make_unique<GOResourceManager>(doc);
    }
    void TearDown() override {
        content.reset();
        resources.reset();
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    // [/CalRGB << ... >>] or [/CalGray << ... >>] under ColorSpace/key.
    void Define(const char* key, const char* family) {
        GAArray space(doc, kGADirect);
        space.Append(Name(doc, family));
        GADict params(doc, kGADirect);
        params.Put(GName("WhitePoint"), Numbers(doc, {0.9505, 1, 1.089}));
        space.Append(params);
        GADict all = resources->GetResourcesDict();
        GADict spaces;
        if (all.Has(GName("ColorSpace"))) {
            spaces = all.GetDict(GName("ColorSpace"));
        } else {
            spaces = GADict(doc, kGADirect);
            all.Put(GName("ColorSpace"), spaces);
        }
        spaces.Put(GName(key), space);
    }
    void DefineDevice(const char* key, const char* name) {
        GADict all = resources->GetResourcesDict();
        GADict spaces(doc, kGADirect);
        spaces.Put(GName(key), Name(doc, name));
        all.Put(GName("ColorSpace"), spaces);
    }
    GRef<GOColorSpaceResource> Device(const char* name) {
        return GOObjectFactory::GetInstance()->GetColorSpace(Name(doc, name));
    }
    GOPath& AddPath(GOColorSpaceResource* fill, GOColorSpaceResource* stroke) {
        auto path = std::make_unique<GOPath>();
        GPathBuffer records;
        records.AppendRect(GPoint{0, 0}, GPoint{10, 10});
        path->AppendPathBuffer(records);
        path->SetFillRule(2);
        path->SetStroked(true);
        GArray<double> v;
        for (int i = 0; i < 3; ++i) v.Append(0.5);
        if (fill) path->SetFillColor(GOColor(fill, v));
        if (stroke) path->SetStrokeColor(GOColor(stroke));
        GOPath& ref = *path;
        content->Append(std::move(path));
        return ref;
    }
    GOColorSpaceUsage Survey() {
        GOColorSpaceUsage usage;
        GOVGetDefaultAndDeviceColorspaceUsage survey(*resources, usage);
        content->Accept(&survey);
        return usage;
    }

    GADoc doc;
    std::unique_ptr<GOResourceManager> resources;
    std::unique_ptr<GOPageContent> content = std::make_unique<GOPageContent>();
};

TEST_F(GOColorSpaceVisitorsTest, DeviceToDefaultAndBack) {
    Define("DefaultRGB", "CalRGB");
    GRef<GOColorSpaceResource> defaultRGB = resources->GetDefaultRGB();
    ASSERT_TRUE(defaultRGB);
    GRef<GOColorSpaceResource> rgb = Device("DeviceRGB");
    GRef<GOColorSpaceResource> gray = Device("DeviceGray");
    GOPath& path = AddPath(rgb.Get(), gray.Get());

    GOReplaceWithDefaultCS toDefault(nullptr, defaultRGB.Get(), nullptr);
    content->Accept(&toDefault);
    ASSERT_NE(path.GetFillColor().GetSpace(), nullptr);
    EXPECT_EQ(path.GetFillColor().GetFamily(), F::kCalRGB);
    EXPECT_TRUE(path.GetFillColor().GetSpace()->IsEqual(*defaultRGB));
    EXPECT_EQ(path.GetFillColor().GetComponents().GetCount(), 3);
    // Without a DefaultGray the gray stroke stays.
    EXPECT_EQ(path.GetStrokeColor().GetFamily(), F::kDeviceGray);

    GODefaultFamilies families;
    families.rgb = true;
    GOReplaceWithDeviceCS toDevice(*resources, families);
    content->Accept(&toDevice);
    EXPECT_EQ(path.GetFillColor().GetFamily(), F::kDeviceRGB);
    EXPECT_EQ(path.GetFillColor().GetComponents().GetCount(), 3);

    // With the RGB family off nothing is replaced.
    content->Accept(&toDefault);
    GOReplaceWithDeviceCS none(*resources, GODefaultFamilies());
    content->Accept(&none);
    EXPECT_EQ(path.GetFillColor().GetFamily(), F::kCalRGB);
}

TEST_F(GOColorSpaceVisitorsTest, DefaultsThatAreDeviceSpacesAreDropped) {
    GRef<GOColorSpaceResource> cmyk = Device("DeviceCMYK");
    GRef<GOColorSpaceResource> rgb = Device("DeviceRGB");
    GRef<GOColorSpaceResource> gray = Device("DeviceGray");
    GOReplaceWithDefaultCS::DropDeviceDefaults(cmyk, rgb, gray);
    EXPECT_FALSE(cmyk);
    EXPECT_FALSE(rgb);
    EXPECT_FALSE(gray);
    // A DefaultCMYK of three components is no DefaultCMYK.
    GRef<GOColorSpaceResource> three = Device("DeviceRGB");
    GOPath& path = AddPath(Device("DeviceCMYK").Get(), nullptr);
    GOReplaceWithDefaultCS wrong(three.Get(), nullptr, nullptr);
    content->Accept(&wrong);
    EXPECT_EQ(path.GetFillColor().GetFamily(), F::kDeviceCMYK);
}

TEST_F(GOColorSpaceVisitorsTest, SurveyFlags) {
    struct Case {
        const char* what;
        bool defaultGray;
        bool defaultRGBIsDevice;
        const char* fill;  // "gray", "rgb", "cal" (the DefaultRGB space) or ""
        const char* stroke;
        GOColorSpaceUsage expected;
    };
    auto usage = [](std::initializer_list<bool> flags) {
        GOColorSpaceUsage u;
        auto it = flags.begin();
        for (int i = 0; i < 3; ++i) {
            u.defined[i] = *it++;
            u.defaultUsed[i] = *it++;
            u.deviceUsed[i] = *it++;
        }
        return u;
    };
    const Case cases[] = {
        {"no defaults", false, false, "gray", "rgb",
         usage({false, false, false, false, false, false, false, false, false})},
        {"gray device, rgb default", true, false, "gray", "cal",
         usage({false, false, false, true, true, false, true, false, true})},
        {"rgb default is the device", false, true, "rgb", "",
         usage({false, false, false, true, false, true, false, false, false})},
        {"both rgb kinds", false, false, "rgb", "cal",
         usage({false, false, false, true, true, true, false, false, false})},
    };
    for (const Case& c : cases) {
        content = std::make_unique<GOPageContent>();
        resources = std::make_unique<GOResourceManager>(doc);
        const bool none = std::string(c.what) == "no defaults";
        if (c.defaultRGBIsDevice) {
            DefineDevice("DefaultRGB", "DeviceRGB");
        } else if (!none) {
            Define("DefaultRGB", "CalRGB");
            if (c.defaultGray) Define("DefaultGray", "CalGray");
        }
        GRef<GOColorSpaceResource> cal = resources->GetDefaultRGB();
        auto pick = [&](const char* which) -> GRef<GOColorSpaceResource> {
            const std::string w = which;
            if (w == "gray") return Device("DeviceGray");
            if (w == "rgb") return Device("DeviceRGB");
            if (w == "cal") return cal;
            return nullptr;
        };
        AddPath(pick(c.fill).Get(), pick(c.stroke).Get());
        const GOColorSpaceUsage got = Survey();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got.defined[i], c.expected.defined[i]) << c.what << " family " << i;
            EXPECT_EQ(got.defaultUsed[i], c.expected.defaultUsed[i]) << c.what << " family " << i;
            EXPECT_EQ(got.deviceUsed[i], c.expected.deviceUsed[i]) << c.what << " family " << i;
        }
    }
}

TEST_F(GOColorSpaceVisitorsTest, GeneratorWritesDefaultSpacesAsDeviceColours) {
    Define("DefaultRGB", "CalRGB");
    GRef<GOColorSpaceResource> cal = resources->GetDefaultRGB();
    GOPath& path = AddPath(cal.Get(), nullptr);
    path.SetStroked(false);
    {
        GOContentGenerator generator(resources.get());
        content->Accept(&generator);
        const GBuffer out = generator.GetResult();
        EXPECT_EQ(std::string(out.GetData(), size_t(out.GetLength())),
                  "q\n0.5 0.5 0.5 rg\n0 0 10 10 re\nf\nQ\n");
    }
    // The model and the resources are as before.
    EXPECT_EQ(path.GetFillColor().GetFamily(), F::kCalRGB);
    EXPECT_TRUE(resources->GetDefaultRGB());

    // With a device colour beside it the Default entry has to go, and the
    // Default space is written by a name of its own.
    AddPath(Device("DeviceRGB").Get(), nullptr).SetStroked(false);
    GOContentGenerator generator(resources.get());
    content->Accept(&generator);
    const GBuffer out = generator.GetResult();
    const std::string text(out.GetData(), size_t(out.GetLength()));
    EXPECT_FALSE(resources->GetDefaultRGB());
    EXPECT_NE(text.find(" cs\n0.5 0.5 0.5 sc\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0.5 0.5 0.5 rg\n"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST_F(GOColorSpaceVisitorsTest, AFailedGenerationLeavesResourcesAndModelAsTheyWere) {
    Define("DefaultRGB", "CalRGB");
    GRef<GOColorSpaceResource> cal = resources->GetDefaultRGB();
    GOPath& defaultPath = AddPath(cal.Get(), nullptr);
    AddPath(Device("DeviceRGB").Get(), nullptr);
    AddPath(Device("DeviceGray").Get(), nullptr).SetFillAlpha(0.5);
    // A form use without its resource cannot be named: the generation fails
    // after the Default entry was dropped and an ExtGState was made.
    content->Append(std::make_unique<GOForm>(nullptr));
    {
        GOContentGenerator generator(resources.get());
        EXPECT_THROW(content->Accept(&generator), GOSimpleException);
    }
    const GADict all = resources->GetResourcesDict();
    EXPECT_TRUE(resources->GetDefaultRGB());
    EXPECT_EQ(all.GetDict(GName("ColorSpace")).GetCount(), 1);
    EXPECT_TRUE(!all.Has(GName("ExtGState")) || all.GetDict(GName("ExtGState")).GetCount() == 0);
    EXPECT_EQ(defaultPath.GetFillColor().GetFamily(), F::kCalRGB);
}

}  // namespace
