// Merging identical objects: the strict equivalence keyed by object
// identities, and which objects may take part at all.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "IndirectTestArray.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANativeMergeStrategies.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/GATestDoc.h"

namespace {

using gatest::BreakCycles;
using gatest::MakeIndirectArray;

// Objects under numbers, reached through bare references, the way a file's
// containers hold them.
class NumberedAccess : public GAMergeObjectAccess {
public:
    GAObject Ref(uint32_t number, const GAObject& object) {
        objects[number] = object;
        return GAObject(new GANativeIndirectReference(GAObjectID(number, 0)));
    }
    GAObject Resolve(const GAObject& value) override {
        if (!value.IsValid() || value.GetType() != kGAReferenceType) return value;
        auto it = objects.find(static_cast<uint32_t>(value.GetObjectNumber()));
        return it == objects.end() ? value : it->second;
    }
    bool GetIdentity(const GAObject& object, GAObjectID& id) override {
        for (const auto& [number, held] : objects)
            if (held.IsSame(object)) {
                id = GAObjectID(number, 0);
                return true;
            }
        return false;
    }
    GAObjectStorage GetStorage(const GAObject& object) override {
        GAObjectID id;
        return GetIdentity(object, id) ? kGAIndirect : object.GetImp()->GetStorage();
    }
    std::map<uint32_t, GAObject> objects;
};

class MergeEquivTest : public testing::Test {
protected:
    GANumber Number(double v) { return GANumber(*doc, kGAInline, v); }
    GAName Name(const char* text) { return GAName(*doc, GBuffer(text), kGAInline); }
    GADict Dict(std::initializer_list<std::pair<const char*, GAObject>> entries) {
        GADict dict(*doc, kGAInline);
        for (const auto& [key, value] : entries) dict.Put(GName(key), value);
        return dict;
    }
    gatest::ScopedDoc doc;
};

TEST_F(MergeEquivTest, IndirectCyclesOfTheSameShapeAreEquivalentAndTheComparisonEnds) {
    GAArray a1 = MakeIndirectArray(*doc, 1), a2 = MakeIndirectArray(*doc, 2);
    GAArray b3 = MakeIndirectArray(*doc, 3), b4 = MakeIndirectArray(*doc, 4);
    a1.Append(Number(7));
    a1.Append(a2);
    a2.Append(a1);
    b3.Append(Number(7));
    b3.Append(b4);
    b4.Append(b3);
    GANativeMergeEquivStrategy strategy;
    EXPECT_TRUE(strategy.Compare(a1, b3));
    EXPECT_EQ(strategy.GetResult(GAObjectID(1, 0), GAObjectID(3, 0)), 2);
    EXPECT_EQ(strategy.GetResult(GAObjectID(4, 0), GAObjectID(2, 0)), 2);
    BreakCycles({a1, a2, b3, b4});
}

TEST_F(MergeEquivTest, VerdictsStayByIdentityAcrossComparisons) {
    GAArray x = MakeIndirectArray(*doc, 5), y = MakeIndirectArray(*doc, 6);
    x.Append(Number(1));
    y.Append(Number(2));
    GANativeMergeEquivStrategy strategy;
    EXPECT_FALSE(strategy.Compare(x, y));
    EXPECT_EQ(strategy.GetResult(GAObjectID(5, 0), GAObjectID(6, 0)), 0);
    const int32_t count = strategy.GetResultCount();
    // Made equal afterwards: the kept verdict answers, in either order.
    y.Remove(0);
    y.Append(Number(1));
    EXPECT_FALSE(strategy.Compare(x, y));
    EXPECT_FALSE(strategy.Compare(y, x));
    EXPECT_EQ(strategy.GetResultCount(), count);
    GANativeMergeEquivStrategy fresh;
    EXPECT_TRUE(fresh.Compare(y, x));
}

TEST_F(MergeEquivTest, StorageKindsAndWrittenFormsDecide) {
    GAArray indirect = MakeIndirectArray(*doc, 1);
    indirect.Append(Number(1));
    GAArray direct(*doc, kGAInline), other(*doc, kGAInline);
    direct.Append(Number(1));
    other.Append(Number(1));
    struct Case {
        const char* what;
        GAObject first, second;
        bool equivalent;
    };
    const std::vector<Case> cases = {
        {"indirect and direct array", indirect, direct, false},
        {"two direct arrays", direct, other, true},
        {"2 and 2.0", Number(2), Number(2.0), true},
        {"1 and 1.00001", Number(1), Number(1.00001), false},
        {"0.5 and 0.50001", Number(0.5), Number(0.50001), false},
        // Small reals are written with every digit, so they merge only when equal.
        {"0.012345678 and 0.012345671", Number(0.012345678), Number(0.012345671), false},
        {"1e-17 and 2e-17", Number(1e-17), Number(2e-17), false},
        {"names", Name("A"), Name("A"), true},
        {"different names", Name("A"), Name("B"), false},
        {"name and string", Name("A"), GAString(*doc, GBuffer("A"), kGAInline), false},
        {"strings by their bytes", GAString(*doc, GBuffer("x\0y", 3), kGAInline),
         GAString(*doc, GBuffer("x\0y", 3), kGAInline), true},
        {"dictionaries in another order", Dict({{"A", Number(1)}, {"B", Name("N")}}),
         Dict({{"B", Name("N")}, {"A", Number(1)}}), true},
        {"a key more", Dict({{"A", Number(1)}}), Dict({{"A", Number(1)}, {"B", Number(1)}}), false},
        {"the document", *doc, *doc, false},
    };
    for (const Case& c : cases) {
        GANativeMergeEquivStrategy strategy;
        EXPECT_EQ(strategy.Compare(c.first, c.second), c.equivalent) << c.what;
    }
    BreakCycles({indirect});
}

TEST_F(MergeEquivTest, StreamsCompareTheirStoredBytesAndLengthStorage) {
    const GArray<GAFilter> none;
    auto stream = [&](const char* data, const GAObject& length) {
        GADict dict = Dict({{"Filter", Name("FlateDecode")}});
        dict.Put(GName("Length"), length);
        return GAStream(*doc, dict, GBuffer(data), none, true);
    };
    NumberedAccess access;
    const GAObject five = access.Ref(9, Number(5));
    GAStream a = stream("abcde", Number(5)), b = stream("abcde", Number(5));
    GAStream c = stream("abcdf", Number(5)), d = stream("abcde", five);
    access.Ref(1, a);
    access.Ref(2, b);
    access.Ref(3, c);
    access.Ref(4, d);
    GANativeMergeEquivStrategy strategy(&access);
    EXPECT_TRUE(strategy.Compare(a, b));
    // Other stored bytes (another compression of the same data, say).
    EXPECT_FALSE(strategy.Compare(a, c));
    // A direct Length against an indirect one.
    EXPECT_FALSE(strategy.Compare(a, d));
}

TEST_F(MergeEquivTest, ReferencesAreFollowedAndPairsOfThemRemembered) {
    NumberedAccess access;
    const GAObject font1 = access.Ref(1, Dict({{"Type", Name("Font")}, {"Size", Number(12)}}));
    const GAObject font2 = access.Ref(2, Dict({{"Type", Name("Font")}, {"Size", Number(12)}}));
    const GAObject font3 = access.Ref(3, Dict({{"Type", Name("Font")}, {"Size", Number(11)}}));
    GADict r1 = Dict({{"F", font1}}), r2 = Dict({{"F", font2}}), r3 = Dict({{"F", font3}});
    GANativeMergeEquivStrategy strategy(&access);
    EXPECT_TRUE(strategy.Compare(r1, r2));
    EXPECT_FALSE(strategy.Compare(r1, r3));
    EXPECT_EQ(strategy.GetResult(GAObjectID(1, 0), GAObjectID(2, 0)), 2);
    EXPECT_EQ(strategy.GetResult(GAObjectID(3, 0), GAObjectID(1, 0)), 0);
}

TEST_F(MergeEquivTest, NestingTooDeepIsNotEquivalent) {
    GAArray a(*doc, kGAInline), b(*doc, kGAInline);
    GAArray x = a, y = b;
    for (int i = 0; i < GANativeMergeEquivStrategy::kMaxDepth + 10; ++i) {
        GAArray nx(*doc, kGAInline), ny(*doc, kGAInline);
        x.Append(nx);
        y.Append(ny);
        x = nx;
        y = ny;
    }
    GANativeMergeEquivStrategy strategy;
    EXPECT_FALSE(strategy.Compare(a, b));
}

class OptiMergeTest : public MergeEquivTest {};

TEST_F(OptiMergeTest, PagesTreesAnnotationsAndLayersAreNeverCandidates) {
    GANativeOptiMergeStrategy candidates;
    EXPECT_EQ(candidates.GetPatternCount(), 64);
    const char* const subtypes[] = {
        "Text",      "Link",     "FreeText",  "Line",        "Square",  "Circle",     "Highlight",
        "Underline", "Squiggly", "StrikeOut", "Stamp",       "Ink",     "Popup",      "FileAttachment",
        "Sound",     "Movie",    "Widget",    "PrinterMark", "TrapNet", "Polygon",    "PolyLine",
        "Caret",     "Screen",   "Watermark", "3D",          "Redact",  "Projection", "RichMedia"};
    for (const char* subtype : subtypes) {
        EXPECT_FALSE(candidates.IsMergeable(Dict({{"Subtype", Name(subtype)}}))) << subtype;
        EXPECT_FALSE(candidates.IsMergeable(Dict({{"Type", Name("Annot")}, {"Subtype", Name(subtype)}})));
    }
    for (const char* type : {"Page", "Pages", "Annot", "OCG"})
        EXPECT_FALSE(candidates.IsMergeable(Dict({{"Type", Name(type)}}))) << type;
    const std::vector<GAObject> mergeable = {Dict({{"Type", Name("Font")}}),
                                             Dict({{"Subtype", Name("Image")}}),
                                             Dict({{"Subtype", Name("Form")}}),
                                             Dict({{"Type", GAString(*doc, GBuffer("Page"), kGAInline)}}),
                                             GAArray(*doc, kGAInline),
                                             Number(3),
                                             Name("Page")};
    for (const GAObject& object : mergeable) EXPECT_TRUE(candidates.IsMergeable(object));
}

TEST_F(OptiMergeTest, AnIndirectTypeNameCountsLikeADirectOne) {
    NumberedAccess access;
    GADict page = Dict({{"Type", access.Ref(7, Name("Page"))}});
    GADict font = Dict({{"Type", access.Ref(8, Name("Font"))}});
    GANativeOptiMergeStrategy candidates;
    EXPECT_FALSE(candidates.IsMergeable(page, access));
    EXPECT_TRUE(candidates.IsMergeable(font, access));
    // A stream is a candidate whatever its dictionary says.
    const GArray<GAFilter> none;
    GAStream stream(*doc, Dict({{"Type", Name("Page")}}), GBuffer("x"), none, true);
    EXPECT_TRUE(candidates.IsMergeable(stream));
}

TEST(GANativeOptiMergeStrategy, OneInstanceReplacedAndDeleted) {
    GANativeOptiMergeStrategy* saved = GANativeOptiMergeStrategy::GetInstance();
    GANativeOptiMergeStrategy::SetInstance(nullptr);
    EXPECT_EQ(GANativeOptiMergeStrategy::GetInstance(), nullptr);
    auto* first = new GANativeOptiMergeStrategy;
    GANativeOptiMergeStrategy::SetInstance(first);
    EXPECT_EQ(GANativeOptiMergeStrategy::GetInstance(), first);
    // Replacing deletes the first (the sanitizer build sees a leak otherwise).
    GANativeOptiMergeStrategy::SetInstance(new GANativeOptiMergeStrategy);
    GANativeOptiMergeStrategy::SetInstance(nullptr);
    EXPECT_EQ(GANativeOptiMergeStrategy::GetInstance(), nullptr);
    GANativeOptiMergeStrategy::SetInstance(saved);
}

}  // namespace
