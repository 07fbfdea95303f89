#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageFilterTestSupport.h"
#include "pdf/filters/GJPXImageInfo.h"

namespace {

using filtertest::Bytes;
using filtertest::Str;

GJPXColorSpec Spec(uint8_t method, int8_t precedence, uint8_t approximation, uint32_t enumerated,
                   const std::string& profile = "") {
    GJPXColorSpec spec;
    spec.method = method;
    spec.precedence = precedence;
    spec.approximation = approximation;
    spec.enumerated = enumerated;
    spec.profile = Bytes(profile);
    return spec;
}

TEST(GJPXImageInfo, TheColourSpaceCodeComesFromTheFirstSpecification) {
    const struct {
        const char* name;
        std::vector<GJPXColorSpec> specs;
        int32_t code;
        std::string profile;
    } cases[] = {
        {"profile first", {Spec(2, 0, 1, 0, "P"), Spec(1, 0, 1, 16)}, 0, "P"},
        {"any profile", {Spec(3, 0, 1, 0, "Q")}, 0, "Q"},
        {"sRGB", {Spec(1, 0, 1, 16), Spec(2, 0, 1, 0, "P")}, 16, ""},
        {"CMYK", {Spec(1, 0, 1, 12)}, 12, ""},
        {"CIELab", {Spec(1, 0, 1, 14)}, 14, ""},
        {"grey", {Spec(1, 0, 1, 17)}, 17, ""},
        {"sYCC", {Spec(1, 0, 1, 18)}, -1, ""},
        {"vendor", {Spec(4, 0, 1, 0, "V")}, -1, ""},
        {"empty list", {}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GJPXImageInfo info;
        info.colorSpecs->specs = c.specs;
        EXPECT_EQ(info.GetColorSpaceCode(), c.code);
        EXPECT_EQ(Str(info.GetICCProfile()), c.profile);
    }
    GJPXImageInfo dropped;
    dropped.colorSpecs = GJPXColorSpecListRef();
    EXPECT_EQ(dropped.GetColorSpaceCode(), -1);
    EXPECT_EQ(dropped.GetICCProfile().GetLength(), 0);
}

TEST(GJPXImageInfo, SetColorSpaceKeepsDropsOrFillsTheFirstEntry) {
    const struct {
        const char* name;
        bool dropped;  // no list before
        std::vector<GJPXColorSpec> before;
        int32_t code;
        bool listAfter;
        size_t count;
        GJPXColorSpec first;
    } cases[] = {
        {"-1 drops", false, {Spec(1, 2, 1, 16)}, -1, false, 0, {}},
        {"enumerated into an empty list", false, {}, 16, true, 1, Spec(1, 0, 1, 16)},
        {"enumerated over a profile",
         false,
         {Spec(2, 5, 2, 0, "P"), Spec(1, 0, 1, 17)},
         12,
         true,
         2,
         Spec(1, 5, 1, 12)},
        {"profile over an enumerated space",
         false,
         {Spec(1, -1, 2, 17)},
         0,
         true,
         1,
         Spec(3, -1, 1, 0, "NEW")},
        {"a list again after a drop", true, {}, 14, true, 1, Spec(1, 0, 1, 14)},
        {"another code: an all-zero entry", false, {}, 5, true, 1, Spec(0, 0, 0, 0)},
        {"another code keeps an entry", false, {Spec(1, 3, 2, 16)}, 18, true, 1, Spec(1, 3, 2, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GJPXImageInfo info;
        if (c.dropped)
            info.colorSpecs = GJPXColorSpecListRef();
        else
            info.colorSpecs->specs = c.before;
        info.SetColorSpace(c.code, Bytes("NEW"));
        ASSERT_EQ(static_cast<bool>(info.colorSpecs), c.listAfter);
        if (!c.listAfter) continue;
        ASSERT_EQ(info.colorSpecs->specs.size(), c.count);
        const GJPXColorSpec& first = info.colorSpecs->specs.front();
        EXPECT_EQ(first.method, c.first.method);
        EXPECT_EQ(first.precedence, c.first.precedence);
        EXPECT_EQ(first.approximation, c.first.approximation);
        EXPECT_EQ(first.enumerated, c.first.enumerated);
        EXPECT_EQ(Str(first.profile), Str(c.first.profile));
    }
}

TEST(GJPXImageInfo, ACopySharesTheListUntilOneOfThemSetsItsColourSpace) {
    GJPXImageInfo original;
    original.SetColorSpace(GJPXImageInfo::kGray, GBuffer());
    GJPXImageInfo copy(original);
    EXPECT_EQ(copy.colorSpecs.Get(), original.colorSpecs.Get());
    copy.SetColorSpace(GJPXImageInfo::kSRGB, GBuffer());
    EXPECT_EQ(copy.GetColorSpaceCode(), GJPXImageInfo::kSRGB);
    EXPECT_EQ(original.GetColorSpaceCode(), GJPXImageInfo::kGray);
    // Dropping a copy's list leaves the original's.
    GJPXImageInfo another(original);
    another.SetColorSpace(GJPXImageInfo::kUnknown, GBuffer());
    EXPECT_FALSE(another.colorSpecs);
    EXPECT_EQ(original.GetColorSpaceCode(), GJPXImageInfo::kGray);
}

}  // namespace
