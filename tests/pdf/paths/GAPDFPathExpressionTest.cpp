#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <variant>

#include "pdf/paths/GAPDFPathExpression.h"

namespace {

using C = GAPDFPathComponent;

TEST(GAPDFPathExpression, EqualityFollowsKindsValuesAndOrder) {
    GAPDFPathExpression a{C("Root"), C("Pages"), C(int32_t{0})};
    GAPDFPathExpression b{C(GName("Root")), C("Pages"), C(int32_t{0})};
    GAPDFPathExpression reordered{C("Pages"), C("Root"), C(int32_t{0})};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, reordered);
    EXPECT_EQ(GAPDFPathExpression(), GAPDFPathExpression());
    EXPECT_NE(a, GAPDFPathExpression{});
    // Same number, other kind and alternative.
    EXPECT_NE(C(int32_t{4}), C(C::Types{4}));
    EXPECT_NE(C(C::AnyKey), C(C::AnyIndex));
    EXPECT_EQ(C(C::Types{C::kDict | C::kStream}).GetTypes(), 0xC0);
    EXPECT_THROW((void)C("Root").GetIndex(), std::bad_variant_access);
    EXPECT_THROW((void)C(int32_t{1}).GetKey(), std::bad_variant_access);
    EXPECT_EQ(C().GetKind(), C::None);
}

TEST(GAPDFPathExpression, GroupsAreCopiedDeep) {
    GAPDFPathExpression inner{C("Kids"), C(C::AnyIndex)};
    {
        C adopted(GMaybeOwned<GAPDFPathExpression>{inner});
        EXPECT_EQ(adopted.GetGroup(), &inner);
        C copy(adopted);
        EXPECT_NE(copy.GetGroup(), &inner);
        EXPECT_EQ(*copy.GetGroup(), inner);
        EXPECT_EQ(copy, adopted);
        C assigned;
        assigned = adopted;
        EXPECT_NE(assigned.GetGroup(), &inner);
        assigned = C("Root");
        EXPECT_EQ(assigned.GetGroup(), nullptr);
    }
    // Nothing deleted the borrowed group.
    EXPECT_EQ(inner.GetCount(), 2);

    auto made = std::make_unique<GAPDFPathExpression>(GAPDFPathExpression{C("A")});
    GAPDFPathExpression* heap = made.get();
    GMaybeOwned<GAPDFPathExpression> given(std::move(made));
    C owner(std::move(given));
    // The holder handed over no longer owns the group.
    EXPECT_FALSE(given.IsOwned());
    EXPECT_EQ(owner.GetGroup(), heap);

    GAPDFPathExpression withGroup{C("Root"), C(inner)};
    GAPDFPathExpression otherGroup{C("Root"), C(GAPDFPathExpression{C("Kids"), C(C::AnyKey)})};
    EXPECT_NE(withGroup, otherGroup);
    GAPDFPathExpression copied = withGroup;
    EXPECT_EQ(copied, withGroup);
}

TEST(GAPDFPathExpression, WildcardsAndRemoveLast) {
    EXPECT_FALSE((GAPDFPathExpression{C("Root"), C(int32_t{3})}).HasWildcards());
    EXPECT_FALSE((GAPDFPathExpression{C(C::Types{C::kDict})}).HasWildcards());
    for (C::Kind k : {C::AnyKey, C::AnyIndex, C::AnyStep, C::ZeroOrMore, C::OneOrMore, C::Optional, C::Or}) {
        EXPECT_TRUE((GAPDFPathExpression{C("Root"), C(k)}).HasWildcards()) << k;
    }
    EXPECT_TRUE((GAPDFPathExpression{C(GAPDFPathExpression{C("A"), C(C::AnyIndex)})}).HasWildcards());
    EXPECT_FALSE((GAPDFPathExpression{C(GAPDFPathExpression{C("A")})}).HasWildcards());

    GAPDFPathExpression path{C("Root")};
    path.RemoveLast();
    EXPECT_TRUE(path.IsEmpty());
    path.RemoveLast();
    EXPECT_TRUE(path.IsEmpty());
}

}  // namespace
