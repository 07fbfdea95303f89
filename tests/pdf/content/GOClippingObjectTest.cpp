#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVDefault.h"
#include "support/PdfDocTestSupport.h"

namespace {

GRef<GOClipPath> Rect(double x0, double y0, double x1, double y1, int32_t rule = GOPathBase::kNonZero) {
    GPathBuffer path;
    path.AppendRect(GRect{x0, y0, x1, y1});
    GRef<GOClipPath> clip = GMakeRef<GOClipPath>(path);
    clip->SetFillRule(rule);
    return clip;
}

template <class Group>
GRef<Group> GroupOf(std::initializer_list<GOClippingObject*> members) {
    GRef<Group> group = GMakeRef<Group>();
    for (GOClippingObject* member : members) group->Add(member, true);
    return group;
}

GRect Box(const GOClippingObject& clip, int32_t space = 0) {
    GRect box;
    clip.GetClipBox(box, space);
    return box;
}

// Boxes as the bounds make them: a box from the origin holds the tiny
// square that stands for the origin point.
bool Near(const GRect& a, const GRect& b) {
    return std::fabs(a.x0 - b.x0) < 1e-6 && std::fabs(a.y0 - b.y0) < 1e-6 && std::fabs(a.x1 - b.x1) < 1e-6 &&
           std::fabs(a.y1 - b.y1) < 1e-6;
}

class GOClippingObjectTest : public PdfDocTest {
protected:
    GOClippingObjectTest() : PdfDocTest("vandrel-clipping") {}
};

TEST_F(GOClippingObjectTest, ClipBoxesIntersectInGroupsAndUniteInTextGroups) {
    GRef<GOClipPath> a = Rect(0, 0, 10, 10);
    GRef<GOClipPath> b = Rect(5, 5, 15, 15);
    GRef<GOClipPath> far = Rect(20, 20, 30, 30);
    GRef<GOClipPath> touching = Rect(10, 0, 20, 10);
    GRef<GOClipText> empty = GMakeRef<GOClipText>();
    GRef<GOClipPath> moved = Rect(0, 0, 10, 10);
    moved->SetMatrix({2, 0, 0, 2, 5, 5});
    struct Case {
        const char* name;
        GRef<GOClippingObject> clip;
        GRect box;
        GRect bounds;
    };
    const std::vector<Case> cases = {
        {"path", a, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {"path under its matrix", moved, {5, 5, 25, 25}, {5, 5, 25, 25}},
        {"empty group", GMakeRef<GOClippingGroup>(), {-1000000, -1000000, 1000000, 1000000}, {}},
        {"overlapping", GroupOf<GOClippingGroup>({a.Get(), b.Get()}), {5, 5, 10, 10}, {0, 0, 15, 15}},
        {"apart", GroupOf<GOClippingGroup>({a.Get(), far.Get()}), {}, {0, 0, 30, 30}},
        {"touching", GroupOf<GOClippingGroup>({a.Get(), touching.Get()}), {10, 0, 10, 10}, {0, 0, 20, 10}},
        {"text group", GroupOf<GOTextClippingGroup>({a.Get(), b.Get()}), {0, 0, 15, 15}, {0, 0, 15, 15}},
        // A text clip without glyphs stands at its origin, with the tiny
        // box of the origin point: not an empty box, so it counts.
        {"text group, empty member",
         GroupOf<GOTextClippingGroup>({empty.Get(), far.Get()}),
         {0, 0, 30, 30},
         {0, 0, 30, 30}},
        {"empty text group", GMakeRef<GOTextClippingGroup>(), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(Box(*c.clip), c.box));
        GRect bounds;
        GOClippingObject::GetBounds(bounds, c.clip.Get(), 0);
        EXPECT_TRUE(Near(bounds, c.bounds));
    }
    GRect none{1, 1, 1, 1};
    GOClippingObject::GetBounds(none, nullptr, 0);
    EXPECT_TRUE(none.IsEmpty());
    // The traversal's spaces.
    GOTraversalScope shifted(GOTraversalContext::PushMatrix({1, 0, 0, 1, 100, 0}));
    EXPECT_TRUE(Near(Box(*a, 1), GRect{100, 0, 110, 10}));
    EXPECT_TRUE(Near(Box(*a, 0), GRect{0, 0, 10, 10}));
}

TEST_F(GOClippingObjectTest, WhatIsWithinAClip) {
    GRef<GOClipPath> a = Rect(0, 0, 10, 10);
    GRef<GOClipPath> b = Rect(5, 5, 15, 15);
    GRef<GOClipPath> c = Rect(1, 1, 2, 2);
    GRef<GOClippingGroup> ab = GroupOf<GOClippingGroup>({a.Get(), b.Get()});
    GRef<GOClippingGroup> abc = GroupOf<GOClippingGroup>({a.Get(), b.Get(), c.Get()});
    GRef<GOClippingGroup> justB = GroupOf<GOClippingGroup>({b.Get()});
    GRef<GOTextClippingGroup> text = GroupOf<GOTextClippingGroup>({a.Get()});
    GRef<GOTextClippingGroup> otherText = GroupOf<GOTextClippingGroup>({c.Get()});
    GRef<GOClippingGroup> empty = GMakeRef<GOClippingGroup>();
    GRef<GOClippingGroup> withText = GroupOf<GOClippingGroup>({text.Get(), c.Get()});
    struct Case {
        const char* name;
        const GOClippingObject* clip;
        const GOClippingObject* other;
        bool within;
    };
    const Case cases[] = {
        {"null", a.Get(), nullptr, true},
        {"itself", a.Get(), a.Get(), true},
        {"another path", a.Get(), b.Get(), false},
        {"a group holding it", ab.Get(), b.Get(), true},
        {"a group not holding it", ab.Get(), c.Get(), false},
        {"a group of its members", abc.Get(), ab.Get(), true},
        {"a group lacking a member", ab.Get(), abc.Get(), false},
        {"a group of one member", ab.Get(), justB.Get(), true},
        {"an empty group", ab.Get(), empty.Get(), true},
        {"a text group", ab.Get(), text.Get(), false},
        {"a group holding the text group", withText.Get(), text.Get(), true},
        {"text group and itself", text.Get(), text.Get(), true},
        {"text group and another", text.Get(), otherText.Get(), false},
        {"text group and its member", text.Get(), a.Get(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.clip->IsWithin(c.other), c.within) << c.name;
}

TEST_F(GOClippingObjectTest, QuadsInsideAcrossAndOutside) {
    // Two nested squares drawn alike: a hole by even-odd, filled by nonzero.
    GPathBuffer path;
    path.AppendRect(GRect{0, 0, 100, 100});
    path.AppendRect(GRect{40, 40, 60, 60});
    GRef<GOClipPath> evenOdd = GMakeRef<GOClipPath>(path);
    evenOdd->SetFillRule(GOPathBase::kEvenOdd);
    GRef<GOClipPath> nonZero = GMakeRef<GOClipPath>(path);
    nonZero->SetFillRule(GOPathBase::kNonZero);
    struct Case {
        const char* name;
        GRect quad;
        bool outline, evenOddArea, nonZeroArea;
    };
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, false, true, true},
        {"in the hole", {45, 45, 55, 55}, false, false, true},
        {"across the border", {90, 45, 110, 55}, true, true, true},
        {"across the hole's border", {35, 45, 45, 55}, true, true, true},
        {"just outside, within the outline's half width", {100.3, 45, 101, 55}, true, false, false},
        {"outside", {200, 200, 210, 210}, false, false, false},
        {"around it all", {-10, -10, 110, 110}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GQuad quad(c.quad);
        EXPECT_EQ(evenOdd->HitTest(quad), c.outline);
        EXPECT_EQ(evenOdd->HitTest(quad, true), c.outline || c.evenOddArea);
        EXPECT_EQ(nonZero->HitTest(quad, true), c.outline || c.nonZeroArea);
        EXPECT_EQ(GOClippingObject::HitTestArea(quad, evenOdd.Get()), c.evenOddArea);
        EXPECT_EQ(GOClippingObject::HitTestArea(quad, nonZero.Get()), c.nonZeroArea);
    }
    // A clip under a matrix is tested where it lies.
    GRef<GOClipPath> moved = Rect(0, 0, 10, 10);
    moved->SetMatrix({1, 0, 0, 1, 50, 50});
    EXPECT_TRUE(GOClippingObject::HitTestArea(GQuad(GRect{52, 52, 53, 53}), moved.Get()));
    EXPECT_FALSE(GOClippingObject::HitTestArea(GQuad(GRect{2, 2, 3, 3}), moved.Get()));
}

TEST_F(GOClippingObjectTest, GroupsIntersectAndTextGroupsUnite) {
    GRef<GOClipPath> a = Rect(0, 0, 10, 10);
    GRef<GOClipPath> b = Rect(5, 5, 15, 15);
    GRef<GOClippingGroup> group = GroupOf<GOClippingGroup>({a.Get(), b.Get()});
    GRef<GOTextClippingGroup> text = GroupOf<GOTextClippingGroup>({a.Get(), b.Get()});
    struct Case {
        GRect quad;
        bool group, text;
    };
    const Case cases[] = {{{1, 1, 2, 2}, false, true},
                          {{6, 6, 7, 7}, true, true},
                          {{13, 13, 14, 14}, false, true},
                          {{40, 40, 41, 41}, false, false}};
    for (const Case& c : cases) {
        const GQuad quad(c.quad);
        EXPECT_EQ(GOClippingObject::HitTestArea(quad, group.Get()), c.group);
        EXPECT_EQ(GOClippingObject::HitTestArea(quad, text.Get()), c.text);
    }
    // Without members: a group clips nothing away, a text group everything.
    const GQuad anywhere(GRect{1, 1, 2, 2});
    EXPECT_TRUE(GMakeRef<GOClippingGroup>()->HitTest(anywhere));
    EXPECT_FALSE(GMakeRef<GOClippingGroup>()->HasClipping());
    EXPECT_TRUE(GOClippingObject::HitTestArea(anywhere, GMakeRef<GOClippingGroup>().Get()));
    EXPECT_FALSE(GMakeRef<GOTextClippingGroup>()->HitTest(anywhere));
    EXPECT_FALSE(GOClippingObject::HitTestArea(anywhere, GMakeRef<GOTextClippingGroup>().Get()));
    EXPECT_FALSE(GOClippingObject::HitTestArea(anywhere, nullptr));
    EXPECT_TRUE(group->HasClipping());
    EXPECT_FALSE(group->HasTextClipping());
    EXPECT_TRUE(GroupOf<GOClippingGroup>({GMakeRef<GOClipText>().Get()})->HasTextClipping());
}

TEST_F(GOClippingObjectTest, AGroupHandsItsStateAndParentToEveryMember) {
    GRef<GOClipPath> a = Rect(0, 0, 10, 10);
    GRef<GOClipPath> b = Rect(5, 5, 15, 15);
    GRef<GOClippingGroup> group = GroupOf<GOClippingGroup>({a.Get(), b.Get()});
    auto state = GMakeRef<GOMarkedContentState>();
    state->AppendProperty(GMakeRef<GOMarkedContentProperty>(GBuffer("Artifact")).Get());
    group->SetMarkedContentState(state);
    EXPECT_EQ(a->GetMarkedContentState(), state);
    EXPECT_EQ(b->GetMarkedContentState(), state);
    GOMarkedContentProperties list;
    list.Append(GMakeRef<GOMarkedContentProperty>(GBuffer("Span")));
    group->SetMarkedContentProperties(list);
    for (const GOClipPath* member : {a.Get(), b.Get()}) {
        ASSERT_EQ(member->GetMarkedContentProperties().GetCount(), 1);
        EXPECT_EQ(member->GetMarkedContentProperties()[0]->GetTag(), GBuffer("Span"));
    }
    // Each member has its own list.
    EXPECT_NE(&a->GetMarkedContentProperties(), &b->GetMarkedContentProperties());

    struct Probe : GOContent {
        GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
        void Accept(GOVisitor*) override {}
    } content;
    group->SetParent(&content);
    EXPECT_EQ(a->GetParent(), &content);
    EXPECT_EQ(b->GetParent(), &content);
    EXPECT_EQ(a->GetSubPath(0)->GetParent(), &content);
    content.ClearModified();
    a->SetFillRule(GOPathBase::kEvenOdd);
    EXPECT_TRUE(content.IsModified());
}

TEST_F(GOClippingObjectTest, SharedClipsAreCopiedAndNestedMembersRemoved) {
    GRef<GOClipPath> a = Rect(0, 0, 10, 10);
    GRef<GOClipPath> b = Rect(5, 5, 15, 15);
    GRef<GOTextClippingGroup> text = GroupOf<GOTextClippingGroup>({b.Get()});
    GRef<GOClippingGroup> group = GroupOf<GOClippingGroup>({a.Get(), text.Get()});
    GRef<GOClipPath> alone = Rect(1, 1, 2, 2);
    EXPECT_EQ(alone->CloneIfShared(), alone.Get());
    EXPECT_EQ(group->CloneIfShared(), group.Get());
    const GRef<GOClippingGroup> second = group;
    GRef<GOClippingObject> copy(group->CloneIfShared());
    EXPECT_NE(copy.Get(), group.Get());
    const auto* copied = static_cast<const GOClippingGroup*>(copy.Get());
    ASSERT_EQ(copied->GetCount(), 2);
    EXPECT_EQ(copied->GetAt(0), a.Get());
    EXPECT_EQ(copied->GetAt(1), text.Get());
    // Found inside the nested text group.
    EXPECT_TRUE(group->Remove(b.Get()));
    EXPECT_EQ(text->GetCount(), 0);
    EXPECT_FALSE(group->Remove(b.Get()));
    EXPECT_EQ(group->GetCount(), 2);
}

// Records the order of the visits; replaces one clip by another.
class ClipVisitor : public GOVDefault, public GOProcessingStrategyDefault {
public:
    using GOVDefault::EndVisit;
    using GOVDefault::Visit;
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }
    GOProcessingStrategy* GetProcessingStrategy() override { return this; }
    bool ShouldProcess(const GOObjectKindSet& kinds) const override {
        return kinds.Intersects(wantSubpaths
                                    ? GOObjectKindSet::All()
                                    : GOObjectKindSet::All() - GOObjectKindSet(GOObjectKind::kSubPath));
    }
    void Visit(GOClipPath& clip) override {
        log.push_back(GOTraversalContext::GetCurrentObject() == &clip ? "path" : "path?");
    }
    void Visit(GOSubPath&) override { log.push_back("subpath"); }
    void Visit(GOClippingGroup&) override { log.push_back("begin"); }
    void EndVisit(GOClippingGroup&) override { log.push_back("end"); }
    GOClippingObject* ProcessClippingObject(GOClippingObject* clip, GOVisitor* visitor) override {
        clip->Accept(visitor);
        if (clip == replaced) return replacement;
        return clip == dropped ? nullptr : clip;
    }

    std::vector<std::string> log;
    bool wantSubpaths = true;
    GOClippingObject* replaced = nullptr;
    GOClippingObject* replacement = nullptr;
    GOClippingObject* dropped = nullptr;
};

TEST_F(GOClippingObjectTest, AGroupWalksItsMembersThroughTheStrategy) {
    GRef<GOClipPath> a = Rect(0, 0, 10, 10);
    GRef<GOClipPath> b = Rect(5, 5, 15, 15);
    GRef<GOClipPath> c = Rect(1, 1, 2, 2);
    GRef<GOClippingGroup> group = GroupOf<GOClippingGroup>({a.Get(), b.Get()});
    ClipVisitor visitor;
    group->Accept(&visitor);
    EXPECT_EQ(visitor.log, (std::vector<std::string>{"begin", "subpath", "path", "subpath", "path", "end"}));
    EXPECT_EQ(group->GetAt(0), a.Get());
    visitor.log.clear();
    visitor.wantSubpaths = false;
    visitor.replaced = a.Get();
    visitor.replacement = c.Get();
    visitor.dropped = b.Get();
    group->Accept(&visitor);
    EXPECT_EQ(visitor.log, (std::vector<std::string>{"begin", "path", "path", "end"}));
    ASSERT_EQ(group->GetCount(), 1);
    EXPECT_EQ(group->GetAt(0), c.Get());
    EXPECT_EQ(GOTraversalContext::GetObjectDepth(), 0);
}

}  // namespace
