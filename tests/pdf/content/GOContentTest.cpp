#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GRect.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOMark.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GQuad.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/resources/GOResource.h"
#include "support/PdfDocTestSupport.h"

namespace {

// A content object that counts its visits and may edit its content then.
class Probe : public GOContentObject {
public:
    explicit Probe(int id, std::vector<int>* log = nullptr) : id(id), log(log) {}
    GOObject* Clone(GOCloneStrategy*) override {
        if (failClone) throw GException(1);
        return new Probe(id, log);
    }
    void Accept(GOVisitor*) override {
        if (log) log->push_back(id);
        if (onVisit) onVisit(this);
    }
    int id;
    std::vector<int>* log;
    bool failClone = false;
    std::function<void(Probe*)> onVisit;
};

class TestContent : public GOContent {
public:
    using GOContent::GOContent;
    GOObject* Clone(GOCloneStrategy* strategy) override { return new TestContent(*this, strategy); }
    void Accept(GOVisitor* visitor) override { Process(visitor, false); }
};

struct Visitor : GOVDefault {
    using GOVDefault::Visit;
    struct Count : GExceptionHandler {
        void OnException(GException&) override { ++handled; }
        void OnMemoryException(GMemoryException&) override {}
        void OnSimpleException(GSimpleException&) override {}
        int handled = 0;
    } handler;
    void Visit(GOMark& mark) override {
        marks.push_back(&mark);
        if (fail) throw GException(7);
    }
    void Visit(GOUnknownObject&) override {
        ++unknown;
        if (fail) throw GException(7);
    }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GOProcessingStrategyDefault strategy;
    std::vector<GOMark*> marks;
    int unknown = 0;
    bool fail = false;
};

// Top bits of a selection stack, top first.
std::vector<int> Top(const GOSelectable& s, int n) {
    std::vector<int> bits;
    for (int i = 0; i < n; ++i) bits.push_back((s.GetSelectionBits() >> i) & 1);
    return bits;
}

struct Selectable : GOSelectable {};

}  // namespace

TEST(GOContentKinds, KindSetWordsMatchTheTable) {
    TestContent content;
    GOMark mark(GBuffer("Artifact"), 1);
    GOUnknownObject unknown;
    Probe element(0);
    struct Container : GOContainer {
        GOContent* GetContent() override { return nullptr; }
        GOResourceManager* GetResourceManager() override { return nullptr; }
        void Process(GOVisitor*) override {}
    } container;
    struct Row {
        const char* name;
        const GOObjectKindSet& kinds;
        uint32_t w0, w1, w2;
    };
    const Row rows[] = {
        {"content", content.GetKindSet(), 0x11, 0, 0},
        {"content object", element.GetKindSet(), 0x801, 0, 0},
        {"mark", mark.GetKindSet(), 0x8801, 0, 0},
        {"unknown", unknown.GetKindSet(), 0x801, 0x400000, 0},
        {"container", container.GetKindSet(), 0x8, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.kinds.GetWord(0), row.w0) << row.name;
        EXPECT_EQ(row.kinds.GetWord(1), row.w1) << row.name;
        EXPECT_EQ(row.kinds.GetWord(2), row.w2) << row.name;
    }
    EXPECT_EQ(GOObjectKindSet(GOObjectKind::kForm).GetWord(0), 0x8000000u);
    EXPECT_EQ(GOObjectKindSet(GOObjectKind::kClippingGroup).GetWord(1), 0x10000u);
    EXPECT_EQ(GOObjectKindSet(GOObjectKind::kTextClippingGroup).GetWord(1), 0x20000u);
    EXPECT_EQ(GOObjectKindSet(GOObjectKind::kPatternColorSpace).GetWord(2), 0x80u);
    EXPECT_EQ(GOObjectKindSet(GOObjectKind::kSoftMaskContent).GetWord(0), 0x200u);
    EXPECT_EQ(GOObjectKindSet(GOObjectKind::kElement).GetWord(0) | element.GetKindSet().GetWord(0), 0x20801u);
    EXPECT_EQ(&content.GetKindSet(), &TestContent().GetKindSet());
}

