#include <gtest/gtest.h>

#include <memory>

#include "SimpleExceptionCode.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using contenttest::Name;
using resourcetest::CodeOf;

class GOResourceManagerTest : public PdfDocumentTest {
protected:
    GOResourceManagerTest() : PdfDocumentTest("vandrel-resources") {}
    GAArray CalGray() {
        GAArray array(Doc(), kGAIndirect);
        array.Append(Name(Doc(), "CalGray"));
        return array;
    }
};

TEST_F(GOResourceManagerTest, NamesAreNewOnceThenTheSame) {
    GOResourceManager manager(Doc());
    GRef<GOColorSpaceResource> a = GOObjectFactory::GetInstance()->GetColorSpace(CalGray());
    GRef<GOColorSpaceResource> b = GOObjectFactory::GetInstance()->GetColorSpace(CalGray());
    EXPECT_EQ(manager.GetName(a.Get()), GName("CS1"));
    EXPECT_EQ(manager.GetName(a.Get()), GName("CS1"));
    EXPECT_EQ(manager.GetName(b.Get()), GName("CS2"));
    EXPECT_TRUE(manager.IsModified());
    GRef<GOExtGStateResource> gs = manager.NewExtGState();
    EXPECT_EQ(manager.GetName(gs.Get()), GName("GS1"));
    // Lookups answer the named resources.
    EXPECT_EQ(manager.GetColorSpace(GName("CS2")).Get(), b.Get());
    EXPECT_EQ(manager.GetExtGState(GName("GS1")).Get(), gs.Get());
    // Device names give the document's device spaces, named or not.
    EXPECT_EQ(manager.GetColorSpace(GName("DeviceRGB")).Get(),
              GOObjectFactory::GetInstance()->GetColorSpace(Name(Doc(), "DeviceRGB")).Get());
}

TEST_F(GOResourceManagerTest, UnusedNamesArePruned) {
    GOResourceManager manager(Doc());
    GRef<GOColorSpaceResource> a = GOObjectFactory::GetInstance()->GetColorSpace(CalGray());
    GRef<GOColorSpaceResource> b = GOObjectFactory::GetInstance()->GetColorSpace(CalGray());
    manager.GetName(a.Get());
    manager.GetName(b.Get());
    manager.BeginUsageTracking();
    manager.GetColorSpace(GName("CS2"));
    manager.SetKeepAll(true);
    manager.RemoveUnusedResources();
    GADict spaces(manager.GetResourcesDict().Get(GName("ColorSpace")));
    EXPECT_EQ(spaces.GetCount(), 2);
    manager.SetKeepAll(false);
    manager.RemoveUnusedResources();
    EXPECT_FALSE(spaces.Has(GName("CS1")));
    EXPECT_TRUE(spaces.Has(GName("CS2")));
}

TEST_F(GOResourceManagerTest, MissingNamesFailByCategory) {
    GADict resources(Doc(), kGADirect);
    GOResourceManager manager(resources);
    using M = GOResourceManager;
    for (int32_t category = 0; category < M::kCategoryCount; ++category) {
        EXPECT_EQ(CodeOf([&] { manager.GetEntry(M::Category(category), GName("Missing")); }),
                  1111000 + category);
    }
    EXPECT_EQ(CodeOf([&] { manager.GetColorSpace(GName("Missing")); }), 1111001);
    EXPECT_EQ(CodeOf([&] { manager.GetExtGState(GName("Missing")); }), 1111000);
    EXPECT_EQ(CodeOf([&] { manager.GetProperties(GName("Missing")); }), 1111004);
    // An inherited entry is found.
    GADict parentResources(Doc(), kGADirect);
    GADict spaces(Doc(), kGADirect);
    spaces.Put(GName("Inherited"), CalGray());
    parentResources.Put(GName("ColorSpace"), spaces);
    manager.SetParent(std::make_unique<GOResourceManager>(parentResources));
    EXPECT_EQ(manager.GetColorSpace(GName("Inherited"))->GetFamily(), GOColorSpaceResource::kCalGray);
}

TEST_F(GOResourceManagerTest, AddResourcesFromSharesTheSevenCategories) {
    using M = GOResourceManager;
    GADict other(Doc(), kGADirect);
    GAObject values[M::kCategoryCount];
    for (int32_t category = 0; category < M::kCategoryCount; ++category) {
        GADict group(Doc(), kGADirect);
        values[category] = GADict(Doc(), kGAIndirect);
        group.Put(GName("R"), values[category]);
        other.Put(M::CategoryKey(M::Category(category)), group);
    }
    GADict unrelated(Doc(), kGADirect);
    unrelated.Put(GName("R"), CalGray());
    other.Put(GName("ProcSet"), unrelated);
    // A name already here stays.
    GADict resources(Doc(), kGADirect);
    GADict mine(Doc(), kGADirect);
    const GAArray kept = CalGray();
    mine.Put(GName("R"), kept);
    resources.Put(GName("Shading"), mine);
    GOResourceManager manager(resources);
    manager.AddResourcesFrom(other);
    for (int32_t category = 0; category < M::kCategoryCount; ++category) {
        const GAObject value = manager.Lookup(M::CategoryKey(M::Category(category)), GName("R"));
        const GAObject expected = category == M::kShading ? GAObject(kept) : values[category];
        EXPECT_TRUE(GAObjectKey(value) == GAObjectKey(expected)) << category;
    }
    EXPECT_FALSE(resources.Has(GName("ProcSet")));
}

