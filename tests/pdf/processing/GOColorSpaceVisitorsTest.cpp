// The Default and Device colour-space visitors and the survey, over page
// contents built in code under a Resources dictionary with Default spaces,
// and over pages parsed from files and written back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/color/GOColorState.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOPath.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/processing/GOColorSpaceVisitors.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOImage.h"
#include "pdf/resources/GOImageResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/ContentModelSupport.h"
#include "support/FileTestSupport.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"
#include "support/RenderCompare.h"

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
        // The stroke keeps a new state's DeviceGray.
        {"rgb default is the device", false, true, "rgb", "",
         usage({false, false, false, true, false, true, false, false, true})},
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

// Pages under Default colour spaces, parsed and regenerated through the
// engine: each copy renders as its original in both renderers.

class DefaultColorSpacesPageTest : public PdfDocTest {
protected:
    DefaultColorSpacesPageTest() : PdfDocTest("vandrel-defaultcs-page") {}
};

// An ICC profile of the free profiles, as a stream object of builder; 0 when
// it is not installed.
int IccProfile(PdfBuilder& builder, const char* file, int components) {
    const std::string path = std::string("/usr/share/color/icc/") + file;
    if (!filetest::Exists(path)) return 0;
    return builder.AddStream("/N " + std::to_string(components), filetest::ReadFile(path));
}

TEST_F(DefaultColorSpacesPageTest, PagesUnderDefaultSpacesRenderAsBefore) {
    // What the page draws with device colours, and what it needs beside its
    // ColorSpace entries.
    const std::string paths =
        "1 0 0 rg 0 0 300 400 re f 0 0.6 1 RG 12 w 50 450 m 560 760 l S "
        "0.5 g 320 0 280 200 re f 0.3 G 320 220 m 600 420 l S "
        "0.1 0.7 0.2 0 k 320 460 200 100 re f 0 0.2 0.9 0.1 K 320 600 m 600 780 l S";
    const std::string text =
        "BT /F1 60 Tf 40 500 Td 1 0.5 0 rg (HIH) Tj 2 Tr 0 0 1 RG 3 w 0 -80 Td (IHI) Tj "
        "0 Tr 0.4 g 0 -80 Td (HI) Tj 0.2 0.1 0.9 0 k 0 -80 Td (IH) Tj ET";
    const std::string image = "q 300 0 0 300 50 50 cm /Im Do Q q 100 0 0 100 400 400 cm /ImG Do Q";
    const std::string inlineImage =
        "q 300 0 0 300 50 50 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID\n"
        "804020 408060 606060 c0a080> EI Q "
        "q 100 0 0 100 400 400 cm BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID\n"
        "20c0> EI Q";
    const std::string form = "/Fm Do q 1 0 0 1 300 300 cm /Fm Do Q";
    const std::string shading = "q 0 0 600 300 re W n /Sh sh Q q 0 400 600 300 re W n /ShG sh Q";
    struct Case {
        const char* what;
        const char* content;
        bool rgb, gray, cmyk;
        bool icc;  // ICC profiles, else CalRGB and CalGray
    };
    const std::string all = paths + " " + text + " " + image + " " + inlineImage + " " + form + " " + shading;
    const Case cases[] = {
        {"paths", paths.c_str(), true, true, true, true},
        {"paths under calibrated spaces", paths.c_str(), true, true, false, false},
        {"text", text.c_str(), true, true, true, true},
        {"image", image.c_str(), true, true, false, true},
        {"inline image", inlineImage.c_str(), true, true, false, true},
        {"form", form.c_str(), true, true, false, true},
        {"shading", shading.c_str(), true, true, false, true},
        {"everything under calibrated spaces", all.c_str(), true, true, true, false},
        {"everything without Default spaces", all.c_str(), false, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdfBuilder builder;
        std::string spaces;
        if (c.rgb) {
            const int icc = c.icc ? IccProfile(builder, "compatibleWithAdobeRGB1998.icc", 3) : 0;
            if (c.icc && icc == 0) GTEST_SKIP() << "icc-profiles-free is not installed";
            spaces += icc != 0
                          ? "/DefaultRGB [/ICCBased " + std::to_string(icc) + " 0 R] "
                          : "/DefaultRGB [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1.8 1.8 1.8] "
                            "/Matrix [0.4497 0.2446 0.0252 0.3163 0.672 0.1412 0.1845 0.0833 0.9227] >>] ";
        }
        if (c.gray) {
            const int icc = c.icc ? IccProfile(builder, "Gray-CIE_L.icc", 1) : 0;
            spaces += icc != 0 ? "/DefaultGray [/ICCBased " + std::to_string(icc) + " 0 R] "
                               : "/DefaultGray [/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>] ";
        }
        if (c.cmyk) {
            // Four tints drawn in a calibrated RGB with the channels turned
            // round (a DeviceRGB alternate would count as DeviceRGB used).
            const int fn = builder.AddStream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]",
                                             "{ pop 1 exch sub 3 1 roll 1 exch sub exch 1 exch sub }");
            spaces +=
                "/DefaultCMYK [/DeviceN [/T1 /T2 /T3 /T4] [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] " +
                std::to_string(fn) + " 0 R] ";
        }
        const int font = builder.Add(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 72 /LastChar 73 /Widths [722 "
            "278] >>");
        const int im = builder.AddStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
            "/Filter /ASCIIHexDecode",
            "804020 408060 606060 c0a080>");
        const int imGray = builder.AddStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
            "/Filter /ASCIIHexDecode",
            "20c0>");
        const int fm = builder.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Resources << >>",
                                         "0 1 0 rg 0 0 200 200 re f 0.6 g 100 100 150 150 re f");
        const int sh = builder.Add(
            "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 600 0] /Function << /FunctionType 2 "
            "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>");
        const int shGray = builder.Add(
            "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 600 0] /Function << /FunctionType 2 "
            "/Domain [0 1] /C0 [0.1] /C1 [0.9] /N 1 >> >>");
        const int contents = builder.AddStream("", c.content);
        auto ref = [](int object) { return std::to_string(object) + " 0 R"; };
        builder.AddPage("/Contents " + ref(contents) + " /Resources << /ColorSpace << " + spaces +
                        ">> /Font << /F1 " + ref(font) + " >> /XObject << /Im " + ref(im) + " /ImG " +
                        ref(imGray) + " /Fm " + ref(fm) + " >> /Shading << /Sh " + ref(sh) + " /ShG " +
                        ref(shGray) + " >> >>");
        const std::string source = Write("defaults" + std::to_string(n) + ".pdf", builder.Build());
        const std::string copy = folder.Native("defaults" + std::to_string(n) + "-copy.pdf");
        ++n;
        ASSERT_EQ(rendertest::Regenerate(source, copy), "");
        EXPECT_EQ(rendertest::RenderDifference(source, copy), "");
    }
}