TEST(GOSelectableTest, OperationsTable) {
    struct Case {
        const char* name;
        std::vector<int> pushes;  // bottom first
        std::function<void(GOSelectable&)> op;
        std::vector<int> top;  // top first
    };
    const std::vector<Case> cases = {
        {"push", {1, 0}, [](GOSelectable&) {}, {0, 1}},
        {"and 1 1", {1, 1}, [](GOSelectable& s) { s.And(); }, {1, 0}},
        {"and 1 0", {1, 0}, [](GOSelectable& s) { s.And(); }, {0, 0}},
        {"or 1 0", {0, 1, 0}, [](GOSelectable& s) { s.Or(); }, {1, 0}},
        {"xor 1 1", {1, 1}, [](GOSelectable& s) { s.Xor(); }, {0, 0}},
        {"xor keeps below", {1, 0, 1}, [](GOSelectable& s) { s.Xor(); }, {1, 1}},
        {"invert", {1, 0}, [](GOSelectable& s) { s.Invert(); }, {1, 1}},
        {"pop", {1, 0}, [](GOSelectable& s) { s.Pop(); }, {1, 0}},
        {"dup", {0, 1}, [](GOSelectable& s) { s.Dup(); }, {1, 1, 0}},
        // Top first 1, 0, 0 rolled by one towards the top: 0, 0, 1.
        {"roll 3 1", {0, 0, 1}, [](GOSelectable& s) { s.Roll(3, 1); }, {0, 0, 1}},
        {"roll 3 2", {0, 0, 1}, [](GOSelectable& s) { s.Roll(3, 2); }, {0, 1, 0}},
        {"roll 3 3", {0, 0, 1}, [](GOSelectable& s) { s.Roll(3, 3); }, {1, 0, 0}},
        {"roll 3 1 keeps higher bits", {1, 0, 0, 1}, [](GOSelectable& s) { s.Roll(3, 1); }, {0, 0, 1, 1}},
        {"clear", {1, 1}, [](GOSelectable& s) { s.ClearSelection(); }, {0, 0}},
    };
    for (const Case& c : cases) {
        Selectable s;
        for (int bit : c.pushes) s.Push(bit);
        c.op(s);
        EXPECT_EQ(Top(s, static_cast<int>(c.top.size())), c.top) << c.name;
    }
    Selectable high;
    high.Push(1);
    for (int i = 0; i < 31; ++i) high.Push(0);
    EXPECT_LT(high.GetSelectionBits(), 0);
    high.Pop();
    EXPECT_LT(high.GetSelectionBits(), 0) << "bit 31 repeats";
    Selectable copy;
    copy.CopySelection(high);
    EXPECT_EQ(copy.GetSelectionBits(), high.GetSelectionBits());
    EXPECT_FALSE(copy.IsSelected());
}

TEST(GOSelectableTest, UserFlags) {
    Probe p(0);
    p.SetFlags(0x5);
    p.SetFlags(0x10);
    p.ClearFlags(0x4);
    EXPECT_EQ(p.GetFlags(), 0x11);
    GOUnknownObject u;
    u.SetFlags(3);
    u.Push(1);
    u.SetCompatibilityLevel(2);
    std::unique_ptr<GOObject> copy(u.Clone(nullptr));
    auto* c = static_cast<GOUnknownObject*>(copy.get());
    EXPECT_EQ(c->GetFlags(), 3);
    EXPECT_TRUE(c->IsSelected());
    EXPECT_EQ(c->GetCompatibilityLevel(), 2);
    EXPECT_EQ(c->GetMarkedContentState(), u.GetMarkedContentState());
    EXPECT_EQ(c->GetParent(), nullptr);
}

