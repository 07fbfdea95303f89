#include <gtest/gtest.h>

#include "IndirectTestArray.h"
#include "ObjectBuilderTest.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectUtils.h"
#include "support/GATestDoc.h"

namespace {

class CloneStrategiesTest : public gatest::ObjectBuilderTest {};

TEST_F(CloneStrategiesTest, DecisionsFollowTheTable) {
    GAArray indirect = gatest::MakeIndirectArray(*doc, 7);
    GANumber direct = Number(1);
    GADeepCloneStrategy deep;
    GAShallowCloneStrategy shallow;
    GACloneKeepStrategy keep;
    keep.AddClonedKey(GName("Group"));
    GAPartialCloneStrategy partial;
    partial.ExcludeObject(direct);
    partial.ExcludeKey(GName("Resources"));
    GAReplacementMap map;
    map.Set(indirect.GetImp(), Number(9));
    GADeepCloneReplaceStrategy replace(map);
    struct Case {
        GACloneStrategy* strategy;
        int32_t element, direct, group, resources, other;
    } cases[] = {
        {&deep, 0, 0, 0, 0, 0},    {&shallow, 1, 1, 1, 1, 1}, {&keep, 1, 1, 0, 1, 1},
        {&partial, 0, 2, 0, 2, 0}, {&replace, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.strategy->DecideElement(indirect), c.element);
        EXPECT_EQ(c.strategy->DecideElement(direct), c.direct);
        EXPECT_EQ(c.strategy->DecideEntry(GName("Group"), Number(2)), c.group);
        EXPECT_EQ(c.strategy->DecideEntry(GName("Resources"), Number(2)), c.resources);
        EXPECT_EQ(c.strategy->DecideEntry(GName("Other"), indirect),
                  c.other == 0 && c.strategy == &replace ? 3 : c.other);
    }
    EXPECT_EQ(deep.ReplaceElement(direct).GetType(), kGANullType);
}

TEST_F(CloneStrategiesTest, CopiesLeaveOutAndReplaceAsDecided) {
    GADict form = Dict({{"Resources", Dict({{"Font", Number(1)}})}, {"BBox", Array({Number(0), Number(1)})}});
    GAPartialCloneStrategy partial;
    partial.ExcludeKey(GName("Resources"));
    GAObject copy(form);
    copy.Clone(partial, *doc);
    EXPECT_FALSE(copy.IsSame(form));
    EXPECT_FALSE(GADict(copy).Has(GName("Resources")));
    EXPECT_TRUE(GADict(copy).Get(GName("BBox")).IsEqual(form.Get(GName("BBox"))));
    EXPECT_FALSE(GADict(copy).Get(GName("BBox")).IsSame(form.Get(GName("BBox"))));
    EXPECT_TRUE(form.Has(GName("Resources")));

    // A direct replacement is copied afresh for every place.
    GAArray image = gatest::MakeIndirectArray(*doc, 3);
    GADict replacement = Dict({{"New", Number(1)}});
    GAReplacementMap map;
    map.Set(image.GetImp(), replacement);
    GADeepCloneReplaceStrategy replace(map);
    GAObject two(Array({image, Number(5), image}));
    two.Clone(replace, *doc);
    GAArray result(two);
    ASSERT_EQ(result.GetCount(), 3);
    EXPECT_TRUE(result.Get(0).IsEqual(replacement));
    EXPECT_FALSE(result.Get(0).IsSame(replacement));
    EXPECT_FALSE(result.Get(0).IsSame(result.Get(2)));
    EXPECT_EQ(GANumber(result.Get(1)).GetInt(), 5);
}

TEST_F(CloneStrategiesTest, RegistrationLookupAndForget) {
    GADeepCloneStrategy strategy;
    GADict root = Dict({});
    GADict copy = Dict({});
    GAObject found;
    EXPECT_FALSE(strategy.Lookup(root, found));
    // The first registration records even a direct source.
    strategy.Register(root, copy);
    ASSERT_TRUE(strategy.Lookup(root, found));
    EXPECT_TRUE(found.IsSame(copy));
    strategy.Forget(root);
    EXPECT_FALSE(strategy.Lookup(root, found));
    // Later direct sources are not recorded.
    GADict later = Dict({});
    strategy.Register(later, copy);
    EXPECT_FALSE(strategy.Lookup(later, found));
    strategy.TrackNextDirectObject();
    strategy.Register(later, copy);
    EXPECT_TRUE(strategy.Lookup(later, found));
}

TEST_F(CloneStrategiesTest, SubstituteCopiesOnlyWhatChangesAndReusesCopies) {
    GAArray oldImage = gatest::MakeIndirectArray(*doc, 11);
    GADict newImage = Dict({{"Width", Number(2)}});
    GACopiesMap registry;
    registry.Set(GAObjectKey(oldImage), GAObjectKey(newImage));
    GADict xobjects = Dict({{"Im1", oldImage}, {"Other", Number(1)}});
    GADict resources = Dict({{"XObject", xobjects}, {"ProcSet", Array({Number(3)})}});
    GArray<GAObject> held;
    GAObject result = GASubstitute(resources, registry, &held);
    ASSERT_FALSE(result.IsSame(resources));
    GADict changedXObjects = GADict(result).GetDict(GName("XObject"));
    EXPECT_TRUE(changedXObjects.Get(GName("Im1")).IsEqual(newImage));
    EXPECT_TRUE(GADict(result).Get(GName("ProcSet")).IsSame(resources.Get(GName("ProcSet"))) ||
                GADict(result).Get(GName("ProcSet")).IsEqual(resources.Get(GName("ProcSet"))));
    // The sources are unchanged and the copies are registered.
    EXPECT_TRUE(xobjects.Get(GName("Im1")).IsSame(oldImage));
    EXPECT_TRUE(registry.Find(GAObjectKey(xobjects)));
    // Another container of the same dictionary reuses its copy.
    GAArray holder = Array({xobjects});
    GAObject second = GASubstitute(holder, registry, &held);
    EXPECT_TRUE(GAArray(second).Get(0).GetImp() ==
                    GAObjectFromKey(*registry.Find(GAObjectKey(xobjects))).GetImp() ||
                GAArray(second).Get(0).IsEqual(changedXObjects));
    // Nothing to replace: the object itself.
    GADict untouched = Dict({{"A", Number(1)}});
    EXPECT_TRUE(GASubstitute(untouched, registry).IsSame(untouched));
    GACopiesMap empty;
    EXPECT_TRUE(GASubstitute(resources, empty).IsSame(resources));

    // A cycle of containers none of which is registered ends.
    GAArray self = Array({Number(1)});
    self.Append(self);
    EXPECT_TRUE(GASubstitute(self, registry).IsSame(self));
    self.RemoveAll();

    // A change at the bottom of a deep chain copies the chain without
    // recursion.
    GAArray root = Array({});
    GAArray at = root;
    for (int i = 1; i < 100000; ++i) {
        GAArray next = Array({});
        at.Append(next);
        at = next;
    }
    at.Append(oldImage);
    GAObject deep = GASubstitute(root, registry, &held);
    EXPECT_FALSE(deep.IsSame(root));
}

TEST_F(CloneStrategiesTest, ShallowReplaceSubstitutesThroughTheRegistry) {
    GAArray oldImage = gatest::MakeIndirectArray(*doc, 21);
    GADict newImage = Dict({{"Width", Number(4)}});
    GACopiesMap registry;
    GAShallowCloneReplaceStrategy strategy(registry);
    GADict resources = Dict({{"Im", oldImage}});
    // An empty registry substitutes nothing.
    EXPECT_EQ(strategy.DecideElement(resources), GACloneDecision::kShareIndirect);
    registry.Set(GAObjectKey(oldImage), GAObjectKey(newImage));
    EXPECT_EQ(strategy.DecideElement(Number(1)), GACloneDecision::kShareIndirect);
    ASSERT_EQ(strategy.DecideElement(resources), GACloneDecision::kReplace);
    GAObject replaced = strategy.ReplaceElement(resources);
    EXPECT_TRUE(GADict(replaced).Get(GName("Im")).IsEqual(newImage));
    EXPECT_TRUE(resources.Get(GName("Im")).IsSame(oldImage));
    EXPECT_EQ(&strategy.GetCopies(), &registry);

    // Copying a page through it puts the substitute in place.
    GAObject page(Dict({{"Resources", resources}, {"Rotate", Number(90)}}));
    page.Clone(strategy, *doc);
    EXPECT_TRUE(GADict(page).GetDict(GName("Resources")).Get(GName("Im")).IsEqual(newImage));
}

}  // namespace