// Inherited Resources serve other pages: a manager without a dictionary of
// its own names what it inherits without making one, and a change works on a
// copy. So does a change of a dictionary marked as possibly shared (an
// indirect one, or one with an indirect category); a direct one of the
// manager's own changes in place.
TEST_F(GOResourceManagerTest, InheritedAndSharedDictionariesAreCopiedForAChange) {
    GRef<GOColorSpaceResource> inherited = GOObjectFactory::GetInstance()->GetColorSpace(CalGray());
    GRef<GOColorSpaceResource> added = GOObjectFactory::GetInstance()->GetColorSpace(CalGray());
    auto resourcesWith = [&](GAObjectStorage storage, GAObjectStorage groupStorage) {
        GADict resources(Doc(), storage);
        GADict spaces(Doc(), groupStorage);
        spaces.Put(GName("Kept"), inherited->GetObject());
        resources.Put(GName("ColorSpace"), spaces);
        return resources;
    };
    auto names = [](const GADict& resources) {
        return GADict(resources.Get(GName("ColorSpace"))).GetCount();
    };

    // Inherited.
    const GADict above = resourcesWith(kGADirect, kGADirect);
    GOResourceManager page(Doc());
    page.SetParent(std::make_unique<GOResourceManager>(above));
    EXPECT_TRUE(page.GetVisibleResourcesDict().IsSame(above));
    EXPECT_EQ(page.GetName(inherited.Get()), GName("Kept"));
    EXPECT_FALSE(page.HasResourcesDict());
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(page.GetName(added.Get()), GName("CS1"));
    ASSERT_TRUE(page.HasResourcesDict());
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(names(page.GetResourcesDict()), 2);
    EXPECT_EQ(names(above), 1);
    // A form's manager without Resources, under the page's, sees the page's copy.
    GOResourceManager form(Doc());
    form.SetBorrowedParent(&page);
    EXPECT_EQ(form.GetName(added.Get()), GName("CS1"));
    EXPECT_FALSE(form.HasResourcesDict());

    const struct {
        const char* name;
        GAObjectStorage storage;
        GAObjectStorage groupStorage;
        bool copied;
    } cases[] = {
        {"direct", kGADirect, kGADirect, false},
        {"indirect", kGAIndirect, kGADirect, true},
        {"indirect category", kGADirect, kGAIndirect, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GADict own = resourcesWith(c.storage, c.groupStorage);
        GOResourceManager manager(own);
        manager.SetCopyOnChange(true);
        EXPECT_EQ(manager.GetName(inherited.Get()), GName("Kept"));
        EXPECT_FALSE(manager.IsModified());
        EXPECT_EQ(manager.GetName(added.Get()), GName("CS1"));
        EXPECT_EQ(manager.GetResourcesDict().IsSame(own), !c.copied);
        EXPECT_TRUE(manager.IsModified());
        EXPECT_EQ(names(manager.GetResourcesDict()), 2);
        EXPECT_EQ(names(own), c.copied ? 1 : 2);
        // Removing a name that is not there copies nothing.
        GOResourceManager untouched(resourcesWith(c.storage, c.groupStorage));
        untouched.SetCopyOnChange(true);
        untouched.SetDefaultColorSpace(GName("DefaultRGB"), nullptr);
        EXPECT_FALSE(untouched.IsModified());
    }
}

// A direct space named as a Default space of shared Resources: the Default
// entry leaves the private copy, and the space, still bound in the shared
// dictionary, is named anew in the copy, as a copy of its own, once.
TEST_F(GOResourceManagerTest, DirectSpaceOfSharedResourcesIsNamedAsACopy) {
    for (const GAObjectStorage storage : {kGAIndirect, kGADirect}) {
        SCOPED_TRACE(storage == kGAIndirect ? "indirect" : "direct");
        GADict resources(Doc(), storage);
        GADict spaces(Doc(), kGADirect);
        GAArray cal(Doc(), kGADirect);
        cal.Append(Name(Doc(), "CalRGB"));
        cal.Append(GADict(Doc(), kGADirect));
        spaces.Put(GName("DefaultRGB"), cal);
        resources.Put(GName("ColorSpace"), spaces);
        GOResourceManager manager(resources);
        manager.SetCopyOnChange(true);
        GRef<GOColorSpaceResource> space = manager.GetDefaultRGB();
        ASSERT_TRUE(space);
        manager.SetDefaultColorSpace(GName("DefaultRGB"), nullptr);
        EXPECT_EQ(manager.GetName(space.Get()), GName("CS1"));
        EXPECT_EQ(manager.GetName(space.Get()), GName("CS1"));
        const GADict own(manager.GetResourcesDict().Get(GName("ColorSpace")));
        EXPECT_EQ(own.GetCount(), 1);
        EXPECT_TRUE(own.Get(GName("CS1")).IsEqual(cal));
        // Shared Resources keep their entry.
        EXPECT_EQ(GADict(resources.Get(GName("ColorSpace"))).Has(GName("DefaultRGB")),
                  storage == kGAIndirect);
    }
}

}  // namespace