TEST(GOContentListTest, EditsKeepParentsOrderAndLiveIterators) {
    TestContent content;
    std::vector<std::unique_ptr<Probe>> made;
    std::vector<Probe*> p;
    for (int i = 0; i < 5; ++i) {
        made.push_back(std::make_unique<Probe>(i));
        p.push_back(made.back().get());
    }
    for (int i = 0; i < 3; ++i) content.Append(std::move(made[i]));
    content.Insert(p[1], std::move(made[3]), false);  // 0 1 3 2
    content.Insert(p[1], std::move(made[4]), true);   // 0 4 1 3 2
    auto order = [&] {
        std::vector<int> ids;
        for (int i = 0; i < content.GetCount(); ++i)
            ids.push_back(static_cast<Probe*>(content.GetObject(i))->id);
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<int>{0, 4, 1, 3, 2}));
    for (Probe* probe : p) EXPECT_EQ(probe->GetParent(), &content);

    EXPECT_EQ(content.GetCurrentIndex(), -1);
    EXPECT_EQ(content.GetCurrentObject(), nullptr);
    {
        GOContentIterator it(content, GOContentIterator::kAtFirst);
        it.Next();
        it.Next();  // on p[1], index 2
        EXPECT_EQ(content.GetCurrentIndex(), 2);
        EXPECT_EQ(content.GetCurrentObject(), p[1]);
        content.InsertAt(0, std::make_unique<Probe>(9));
        EXPECT_EQ(content.GetCurrentIndex(), 3) << "the iterator stays on its object";
        EXPECT_EQ(content.IndexOf(p[1]), 3);
        std::unique_ptr<GOContentObject> removed = content.Remove(p[1]);
        EXPECT_EQ(removed->GetParent(), nullptr);
        removed.reset();
        EXPECT_EQ(content.GetCurrentIndex(), -1) << "beside a removed object";
        ASSERT_TRUE(it.Next());
        EXPECT_EQ(it.Get(), p[3]) << "the walk goes on with the next object";
        std::unique_ptr<GOContentObject> old = content.Replace(p[3], std::make_unique<Probe>(7));
        EXPECT_EQ(old.get(), p[3]);
        EXPECT_EQ(old->GetParent(), nullptr);
        old.reset();
        EXPECT_EQ(static_cast<Probe*>(content.GetCurrentObject())->id, 7);
        GOContentIterator past(content, GOContentIterator::kPastLast);
        EXPECT_EQ(content.GetCurrentIndex(), -1) << "the newest iterator stands past the end";
    }
    EXPECT_EQ(order(), (std::vector<int>{9, 0, 4, 7, 2}));
    content.DeleteAt(0);
    content.Delete(p[2]);
    EXPECT_EQ(order(), (std::vector<int>{0, 4, 7}));
    EXPECT_EQ(content.IndexOf(p[2]), -1);
}

TEST(GOContentListTest, ProcessSurvivesEditsDuringTheWalk) {
    std::vector<int> log;
    TestContent content;
    for (int i = 0; i < 4; ++i) content.Append(std::make_unique<Probe>(i, &log));
    // Visiting 1 deletes 1 itself and inserts 8 at the front.
    static_cast<Probe*>(content.GetObject(1))->onVisit = [&](Probe* self) {
        content.InsertAt(0, std::make_unique<Probe>(8, &log));
        content.Delete(self);
    };
    Visitor v;
    content.Process(&v, false);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
    log.clear();
    content.Process(&v, true);
    EXPECT_EQ(log, (std::vector<int>{3, 2, 0, 8}));
}

TEST(GOContentListTest, TrackingCopiesAndCounter) {
    TestContent content;
    content.DisableChangeTracking();
    for (int i = 0; i < 3; ++i) content.Append(std::make_unique<Probe>(i));
    content.SetHalftoneOrigin(1, 2);
    content.EnableChangeTracking();
    EXPECT_FALSE(content.IsModified()) << "filled with tracking off";
    content.GetObject(0)->NotifyChanged();
    EXPECT_TRUE(content.IsModified());
    EXPECT_EQ(content.NextTextObjectNumber(), 1u);
    content.AddParseWarning(3);
    content.AddParseWarning(3);
    EXPECT_EQ(content.GetParseWarnings().GetCount(), 1);

    std::unique_ptr<GOObject> copyObject(content.Clone(nullptr));
    auto* copy = static_cast<TestContent*>(copyObject.get());
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_TRUE(copy->IsModified()) << "a copy keeps the source's modified flag";
    EXPECT_EQ(copy->GetContainer(), nullptr);
    EXPECT_EQ(copy->GetParseWarnings().GetCount(), 0);
    EXPECT_EQ(copy->NextTextObjectNumber(), 2u) << "the copy continues the counter";
    double x = 0, y = 0;
    EXPECT_TRUE(copy->GetHalftoneOrigin(x, y));
    EXPECT_EQ(x, 1);
    copy->ClearModified();
    copy->ClearHalftoneOrigin();
    EXPECT_FALSE(copy->GetHalftoneOrigin(x, y));
    EXPECT_TRUE(copy->IsModified());

    // A failing clone leaves nothing behind.
    static_cast<Probe*>(content.GetObject(2))->failClone = true;
    EXPECT_THROW(TestContent(content, nullptr), GException);
}

