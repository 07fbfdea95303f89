#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ContentFontsTest.h"
#include "base/core/GMatrix.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/processing/GOContentBounds.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

GRef<GOClippingObject> ClipOf(std::initializer_list<GRect> rects, const GMatrix& m = GMatrix()) {
    GPathBuffer records;
    for (const GRect& r : rects) records.AppendRect(r);
    GRef<GOClipPath> clip = GMakeRef<GOClipPath>(records);
    clip->SetFillRule(GOPathBase::kNonZero);
    clip->SetMatrix(m);
    return clip;
}

GRef<GOClippingObject> GroupOf(std::initializer_list<GRef<GOClippingObject>> members) {
    GRef<GOClippingGroup> group = GMakeRef<GOClippingGroup>();
    for (const auto& member : members) group->Add(member.Get(), false);
    return group;
}

std::unique_ptr<GOPath> Box(const GRect& r, GOClippingObject* clip = nullptr, double strokeWidth = 0) {
    auto path = std::make_unique<GOPath>();
    auto subpath = std::make_unique<GOSubPath>();
    subpath->SetRect(r);
    path->AppendSubPath(std::move(subpath));
    if (strokeWidth > 0) {
        path->SetStroked(true);
        path->SetLineWidth(strokeWidth);
    } else {
        path->SetFillRule(GOPathBase::kNonZero);
    }
    path->SetClip(clip);
    return path;
}

// Paints everything its clip lets through, as a shading does.
class Unbounded : public GOElement {
public:
    explicit Unbounded(GOClippingObject* clip) { SetClip(clip); }
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
    void GetBounds(GRect& out, int32_t) const override { out = GRect{-kInf, -kInf, kInf, kInf}; }
    bool HitTest(const GQuad&) const override { return true; }
};

std::string Show(const GRect& r) {
    return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ", " + std::to_string(r.x1) + ", " +
           std::to_string(r.y1) + ")";
}

class GOContentBoundsTest : public ContentFontsTest {
protected:
    GOContentBoundsTest() : ContentFontsTest("vandrel-bounds") {}
};

TEST_F(GOContentBoundsTest, ClippedElements) {
    const GRect square{0, 0, 10, 10};
    const GRect far{100, 100, 110, 110};
    GRef<GOClippingObject> overlapping = ClipOf({{5, 5, 20, 20}});
    GRef<GOClippingObject> apart = ClipOf({{50, 50, 60, 60}});
    GRef<GOClippingObject> edge = ClipOf({{10, 0, 20, 10}});
    GRef<GOClippingObject> none = GMakeRef<GOClipPath>();
    // The members meet nowhere: the group's box is empty, and the outer box
    // of its members stands in for it.
    GRef<GOClippingObject> disjoint = GroupOf({ClipOf({{0, 0, 10, 10}}), ClipOf({{50, 0, 60, 10}})});
    GRef<GOClippingObject> nested = GroupOf({ClipOf({{2, 0, 50, 50}}), GroupOf({ClipOf({{0, 3, 50, 8}})})});
    GRef<GOClippingObject> scaled = ClipOf({{0, 0, 2, 2}}, GMatrix(2, 0, 0, 2, 1, 1));
    struct Row {
        const char* name;
        std::vector<std::unique_ptr<GOElement>> paths;
        GRect bounds;
    };
    std::vector<Row> rows;
    auto row = [&](const char* name, GRect bounds, auto... paths) {
        Row r{name, {}, bounds};
        (r.paths.push_back(std::move(paths)), ...);
        rows.push_back(std::move(r));
    };
    row("a path", square, Box(square));
    row("a stroke holds half its width", GRect{-1, -1, 11, 11}, Box(square, nullptr, 2));
    row("two paths unite", GRect{0, 0, 110, 110}, Box(square), Box(far));
    row("cut to its clip", GRect{5, 5, 10, 10}, Box(square, overlapping.Get()));
    row("a stroke cut to its clip", GRect{5, 5, 11, 11}, Box(square, overlapping.Get(), 2));
    row("clipped away entirely", GRect{}, Box(square, apart.Get()));
    row("clipped away adds nothing to the union", far, Box(square, apart.Get()), Box(far));
    row("touching its clip along an edge still widens", GRect{10, 0, 110, 110}, Box(square, edge.Get()),
        Box(far));
    row("a clip without area clips nothing", square, Box(square, none.Get()));
    row("a group whose members meet nowhere", GRect{0, 0, 60, 10}, Box(GRect{0, 0, 100, 10}, disjoint.Get()));
    row("nested groups intersect", GRect{2, 3, 10, 8}, Box(square, nested.Get()));
    row("a clip under its own matrix", GRect{1, 1, 5, 5}, Box(square, scaled.Get()));
    row("unbounded adds nothing", square, std::make_unique<Unbounded>(nullptr), Box(square));
    row("unbounded but clipped", GRect{5, 5, 20, 20}, std::make_unique<Unbounded>(overlapping.Get()));
    row("an empty path", GRect{}, std::make_unique<GOPath>());
    for (Row& r : rows) {
        vandrelfuzz::TextContent content;
        GArray<GOContentObject*> objects;
        for (auto& path : r.paths) {
            objects.Append(path.get());
            content.Append(std::move(path));
        }
        objects.Append(nullptr);
        GRect fromContent{1, 2, 3, 4};
        GRect fromObjects{1, 2, 3, 4};
        GOGetContentBounds(fromContent, content);
        GOGetObjectsBounds(fromObjects, objects);
        EXPECT_EQ(fromContent, r.bounds) << r.name << ": " << Show(fromContent);
        EXPECT_EQ(fromObjects, r.bounds) << r.name << ": " << Show(fromObjects);
    }
}