// An edit that draws in DeviceRGB beside content in DefaultRGB: the Default
// entry has to go, and the image that took DefaultRGB keeps it in a copy of
// its resource. The copy renders as a page that says all this explicitly.
TEST_F(DefaultColorSpacesPageTest, AnEditInTheDeviceSpaceKeepsImagesInTheirDefaultSpace) {
    auto make = [&](const std::string& name, bool defaults) {
        PdfBuilder builder;
        const int icc = IccProfile(builder, "compatibleWithAdobeRGB1998.icc", 3);
        if (icc == 0) return std::string();
        const std::string space = "[/ICCBased " + std::to_string(icc) + " 0 R]";
        const int im = builder.AddStream(
            "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
            "/Filter /ASCIIHexDecode /ColorSpace " +
                (defaults ? std::string("/DeviceRGB") : space),
            "804020 408060 606060 c0a080>");
        const std::string drawn = "q 300 0 0 300 50 50 cm /Im Do Q";
        const int contents =
            builder.AddStream("", defaults ? drawn : drawn + " 0 0 1 rg 400 400 100 100 re f");
        builder.AddPage("/Contents " + std::to_string(contents) + " 0 R /Resources << " +
                        (defaults ? "/ColorSpace << /DefaultRGB " + space + " >> " : std::string()) +
                        "/XObject << /Im " + std::to_string(im) + " 0 R >> >>");
        return Write(name, builder.Build());
    };
    const std::string source = make("edit.pdf", true);
    const std::string expected = make("expected.pdf", false);
    if (source.empty()) GTEST_SKIP() << "icc-profiles-free is not installed";
    const std::string copy = folder.Native("edit-copy.pdf");
    {
        GODocument doc{filetest::P(source)};
        GRef<GOPage> page = doc.GetPage(0);
        GOContent* content = page->GetContent();
        ASSERT_NE(content, nullptr);
        auto path = std::make_unique<GOPath>();
        GPathBuffer records;
        records.AppendRect(GPoint{400, 400}, GPoint{100, 100});
        path->AppendPathBuffer(records);
        path->SetFillRule(2);
        GArray<double> blue;
        for (double v : {0.0, 0.0, 1.0}) blue.Append(v);
        GRef<GOColorSpaceResource> rgb =
            GOObjectFactory::GetInstance()->GetColorSpace(Name(doc.GetGADoc(), "DeviceRGB"));
        path->SetFillColor(GOColor(rgb.Get(), blue));
        content->Append(std::move(path));
        content->SetModified();
        page->UpdateContent();
        doc.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
    }
    EXPECT_EQ(rendertest::RenderDifference(expected, copy), "");
    EXPECT_EQ(filetest::ReadFile(copy).find("/DefaultRGB"), std::string::npos);
}