TEST(GOContentListTest, TextObjectCounterWrapsToOne) {
    struct Numbered : TestContent {
        void Near(uint32_t next) { textObjectCounter = next; }
    } content;
    EXPECT_EQ(content.NextTextObjectNumber(), 1u);
    EXPECT_EQ(content.NextTextObjectNumber(), 2u);
    content.Near(4294967294u);
    const std::vector<uint32_t> expected = {4294967294u, 4294967295u, 1u, 2u};
    std::vector<uint32_t> got;
    for (size_t i = 0; i < expected.size(); ++i) got.push_back(content.NextTextObjectNumber());
    EXPECT_EQ(got, expected) << "after 4294967295 comes 1, never 0";
    std::unique_ptr<GOObject> copy(content.Clone(nullptr));
    EXPECT_EQ(static_cast<GOContent*>(copy.get())->NextTextObjectNumber(), 3u);
}

TEST(GOMarkedContentTest, ObjectsInOneSequenceShareOneState) {
    TestContent content;
    GRef<GOMarkedContentState> bdc = GMakeRef<GOMarkedContentState>();
    bdc->AppendProperty(new GOMarkedContentProperty(GBuffer("Span")));
    auto ownedA = std::make_unique<Probe>(0);
    auto ownedB = std::make_unique<Probe>(1);
    Probe* a = ownedA.get();
    Probe* b = ownedB.get();
    a->SetMarkedContentState(bdc);
    b->SetMarkedContentState(bdc);
    content.DisableChangeTracking();
    content.Append(std::move(ownedA));
    content.Append(std::move(ownedB));
    content.EnableChangeTracking();
    EXPECT_EQ(a->GetMarkedContentState(), b->GetMarkedContentState());

    GOMarkedContentProperties changed;
    changed.Append(GMakeRef<GOMarkedContentProperty>(GBuffer("Artifact")));
    a->SetMarkedContentProperties(changed);
    EXPECT_EQ(changed.GetCount(), 0) << "taken over";
    EXPECT_NE(a->GetMarkedContentState(), b->GetMarkedContentState()) << "copy on write";
    ASSERT_EQ(b->GetMarkedContentProperties().GetCount(), 1);
    EXPECT_EQ(b->GetMarkedContentProperties()[0]->GetTag(), GBuffer("Span"));
    EXPECT_EQ(a->GetMarkedContentProperties()[0]->GetTag(), GBuffer("Artifact"));
    EXPECT_TRUE(content.IsModified());

    // An unshared state is changed in place.
    GRef<GOMarkedContentState> own = a->GetMarkedContentState();
    own = nullptr;
    GOMarkedContentState* before = a->GetMarkedContentState().Get();
    GOMarkedContentProperties again;
    again.Append(GMakeRef<GOMarkedContentProperty>(GBuffer("X")));
    a->SetMarkedContentProperties(again);
    EXPECT_EQ(a->GetMarkedContentState().Get(), before);
}

class GOMarkedContentDocTest : public PdfDocTest {
protected:
    GOMarkedContentDocTest() : PdfDocTest("gomarked") {}
};

