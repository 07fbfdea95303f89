#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/content/GQuad.h"
#include "pdf/objects/GADict.h"
#include "pdf/processing/GOTraversalContext.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

// An element that paints a box in its own coordinates.
class BoxElement : public GOElement {
public:
    explicit BoxElement(const GOGraphicState& state, GRect box = {0, 0, 10, 10})
        : GOElement(state), box(box) {}
    BoxElement(const BoxElement& other, GOCloneStrategy* strategy)
        : GOElement(other, strategy), box(other.box) {}
    GOObject* Clone(GOCloneStrategy* strategy) override { return new BoxElement(*this, strategy); }
    void Accept(GOVisitor*) override {}
    void GetBounds(GRect& out, int32_t space) const override {
        out = box;
        GMatrix m = GetMatrix();
        if (space == 1) m = m.Then(GOTraversalContext::GetCTM());
        if (space == 2) m = m.Then(GOTraversalContext::GetPageCTM());
        out.Transform(m);
    }
    bool HitTest(const GQuad& quad) const override {
        ++hitTests;
        GRect bounds;
        GetBounds(bounds, 0);
        const GRect q = quad.GetBounds();
        return !(q.x0 > bounds.x1 || bounds.x0 > q.x1 || q.y0 > bounds.y1 || bounds.y0 > q.y1);
    }

    GRect box;
    mutable int hitTests = 0;
};

class Content : public GOContent {
public:
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
};

GRef<GOClipPath> Rect(double x0, double y0, double x1, double y1) {
    GPathBuffer path;
    path.AppendRect(GRect{x0, y0, x1, y1});
    return GMakeRef<GOClipPath>(path);
}

class GOElementTest : public PdfDocTest {
protected:
    GOElementTest() : PdfDocTest("vandrel-element") {}
};

