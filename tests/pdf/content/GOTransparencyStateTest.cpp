/*
 * Checks the graphics state parameters that GOTransparencyState holds: overprint, blend modes,
 * rendering intent, alpha, soft mask, transfer functions, halftone and black point compensation.
 * Tests set a value on a state, read it back through the getter, and where a copy matters repeat
 * the check on the result of Clone. Blend mode and intent names go through lists shared by the
 * whole process, so two tests drive those lists from several threads at once. The halftone origin
 * also depends on the current matrix of GOTraversalContext, and a soft mask on the graphic state
 * passed with it. The fixture supplies an open document for the objects that need one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "pdf/color/GOFunction.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOHalftone.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOTraversalContext.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Gives each test an open document. The base class is set up before the document opens and torn
// down after it is closed and reset, so the document's life lies wholly inside that of the base
// fixture.
class GOTransparencyStateTest : public PdfDocTest {
protected:
    GOTransparencyStateTest() : PdfDocTest("vandrel-transparency") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
    }
    void TearDown() override {
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    // Makes a new function object on each call, so tests can tell functions apart by address. The
    // dictionary holds just a FunctionType, which is enough because the functions are compared as
    // pointers and not evaluated.
    GRef<GOFunction> Function() {
        GADict dict(doc, kGADirect);
        dict.Put(GName("FunctionType"), GANumber(doc, kGADirect, 2.0));
        return GMakeRef<GOFunction>(dict);
    }

    GADoc doc;
};

TEST_F(GOTransparencyStateTest, ANewStateHoldsTheDefaults) {
    GOTransparencyState state;
    EXPECT_FALSE(state.GetStrokeOverprint());
    EXPECT_FALSE(state.GetFillOverprint());
    EXPECT_EQ(state.GetOverprintMode(), 0);
    EXPECT_EQ(state.GetRenderingIntent(), GBuffer());
    EXPECT_EQ(state.GetBlendMode(), GBuffer("Normal"));
    EXPECT_EQ(state.GetFillAlpha(), 1.0);
    EXPECT_EQ(state.GetStrokeAlpha(), 1.0);
    // A new state answers -1.0, which lies outside the 0 to 1 range PDF gives smoothness, so it
    // can't be mistaken for a value that was set.
    EXPECT_EQ(state.GetSmoothness(), -1.0);
    EXPECT_FALSE(state.GetAlphaIsShape());
    EXPECT_TRUE(state.GetTextKnockout());
    EXPECT_EQ(state.GetSoftMask(), nullptr);
    EXPECT_EQ(state.GetSoftMaskMatrix(), GMatrix());
    // Whether a value was set is tracked apart from the value: the flag is false while the getter
    // still answers the default.
    EXPECT_FALSE(state.HasBlackPointCompensation());
    EXPECT_EQ(state.GetBlackPointCompensation(), GOTransparencyState::kBlackPointDefault);
    EXPECT_EQ(state.GetTransferFunction(), nullptr);
    EXPECT_EQ(state.GetHalftoneObject().GetType(), kGANullType);
    EXPECT_EQ(state.GetHalftone(), nullptr);
    // Starting from 7 proves that the getter writes both outputs, since a call that left them
    // alone would fail the checks for 0.
    int16_t x = 7, y = 7;
    state.GetHalftonePhase(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(state.IsHalftoneOriginUnset());
    // With no soft mask the getter hands out the shared default graphic state and not null.
    EXPECT_EQ(state.GetSoftMaskGraphicState(), GOGraphicState::GetDefault());
}

TEST_F(GOTransparencyStateTest, EveryGetterAnswersItsSetter) {
    // One row of the table: set changes a fresh state, and check must hold afterwards on that
    // state and on its clone. Check takes a const state, so it can use const getters only.
    struct Case {
        const char* name;
        std::function<void(GOTransparencyState&)> set;
        std::function<bool(const GOTransparencyState&)> check;
    };
    // Held for the whole test because the BG, UCR and TR rows capture it by reference and compare
    // addresses with it.
    GRef<GOFunction> function = Function();
    const std::vector<Case> cases = {
        {"OP", [](auto& s) { s.SetStrokeOverprint(true); }, [](auto& s) { return s.GetStrokeOverprint(); }},
        {"op", [](auto& s) { s.SetFillOverprint(true); }, [](auto& s) { return s.GetFillOverprint(); }},
        {"OPM 2 is 1", [](auto& s) { s.SetOverprintMode(2); },
         [](auto& s) { return s.GetOverprintMode() == 1; }},
        {"OPM 0",
         [](auto& s) {
             // The default is already 0, so the mode is first moved to 1; otherwise a setter that
             // ignored 0 would pass.
             s.SetOverprintMode(1);
             s.SetOverprintMode(0);
         },
         [](auto& s) { return s.GetOverprintMode() == 0; }},
        {"RI", [](auto& s) { s.SetRenderingIntent(GBuffer("Perceptual")); },
         [](auto& s) { return s.GetRenderingIntent() == GBuffer("Perceptual"); }},
        {"RI unknown", [](auto& s) { s.SetRenderingIntent(GBuffer("MyIntent")); },
         [](auto& s) { return s.GetRenderingIntent() == GBuffer("MyIntent"); }},
        {"BM", [](auto& s) { s.SetBlendMode(GBuffer("Multiply")); },
         [](auto& s) { return s.GetBlendMode() == GBuffer("Multiply"); }},
        {"ca", [](auto& s) { s.SetFillAlpha(0.25); }, [](auto& s) { return s.GetFillAlpha() == 0.25; }},
        {"CA", [](auto& s) { s.SetStrokeAlpha(0.5); }, [](auto& s) { return s.GetStrokeAlpha() == 0.5; }},
        {"SM", [](auto& s) { s.SetSmoothness(0.02); }, [](auto& s) { return s.GetSmoothness() == 0.02; }},
        {"AIS", [](auto& s) { s.SetAlphaIsShape(true); }, [](auto& s) { return s.GetAlphaIsShape(); }},
        {"TK", [](auto& s) { s.SetTextKnockout(false); }, [](auto& s) { return !s.GetTextKnockout(); }},
        {"BG", [&](auto& s) { s.SetBlackGeneration(function.Get()); },
         [&](auto& s) { return s.GetBlackGeneration() == function.Get(); }},
        {"UCR", [&](auto& s) { s.SetUndercolorRemoval(function.Get()); },
         [&](auto& s) { return s.GetUndercolorRemoval() == function.Get(); }},
        {"TR", [&](auto& s) { s.SetTransferFunction(function.Get()); },
         [&](auto& s) { return s.GetTransferFunction() == function.Get() && !s.HasTransferFunctions(); }},
        {"HTP", [](auto& s) { s.SetHalftonePhase(-3, 9); },
         [](auto& s) {
             int16_t x, y;
             s.GetHalftonePhase(x, y);
             return x == -3 && y == 9;
         }},
        {"HTO", [](auto& s) { s.SetHalftoneOrigin(4, 5); },
         [](auto& s) {
             double x, y;
             s.GetHalftoneOrigin(x, y);
             return x == 4 && y == 5 && !s.IsHalftoneOriginUnset();
         }},
        {"HTO cleared",
         [](auto& s) {
             // An origin is set first so that clearing has something to undo. The check then needs
             // the unset flag as well as the zeros, because (0, 0) could also be an origin someone
             // set.
             s.SetHalftoneOrigin(4, 5);
             s.ClearHalftoneOrigin();
         },
         [](auto& s) {
             double x, y;
             s.GetHalftoneOrigin(x, y);
             return x == 0 && y == 0 && s.IsHalftoneOriginUnset();
         }},
        {"UseBlackPtComp", [](auto& s) { s.SetBlackPointCompensation(2); },
         [](auto& s) { return s.HasBlackPointCompensation() && s.GetBlackPointCompensation() == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own state, so no earlier setting can make a later check pass.
        GOTransparencyState state;
        c.set(state);
        EXPECT_TRUE(c.check(state));
        // A copy keeps the value.
        GRef<GOTransparencyState> copy(state.Clone(nullptr));
        // For the function rows this also shows that a clone points to the same function object
        // and doesn't duplicate it.
        EXPECT_TRUE(c.check(*copy));
    }
}

TEST_F(GOTransparencyStateTest, BlendModesAndIntentsAreNamesOfTheProcessWideLists) {
    GOTransparencyState state;
    GArray<GBuffer> names;
    // An empty list on a new state leaves the blend mode reading as Normal.
    state.SetBlendModes(names);
    EXPECT_EQ(state.GetBlendMode(), GBuffer("Normal"));
    names.Append(GBuffer("Multiply"));
    names.Append(GBuffer("Screen"));
    state.SetBlendModes(names);
    // With several modes stored, the single getter answers the first one.
    EXPECT_EQ(state.GetBlendMode(), GBuffer("Multiply"));
    GArray<GBuffer> out;
    state.GetBlendModes(out);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out[1], GBuffer("Screen"));
    state.SetBlendMode(GBuffer("Overlay"));
    // The same array is passed again and ends with one entry, not three: setting a single mode
    // replaces the stored list, and the getter replaces what the array held.
    state.GetBlendModes(out);
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(out[0], GBuffer("Overlay"));
    // The engine's start filled the lists with the standard names, so their
    // codes do not hang on the order of first use.
    const GArray<GBuffer> blend = GOTransparencyState::GetBlendModeNames();
    // The bound is a minimum because the list is process-wide and other tests add names to it. The
    // standard names keep their places at the front, so fixed indexes such as 0 and 16 can be
    // checked whatever ran earlier.
    ASSERT_GE(blend.GetCount(), 17);
    EXPECT_EQ(blend[0], GBuffer("Normal"));
    EXPECT_EQ(blend[16], GBuffer("Luminosity"));
    const GArray<GBuffer> intents = GOTransparencyState::GetRenderingIntentNames();
    ASSERT_GE(intents.GetCount(), 4);
    EXPECT_EQ(intents[3], GBuffer("Perceptual"));
}

TEST_F(GOTransparencyStateTest, ConcurrentThreadsInternNamesOnce) {
    constexpr int kThreads = 4;
    std::latch ready(kThreads);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the main thread reads them after the joins, so
    // no lock is needed.
    std::vector<std::string> answers(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // The latch holds every thread until all four have arrived, so that they compete to
            // add the same names.
            ready.arrive_and_wait();
            std::string seen;
            for (int i = 0; i < 200; ++i) {
                GOTransparencyState state;
                // The 200 rounds use 50 names, so each thread sets every name four times. The
                // first use of a name races with the other threads, and later uses must find the
                // existing entry.
                const GBuffer name(("Private" + std::to_string(i % 50)).c_str());
                state.SetBlendMode(name);
                state.SetRenderingIntent(name);
                // Each good round adds one dot, so a thread with no mismatch ends with exactly 200
                // of them.
                if (state.GetBlendMode() == name && state.GetRenderingIntent() == name) seen += '.';
            }
            answers[t] = seen;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& seen : answers) EXPECT_EQ(seen, std::string(200, '.'));
    // Each private name is in the list once.
    const GArray<GBuffer> names = GOTransparencyState::GetBlendModeNames();
    int copies = 0;
    // The comparison adds 1 for each match, so a name added twice by racing threads would give 2.
    for (const GBuffer& name : names) copies += name == GBuffer("Private7");
    EXPECT_EQ(copies, 1);
}

// Reads take no lock: states read their names on many threads while other
// threads add names past the list's first blocks of slots.
TEST_F(GOTransparencyStateTest, ConcurrentReadsWhileNamesAreAdded) {
    constexpr int kReaders = 4;
    constexpr int kWriters = 2;
    constexpr int kAdded = 400;
    std::latch ready(kReaders + kWriters);
    // Counts the writers still at work; readers go on until it reaches 0.
    std::atomic<int> writing{kWriters};
    // Readers use elements 0 to 3 and writers 4 and 5. Each thread touches just its own element,
    // and the sums are read after the joins.
    std::vector<int> wrong(kReaders + kWriters, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kReaders; ++t) {
        threads.emplace_back([&, t] {
            GOTransparencyState state;
            GArray<GBuffer> list;
            list.Append(GBuffer("Multiply"));
            list.Append(GBuffer("Screen"));
            state.SetBlendModes(list);
            state.SetRenderingIntent(GBuffer("Perceptual"));
            ready.arrive_and_wait();
            // The body runs before the test of the counter, so each reader checks at least once
            // even if the writers finish first.
            do {
                GArray<GBuffer> modes;
                state.GetBlendModes(modes);
                if (modes.GetCount() != 2 || modes[0] != GBuffer("Multiply") ||
                    modes[1] != GBuffer("Screen") || state.GetRenderingIntent() != GBuffer("Perceptual") ||
                    GOTransparencyState().GetBlendMode() != GBuffer("Normal"))
                    ++wrong[t];
            } while (writing.load() > 0);
        });
    }
    for (int t = 0; t < kWriters; ++t) {
        threads.emplace_back([&, t] {
            ready.arrive_and_wait();
            for (int i = 0; i < kAdded; ++i) {
                GOTransparencyState state;
                // The thread number keeps the writers' names apart: two writers with 400 names
                // each add 800 new names to both lists.
                const GBuffer name(("Added" + std::to_string(t) + "_" + std::to_string(i)).c_str());
                state.SetBlendMode(name);
                state.SetRenderingIntent(name);
                if (state.GetBlendMode() != name || state.GetRenderingIntent() != name) ++wrong[kReaders + t];
            }
            --writing;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << t;
    const GArray<GBuffer> names = GOTransparencyState::GetRenderingIntentNames();
    int found = 0;
    // This is the last name of the second writer, so finding it once shows the list kept entries
    // up to the end of that writer's run.
    for (const GBuffer& name : names) found += name == GBuffer("Added1_399");
    EXPECT_EQ(found, 1);
}

TEST_F(GOTransparencyStateTest, BlackPointIndexesMapToTheirStoredCodes) {
    // Rows {1, true, 1} and {3, false, 1} read the same value, so just the set flag tells a stored
    // default from an index that was ignored.
    struct Case {
        int32_t index;
        bool set;
        int32_t read;
    };
    // OFF, Default and ON are kept; other indexes change nothing.
    const Case cases[] = {{0, true, 0}, {1, true, 1}, {2, true, 2}, {3, false, 1}, {-1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        GOTransparencyState state;
        state.SetBlackPointCompensation(c.index);
        EXPECT_EQ(state.HasBlackPointCompensation(), c.set);
        EXPECT_EQ(state.GetBlackPointCompensation(), c.read);
    }
    GOTransparencyState state;
    // Storing 0 first makes the next step telling: if index 7 reset the value instead of being
    // ignored, the getter would answer the default 1.
    state.SetBlackPointCompensation(0);
    state.SetBlackPointCompensation(7);
    EXPECT_EQ(state.GetBlackPointCompensation(), 0);
    state.ClearBlackPointCompensation();
    EXPECT_FALSE(state.HasBlackPointCompensation());
}

TEST_F(GOTransparencyStateTest, TransferListsTakeNoneOneOrFourFunctions) {
    std::vector<GRef<GOFunction>> functions;
    for (int i = 0; i < 5; ++i) functions.push_back(Function());
    for (size_t length = 0; length <= 5; ++length) {
        SCOPED_TRACE(length);
        GOTransparencyState state;
        // This function isn't among the five in the list, so a refused list of 2, 3 or 5 shows up
        // as this one still being read. For length 0 the read is empty, which means an empty list
        // removes it.
        GRef<GOFunction> before = Function();
        state.SetTransferFunction(before.Get());
        std::vector<GOFunction*> given;
        for (size_t i = 0; i < length; ++i) given.push_back(functions[i].Get());
        state.SetTransferFunctions(given);
        std::vector<GOFunction*> read;
        state.GetTransferFunctions(read);
        if (length == 0 || length == 1 || length == 4) {
            EXPECT_EQ(read, given);
            // One function for all components doesn't count as separate transfer functions; the
            // flag is true for the full set of four.
            EXPECT_EQ(state.HasTransferFunctions(), length == 4);
        } else {
            // Unchanged.
            EXPECT_EQ(read, std::vector<GOFunction*>{before.Get()});
        }
    }
    // With only some of the other slots set all four are read, nulls too.
    GOTransparencyState state;
    // Null entries keep their positions on reading, but the flag stays false when two of the four
    // are null.
    state.SetTransferFunctions({functions[0].Get(), nullptr, functions[1].Get(), nullptr});
    std::vector<GOFunction*> read;
    state.GetTransferFunctions(read);
    EXPECT_EQ(read, (std::vector<GOFunction*>{functions[0].Get(), nullptr, functions[1].Get(), nullptr}));
    EXPECT_FALSE(state.HasTransferFunctions());
}

TEST_F(GOTransparencyStateTest, HalftonesByNameDictionaryAndStream) {
    GADict dict(doc, kGAIndirect);
    dict.Put(GName("HalftoneType"), GANumber(doc, kGADirect, 1.0));
    struct Case {
        const char* name;
        GAObject object;
        // Tells whether the object getter answers something other than null after the set. The
        // name Default stores nothing, while a number is stored although no halftone can be made
        // from it.
        bool stored;
    };
    const Case cases[] = {
        {"name /Default", GAName(doc, GBuffer("Default"), kGADirect), false},
        {"dictionary", dict, true},
        {"number", GANumber(doc, kGADirect, 3.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GOTransparencyState state;
        state.SetHalftone(c.object);
        EXPECT_EQ(state.GetHalftoneObject().GetType() != kGANullType, c.stored);
        // Only a dictionary or stream makes a halftone.
        GOHalftone* halftone = state.GetHalftone();
        EXPECT_EQ(halftone != nullptr, c.object.GetType() == kGADictType);
        if (halftone != nullptr) {
            EXPECT_TRUE(halftone->GetObject().IsSame(dict));
            // Shared through the factory.
            EXPECT_EQ(halftone, state.GetHalftone());
            // Setting a halftone object on a second state stores the dictionary behind it, so both
            // states answer the same object.
            GOTransparencyState other;
            other.SetHalftone(halftone);
            EXPECT_TRUE(other.GetHalftoneObject().IsSame(dict));
        }
    }
    GOTransparencyState state;
    // The cast picks the overload that takes a halftone pointer; passing null there leaves no
    // halftone object.
    state.SetHalftone(static_cast<GOHalftone*>(nullptr));
    EXPECT_EQ(state.GetHalftoneObject().GetType(), kGANullType);
}

TEST_F(GOTransparencyStateTest, TheHalftoneOriginIsKeptInDeviceSpace) {
    GOTransparencyState state;
    {
        // The matrix scales by 2 and shifts by 10, so the point (1, 1) is stored as 1 * 2 + 10 =
        // 12 on both axes. Reading under the same matrix inverts this: (12 - 10) / 2 = 1.
        GOTraversalScope scaled(GOTraversalContext::PushMatrix({2, 0, 0, 2, 10, 10}));
        state.SetHalftoneOrigin(1, 1);
        double x, y;
        state.GetHalftoneOrigin(x, y);
        EXPECT_DOUBLE_EQ(x, 1);
        EXPECT_DOUBLE_EQ(y, 1);
    }
    double x, y;
    // The scope has ended and its matrix is gone, so the same stored point now reads as (12, 12).
    state.GetHalftoneOrigin(x, y);
    EXPECT_DOUBLE_EQ(x, 12);
    EXPECT_DOUBLE_EQ(y, 12);
    // Under a singular CTM the stored point is read as it is.
    GOTraversalScope singular(GOTraversalContext::PushMatrix({0, 0, 0, 0, 3, 3}));
    state.GetHalftoneOrigin(x, y);
    EXPECT_DOUBLE_EQ(x, 12);
    EXPECT_DOUBLE_EQ(y, 12);
}

TEST_F(GOTransparencyStateTest, TheSoftMaskKeepsItsMatrixAndAResetState) {
    GOTransparencyState state;
    // Without a soft mask a matrix isn't kept, and the getter goes on answering the identity.
    state.SetSoftMaskMatrix({2, 0, 0, 2, 0, 0});
    EXPECT_EQ(state.GetSoftMaskMatrix(), GMatrix());
    auto mask = GMakeRef<GOSoftMaskDict>(GADict(doc, kGADirect));
    // The matrix, alpha and blend mode all differ from the defaults, so the reset of the mask's
    // own state can be seen below.
    GOGraphicState place;
    place.SetMatrix({3, 0, 0, 3, 1, 1});
    place.SetFillAlpha(0.5);
    place.SetBlendMode(GBuffer("Multiply"));
    // The matrix of the given state becomes the soft mask matrix, while the graphic state inside
    // the mask is put back to defaults.
    state.SetSoftMask(mask.Get(), place);
    EXPECT_EQ(state.GetSoftMask(), mask.Get());
    EXPECT_EQ(state.GetSoftMaskMatrix(), (GMatrix{3, 0, 0, 3, 1, 1}));
    state.SetSoftMaskMatrix({1, 0, 0, 1, 5, 5});
    EXPECT_EQ(state.GetSoftMaskMatrix(), (GMatrix{1, 0, 0, 1, 5, 5}));
    // The pointer refers to the state inside the mask object, so it is good only while the mask
    // lives; here the local reference keeps it alive.
    const GOGraphicState* kept = state.GetSoftMaskGraphicState();
    ASSERT_EQ(kept, &mask->GetGraphicState());
    EXPECT_EQ(kept->GetMatrix(), GMatrix());
    EXPECT_EQ(kept->GetTransparencyState()->GetFillAlpha(), 1.0);
    EXPECT_EQ(kept->GetTransparencyState()->GetBlendMode(), GBuffer("Normal"));
    // The place where the mask was set is not touched.
    EXPECT_EQ(place.GetTransparencyState()->GetFillAlpha(), 0.5);
    // A copy has a matrix of its own.
    GRef<GOTransparencyState> copy(state.Clone(nullptr));
    // The change comes after the clone, so the copy must still read the shift by 5 and not the
    // scale by 9.
    state.SetSoftMaskMatrix({9, 0, 0, 9, 0, 0});
    EXPECT_EQ(copy->GetSoftMaskMatrix(), (GMatrix{1, 0, 0, 1, 5, 5}));
    // Removing the mask also drops the matrix passed with it: the scale by 4 is ignored and the
    // identity is read.
    state.SetSoftMask(nullptr, GMatrix{4, 0, 0, 4, 0, 0});
    EXPECT_EQ(state.GetSoftMask(), nullptr);
    EXPECT_EQ(state.GetSoftMaskMatrix(), GMatrix());
}

}  // namespace
