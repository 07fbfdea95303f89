#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GPathBuffer.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOException.h"
#include "pdf/content/GOMarkedContent.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOPathBase.h"
#include "pdf/content/GOTextBase.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/processing/GOProcessOnceContent.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

// Notes every operation GOVDefault forwards through, then forwards on.
class Recorder : public GOVDefault {
public:
    using GOVDefault::EndVisit;
    using GOVDefault::Visit;
    void Visit(GOClipPath& o) override {
        Note("ClipPath", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOPath& o) override {
        Note("Path", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOSubPath& o) override {
        Note("SubPath", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOClippingGroup& o) override {
        Note("ClippingGroup", [&] { GOVDefault::Visit(o); });
    }
    void EndVisit(GOClippingGroup& o) override {
        Note("EndClippingGroup", [&] { GOVDefault::EndVisit(o); });
    }
    void Visit(GOUnknownObject& o) override {
        Note("Unknown", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOForm& o) override {
        Note("Form", [&] { GOVDefault::Visit(o); });
    }
    void EndVisit(GOForm& o) override {
        Note("EndForm", [&] { GOVDefault::EndVisit(o); });
    }
    void Visit(GOFormResource& o) override {
        Note("FormResource", [&] { GOVDefault::Visit(o); });
        if (replaceForms) {
            GRef<GOResource> copy = strategy.CloneResource(&o);
            strategy.ResourceReplaced(&o, copy.Get(), false);
            replacements.push_back(copy);
        }
    }
    void Visit(GOResource& o) override {
        Note("Resource", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOClippingObject& o) override {
        Note("ClippingObject", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOContentObject& o) override {
        Note("ContentObject", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOPathBase& o) override {
        Note("PathBase", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOTextBase& o) override {
        Note("TextBase", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOElement& o) override {
        Note("Element", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOObject& o) override {
        Note("Object", [&] { GOVDefault::Visit(o); });
    }
    void Visit(GOMarkable& o) override {
        Note("Markable", [&] { GOVDefault::Visit(o); });
    }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }

    template <class F>
    void Note(const char* name, F&& next) {
        log.emplace_back(name);
        if (throwAt == name) throw GException(5);
        next();
    }

    std::vector<std::string> log;
    std::string throwAt;
    bool replaceForms = false;
    std::vector<GRef<GOResource>> replacements;
    GOProcessingStrategyDefault strategy;
    GODefaultExHandler handler;
};

class GOVDefaultTest : public PdfDocumentTest {
protected:
    GOVDefaultTest() : PdfDocumentTest("vandrel-visitors") {}
    GRef<GOClipPath> Clip() {
        GPathBuffer path;
        path.AppendRect(GRect{0, 0, 10, 10});
        return GMakeRef<GOClipPath>(path);
    }
};

TEST_F(GOVDefaultTest, TheForwardingChains) {
    using Log = std::vector<std::string>;
    Recorder recorder;
    GRef<GOClipPath> clip = Clip();
    recorder.Visit(*clip);
    EXPECT_EQ(recorder.log,
              (Log{"ClipPath", "PathBase", "ClippingObject", "ContentObject", "Object", "Markable"}));

    recorder.log.clear();
    GOPath path;
    recorder.Visit(path);
    EXPECT_EQ(recorder.log, (Log{"Path", "PathBase", "Element", "ContentObject", "Object", "Markable"}));

    recorder.log.clear();
    recorder.Visit(*clip->GetSubPath(0));
    EXPECT_EQ(recorder.log, (Log{"SubPath", "ContentObject", "Object", "Markable"}));

    recorder.log.clear();
    GOUnknownObject unknown;
    recorder.Visit(unknown);
    EXPECT_EQ(recorder.log, (Log{"Unknown", "ContentObject", "Object", "Markable"}));

    // A group: entry, each member through the strategy (which enters
    // subpaths only when asked), exit.
    recorder.log.clear();
    GRef<GOClippingGroup> group = GMakeRef<GOClippingGroup>();
    group->Add(clip.Get(), false);
    group->Accept(&recorder);
    EXPECT_EQ(recorder.log.front(), "ClippingGroup");
    EXPECT_EQ(recorder.log.back(), "EndClippingGroup");
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "SubPath"), 0);
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "ClipPath"), 1);
    // The same clip is entered once per strategy.
    recorder.log.clear();
    group->Accept(&recorder);
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "ClipPath"), 0);

    // A throwing visit goes to the handler and the walk goes on.
    Recorder throwing;
    throwing.throwAt = "ClippingGroup";
    GRef<GOClippingGroup> other = GMakeRef<GOClippingGroup>();
    other->Add(Clip().Get(), false);
    other->Accept(&throwing);
    EXPECT_EQ(throwing.handler.GetDroppedCount(), 1);
    EXPECT_EQ(throwing.log.back(), "EndClippingGroup");
}

TEST_F(GOVDefaultTest, TheDefaultStrategyEntersASharedResourceOnceAndCarriesItsReplacement) {
    GADoc& doc = document->GetGADoc();
    GAStream stream = contenttest::FormStream(doc);
    stream.SetStorage(kGAIndirect, doc);
    GRef<GOFormResource> resource = GOObjectFactory::GetInstance()->GetFormResource(stream);
    // A second wrapper of the same PDF object counts as the same resource.
    GRef<GOFormResource> twin = GMakeRef<GOFormResource>(stream);
    GOForm first(resource.Get());
    GOForm second(twin.Get());
    first.Push(1);
    second.Push(1);

    Recorder recorder;
    recorder.replaceForms = true;
    recorder.strategy.AddKinds(GOObjectKindSet(GOObjectKind::kFormResource));
    first.Accept(&recorder);
    second.Accept(&recorder);
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "FormResource"), 1);
    ASSERT_EQ(recorder.replacements.size(), 1u);
    // The replacement made once is what both forms now use; a form not
    // selected keeps its resource.
    ASSERT_NE(first.GetResource(), resource.Get());
    ASSERT_NE(second.GetResource(), twin.Get());
    EXPECT_TRUE(first.GetResource()->GetObject().IsEqual(second.GetResource()->GetObject()));
    EXPECT_TRUE(recorder.strategy.TestAndClearModified());
    GOForm third(resource.Get());
    third.Accept(&recorder);
    EXPECT_EQ(third.GetResource(), resource.Get());
    // Each form: its visit and its end, in that order.
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "EndForm"), 3);

    // A strategy without kinds enters nothing and forgets nothing it did not
    // enter; its copy starts its bookkeeping afresh.
    GOProcessingStrategyDefault copy(recorder.strategy);
    EXPECT_TRUE(copy.ShouldProcess(GOObjectKindSet(GOObjectKind::kFormResource)));
    EXPECT_FALSE(copy.ProcessResource(nullptr, &recorder));
    Recorder fresh;
    EXPECT_FALSE(fresh.strategy.ShouldProcess(GOObjectKindSet::All()));
}