TEST_F(GOElementTest, ElementsUnderOneStateShareItsPartsUntilOneChanges) {
    GOGraphicState state;
    state.SetMatrix({2, 0, 0, 2, 0, 0});
    state.AddClip(Rect(0, 0, 5, 5).Get());
    BoxElement first(state), second(state);
    EXPECT_EQ(first.GetMatrixState(), second.GetMatrixState());
    EXPECT_EQ(first.GetTransparencyState(), second.GetTransparencyState());
    EXPECT_EQ(first.GetClip(), second.GetClip());
    EXPECT_EQ(first.GetKindSet(), GOObjectKindSet(1) | GOObjectKindSet(12) | GOObjectKindSet(18));

    GADoc doc;
    doc.Open();
    GRef<GOSoftMaskDict> mask = GMakeRef<GOSoftMaskDict>(GADict(doc, kGADirect));
    struct Case {
        const char* name;
        std::function<void(GOElement&)> change;
        std::function<bool(const GOElement&)> changed;
    };
    const std::vector<Case> cases = {
        {"fill alpha", [](GOElement& e) { e.SetFillAlpha(0.3); },
         [](const GOElement& e) { return e.GetFillAlpha() == 0.3; }},
        {"matrix",
         [](GOElement& e) {
             e.SetMatrix({1, 0, 0, 1, 4, 4});
         },
         [](const GOElement& e) { return e.GetMatrix() == GMatrix{1, 0, 0, 1, 4, 4}; }},
        {"soft mask", [&](GOElement& e) { e.SetSoftMask(mask.Get()); },
         [&](const GOElement& e) { return e.GetSoftMask() == mask.Get(); }},
        {"blend mode", [](GOElement& e) { e.SetBlendMode(GBuffer("Screen")); },
         [](const GOElement& e) { return e.GetBlendMode() == GBuffer("Screen"); }},
        {"black point", [](GOElement& e) { e.SetBlackPointCompensation(0); },
         [](const GOElement& e) { return e.HasBlackPointCompensation(); }},
        {"clip", [](GOElement& e) { e.AddClip(Rect(1, 1, 2, 2).Get()); },
         [](const GOElement& e) {
             return e.GetClip()->GetKindSet().Contains(GOObjectKind::kClippingGroup) &&
                    static_cast<GOClippingGroup*>(e.GetClip())->GetCount() == 2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxElement changed(state), other(state);
        c.change(changed);
        EXPECT_TRUE(c.changed(changed));
        EXPECT_FALSE(c.changed(other));
        // The graphic state keeps its parts too.
        EXPECT_EQ(other.GetMatrixState(), state.GetMatrixState());
        EXPECT_EQ(other.GetTransparencyState(), state.GetTransparencyState());
        EXPECT_EQ(other.GetClip(), state.GetClip());
        EXPECT_EQ(state.GetTransparencyState()->GetFillAlpha(), 1.0);
    }
    // An unshared part is changed in place.
    BoxElement alone(GOGraphicState{});
    alone.SetFillAlpha(0.1);
    GOTransparencyState* own = alone.GetTransparencyState();
    alone.SetFillAlpha(0.2);
    EXPECT_EQ(alone.GetTransparencyState(), own);
    mask = nullptr;
    doc.Close();
}

TEST_F(GOElementTest, AddingAClipToASharedGroupCopiesItFirst) {
    Content content;
    GOGraphicState state;
    auto ownedFirst = std::make_unique<BoxElement>(state);
    auto ownedSecond = std::make_unique<BoxElement>(state);
    BoxElement* first = ownedFirst.get();
    BoxElement* second = ownedSecond.get();
    content.Append(std::move(ownedFirst));
    content.Append(std::move(ownedSecond));
    // No clip yet: the clip itself, with the element's parent.
    GRef<GOClipPath> a = Rect(0, 0, 5, 5);
    first->AddClip(a.Get());
    EXPECT_EQ(first->GetClip(), a.Get());
    EXPECT_EQ(a->GetParent(), &content);
    // A single clip path and another make a group.
    GRef<GOClipPath> b = Rect(1, 1, 6, 6);
    first->AddClip(b.Get());
    ASSERT_TRUE(first->GetClip()->GetKindSet().Contains(GOObjectKind::kClippingGroup));
    GRef<GOClippingGroup> group(static_cast<GOClippingGroup*>(first->GetClip()));
    EXPECT_EQ(group->GetCount(), 2);
    // Shared by the second element, the group is copied before a change.
    second->SetClip(group.Get());
    content.ClearModified();
    GRef<GOClipPath> c = Rect(2, 2, 3, 3);
    second->AddClip(c.Get());
    EXPECT_TRUE(content.IsModified());
    EXPECT_EQ(first->GetClip(), group.Get());
    EXPECT_EQ(group->GetCount(), 2);
    ASSERT_NE(second->GetClip(), group.Get());
    const auto* copy = static_cast<GOClippingGroup*>(second->GetClip());
    EXPECT_EQ(copy->GetCount(), 3);
    // The copy shares the members it had.
    EXPECT_EQ(copy->GetAt(0), a.Get());
    EXPECT_EQ(copy->GetAt(2), c.Get());
    // Removing takes a member out of the group, in place.
    EXPECT_TRUE(second->RemoveClip(c.Get()));
    EXPECT_EQ(copy->GetCount(), 2);
    EXPECT_FALSE(second->RemoveClip(c.Get()));
    EXPECT_TRUE(first->RemoveClip(group.Get()));
    EXPECT_EQ(first->GetClip(), nullptr);
}

TEST_F(GOElementTest, SoftMaskMatricesAndRectangleTests) {
    BoxElement element(GOGraphicState{});
    element.SetSoftMaskMatrix({2, 0, 0, 2, 0, 0});
    EXPECT_EQ(element.GetSoftMaskMatrix(), GMatrix());
    GADoc doc;
    doc.Open();
    {
        GADict dict(doc, kGADirect);
        dict.Put(GName("G"), contenttest::FormStream(doc));
        GRef<GOSoftMaskDict> mask = GMakeRef<GOSoftMaskDict>(dict);
        element.SetMatrix({1, 0, 0, 1, 3, 4});
        element.SetSoftMask(mask.Get());
        EXPECT_EQ(element.GetSoftMaskMatrix(), (GMatrix{1, 0, 0, 1, 3, 4}));
        element.SetSoftMaskMatrix({5, 0, 0, 5, 0, 0});
        EXPECT_EQ(element.GetSoftMaskMatrix(), (GMatrix{5, 0, 0, 5, 0, 0}));
        // Entering the mask's content under the element takes its matrix.
        GOTraversalScope owner(GOTraversalContext::PushObject(&element, GOTraversalContext::kSoftMaskOwner));
        GOTraversalScope entered(GOTraversalContext::PushContent(mask->GetContent()));
        EXPECT_EQ(GOTraversalContext::GetCTM(), (GMatrix{5, 0, 0, 5, 0, 0}));
        element.SetSoftMask(nullptr);
    }
    doc.Close();

    // Bounds (3, 4)-(13, 14).
    struct Case {
        GRect rect;
        bool result;
        bool asked;
    };
    const Case cases[] = {
        {{0, 0, 20, 20}, true, false}, {{20, 20, 30, 30}, false, false}, {{10, 10, 30, 30}, true, true}};
    for (const Case& c : cases) {
        element.hitTests = 0;
        EXPECT_EQ(element.IntersectsRect(c.rect, 0), c.result);
        EXPECT_EQ(element.hitTests > 0, c.asked);
    }
    // In CTM space the rectangle is mapped back before the hit test.
    GOTraversalScope scaled(GOTraversalContext::PushMatrix({2, 0, 0, 2, 0, 0}));
    EXPECT_TRUE(element.IntersectsRect({20, 20, 40, 40}, 1));
    EXPECT_FALSE(element.IntersectsRect({30, 30, 40, 40}, 1));
}

TEST_F(GOElementTest, ACloneSharesOrMapsItsParts) {
    GOGraphicState state;
    state.AddClip(Rect(0, 0, 5, 5).Get());
    BoxElement source(state);
    source.SetFillAlpha(0.4);
    GOCloneStrategyShallow shallow;
    std::unique_ptr<GOObject> copy(source.Clone(&shallow));
    auto* element = static_cast<BoxElement*>(copy.get());
    EXPECT_EQ(element->GetMatrixState(), source.GetMatrixState());
    EXPECT_EQ(element->GetTransparencyState(), source.GetTransparencyState());
    EXPECT_EQ(element->GetClip(), source.GetClip());
    EXPECT_EQ(element->GetParent(), nullptr);
    // Changing the copy leaves the source alone.
    element->SetFillAlpha(0.9);
    EXPECT_EQ(source.GetFillAlpha(), 0.4);
    // A deep strategy copies the clip.
    GADoc target;
    target.Open();
    {
        GOCloneStrategyDeepRes deep(target);
        std::unique_ptr<GOObject> other(source.Clone(&deep));
        auto* deepCopy = static_cast<BoxElement*>(other.get());
        EXPECT_NE(deepCopy->GetClip(), source.GetClip());
        EXPECT_NE(deepCopy->GetTransparencyState(), source.GetTransparencyState());
        EXPECT_EQ(deepCopy->GetFillAlpha(), 0.4);
    }
    target.Close();
}

// A shallow copy shares the transparency part until one side changes it:
// each setting changed on either side stays on that side.
TEST_F(GOElementTest, ShallowCopyAndSourceChangeTheirTransparencyApart) {
    struct Case {
        const char* name;
        std::function<void(GOElement&)> change;
        std::function<bool(const GOElement&)> changed;
    };
    const Case cases[] = {
        {"fill alpha", [](GOElement& e) { e.SetFillAlpha(0.3); },
         [](const GOElement& e) { return e.GetFillAlpha() == 0.3; }},
        {"stroke alpha", [](GOElement& e) { e.SetStrokeAlpha(0.3); },
         [](const GOElement& e) { return e.GetStrokeAlpha() == 0.3; }},
        {"blend mode", [](GOElement& e) { e.SetBlendMode(GBuffer("Multiply")); },
         [](const GOElement& e) { return e.GetBlendMode() == GBuffer("Multiply"); }},
        {"intent", [](GOElement& e) { e.SetRenderingIntent(GBuffer("Saturation")); },
         [](const GOElement& e) { return e.GetRenderingIntent() == GBuffer("Saturation"); }},
        {"overprint", [](GOElement& e) { e.SetFillOverprint(true); },
         [](const GOElement& e) { return e.GetFillOverprint(); }},
        {"alpha is shape", [](GOElement& e) { e.SetAlphaIsShape(true); },
         [](const GOElement& e) { return e.GetAlphaIsShape(); }},
        {"smoothness", [](GOElement& e) { e.SetSmoothness(0.25); },
         [](const GOElement& e) { return e.GetSmoothness() == 0.25; }},
        {"halftone origin", [](GOElement& e) { e.SetHalftoneOrigin(3, 4); },
         [](const GOElement& e) { return !e.IsHalftoneOriginUnset(); }},
    };
    for (const bool onCopy : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onCopy ? " on the copy" : " on the source"));
            GOGraphicState state;
            BoxElement source(state);
            GOCloneStrategyShallow shallow;
            std::unique_ptr<GOObject> made(source.Clone(&shallow));
            auto& copy = static_cast<BoxElement&>(*made);
            GOElement& changed = onCopy ? static_cast<GOElement&>(copy) : source;
            GOElement& other = onCopy ? static_cast<GOElement&>(source) : copy;
            c.change(changed);
            EXPECT_TRUE(c.changed(changed));
            EXPECT_FALSE(c.changed(other));
            EXPECT_FALSE(c.changed(BoxElement(state)));
        }
    }
}

}  // namespace
