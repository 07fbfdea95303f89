#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/QpdfJson.h"

namespace {

using contenttest::Name;

// An element that paints with one resource.
class ResourceElement : public GOElement {
public:
    ResourceElement(const GOGraphicState& state, GOResource* resource)
        : GOElement(state), resource(resource) {}
    ResourceElement(const ResourceElement& other, GOCloneStrategy* strategy)
        : GOElement(other, strategy),
          resource(strategy != nullptr ? strategy->MapResource(other.resource.Get()) : other.resource.Get()) {
    }
    GOObject* Clone(GOCloneStrategy* strategy) override { return new ResourceElement(*this, strategy); }
    void Accept(GOVisitor*) override {}
    void GetBounds(GRect& out, int32_t) const override { out = GRect{0, 0, 1, 1}; }
    bool HitTest(const GQuad&) const override { return false; }

    GRef<GOResource> resource;
};

class Content : public GOContent {
public:
    GOObject* Clone(GOCloneStrategy* strategy) override { return new Content(*this, strategy); }
    void Accept(GOVisitor*) override {}
    Content() = default;
    Content(const Content& source, GOCloneStrategy* strategy) : GOContent(source, strategy) {}
};

class GOCloneStrategyTest : public PdfDocTest {
protected:
    GOCloneStrategyTest() : PdfDocTest("vandrel-clone") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        source = std::make_unique<GODocument>();
        target = std::make_unique<GODocument>();
    }
    void TearDown() override {
        source.reset();
        target.reset();
        PdfDocTest::TearDown();
    }

    // An indirect ExtGState of doc with the fill alpha.
    GRef<GOExtGStateResource> ExtGState(GODocument& owner, double alpha) {
        GADoc& doc = owner.GetGADoc();
        GADict dict(doc, kGAIndirect);
        dict.Put(GName("Type"), Name(doc, "ExtGState"));
        dict.Put(GName("ca"), GANumber(doc, kGADirect, alpha));
        return GOObjectFactory::GetInstance()->GetExtGState(dict);
    }

    // Saves owner with one page whose ExtGState resources are the named
    // resources' objects; the qpdf listing of them.
    std::string SaveWith(GODocument& owner, const std::vector<std::pair<const char*, GOResource*>>& named,
                         const char* file) {
        owner.InsertNewPage(0, GRect{0, 0, 100, 100});
        GRef<GOPage> page = owner.GetPage(0);
        GADoc& doc = owner.GetGADoc();
        GADict resources(page->GetDict().Get(GName("Resources")));
        GADict states(doc, kGADirect);
        for (const auto& [name, resource] : named) states.Put(GName(name), resource->GetObject());
        resources.Put(GName("ExtGState"), states);
        const std::string path = folder.Native(file);
        doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return qpdfjson::ExtGStates(path, folder.Native(""));
    }

    // Two elements of content sharing one resource and one clip.
    void TwoElements(Content& content, GOResource* resource) {
        GOGraphicState state;
        GPathBuffer path;
        path.AppendRect(GRect{0, 0, 10, 10});
        state.AddClip(GMakeRef<GOClipPath>(path).Get());
        content.Append(std::make_unique<ResourceElement>(state, resource));
        content.Append(std::make_unique<ResourceElement>(state, resource));
    }

    static const ResourceElement& At(const GOContent& content, int32_t index) {
        return static_cast<const ResourceElement&>(*content.GetObject(index));
    }

    std::unique_ptr<GODocument> source;
    std::unique_ptr<GODocument> target;
};

