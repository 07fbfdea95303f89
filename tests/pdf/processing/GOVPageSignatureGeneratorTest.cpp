#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ContentFontsTest.h"
#include "base/core/GBuffer.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GRef.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOException.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/processing/GOPageSignature.h"
#include "pdf/processing/GOVPageSignatureGenerator.h"
#include "pdf/resources/GOForm.h"

namespace {

using Records = std::vector<std::pair<int32_t, int32_t>>;
using C = GOPageSignature::Code;

Records Of(const GOPageSignature& signature) {
    Records out;
    for (int32_t i = 0; i < signature.GetCount(); ++i)
        out.emplace_back(signature.GetCode(i), signature.GetValue(i));
    return out;
}

std::string Show(const Records& records) {
    std::string out;
    for (const auto& [code, value] : records)
        out += std::to_string(code) + (value == -1 ? "" : "/" + std::to_string(value)) + " ";
    return out;
}

// The records between the page content's begin and end.
Records Body(const GOPageSignature& signature) {
    Records all = Of(signature);
    if (all.size() < 4) return all;
    return Records(all.begin() + 2, all.end() - 2);
}

GPathBuffer Rects(int32_t count, double x = 0) {
    GPathBuffer records;
    for (int32_t i = 0; i < count; ++i) records.AppendRect(GRect{x + 20.0 * i, 0, x + 20.0 * i + 10, 10});
    return records;
}

GRef<GOClipPath> Clip(int32_t subpaths, int32_t depth = 0) {
    GRef<GOClipPath> clip = GMakeRef<GOClipPath>(Rects(subpaths));
    clip->SetFillRule(GOPathBase::kNonZero);
    clip->SetCompatibilityLevel(depth);
    return clip;
}

std::unique_ptr<GOPath> Path(int32_t subpaths, GOClippingObject* clip = nullptr, int32_t depth = 0,
                             double x = 0) {
    auto path = std::make_unique<GOPath>();
    path->AppendPathBuffer(Rects(subpaths, x));
    path->SetFillRule(GOPathBase::kNonZero);
    path->SetClip(clip);
    path->SetCompatibilityLevel(depth);
    return path;
}

GRef<GOMarkedContentState> State(std::initializer_list<GOMarkedContentProperty*> properties) {
    GRef<GOMarkedContentState> state = GMakeRef<GOMarkedContentState>();
    for (GOMarkedContentProperty* property : properties) state->AppendProperty(property);
    return state;
}

// An object whose visit fails: what a broken resource does to a visit.
class Failing : public GOUnknownObject {
public:
    void Accept(GOVisitor* visitor) override {
        GOVisitGuarded(visitor, [] { throw GOException(1110000); });
    }
};

class GOVPageSignatureGeneratorTest : public ContentFontsTest {
protected:
    GOVPageSignatureGeneratorTest() : ContentFontsTest("vandrel-signature") {}
    void TearDown() override {
        // The page it holds goes before its document.
        signature.Clear();
        ContentFontsTest::TearDown();
    }
    GRef<GOPage> Page(int32_t index = 0) {
        GRef<GOPage> page(new GOPage(document.get(), GRect{0, 0, 200, 200}));
        page->SetStoredIndex(index);
        return page;
    }
    std::unique_ptr<GOText> Text(const char* codes, GOClippingObject* clip = nullptr, int32_t depth = 0) {
        auto text = std::make_unique<GOText>(GBuffer(codes), fonts->fixed.Get());
        text->SetFontSize(10);
        text->SetClip(clip);
        text->SetCompatibilityLevel(depth);
        return text;
    }
    Records Sign(GOPage& page) {
        page.ComputeSignature(signature);
        return Of(signature);
    }