// What a parse gives the objects of a page under DefaultRGB, and how images
// that share a resource share its copies: placements of a DeviceRGB image
// (Im) and of an image whose own space is the DefaultRGB space (Ic), and a
// stencil mask painted in DeviceRGB.
TEST_F(DefaultColorSpacesPageTest, ParsedObjectsTakeTheDefaultSpaceAndImagesShareCopies) {
    PdfBuilder builder;
    const int icc = IccProfile(builder, "compatibleWithAdobeRGB1998.icc", 3);
    if (icc == 0) GTEST_SKIP() << "icc-profiles-free is not installed";
    const std::string space = "[/ICCBased " + std::to_string(icc) + " 0 R]";
    const std::string image =
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace ";
    const int im = builder.AddStream(image + "/DeviceRGB", "abc");
    const int ic = builder.AddStream(image + space, "abc");
    const int contents = builder.AddStream(
        "", "1 0 0 rg 0 0 10 10 re f /Im Do /Im Do /Ic Do /Ic Do BI /W 1 /H 1 /IM true /F /AHx ID 80> EI");
    builder.AddPage("/Contents " + std::to_string(contents) +
                    " 0 R /Resources << /ColorSpace << /DefaultRGB " + space + " >> /XObject << /Im " +
                    std::to_string(im) + " 0 R /Ic " + std::to_string(ic) + " 0 R >> >>");
    GODocument doc{filetest::P(Write("shared.pdf", builder.Build()))};
    GRef<GOPage> page = doc.GetPage(0);
    GOContent* content = page->GetContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetCount(), 6);
    auto* path = dynamic_cast<GOPath*>(content->GetObject(0));
    GOImage* images[4];
    for (int i = 0; i < 4; ++i) images[i] = dynamic_cast<GOImage*>(content->GetObject(1 + i));
    auto* mask = dynamic_cast<GOInlineImage*>(content->GetObject(5));
    ASSERT_TRUE(path && images[0] && images[1] && images[2] && images[3] && mask);
    GRef<GOColorSpaceResource> defaultRGB = page->GetResourceManager()->GetDefaultRGB();
    ASSERT_TRUE(defaultRGB);
    EXPECT_TRUE(path->GetFillColor().GetSpace()->IsEqual(*defaultRGB));
    EXPECT_TRUE(mask->GetStencilColor().GetSpace()->IsEqual(*defaultRGB));
    // The device image stands in the Default space; its resource stays.
    GRef<GOImageResource> shared(images[0]->GetResource());
    ASSERT_TRUE(images[0]->GetReplacementColorSpace());
    EXPECT_EQ(images[0]->GetColorSpace()->GetFamily(), F::kICCBased);
    EXPECT_EQ(shared->GetColorSpace()->GetFamily(), F::kDeviceRGB);

    // Saved for CMYK only, an RGB image keeps its stand-in.
    {
        GODefaultFamilies cmyk;
        cmyk.cmyk = true;
        GOVSaveImageDefaultColorspace saver(cmyk);
        content->Accept(&saver);
        EXPECT_EQ(images[0]->GetResource(), shared.Get());
        EXPECT_TRUE(images[0]->GetReplacementColorSpace());
    }
    // Saved for RGB, both placements take one copy in the Default space.
    GODefaultFamilies rgb;
    rgb.rgb = true;
    {
        GOVSaveImageDefaultColorspace saver(rgb);
        content->Accept(&saver);
    }
    EXPECT_NE(images[0]->GetResource(), shared.Get());
    EXPECT_EQ(images[0]->GetResource(), images[1]->GetResource());
    EXPECT_FALSE(images[1]->GetReplacementColorSpace());
    EXPECT_EQ(images[1]->GetResource()->GetColorSpace()->GetFamily(), F::kICCBased);
    EXPECT_EQ(shared->GetColorSpace()->GetFamily(), F::kDeviceRGB);

    // Back to the device space: the images whose own space is the Default
    // space share one copy in DeviceRGB; the mask's colour moves too.
    GRef<GOImageResource> own(images[2]->GetResource());
    {
        GOReplaceWithDeviceCS toDevice(*page->GetResourceManager(), rgb);
        content->Accept(&toDevice);
    }
    EXPECT_NE(images[2]->GetResource(), own.Get());
    EXPECT_EQ(images[2]->GetResource(), images[3]->GetResource());
    EXPECT_EQ(images[3]->GetResource()->GetColorSpace()->GetFamily(), F::kDeviceRGB);
    EXPECT_EQ(own->GetColorSpace()->GetFamily(), F::kICCBased);
    EXPECT_EQ(mask->GetStencilColor().GetFamily(), F::kDeviceRGB);
    EXPECT_EQ(path->GetFillColor().GetFamily(), F::kDeviceRGB);
}

}  // namespace