TEST_F(GOMarkedContentDocTest, PropertiesAndMarks) {
    GADoc doc;
    doc.Open();
    GAObject made = GADict(doc, kGADirect);
    GADict(made).Put(GName("MCID"), GANumber(doc, kGADirect, 3));
    made.SetStorage(kGAInline, doc);
    const GADict inlineDict(made);
    GADict docDict(doc, kGAIndirect);
    docDict.Put(GName("MCID"), GANumber(doc, kGADirect, 3));

    GOMarkedContentProperty withInline(GBuffer("Span"), inlineDict);
    GOMarkedContentProperty withResource(GBuffer("Span"), docDict);
    GOMarkedContentProperty plain(GBuffer("Span"));
    EXPECT_TRUE(withInline.HasProperties());
    EXPECT_EQ(withInline.GetResource(), nullptr);
    EXPECT_TRUE(withInline.GetPropertyList().IsSame(inlineDict));
    ASSERT_NE(withResource.GetResource(), nullptr);
    EXPECT_TRUE(withResource.GetPropertyList().IsSame(docDict));
    EXPECT_FALSE(plain.HasProperties());
    EXPECT_FALSE(withInline.IsEqual(withResource)) << "inline against resource, same tag";
    EXPECT_TRUE(plain.IsEqual(GOMarkedContentProperty(GBuffer("Span"))));
    EXPECT_FALSE(plain.IsEqual(GOMarkedContentProperty(GBuffer("P"))));

    GOMark bmc(GBuffer("Artifact"), 1);
    EXPECT_FALSE(bmc.HasProperties());
    EXPECT_NE(bmc.IsSequence(), 0);
    GOMark dp(GBuffer("Tag"), inlineDict, 0);
    EXPECT_TRUE(dp.HasProperties());
    EXPECT_TRUE(dp.GetPropertyList().IsSame(inlineDict));
    EXPECT_EQ(dp.GetResource(), nullptr);
    dp.SetPropertyList(GANumber(doc, kGADirect, 1));
    EXPECT_FALSE(dp.HasProperties()) << "a number clears the properties";
    EXPECT_EQ(dp.GetPropertyList().IsValid(), false);

    TestContent content;
    content.Append(std::make_unique<GOMark>(GBuffer("Tag"), docDict, 0));
    content.Append(std::make_unique<GOUnknownObject>());
    Visitor v;
    v.fail = true;
    content.Process(&v, false);
    EXPECT_EQ(v.marks.size(), 1u);
    EXPECT_EQ(v.unknown, 1);
    EXPECT_EQ(v.handler.handled, 2) << "the visitor's failures go to its handler";
    std::unique_ptr<GOObject> copy(content.GetObject(0)->Clone(nullptr));
    EXPECT_TRUE(static_cast<GOMark*>(copy.get())->GetPropertyList().IsSame(docDict));
    doc.Close();
}

TEST(GOContainerTest, NestedUsageComesFromForms) {
    struct Form;
    struct Box : GOContainer {
        TestContent content;
        GOContent* GetContent() override { return &content; }
        GOResourceManager* GetResourceManager() override { return nullptr; }
        void Process(GOVisitor*) override {}
        void Unknown() { SetUsageKnown(false); }
    };
    struct Form : GOContentObject {
        Box box;
        const GOObjectKindSet& GetKindSet() const override {
            static const GOObjectKindSet kinds =
                GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kForm);
            return kinds;
        }
        GOContainer* GetNestedContainer() override { return &box; }
        GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
        void Accept(GOVisitor*) override {}
    };
    Box page;
    auto ownedOuter = std::make_unique<Form>();
    auto ownedInner = std::make_unique<Form>();
    Form* outer = ownedOuter.get();
    Form* inner = ownedInner.get();
    outer->box.SetParameterUsage(0x1, 0, 0x10);
    outer->box.SetNestedSetParameters(0x100);
    outer->box.Unknown();
    inner->box.SetParameterUsage(0x102, 0, 0x20);
    outer->box.content.Append(std::move(ownedInner));
    page.content.Append(std::move(ownedOuter));
    page.SetParameterUsage(0x4, 0, 0);
    page.ComputeParameterUsage();
    EXPECT_EQ(outer->box.GetNestedUsedParameters(), 0x102u);
    EXPECT_EQ(page.GetUsedParameters(), 0x4u);
    EXPECT_EQ(page.GetNestedUsedParameters(), 0x3u) << "the form's own set 0x100 is masked out";
    EXPECT_EQ(page.GetNestedOtherParameters(), 0x30u);
    EXPECT_TRUE(outer->box.IsUsageKnown());
}

TEST(GQuadTest, RectangleQuadAndBounds) {
    const GQuad quad(GRect{1, 2, 5, 7});
    EXPECT_EQ(quad.closed, 1);
    EXPECT_EQ(quad.points[1].x, 5);
    EXPECT_EQ(quad.points[1].y, 2);
    EXPECT_EQ(quad.points[3].x, 1);
    EXPECT_EQ(quad.points[3].y, 7);
    EXPECT_EQ(quad.GetBounds(), (GRect{1, 2, 5, 7}));
}