TEST_F(GOCloneStrategyTest, ShallowSharesEverything) {
    GRef<GOExtGStateResource> gs = ExtGState(*source, 0.5);
    Content content;
    TwoElements(content, gs.Get());
    GOCloneStrategyShallow shallow;
    std::unique_ptr<GOObject> copy(content.Clone(&shallow));
    const auto& clone = static_cast<const Content&>(*copy);
    ASSERT_EQ(clone.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(At(clone, i).resource.Get(), gs.Get());
        EXPECT_EQ(At(clone, i).GetClip(), At(content, i).GetClip());
        EXPECT_EQ(At(clone, i).GetTransparencyState(), At(content, i).GetTransparencyState());
    }
    content.ClearModified();
    EXPECT_EQ(shallow.CloneContent(&content), nullptr) << "not modified";
    content.SetModified();
    std::unique_ptr<GOContent> modified(shallow.CloneContent(&content));
    EXPECT_NE(modified, nullptr);
    // CloneObject without force keeps the object; with force the null
    // object stays as it is.
    GAObject object = gs->GetObject();
    EXPECT_FALSE(shallow.CloneObject(object, false));
    EXPECT_TRUE(object.IsSame(gs->GetObject()));
    GAObject null = GANull();
    EXPECT_TRUE(shallow.CloneObject(null, true));
    EXPECT_EQ(null.GetType(), kGANullType);
    GAObject loose = GADict(source->GetGADoc(), kGADirect);
    const GAObject before = loose;
    EXPECT_TRUE(shallow.CloneObject(loose, true));
    EXPECT_FALSE(loose.IsSame(before));
    // Saved: both names on the one object.
    const std::string saved = SaveWith(
        *source, {{"A", At(clone, 0).resource.Get()}, {"B", At(clone, 1).resource.Get()}}, "shallow.pdf");
    if (saved.empty()) TOOLTEST_ORACLE_UNAVAILABLE("qpdf or python3 missing");
    const int number = std::stoi(saved.substr(2));
    EXPECT_EQ(saved, "A " + std::to_string(number) + "\nB " + std::to_string(number) + "\nextgstates 1");
}

TEST_F(GOCloneStrategyTest, DeepResCopiesEachResourceOnce) {
    GRef<GOExtGStateResource> gs = ExtGState(*source, 0.5);
    Content content;
    TwoElements(content, gs.Get());
    GOCloneStrategyDeepRes deep(target->GetGADoc());
    std::unique_ptr<GOObject> copy(content.Clone(&deep));
    const auto& clone = static_cast<const Content&>(*copy);
    GOResource* first = At(clone, 0).resource.Get();
    EXPECT_NE(first, gs.Get());
    EXPECT_EQ(At(clone, 1).resource.Get(), first);
    EXPECT_TRUE(first->GetObject().GetDoc().IsSame(target->GetGADoc()));
    // The factory knows the copy under its object.
    EXPECT_EQ(GOObjectFactory::GetInstance()->GetResource(first->GetObject()).Get(), first);
    // Clips are copied for each element.
    EXPECT_NE(At(clone, 0).GetClip(), At(content, 0).GetClip());
    EXPECT_NE(At(clone, 0).GetClip(), At(clone, 1).GetClip());
    const std::string saved =
        SaveWith(*target, {{"A", first}, {"B", At(clone, 1).resource.Get()}}, "deep.pdf");
    if (saved.empty()) TOOLTEST_ORACLE_UNAVAILABLE("qpdf or python3 missing");
    const int number = std::stoi(saved.substr(2));
    EXPECT_EQ(saved, "A " + std::to_string(number) + "\nB " + std::to_string(number) + "\nextgstates 1");
}

TEST_F(GOCloneStrategyTest, MergeResReusesAnEqualResourceAndCopiesASharedClipOnce) {
    GRef<GOExtGStateResource> gs = ExtGState(*source, 0.5);
    GRef<GOExtGStateResource> other = ExtGState(*source, 0.25);
    GRef<GOExtGStateResource> existing = ExtGState(*target, 0.5);
    Content content;
    TwoElements(content, gs.Get());
    content.Append(std::make_unique<ResourceElement>(GOGraphicState(), other.Get()));
    GOCloneStrategyMergeRes merge(target->GetGADoc());
    std::unique_ptr<GOObject> copy(content.Clone(&merge));
    const auto& clone = static_cast<const Content&>(*copy);
    // The target's equal ExtGState serves both elements.
    EXPECT_EQ(At(clone, 0).resource.Get(), existing.Get());
    EXPECT_EQ(At(clone, 1).resource.Get(), existing.Get());
    // The one without an equal is copied.
    GOResource* copied = At(clone, 2).resource.Get();
    EXPECT_NE(copied, other.Get());
    EXPECT_TRUE(copied->GetObject().GetDoc().IsSame(target->GetGADoc()));
    // The shared clip is copied once and stays shared.
    EXPECT_NE(At(clone, 0).GetClip(), At(content, 0).GetClip());
    EXPECT_EQ(At(clone, 0).GetClip(), At(clone, 1).GetClip());
    // A resource of the target itself stays.
    EXPECT_EQ(merge.MapResource(existing.Get()), existing.Get());
    const std::string saved = SaveWith(
        *target, {{"A", At(clone, 0).resource.Get()}, {"B", At(clone, 1).resource.Get()}, {"C", copied}},
        "merge.pdf");
    if (saved.empty()) TOOLTEST_ORACLE_UNAVAILABLE("qpdf or python3 missing");
    // No new dictionary for the equal ExtGState: two in all.
    const int a = std::stoi(saved.substr(2));
    EXPECT_NE(saved.find("B " + std::to_string(a) + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("extgstates 2"), std::string::npos) << saved;
}

// The equality search indexes the target's resources on its first use; a
// resource kept again for a changed object leaves no stale entry behind.
TEST_F(GOCloneStrategyTest, MergeResSearchFollowsResourcesKeptAgainForChangedObjects) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GRef<GOExtGStateResource> half = ExtGState(*source, 0.5);
    GRef<GOExtGStateResource> quarter = ExtGState(*source, 0.25);
    GRef<GOExtGStateResource> kept = ExtGState(*target, 0.5);
    ASSERT_EQ(factory->FindEquivalentResource(half.Get(), target->GetGADoc()), kept.Get());
    // The target's object changes and a new resource is kept for it.
    GADict dict(kept->GetObject());
    dict.Put(GName("ca"), GANumber(target->GetGADoc(), kGADirect, 0.25));
    GRef<GOExtGStateResource> again = GMakeRef<GOExtGStateResource>(dict);
    factory->RegisterResource(again.Get());
    kept.Reset();
    EXPECT_EQ(factory->FindEquivalentResource(half.Get(), target->GetGADoc()), nullptr);
    EXPECT_EQ(factory->FindEquivalentResource(quarter.Get(), target->GetGADoc()), again.Get());
}