TEST_F(GOVDefaultTest, AProcessOnceContentHandsEachObjectOnAndKeepsNone) {
    GRef<GOPage> page(new GOPage(document.get(), GRect{0, 0, 100, 100}));
    Recorder recorder;
    GOProcessOnceContent content(page.Get(), &recorder);
    const GOObjectKindSet pageKinds =
        GOObjectKindSet(GOObjectKind::kObject) | GOObjectKindSet(GOObjectKind::kContent) |
        GOObjectKindSet(GOObjectKind::kPageContent) | GOObjectKindSet(GOObjectKind::kProcessOnceContent);
    EXPECT_EQ(content.GetKindSet(), pageKinds);
    GOForm form(nullptr);
    EXPECT_EQ(GOProcessOnceContent(&form, &recorder).GetKindSet(),
              (pageKinds - GOObjectKindSet(GOObjectKind::kPageContent)) |
                  GOObjectKindSet(GOObjectKind::kFormContent));
    EXPECT_TRUE(GOProcessOnceContent(nullptr, &recorder).GetKindSet().IsEmpty());

    // Deleted after its visit, also when the visit throws past the object.
    struct Counted : GOUnknownObject {
        explicit Counted(int* alive) : alive(alive) { ++*alive; }
        ~Counted() override { --*alive; }
        void Accept(GOVisitor* visitor) override {
            GOUnknownObject::Accept(visitor);
            if (fail) throw GOException(7);
        }
        int* alive;
        bool fail = false;
    };
    int alive = 0;
    content.Append(std::make_unique<Counted>(&alive));
    content.Append(std::make_unique<Counted>(&alive));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(content.GetCount(), 0);
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "Unknown"), 2);
    auto failing = std::make_unique<Counted>(&alive);
    failing->fail = true;
    EXPECT_THROW(content.Append(std::move(failing)), GOException);
    EXPECT_EQ(alive, 0);
}

}  // namespace
