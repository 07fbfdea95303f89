/*
 * Checks shading resources by writing PDF dictionaries as text, parsing them and asking the object
 * factory for the shading. The resource comes back before its Coords or colour space have been
 * examined, so bad entries show up at the first query rather than at creation. Many cases share a
 * grey ramp whose output equals its input, which lets an expected grey be read as the shading's
 * parameter at that point. Several tests then edit the dictionary behind a live resource, or call
 * a setter, and query again to see what was kept and what was reread. Tests that open a second
 * document release it from the factory and drop their references before closing it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FunctionTestSupport.h"
#include "base/core/GName.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOFunction.h"
#include "pdf/color/GOShadingImpType1.h"
#include "pdf/color/GOShadingImpType2.h"
#include "pdf/color/GOShadingImpType3.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// With C0 0, C1 1 and exponent 1 the result is the input itself, so a grey of 0.74 means the
// shading passed 0.74 to its function.
const std::string kGrayUp = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";

// The extra entries are pasted in verbatim, so callers supply Coords and whatever else the case
// needs. Nothing adds a default Coords.
std::string Axial(const std::string& more, const std::string& space = "/DeviceGray",
                  const std::string& function = kGrayUp) {
    return "<< /ShadingType 2 /ColorSpace " + space + " /Function " + function + " " + more + " >>";
}

std::string Radial(const std::string& more) {
    return "<< /ShadingType 3 /ColorSpace /DeviceGray /Function " + kGrayUp + " " + more + " >>";
}

class GOShadingResourceTest : public FunctionTest {
protected:
    // The factory's shading of the text; a function written after "|" (a
    // calculator's stream, say) goes under Function.
    GRef<GOShadingResource> Shading(const std::string& text) {
        // Without a bar, find gives npos and substr(0, npos) is the whole text. With one, the
        // right-hand part is parsed separately, since a stream cannot be written inline in a
        // dictionary, and it is put under Function before the factory sees the object.
        const size_t bar = text.find('|');
        GAObject object = Object(text.substr(0, bar));
        if (bar != std::string::npos) GADict(object).Put(GName("Function"), Object(text.substr(bar + 1)));
        return GOObjectFactory::GetInstance()->GetShading(object);
    }
    // The one component at p, or NaN when the shading answers false.
    static double GrayAt(GOShadingResource& shading, double x, double y, bool extend = false) {
        GOColorNValue value;
        if (!shading.GetColorAt({x, y}, value, extend)) return std::nan("");
        if (value.GetComponentCount() == 0) return -1;
        return value.GetArray()[0];
    }
    static std::vector<double> Components(const GOColorNValue& value) {
        return std::vector<double>(value.GetArray().GetData(),
                                   value.GetArray().GetData() + value.GetArray().GetCount());
    }
    static std::vector<double> Numbers(const GAObject& array) {
        std::vector<double> out;
        const GAArray a(array);
        for (int32_t i = 0; i < a.GetCount(); ++i) out.push_back(a.GetNumber(i).GetValue());
        return out;
    }
    static GADict Dict(GOShadingResource& shading) { return GADict(shading.GetObject()); }
};

TEST_F(GOShadingResourceTest, ShadingTypeChoosesTheImplementation) {
    struct Case {
        const char* type;
        int32_t answer;
    };
    // A fractional type is truncated, so 2.9 is read as 2. Values beyond the 32-bit range must
    // come out as 0 rather than wrap or saturate into some other number.
    const std::vector<Case> cases = {
        {"1", 1}, {"2", 2},  {"3", 3},           {"2.9", 2},          {"8", 0},
        {"0", 0}, {"-1", 0}, {"99999999999", 0}, {"-99999999999", 0}, {"5000000000.5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Six Coords numbers satisfy the radial form and are more than the four an axial one
        // needs, so the same text loads for each type in the table.
        GRef<GOShadingResource> shading = Shading(std::string("<< /ShadingType ") + c.type +
                                                  " /ColorSpace /DeviceGray /Coords [0 0 1 1 1 1] >>");
        ASSERT_TRUE(shading);
        EXPECT_EQ(shading->GetShadingType(), c.answer);
        // Type 0 and a null implementation go together, so callers that use GetImp directly must
        // first know the type is a supported one.
        EXPECT_EQ(shading->GetImp() != nullptr, c.answer != 0);
    }
    // A missing or non-numeric ShadingType fails the load.
    for (const char* text : {"<< /ColorSpace /DeviceGray >>", "<< /ShadingType /Axial >>"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Shading(text), GAExWrongObjectType);
    }
    EXPECT_THROW(Shading("[1 2]"), GAExWrongObjectType);
    // The factory keeps one resource per object.
    const GAObject object = Object(Axial("/Coords [0 0 1 0]"));
    // Both temporary references live until the end of the full expression, so equal addresses mean
    // one shared resource and not memory reused after the first was freed.
    EXPECT_EQ(GOObjectFactory::GetInstance()->GetShading(object).Get(),
              GOObjectFactory::GetInstance()->GetShading(object).Get());
}

// Counts what it visits.
class CountingVisitor : public GOVisitor {
public:
    void Visit(GOShadingResource&) override { ++resources; }
    void Visit(GOColorSpaceResource&) override { ++spaces; }
    // Hands out the address of a member, so the strategy lives exactly as long as the visitor.
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }

    GOProcessingStrategyDefault strategy;
    int resources = 0;
    int spaces = 0;
};

// With no implementation behind it the resource still answers every call made here, with false,
// null or an empty value and without throwing. Its dictionary has a ColorSpace and a BBox, and
// neither is reported.
TEST_F(GOShadingResourceTest, AShadingTypeOutsideOneToSevenAnswersNothing) {
    GRef<GOShadingResource> shading = Shading("<< /ShadingType 9 /ColorSpace /DeviceRGB /BBox [0 0 1 1] >>");
    GOColorNValue value(3);
    EXPECT_FALSE(shading->GetColorAt({0.5, 0.5}, value, true));
    EXPECT_EQ(shading->GetColorSpace(), nullptr);
    EXPECT_FALSE(shading->SetColorSpace(GOObjectFactory::GetInstance()->GetDeviceGraySpace()));
    EXPECT_TRUE(shading->GetBackground().empty());
    EXPECT_EQ(shading->GetBBox(), GRect());
    // Both colours start with one component, so a count of 0 afterwards shows that GetEndColors
    // emptied them rather than left them alone.
    GOColorNValue first(1);
    GOColorNValue last(1);
    shading->GetEndColors(first, last);
    EXPECT_EQ(first.GetComponentCount(), 0);
    EXPECT_EQ(last.GetComponentCount(), 0);
    EXPECT_FALSE(shading->ChangeShadingType(3));
    CountingVisitor visitor;
    // The visitor is still told about the shading itself, but no colour space is passed on because
    // GetColorSpace has none to give.
    shading->Accept(&visitor);
    EXPECT_EQ(visitor.resources, 1);
    EXPECT_EQ(visitor.spaces, 0);
}

TEST_F(GOShadingResourceTest, BBoxIsMetWithTheNaturalBounds) {
    struct Case {
        const char* name;
        std::string text;
        GRect box;
    };
    // The result is the BBox, corners put in order, intersected with the area the geometry can
    // paint; an empty intersection gives a zero rectangle. An axis along x bounds x alone, and a
    // slanted axis bounds neither. For circles of radius 25 at x 0 and 50 at x 100 the box is -25
    // to 150. Extending the small end runs back to where the radius 25 + 25s reaches 0, at s = -1
    // and x = -100. Extending the growing end, or having equal radii, leaves the box infinite.
    const std::vector<Case> cases = {
        {"BBox normalised within the function-based square",
         "<< /ShadingType 1 /ColorSpace /DeviceGray /Matrix [200 0 0 200 0 0] /BBox [100 50 0 0] >>",
         {0, 0, 100, 50}},
        {"a BBox beside the natural bounds",
         "<< /ShadingType 1 /ColorSpace /DeviceGray /Matrix [100 0 0 100 0 0] /BBox [200 200 300 300] >>",
         {0, 0, 0, 0}},
        {"function-based through its Matrix",
         "<< /ShadingType 1 /ColorSpace /DeviceGray /Matrix [100 0 0 100 0 0] >>",
         {0, 0, 100, 100}},
        {"no BBox and no natural bounds", Axial("/Coords [0 0 100 100]"), {-kInf, -kInf, kInf, kInf}},
        {"an axial band along x", Axial("/Coords [0 0 100 0]"), {0, -kInf, 100, kInf}},
        {"an axial band open at the first end",
         Axial("/Coords [0 0 100 0] /Extend [true false]"),
         {-kInf, -kInf, 100, kInf}},
        {"an axial band reversed, open at the first end",
         Axial("/Coords [100 0 0 0] /Extend [true false]"),
         {0, -kInf, kInf, kInf}},
        {"an axial band along y", Axial("/Coords [5 10 5 40] /BBox [0 0 50 50]"), {0, 10, 50, 40}},
        {"both ends extended", Axial("/Coords [0 0 100 0] /Extend [true true]"), {-kInf, -kInf, kInf, kInf}},
        {"radial circles", Radial("/Coords [0 0 25 100 0 50]"), {-25, -50, 150, 50}},
        {"radial with the apex",
         Radial("/Coords [0 0 25 100 0 50] /Extend [true false]"),
         {-100, -50, 150, 50}},
        {"radial growing without bound",
         Radial("/Coords [0 0 25 100 0 50] /Extend [false true]"),
         {-kInf, -kInf, kInf, kInf}},
        {"radial of equal radii", Radial("/Coords [0 0 10 50 0 10]"), {-kInf, -kInf, kInf, kInf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOShadingResource> shading = Shading(c.text);
        EXPECT_EQ(shading->GetBBox(), c.box);
    }
}

TEST_F(GOShadingResourceTest, ChangeShadingTypeRewritesCoords) {
    GRef<GOShadingResource> shading = Shading(Axial("/Coords [0 0 30 40] /Domain [0 1]"));
    // Asking for the type it already has counts as no change and answers false, as does a change
    // to the function-based type.
    EXPECT_FALSE(shading->ChangeShadingType(2));
    EXPECT_FALSE(shading->ChangeShadingType(1));
    ASSERT_TRUE(shading->ChangeShadingType(3));
    EXPECT_EQ(shading->GetShadingType(), 3);
    EXPECT_EQ(Dict(*shading).GetNumber(GName("ShadingType")).GetValue(), 3);
    // The axis from (0, 0) to (30, 40) is 50 long, and that length becomes the radius of the first
    // circle. The second circle has radius 0, giving the order x0 y0 r0 x1 y1 r1.
    EXPECT_EQ(Numbers(Dict(*shading).Get(GName("Coords"))), (std::vector<double>{0, 0, 50, 30, 40, 0}));
    ASSERT_TRUE(shading->ChangeShadingType(2));
    EXPECT_EQ(shading->GetShadingType(), 2);
    // Going back drops the two radii and keeps both centres, which restores the axial Coords
    // exactly.
    EXPECT_EQ(Numbers(Dict(*shading).Get(GName("Coords"))), (std::vector<double>{0, 0, 30, 40}));
    // Nothing else changes.
    EXPECT_EQ(Numbers(Dict(*shading).Get(GName("Domain"))), (std::vector<double>{0, 1}));

    // An axis of zero length would give a first radius of 0 as well, so a radius of 100 is used in
    // its place.
    GRef<GOShadingResource> point = Shading(Axial("/Coords [5 5 5 5]"));
    ASSERT_TRUE(point->ChangeShadingType(3));
    EXPECT_EQ(Numbers(Dict(*point).Get(GName("Coords"))), (std::vector<double>{5, 5, 100, 5, 5, 0}));
}

TEST_F(GOShadingResourceTest, ShortCoordsFailTheLoadUntilMended) {
    struct Case {
        std::string text;
        const char* fixed;
    };
    // Each text is short of numbers: axial needs four and radial six. The replacement makes (50,
    // 0) the midpoint, either halfway along a 100-long axis or on the circle halfway between
    // radius 0 and 100.
    const std::vector<Case> cases = {
        {Axial("/Coords [0 0 100]"), "[0 0 100 0]"},
        {Axial("/Coords []"), "[0 0 100 0]"},
        {Radial("/Coords [0 0 0 0 0]"), "[0 0 0 0 0 100]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GRef<GOShadingResource> shading = Shading(c.text);
        GOColorNValue value;
        // The resource itself was created without complaint; the Coords are read on first use.
        // Both queries throw, so the first failure does not leave a half-loaded shading that the
        // second would accept.
        EXPECT_THROW(shading->GetColorAt({50, 0}, value, false), GAExWrongObjectType);
        EXPECT_THROW(shading->GetBBox(), GAExWrongObjectType);
        // The load is tried again.
        Dict(*shading).Put(GName("Coords"), Object(c.fixed));
        // A failed load is not remembered, so the same resource works once its dictionary is
        // corrected. Caching the failure would break this.
        EXPECT_NEAR(GrayAt(*shading, 50, 0), 0.5, 1e-12);
    }
    GRef<GOShadingResource> axial = Shading(Axial("/Coords [0 0 100]"));
    // Changing the type has to read the old Coords first, so it fails in the same way, and the
    // type must still be 2 afterwards.
    EXPECT_THROW(axial->ChangeShadingType(3), GAExWrongObjectType);
    EXPECT_EQ(axial->GetShadingType(), 2);
}

// Checks the order in which a point is decided: the bounding box first, then the geometry with
// Extend, then the Background as a fallback. The extend argument acts as if both ends were
// extended, whatever the dictionary says.
TEST_F(GOShadingResourceTest, ColourAtAPoint) {
    const double none = std::nan("");
    struct Case {
        const char* name;
        std::string text;
        GPoint p;
        bool extend;
        double gray;
    };
    // The parameter runs over the Domain, so x = 90 on a 100-long axis with Domain 0.2 to 0.8
    // gives 0.2 + 0.9 * 0.6 = 0.74. When two circles pass through a point the larger parameter
    // wins: with centre 100s and radius 10 + 10s, x = 55 is met at s = 45/110 and s = 65/90, and
    // 65/90 is expected. Coincident axial ends give no colour even when extended, so just the
    // Background can show.
    const std::vector<Case> cases = {
        {"axial inside", Axial("/Coords [0 0 100 0]"), {50, 7}, false, 0.5},
        {"axial before the start", Axial("/Coords [0 0 100 0]"), {-10, 0}, false, none},
        {"axial before the start, Background",
         Axial("/Coords [0 0 100 0] /Background [0.3]"),
         {-10, 0},
         false,
         0.3},
        {"axial before the start, Extend0",
         Axial("/Coords [0 0 100 0] /Extend [true false]"),
         {-10, 0},
         false,
         0},
        {"axial before the start, extend asked", Axial("/Coords [0 0 100 0]"), {-10, 0}, true, 0},
        {"axial past the end, Extend0 only",
         Axial("/Coords [0 0 100 0] /Extend [true false]"),
         {110, 0},
         false,
         none},
        {"axial past the end, Extend1",
         Axial("/Coords [0 0 100 0] /Extend [false true]"),
         {110, 0},
         false,
         1},
        {"axial Domain", Axial("/Coords [0 0 100 0] /Domain [0.2 0.8]"), {50, 0}, false, 0.5},
        {"axial Domain near the end", Axial("/Coords [0 0 100 0] /Domain [0.2 0.8]"), {90, 0}, false, 0.74},
        {"axial outside a finite box", Axial("/Coords [0 0 100 0] /BBox [0 -5 100 5]"), {50, 7}, false, none},
        {"axial of coincident ends", Axial("/Coords [5 5 5 5] /Extend [true true]"), {5, 5}, true, none},
        {"axial of coincident ends, Background",
         Axial("/Coords [5 5 5 5] /Background [0.25]"),
         {9, 9},
         true,
         0.25},
        {"radial cone", Radial("/Coords [0 0 0 0 0 100]"), {50, 0}, false, 0.5},
        {"radial outside", Radial("/Coords [0 0 0 0 0 100]"), {150, 0}, false, none},
        {"radial outside, Extend1",
         Radial("/Coords [0 0 0 0 0 100] /Extend [false true]"),
         {150, 0},
         false,
         1},
        {"radial outside, extend asked", Radial("/Coords [0 0 0 0 0 100]"), {150, 0}, true, 1},
        {"radial one circle, inside", Radial("/Coords [0 0 10 0 0 10]"), {5, 0}, false, 0},
        {"radial one circle, outside", Radial("/Coords [0 0 10 0 0 10]"), {20, 0}, false, 1},
        {"radial shifted equal circles", Radial("/Coords [0 0 10 20 0 10]"), {5, 0}, false, 0.75},
        {"radial shifted equal circles, the larger root past the end",
         Radial("/Coords [0 0 10 20 0 10]"),
         {25, 0},
         false,
         none},
        {"radial between circles, the larger circle through p",
         Radial("/Coords [0 0 10 100 0 20]"),
         {55, 0},
         false,
         65.0 / 90},
        {"radial shrinking", Radial("/Coords [0 0 50 0 0 10]"), {30, 0}, false, 0.5},
        {"function-based",
         "<< /ShadingType 1 /ColorSpace /DeviceGray /Matrix [100 0 0 100 0 0] >>|"
         "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>stream\n{ pop }",
         {50, 25},
         false,
         0.5},
        {"function-based, second input",
         "<< /ShadingType 1 /ColorSpace /DeviceGray /Matrix [100 0 0 100 0 0] >>|"
         "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>stream\n{ exch pop }",
         {50, 25},
         false,
         0.25},
        // The Domain through Matrix bounds the shading, so the box test
        // answers before the Background or extend would.
        {"function-based outside the Domain, Background",
         "<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] /Background [0.9] >>|"
         "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>stream\n{ pop }",
         {2, 0.5},
         true,
         none},
        {"without a function the colour is empty",
         "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] >>",
         {0.5, 0},
         false,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOShadingResource> shading = Shading(c.text);
        const double gray = GrayAt(*shading, c.p.x, c.p.y, c.extend);
        // NaN compares unequal to everything, itself included, so the cases that expect no colour
        // need their own branch.
        if (std::isnan(c.gray))
            EXPECT_TRUE(std::isnan(gray)) << gray;
        else
            EXPECT_NEAR(gray, c.gray, 1e-9);
    }
}

TEST_F(GOShadingResourceTest, EndColours) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> first;
        std::vector<double> last;
    };
    // An axial or radial shading evaluates its function at the two ends of its Domain. A
    // function-based one has no ends, so it gives white and then black in its own space: all 0
    // then all 1 in CMYK, the reverse in RGB. Those two cases carry no Function, so none is
    // needed.
    const std::vector<Case> cases = {
        {"axial at the ends of its Domain", Axial("/Coords [0 0 100 0] /Domain [0.2 0.8]"), {0.2}, {0.8}},
        {"radial at the ends of its Domain",
         Radial("/Coords [0 0 0 0 0 100] /Domain [0.25 0.5]"),
         {0.25},
         {0.5}},
        {"axial of the default Domain", Axial("/Coords [0 0 100 0]"), {0}, {1}},
        {"function-based in CMYK",
         "<< /ShadingType 1 /ColorSpace /DeviceCMYK >>",
         {0, 0, 0, 0},
         {1, 1, 1, 1}},
        {"function-based in RGB", "<< /ShadingType 1 /ColorSpace /DeviceRGB >>", {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOShadingResource> shading = Shading(c.text);
        GOColorNValue first;
        GOColorNValue last;
        shading->GetEndColors(first, last);
        // Compared exactly, without a tolerance, because the ramp hands back the Domain ends
        // unchanged.
        EXPECT_EQ(Components(first), c.first);
        EXPECT_EQ(Components(last), c.last);
    }
}

// A flag of 1 means the shading may mark that component. The value that marks nothing depends on
// the space: 0 for Separation and DeviceN tints, 1 for DeviceGray, where 1 is white.
TEST_F(GOShadingResourceTest, UsedComponents) {
    const std::string separation = "[/Separation /Spot /DeviceCMYK /Identity]";
    const std::string deviceN = "[/DeviceN [/A /B] /DeviceCMYK /Identity]";
    struct Case {
        const char* name;
        std::string text;
        bool withBackground;
        std::vector<uint8_t> flags;
    };
    // A component is cleared when its function provably stays at the unmarked value. Exponent 0
    // makes the power 1 for any input, so the output is C1, and a Range of [0 0] clamps everything
    // to 0. A calculator program is not analysed, so one that can return just 0 is still flagged.
    // A grey Background counts when asked for, unless both ends are extended and cover it.
    const std::vector<Case> cases = {
        {"DeviceN, one output constant at none",
         "<< /ShadingType 2 /ColorSpace " + deviceN +
             " /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.5] /C1 [0 1] /N 1 >> >>",
         true,
         {0, 1}},
        {"DeviceGray staying white",
         "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain "
         "[0 1] "
         "/C0 [1] /C1 [1] /N 1 >> >>",
         true,
         {0}},
        {"DeviceGray staying white over a grey Background",
         "<< /ShadingType 2 /ColorSpace /DeviceGray /Background [0.5] /Coords [0 0 1 0] /Function << "
         "/FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> >>",
         true,
         {1}},
        {"the Background never shows with both ends extended",
         "<< /ShadingType 2 /ColorSpace /DeviceGray /Background [0.5] /Extend [true true] /Coords [0 0 1 0] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> >>",
         true,
         {0}},
        {"DeviceRGB always all", Axial("/Coords [0 0 1 0]", "/DeviceRGB"), false, {1, 1, 1}},
        {"an array of functions, one per colorant",
         "<< /ShadingType 3 /ColorSpace " + deviceN +
             " /Coords [0 0 0 0 0 1] /Function [<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
             "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >>] >>",
         false,
         {1, 0}},
        {"exponent 0 takes C1",
         "<< /ShadingType 1 /ColorSpace " + separation +
             " /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 0 >> >>",
         false,
         {0}},
        {"a Range pinned at none",
         "<< /ShadingType 1 /ColorSpace " + separation +
             " /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 /Range [0 0] >> >>",
         false,
         {0}},
        {"a calculator may give anything",
         "<< /ShadingType 1 /ColorSpace " + separation +
             " >>|<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] >>stream\n{ pop pop 0 }",
         false,
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOShadingResource> shading = Shading(c.text);
        std::vector<uint8_t> flags;
        // Goes straight to the implementation, which is not null here because each case has type
        // 1, 2 or 3.
        shading->GetImp()->GetUsedComponents(flags, c.withBackground);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST_F(GOShadingResourceTest, BackgroundIsLookedForUntilFound) {
    GRef<GOShadingResource> shading = Shading(Axial("/Coords [0 0 1 0]"));
    // This first call finds nothing, and that absence must not be cached, or the entry added next
    // would go unseen.
    EXPECT_TRUE(shading->GetBackground().empty());
    Dict(*shading).Put(GName("Background"), Object("[0.5]"));
    EXPECT_EQ(shading->GetBackground(), (std::vector<double>{0.5}));
}

TEST_F(GOShadingResourceTest, ColorSpaceFailures) {
    using testsupport::CodeOf;
    for (const char* text : {"<< /ShadingType 2 /Coords [0 0 1 0] >>",
                             "<< /ShadingType 2 /ColorSpace /Nothing /Coords [0 0 1 0] >>",
                             "<< /ShadingType 2 /ColorSpace 7 /Coords [0 0 1 0] >>"}) {
        SCOPED_TRACE(text);
        // Creating the shading succeeds for a missing, an unknown and a non-name ColorSpace alike.
        // The error is raised when the space is asked for, with the same code in each case.
        GRef<GOShadingResource> shading = Shading(text);
        EXPECT_EQ(CodeOf([&] { shading->GetColorSpace(); }), 1117001);
    }
}

TEST_F(GOShadingResourceTest, AColorSpaceThatCannotBeWrittenFails) {
    // A shading of a document open for reading cannot take a space whose
    // profile stream would have to become an object of that document.
    const std::string path = Write(
        "shading.pdf", ClassicPdf({"<< /Type /Catalog >>",
                                   "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function "
                                   "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>"}));
    GADoc readOnly(filetest::P(path), GBuffer(), false);
    {
        GRef<GOShadingResource> shading = GOObjectFactory::GetInstance()->GetShading(readOnly.GetObject(2));
        // The profile declares one component, matching the function's single output, so the
        // component count is not what stops the change.
        GAStream profile(doc, GADict(Object("<< /N 1 >>")), GBuffer("profile"), GArray<GAFilter>(), false);
        GAArray array(doc, kGADirect);
        array.Append(GAName(doc, GBuffer("ICCBased"), kGADirect));
        array.Append(profile);
        GRef<GOColorSpaceResource> icc = GOObjectFactory::GetInstance()->GetColorSpace(array);
        EXPECT_EQ(testsupport::CodeOf([&] { shading->SetColorSpace(icc.Get()); }), 1117003);
        // The failed change must leave the shading as it was, with its former space still in
        // force.
        EXPECT_EQ(shading->GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
        GOObjectFactory::GetInstance()->ReleaseDocument(readOnly);
    }
    readOnly.Close();
}

TEST_F(GOShadingResourceTest, SetColorSpaceLeavesSharedFunctionsAlone) {
    // Made indirect so that both shadings refer to one and the same object. With a direct
    // dictionary there would be no sharing to protect.
    GADict function(doc, kGAIndirect);
    GADeepCloneStrategy deep;
    GACopyDictEntries(GADict(Object("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0] /N 1 >>")),
                      function, deep);
    GADict first(Object("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] >>"));
    first.Put(GName("Function"), function);
    GADict second(Object("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] >>"));
    second.Put(GName("Function"), function);
    GRef<GOShadingResource> shading = GOObjectFactory::GetInstance()->GetShading(first);
    GRef<GOShadingResource> other = GOObjectFactory::GetInstance()->GetShading(second);

    // CMYK needs a fourth output, so the shading must get its own function and leave the shared
    // one untouched.
    ASSERT_TRUE(shading->SetColorSpace(GOObjectFactory::GetInstance()->GetDeviceCMYKSpace()));
    EXPECT_EQ(shading->GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
    GOColorNValue value;
    ASSERT_TRUE(shading->GetColorAt({1, 0}, value, false));
    // The three RGB outputs are kept as they are and a 0 is added for the fourth component. The
    // numbers are not converted, so the colour they stand for changes.
    EXPECT_EQ(Components(value), (std::vector<double>{1, 0.5, 0, 0}));
    // The other shading and the shared object keep three outputs.
    ASSERT_TRUE(other->GetColorAt({1, 0}, value, false));
    EXPECT_EQ(Components(value), (std::vector<double>{1, 0.5, 0}));
    EXPECT_EQ(Numbers(GADict(function).Get(GName("C1"))), (std::vector<double>{1, 0.5, 0}));

    // Another three-component space asks nothing of the function.
    GRef<GOShadingResource> third =
        Shading(Axial("/Coords [0 0 1 0]", "/DeviceRGB",
                      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>"));
    // Kept to compare identity, since an equal copy put in its place would also be an unwanted
    // rewrite.
    const GAObject before = Dict(*third).Get(GName("Function"));
    ASSERT_TRUE(third->SetColorSpace(GOObjectFactory::GetInstance()
                                         ->GetColorSpace(Object("[/CalRGB << /WhitePoint [0.95 1 1.09] >>]"))
                                         .Get()));
    EXPECT_TRUE(Dict(*third).Get(GName("Function")).IsSame(before));
}

// With one function per component the missing output is added to the last function and the array
// keeps its length: 1 + 1 + 2 outputs make the four that CMYK needs.
TEST_F(GOShadingResourceTest, SetColorSpaceAsksTheLastOfAnArray) {
    GRef<GOShadingResource> shading = Shading(
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function ["
        "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >> "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.25] /N 1 >>] >>");
    ASSERT_TRUE(shading->SetColorSpace(GOObjectFactory::GetInstance()->GetDeviceCMYKSpace()));
    const GAArray functions(Dict(*shading).Get(GName("Function")));
    ASSERT_EQ(functions.GetCount(), 3);
    EXPECT_EQ(Numbers(GADict(functions.Get(2)).Get(GName("C1"))), (std::vector<double>{0.25, 0}));
    // Without a function nothing can give the components.
    GRef<GOShadingResource> bare = Shading("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] >>");
    // A refused change returns false instead of throwing, and the old space stays.
    EXPECT_FALSE(bare->SetColorSpace(GOObjectFactory::GetInstance()->GetDeviceGraySpace()));
    EXPECT_EQ(bare->GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
}

TEST_F(GOShadingResourceTest, SetFunctionImportsAndChecksTheDomain) {
    GRef<GOShadingResource> shading = Shading(Axial("/Coords [0 0 100 0] /Domain [0.2 0.8]"));
    GADoc other;
    other.Open();
    {
        // Builds the function as an indirect object of the second document, so accepting it means
        // bringing it over into the shading's own document.
        auto function = [&](const std::string& text) {
            GAObject object = vandrelfuzz::FunctionObject(
                other, reinterpret_cast<const uint8_t*>(text.data()), text.size());
            object.SetStorage(kGAIndirect, other);
            return GOObjectFactory::GetInstance()->GetFunction(object);
        };
        GRef<GOFunction> narrow = function("<< /FunctionType 2 /Domain [0.3 1] /C0 [1] /C1 [0] /N 1 >>");
        GRef<GOFunction> twoOut = function("<< /FunctionType 2 /Domain [0 1] /C0 [1 1] /C1 [0 0] /N 1 >>");
        GRef<GOFunction> down = function("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
        // The function's Domain must cover the shading's, and 0.3 to 1 misses the part from 0.2.
        // The next is refused because it gives two outputs for a one-component space, and null is
        // refused as well.
        EXPECT_FALSE(shading->GetImp()->SetFunction(narrow.Get()));
        EXPECT_FALSE(shading->GetImp()->SetFunction(twoOut.Get()));
        EXPECT_FALSE(shading->GetImp()->SetFunction(nullptr));
        ASSERT_TRUE(shading->GetImp()->SetFunction(down.Get()));
        // The entry is an object of the shading's document.
        const GAObject entry = Dict(*shading).Get(GName("Function"));
        EXPECT_EQ(entry.GetDoc().GetDocImp(), doc.GetDocImp());
        EXPECT_NEAR(GrayAt(*shading, 50, 0), 0.5, 1e-12);
        // This point tells the new function from the old. At x = 0 the parameter is 0.2, so the
        // falling ramp gives 0.8 where the rising one gave 0.2; at x = 50 both give 0.5.
        EXPECT_NEAR(GrayAt(*shading, 0, 0), 0.8, 1e-12);
        // The factory lets go of what it holds for the second document first, then the block ends
        // the local references, and then the document is closed.
        GOObjectFactory::GetInstance()->ReleaseDocument(other);
    }
    other.Close();
}

TEST_F(GOShadingResourceTest, FunctionsThatGiveNoneFail) {
    // The array holds a name where a function is expected. The shading is still created, and the
    // error comes when a colour is asked for.
    GRef<GOShadingResource> fresh = Shading(
        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
        "/Function [/Default] >>");
    GOColorNValue value;
    EXPECT_EQ(testsupport::CodeOf([&] { fresh->GetColorAt({0.5, 0}, value, false); }), 1122001);
}

}  // namespace