// A copy made by one merge is found by the next as the equal of another
// source's resource.
TEST_F(GOCloneStrategyTest, MergeResFindsTheCopiesOfEarlierMerges) {
    GODocument other;
    GRef<GOExtGStateResource> first = ExtGState(*source, 0.75);
    GRef<GOExtGStateResource> second = ExtGState(other, 0.75);
    GRef<GOExtGStateResource> kept = ExtGState(*target, 0.5);
    GOCloneStrategyMergeRes merge(target->GetGADoc());
    GRef<GOResource> copy(merge.MapResource(first.Get()));
    ASSERT_NE(copy.Get(), first.Get());
    GOCloneStrategyMergeRes again(target->GetGADoc());
    EXPECT_EQ(again.MapResource(second.Get()), copy.Get());
    // A change to the copy is seen by the search.
    GADict(copy->GetObject()).Put(GName("ca"), GANumber(target->GetGADoc(), kGADirect, 0.5));
    GOObjectFactory::GetInstance()->RegisterResource(copy.Get());
    GOCloneStrategyMergeRes third(target->GetGADoc());
    EXPECT_NE(third.MapResource(second.Get()), copy.Get());
}

TEST_F(GOCloneStrategyTest, ReplaceResSwapsReplacedObjects) {
    GRef<GOExtGStateResource> original = ExtGState(*source, 0.5);
    GRef<GOExtGStateResource> replacement = ExtGState(*source, 0.75);
    GRef<GOExtGStateResource> kept = ExtGState(*source, 0.1);
    GRef<GOColorSpaceResource> rgb =
        GOObjectFactory::GetInstance()->GetColorSpace(Name(source->GetGADoc(), "DeviceRGB"));
    ASSERT_TRUE(rgb->GetKindSet().Contains(GOObjectKind::kDeviceColorSpace));
    GACopiesMap replacements;
    replacements.Set(GAObjectKey(original->GetObject()), GAObjectKey(replacement->GetObject()));
    GOCloneStrategyReplaceRes replace(replacements, source->GetGADoc());
    EXPECT_EQ(replace.MapResource(original.Get()), replacement.Get());
    EXPECT_EQ(replace.MapResource(rgb.Get()), rgb.Get());
    // Another resource is copied and recorded as its own replacement.
    GRef<GOResource> copy(replace.MapResource(kept.Get()));
    EXPECT_NE(copy.Get(), kept.Get());
    EXPECT_EQ(replace.MapResource(kept.Get()), copy.Get());
    EXPECT_EQ(replace.MapResource(nullptr), nullptr);
    const std::string saved =
        SaveWith(*source, {{"A", replace.MapResource(original.Get())}, {"B", copy.Get()}, {"C", kept.Get()}},
                 "replace.pdf");
    if (saved.empty()) TOOLTEST_ORACLE_UNAVAILABLE("qpdf or python3 missing");
    // A, B and C: three distinct dictionaries.
    int a = 0, b = 0, c = 0;
    ASSERT_EQ(std::sscanf(saved.c_str(), "A %d\nB %d\nC %d", &a, &b, &c), 3) << saved;
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_NE(a, 0);
}

}  // namespace
