/*
 * Checks colour values on their own first, then colours and colour states that pair a value with a
 * space. The plain tests cover defaults, tolerance in comparisons, assignment and moves; the
 * fixture tests use the factory's shared device spaces and compare them by pointer. Their common
 * rule is that the space decides what becomes of a value: it is converted to the kind the space
 * uses, or dropped when it does not fit. One test runs threads against the shared gray space and
 * depends on its reference count returning to the starting figure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using contenttest::Name;

GArray<double> Of(std::initializer_list<double> values) {
    GArray<double> array;
    for (double value : values) array.Append(value);
    return array;
}

// Takes a reference, so a caller holding a pointer has to know that it is not null.
std::vector<double> Components(const GOColorValue& value) {
    const GArray<double> array = value.GetComponentArray();
    return std::vector<double>(array.GetData(), array.GetData() + array.GetCount());
}

TEST(GOColorValueTest, DefaultsKindsAndCounts) {
    struct Row {
        std::unique_ptr<GOColorValue> value;
        int32_t kind;
        std::vector<double> components;
    };
    // The CMYK default is black, with K at 1, and not all zeros like the others. A colour-N value
    // has no fixed size, so its count is passed in and the components start at 0.
    Row rows[] = {
        {std::make_unique<GORGBValue>(), GOColorValue::kRGB, {0, 0, 0}},
        {std::make_unique<GOCMYKValue>(), GOColorValue::kCMYK, {0, 0, 0, 1}},
        {std::make_unique<GOTintValue>(), GOColorValue::kTint, {0}},
        {std::make_unique<GOColorNValue>(2), GOColorValue::kColorN, {0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.value->GetKind(), row.kind);
        EXPECT_EQ(row.value->GetComponentCount(), int32_t(row.components.size()));
        EXPECT_EQ(Components(*row.value), row.components);
        // The clone must match in kind as well as in numbers, since values of different kinds
        // never compare equal here.
        EXPECT_TRUE(row.value->Clone()->IsEqual(*row.value));
    }
}

TEST(GOColorValueTest, EqualityUnderTheColourTolerance) {
    struct Row {
        GArray<double> a, b;
        bool rgb;
        bool equal;
    };
    // A difference of 0.000015 is still equal and one of 0.00002 is not, so the tolerance lies
    // between them. The change is tried in the first and the last component, so a comparison that
    // stops early would fail. Colour-N values must also agree in count; two empty ones are equal.
    const Row rows[] = {
        {Of({0.5, 0.5, 0.5}), Of({0.500015, 0.5, 0.5}), true, true},
        {Of({0.5, 0.5, 0.5}), Of({0.50002, 0.5, 0.5}), true, false},
        {Of({0.5, 0.5, 0.5}), Of({0.5, 0.5, 0.50002}), true, false},
        {Of({}), Of({}), false, true},
        {Of({0.1}), Of({0.1, 0.2}), false, false},
        {Of({0.1, 0.2}), Of({0.1, 0.2}), false, true},
    };
    for (const Row& row : rows) {
        std::unique_ptr<GOColorValue> a, b;
        if (row.rgb) {
            a = std::make_unique<GORGBValue>(row.a[0], row.a[1], row.a[2]);
            b = std::make_unique<GORGBValue>(row.b[0], row.b[1], row.b[2]);
        } else {
            a = std::make_unique<GOColorNValue>(row.a);
            b = std::make_unique<GOColorNValue>(row.b);
        }
        EXPECT_EQ(a->IsEqual(*b), row.equal);
    }
    // The same numbers of another kind differ.
    EXPECT_FALSE(GORGBValue(0.5, 0.5, 0.5).IsEqual(GOColorNValue(Of({0.5, 0.5, 0.5}))));
}

TEST(GOColorValueTest, AssignAndComponents) {
    GORGBValue rgb;
    // The source has four components and RGB takes the first three, so the surplus 0.4 is ignored.
    rgb.Assign(GOColorNValue(Of({0.1, 0.2, 0.3, 0.4})));
    EXPECT_EQ(Components(rgb), (std::vector<double>{0.1, 0.2, 0.3}));
    // A tint appends, the others replace.
    GArray<double> out = Of({7, 8});
    GOTintValue(0.25).GetComponents(out);
    // Two existing entries plus one tint make three, with the tint at the end. The RGB case below
    // also ends at three, but there 7 and 8 are gone, which is why its first entry is checked.
    EXPECT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out[2], 0.25);
    out = Of({7, 8});
    GORGBValue(1, 2, 3).GetComponents(out);
    EXPECT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out[0], 1);
    // Moves leave the source empty; assigning its own array changes nothing.
    GOColorNValue n(Of({1, 2}));
    // The argument comes from the value that is being set, so the setter must not clear its own
    // array before it has copied from it.
    n.SetComponents(n.GetArray());
    EXPECT_EQ(n.GetComponentCount(), 2);
    GOColorNValue moved(std::move(n));
    EXPECT_EQ(moved.GetComponentCount(), 2);
    // An emptied source is a promise of this class. The language alone would leave a moved-from
    // value unspecified, so the move constructor has to keep to it.
    EXPECT_EQ(n.GetComponentCount(), 0);  // NOLINT(bugprone-use-after-move)
}

class GOColorTest : public PdfDocTest {
protected:
    GOColorTest() : PdfDocTest("vandrel-color") {}
    // A single shared instance, so the device spaces it hands out outlive each test and any
    // reference left over would show in later counts.
    GOObjectFactory& Factory() { return *GOObjectFactory::GetInstance(); }
};

TEST_F(GOColorTest, NewStateIsDeviceGrayZero) {
    GOColorState state;
    for (const GOColor* color : {&state.GetFillColor(), &state.GetStrokeColor()}) {
        // The factory's shared DeviceGray space.
        EXPECT_TRUE(color->HasColorSpace());
        // Compares pointers: both colours must hold the shared space itself, not an equal copy.
        EXPECT_EQ(color->GetColorSpace(), Factory().GetDeviceGraySpace());
        EXPECT_EQ(color->GetFamily(), GOColorSpaceResource::kDeviceGray);
        ASSERT_NE(color->GetColorValue(), nullptr);
        EXPECT_EQ(color->GetColorValue()->GetKind(), GOColorValue::kTint);
        EXPECT_EQ(static_cast<const GOTintValue*>(color->GetColorValue())->GetTint(), 0);
    }
    // A new space drops the tint it cannot take.
    state.SetFillColorSpace(Factory().GetDeviceRGBSpace());
    EXPECT_EQ(state.GetFillColor().GetColorSpace(), Factory().GetDeviceRGBSpace());
    EXPECT_FALSE(state.GetFillColor().HasValue());
    EXPECT_TRUE(state.GetStrokeColor().HasValue());
}

// Threads each with a document of their own make, copy, clone, change and
// drop default colour states at once: all of them hold the one DeviceGray
// space, whose count comes back to where it was.
TEST_F(GOColorTest, ConcurrentDefaultStatesShareTheGraySpace) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 500;
    GODeviceColorSpace* gray = Factory().GetDeviceGraySpace();
    // Read before any thread starts and compared after all have been joined, when no state made by
    // them is left.
    const int32_t before = gray->GetRefCount();
    // Each thread builds its document first and then waits here, so that the rounds overlap
    // instead of running one thread after another.
    std::latch start(kThreads);
    // Threads only count mismatches; the single assertion is made on the main thread after the
    // join.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The loop variable is captured by value because it changes while threads start. The other
        // captures are references, which stay valid since the threads are joined before this
        // function returns.
        threads.emplace_back([&, t] {
            GODocument document;
            GOCloneStrategyDeepRes deep(document.GetGADoc());
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                GOColorState state;
                // Clone hands back a raw pointer that the caller has to own.
                std::unique_ptr<GOColorState> copy(state.Clone(&deep));
                GOColor fill = copy->GetFillColor();
                // Thread 0 gets tint 0, the same as the default, and threads 1 to 5 get 0.1 to
                // 0.5. That is why the check that fill colours differ leaves out thread 0.
                fill.SetColorValue(std::make_unique<GOTintValue>(t / 10.0));
                copy->SetFillColor(fill);
                if (copy->GetFillColor().GetColorSpace() != gray ||
                    state.GetStrokeColor().GetColorSpace() != gray)
                    ++wrong;
                if (!copy->GetStrokeColor().IsEqual(state.GetStrokeColor())) ++wrong;
                if (t > 0 && copy->GetFillColor().IsEqual(state.GetFillColor())) ++wrong;
            }
            // Runs after the last round, when this thread's states are gone, and while its
            // document is still alive.
            Factory().ReleaseDocument(document.GetGADoc());
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(gray->GetRefCount(), before);
}

// A value is always what the space's conversion answers.
TEST_F(GOColorTest, ValuesAreConvertedByTheSpace) {
    GOColor color(Factory().GetDeviceRGBSpace());
    // The three numbers become an RGB value. 2.0 and -1.0 pass through unchanged, so conversion
    // does not clamp to the range 0 to 1.
    color.SetColorValue(std::make_unique<GOColorNValue>(Of({0.2, 2.0, -1.0})));
    ASSERT_TRUE(color.HasValue());
    EXPECT_EQ(color.GetColorValue()->GetKind(), GOColorValue::kRGB);
    EXPECT_EQ(Components(*color.GetColorValue()), (std::vector<double>{0.2, 2.0, -1.0}));
    // Four components do not fit RGB, and the old value is not kept in their place: the colour
    // ends up without one.
    color.SetColorValue(std::make_unique<GOColorNValue>(Of({0.1, 0.2, 0.3, 0.4})));
    EXPECT_FALSE(color.HasValue());
    // Assigning a colour to itself keeps it.
    color.SetColorValue(std::make_unique<GORGBValue>(0.1, 0.2, 0.3));
    // Goes through a reference because compilers tend to warn about a direct self-assignment.
    GOColor& same = color;
    color = same;
    EXPECT_TRUE(
        color.IsEqual(GOColor(Factory().GetDeviceRGBSpace(), std::make_unique<GORGBValue>(0.1, 0.2, 0.3))));
    // The operator form takes the initial colour where the value does not fit.
    color.SetSpace(Factory().GetDeviceCMYKSpace());
    EXPECT_EQ(Components(*color.GetColorValue()), (std::vector<double>{0, 0, 0, 1}));
}

TEST_F(GOColorTest, EquivalenceAndResolution) {
    GADoc doc = GAGetScratchDoc();
    // A second DeviceGray space, separate from the factory's, so the comparisons below cannot
    // succeed by pointer alone.
    GRef<GODeviceColorSpace> other = GODeviceColorSpace::Make(Name(doc, "DeviceGray"));
    const GOColor a(Factory().GetDeviceGraySpace(), std::make_unique<GOTintValue>(0.3));
    const GOColor b(other.Get(), std::make_unique<GOTintValue>(0.3));
    EXPECT_TRUE(a.IsEquivalent(b));
    EXPECT_TRUE(a.IsEqual(b));
    const GOColor cmyk(Factory().GetDeviceCMYKSpace(), std::make_unique<GOCMYKValue>(0.1, 0.2, 0.3, 0.4));
    std::unique_ptr<GOColor> resolved = cmyk.CreateResolvedColor();
    ASSERT_NE(resolved, nullptr);
    // A colour that is already in a device space resolves to an equal colour.
    EXPECT_TRUE(resolved->IsEqual(cmyk));
    // A space without a value has nothing to resolve and gives null, as does a default-constructed
    // colour.
    EXPECT_EQ(GOColor(Factory().GetDeviceCMYKSpace()).CreateResolvedColor(), nullptr);
    EXPECT_EQ(GOColor().CreateResolvedColor(), nullptr);
}

}  // namespace