TEST_F(GOContentBoundsTest, TextsAndWhatPaintsNothing) {
    auto text = std::make_unique<GOText>(GBuffer("ABCD"), fonts->fixed.Get());
    text->SetFontSize(10);
    text->SetStartMatrix(GMatrix(1, 0, 0, 1, 20, 30));
    GRect glyphs;
    text->GetBounds(glyphs, GOPathBase::kObjectSpace);
    // Four glyphs of 5 across, from 20; descent to ascent about 30.
    ASSERT_NEAR(glyphs.x0, 20, 1e-9);
    ASSERT_NEAR(glyphs.x1, 40, 1e-9);
    ASSERT_LT(glyphs.y0, 30);
    ASSERT_GT(glyphs.y1, 30);

    vandrelfuzz::TextContent content;
    GRect out{1, 1, 2, 2};
    GOGetContentBounds(out, content);
    EXPECT_EQ(out, GRect{}) << "an empty content";
    // Marks, unknown operators and clips paint nothing of their own.
    content.Append(std::make_unique<GOMark>(GBuffer("Tag"), 0));
    content.Append(std::make_unique<GOUnknownObject>());
    GPathBuffer rect;
    rect.AppendRect(GRect{0, 0, 500, 500});
    GRef<GOClipPath> clip = GMakeRef<GOClipPath>(rect);
    GOGetContentBounds(out, content);
    EXPECT_EQ(out, GRect{});
    GOUniteElementBounds(*clip, out);
    EXPECT_EQ(out, GRect{});

    GOText* added = text.get();
    content.Append(std::move(text));
    GOGetContentBounds(out, content);
    EXPECT_EQ(out, glyphs) << Show(out);
    // A clip through the third glyph cuts the box there.
    GRef<GOClippingObject> half = ClipOf({{0, 0, 32.5, 100}});
    added->SetClip(half.Get());
    GOGetContentBounds(out, content);
    EXPECT_EQ(out, (GRect{glyphs.x0, glyphs.y0, 32.5, glyphs.y1})) << Show(out);
    // A clip below the line leaves nothing.
    GRef<GOClippingObject> below = ClipOf({{0, 0, 100, glyphs.y0 - 1}});
    added->SetClip(below.Get());
    GOGetContentBounds(out, content);
    EXPECT_EQ(out, GRect{}) << Show(out);
}

}  // namespace