    GOPageSignature signature;
};

TEST_F(GOVPageSignatureGeneratorTest, TheExamplePage) {
    // A path at depth 1 clipped by a clip path at depth 1, then a text of
    // five glyphs at depth 0 without clip.
    GRef<GOPage> page = Page(0);
    GOContent* content = page->GetContent();
    GRef<GOClipPath> clip = Clip(1, 1);
    content->Append(Path(1, clip.Get(), 1));
    content->Append(Text("ABCDE"));
    EXPECT_EQ(Sign(*page), (Records{{13, 0},
                                    {15, -1},
                                    {29, -1},
                                    {20, -1},
                                    {6, 1},
                                    {19, -1},
                                    {17, 1},
                                    {33, -1},
                                    {30, -1},
                                    {21, 5},
                                    {16, -1},
                                    {14, -1}}));
    auto* path = static_cast<GOPath*>(content->GetObject(0));
    const std::vector<std::pair<int32_t, GOObject*>> objects = {
        {0, page.Get()},          {1, content}, {2, nullptr}, {3, clip->GetSubPath(0)},   {4, clip.Get()},
        {5, path->GetSubPath(0)}, {6, path},    {7, nullptr}, {9, content->GetObject(1)}, {11, nullptr}};
    for (const auto& [index, object] : objects) EXPECT_EQ(signature.GetObject(index), object) << index;
    EXPECT_TRUE(signature.IsComplete());

    // An empty page, and a page made without an index.
    GRef<GOPage> empty = Page(-1);
    EXPECT_EQ(Sign(*empty), (Records{{13, -1}, {15, -1}, {16, -1}, {14, -1}}));
}

TEST_F(GOVPageSignatureGeneratorTest, ClippingGroupsAndClipsMetAgain) {
    GRef<GOPage> page = Page();
    GOContent* content = page->GetContent();
    GRef<GOClipPath> three = Clip(3);
    GRef<GOClipPath> one = Clip(1);
    GRef<GOClippingGroup> group = GMakeRef<GOClippingGroup>();
    group->Add(three.Get(), false);
    group->Add(one.Get(), false);
    content->Append(Path(1, group.Get()));
    content->Append(Path(1, group.Get()));  // the same clip: no clip record
    content->Append(Path(1, one.Get()));    // a member alone: its index
    content->Append(Path(1));               // no clip after a clip
    content->Append(Path(1, group.Get()));  // the group again
    GRef<GOClippingGroup> outer = GMakeRef<GOClippingGroup>();
    outer->Add(group.Get(), false);
    outer->Add(Clip(2).Get(), false);
    content->Append(Path(0, outer.Get()));  // a path without subpaths
    Sign(*page);
    EXPECT_EQ(Show(Body(signature)),
              // The group (index 2), its clip paths (3 and 7), end; the path.
              "0/2 20 20 20 6/3 20 6/1 1 19 17/1 "
              // The second path, the member alone, no clip, the group again.
              "19 17/1 34/7 19 17/1 33 19 17/1 34/2 19 17/1 "
              // A new group holding the recorded one: its 34, each member's
              // own 34 and no end for it; then the new clip path, the end.
              "0/2 34/2 34/3 34/7 20 20 6/2 1 ");

    // A text clipping group of clip texts, recorded once.
    GRef<GOPage> texts = Page();
    GRef<GOTextClippingGroup> glyphs = GMakeRef<GOTextClippingGroup>();
    GRef<GOClipText> a = GMakeRef<GOClipText>(*Text("AB"));
    glyphs->Add(a.Get(), false);
    texts->GetContent()->Append(Text("X", glyphs.Get()));
    texts->GetContent()->Append(Text("Y", nullptr));
    texts->GetContent()->Append(Text("Z", glyphs.Get()));
    Sign(*texts);
    EXPECT_EQ(Show(Body(signature)), "2/1 7/2 3 21/1 33 21/1 34/2 21/1 ");
}

TEST_F(GOVPageSignatureGeneratorTest, CompatibilitySectionsAndMarkedContent) {
    GRef<GOMarkedContentProperty> outer = GMakeRef<GOMarkedContentProperty>(GBuffer("Outer"));
    GRef<GOMarkedContentProperty> inner = GMakeRef<GOMarkedContentProperty>(GBuffer("Inner"));
    struct Row {
        const char* name;
        std::vector<std::pair<int32_t, GRef<GOMarkedContentState>>> objects;  // depth, state
        const char* body;
    } rows[] = {
        {"a jump of two levels is one change; the end closes each",
         {{0, nullptr}, {2, nullptr}},
         "21/1 29 21/1 30 30 "},
        {"down then up", {{2, nullptr}, {1, nullptr}, {3, nullptr}}, "29 21/1 30 21/1 29 21/1 30 30 30 "},
        {"sequences open and close one level at a time",
         {{0, State({outer.Get()})}, {0, State({outer.Get(), inner.Get()})}, {0, State({})}},
         "25 27 21/1 25 27 21/1 28 26 28 26 21/1 "},
        {"an open sequence is closed at the end",
         {{0, State({outer.Get(), inner.Get()})}},
         "25 27 25 27 21/1 28 26 28 26 "},
        {"sequences change inside a section: levels first on the way up",
         {{1, State({outer.Get()})}, {0, State({})}},
         "25 27 29 21/1 30 28 26 21/1 "},
    };
    for (const Row& row : rows) {
        GRef<GOPage> page = Page();
        for (const auto& [depth, state] : row.objects) {
            std::unique_ptr<GOText> text = Text("A", nullptr, depth);
            if (state) text->SetMarkedContentState(state);
            page->GetContent()->Append(std::move(text));
        }
        Sign(*page);
        EXPECT_EQ(Show(Body(signature)), row.body) << row.name;
    }

    // Marks: an empty sequence brackets itself, a point is one record; both
    // carry the mark. An unknown operator is one record too.
    GRef<GOPage> page = Page();
    page->GetContent()->Append(std::make_unique<GOMark>(GBuffer("Seq"), 1));
    page->GetContent()->Append(std::make_unique<GOMark>(GBuffer("Point"), 0));
    page->GetContent()->Append(std::make_unique<GOUnknownObject>());
    Sign(*page);
    EXPECT_EQ(Show(Body(signature)), "25 27 28 26 24 32 ");
    EXPECT_EQ(signature.GetObject(2), page->GetContent()->GetObject(0));
    EXPECT_EQ(signature.GetObject(3), nullptr);
    EXPECT_EQ(signature.GetObject(6), page->GetContent()->GetObject(1));
}

TEST_F(GOVPageSignatureGeneratorTest, FormsNestWithTheirOwnLevels) {
    GRef<GOPage> page = Page();
    GOContent* content = page->GetContent();
    GRef<GOClipPath> clip = Clip(1);
    GRef<GOMarkedContentProperty> tag = GMakeRef<GOMarkedContentProperty>(GBuffer("T"));
    std::unique_ptr<GOText> first = Text("A", clip.Get(), 1);
    first->SetMarkedContentState(State({tag.Get()}));
    content->Append(std::move(first));
    auto form = std::make_unique<GOForm>(nullptr);
    form->SetClip(clip.Get());
    form->SetCompatibilityLevel(1);
    form->SetMarkedContentState(State({tag.Get()}));
    GOContent* inside = form->GetContent();
    // Inside the form the levels start again from 0 and none; the clip is
    // compared with the one recorded before the form.
    inside->Append(Text("B", clip.Get(), 0));
    inside->Append(Text("C", nullptr, 1));
    auto nested = std::make_unique<GOForm>(nullptr);
    nested->GetContent()->Append(Text("D", nullptr, 0));
    inside->Append(std::move(nested));
    content->Append(std::move(form));
    std::unique_ptr<GOText> last = Text("E", nullptr, 1);
    last->SetMarkedContentState(State({tag.Get()}));
    content->Append(std::move(last));
    Sign(*page);
    EXPECT_EQ(Show(Body(signature)),
              "20 6/1 25 27 29 21/1 "  // the clip, then the first text's levels
              "9 11 21/1 33 29 21/1 "  // the form: its first text keeps the clip
              "30 9 11 21/1 12 10 "    // the nested form, at level 0
              "12 10 "                 // the form ends; the page's levels are in force again
              "21/1 30 28 26 ");       // the last text changes nothing; the end closes
    EXPECT_TRUE(signature.IsComplete());
}

TEST_F(GOVPageSignatureGeneratorTest, EqualityIgnoresWhatTheStructureDoesNot) {
    // What is recorded of a page is its structure only: two pages made the
    // same way compare equal whatever their coordinates, codes, fonts and
    // indexes, and differ when one object's kind, clip or nesting does.
    auto build = [&](int32_t index, int32_t variant) {
        GRef<GOPage> page = Page(index);
        GOContent* content = page->GetContent();
        GRef<GOClipPath> clip = Clip(variant == 3 ? 2 : 1);
        content->Append(Path(2, clip.Get(), 0, variant == 1 ? 50 : 0));
        std::unique_ptr<GOText> text =
            Text(variant == 1 ? "XYZ" : "ABC", variant == 4 ? clip.Get() : nullptr, variant == 5 ? 1 : 0);
        if (variant == 1) text->SetFont(fonts->square.Get());
        content->Append(std::move(text));
        if (variant == 2)
            content->Append(Path(1));
        else
            content->Append(std::make_unique<GOMark>(GBuffer(variant == 1 ? "Other" : "Tag"), 0));
        return page;
    };
    GRef<GOPage> base = build(0, 0);
    GOPageSignature reference;
    base->ComputeSignature(reference);
    struct Row {
        const char* name;
        int32_t index;
        int32_t variant;
        bool equal;
    } rows[] = {
        {"itself on another page", 7, 0, true}, {"coordinates, codes, fonts, tags", 0, 1, true},
        {"an object's kind", 0, 2, false},      {"a clip's subpaths", 0, 3, false},
        {"an object's clip", 0, 4, false},      {"an object's nesting", 0, 5, false},
    };
    for (const Row& row : rows) {
        GRef<GOPage> page = build(row.index, row.variant);
        page->ComputeSignature(signature);
        EXPECT_EQ(signature == reference, row.equal) << row.name << ": " << Show(Of(signature));
    }
    GOPageSignature empty;
    EXPECT_FALSE(empty == reference);
}

TEST_F(GOVPageSignatureGeneratorTest, AFailedVisitIsCountedAndTheRestSigned) {
    GRef<GOPage> page = Page();
    page->GetContent()->Append(Path(1));
    page->GetContent()->Append(std::make_unique<Failing>());
    page->GetContent()->Append(Text("AB"));
    Sign(*page);
    EXPECT_EQ(Show(Body(signature)), "19 17/1 21/2 ");
    EXPECT_FALSE(signature.IsComplete());
    EXPECT_EQ(signature.GetDroppedCount(), 1);
    // The next signature starts afresh.
    page->GetContent()->DeleteAt(1);
    Sign(*page);
    EXPECT_TRUE(signature.IsComplete());
}

TEST_F(GOVPageSignatureGeneratorTest, TheSignatureKeepsThePageItSigned) {
    GRef<GOPage> page = Page(3);
    page->GetContent()->Append(Path(1));
    GOObject* path = page->GetContent()->GetObject(0);
    page->ComputeSignature(signature);
    page = nullptr;
    // Held by the signature alone: its objects are still there.
    ASSERT_EQ(signature.GetCount(), 6);
    EXPECT_EQ(signature.GetObject(3), path);
    EXPECT_TRUE(signature.GetObject(0)->GetKindSet().Contains(GOObjectKind::kPage));
    signature.Clear();
    EXPECT_EQ(signature.GetCount(), 0);
}

#ifdef VANDREL_CHECK_BOUNDS

using GOVPageSignatureGeneratorDeathTest = GOVPageSignatureGeneratorTest;

TEST_F(GOVPageSignatureGeneratorDeathTest, AnObjectIsNotReadAfterTheContentChanged) {
    GRef<GOPage> page = Page();
    auto form = std::make_unique<GOForm>(nullptr);
    form->GetContent()->Append(Path(1));
    GOContent* inside = form->GetContent();
    page->GetContent()->Append(std::move(form));
    page->ComputeSignature(signature);
    EXPECT_NE(signature.GetObject(4), nullptr);
    // Codes and values stay readable; objects do not.
    inside->Append(Path(1));
    EXPECT_EQ(signature.GetCode(4), C::kSubPath);
    EXPECT_DEATH(signature.GetObject(4), "the content signed has changed");
    page->ComputeSignature(signature);
    page->GetContent()->DeleteAt(0);
    EXPECT_DEATH(signature.GetObject(0), "the content signed has changed");
}

#endif

}  // namespace
