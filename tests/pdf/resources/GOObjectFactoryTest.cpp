#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/color/GOFunction.h"
#include "pdf/document/GODocument.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANumber.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Object 3 is a type 2 function of exponent n, object 4 a colour space of
// the family given.
std::string FunctionAndSpace(int n, const std::string& family) {
    PdfBuilder pdf;
    pdf.Add("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N " + std::to_string(n) + " >>");
    pdf.Add("[/" + family + " << /WhitePoint [0.9505 1 1.089] >>]");
    return pdf.Build();
}

double At(GOFunction& function, double x) {
    std::vector<double> out;
    function.Evaluate({x}, out);
    return out.empty() ? -1 : out[0];
}

class GOObjectFactoryTest : public PdfDocTest {
protected:
    GOObjectFactoryTest() : PdfDocTest("vandrel-objectfactory") {}

    GOObjectFactory& Factory() { return *GOObjectFactory::GetInstance(); }
};

// An exponential function made from pairs: C0 the first, C1 the second
// numbers, over [0 1] with N 1, kept under its direct dictionary.
TEST_F(GOObjectFactoryTest, Type2FunctionsFromPairs) {
    GODocument document;
    const GADoc doc = document.GetGADoc();
    const std::vector<std::pair<double, double>> pairs = {{0, 1}, {0.2, 0.6}, {1, 0.25}};
    GRef<GOFunction> made = Factory().CreateType2Function(doc, pairs);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetFunctionType(), kGOFunctionExponential);
    EXPECT_FALSE(made->GetObject().IsIndirect());
    EXPECT_EQ(Factory().GetFunction(made->GetObject()).Get(), made.Get());
    const GADict dict(made->GetObject());
    EXPECT_EQ(dict.GetNumber(GName("FunctionType")).GetValue(), 2);
    EXPECT_EQ(dict.GetNumber(GName("N")).GetValue(), 1);
    const GAArray domain = dict.GetArray(GName("Domain"));
    ASSERT_EQ(domain.GetCount(), 2);
    EXPECT_EQ(domain.GetNumber(0).GetValue(), 0);
    EXPECT_EQ(domain.GetNumber(1).GetValue(), 1);
    const GAArray c0 = dict.GetArray(GName("C0"));
    const GAArray c1 = dict.GetArray(GName("C1"));
    ASSERT_EQ(c0.GetCount(), 3);
    ASSERT_EQ(c1.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c0.GetNumber(i).GetValue(), pairs[static_cast<size_t>(i)].first);
        EXPECT_EQ(c1.GetNumber(i).GetValue(), pairs[static_cast<size_t>(i)].second);
    }
    for (const double x : {0.0, 0.25, 1.0}) {
        std::vector<double> out;
        made->Evaluate({x}, out);
        ASSERT_EQ(out.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(out[i], pairs[i].first + x * (pairs[i].second - pairs[i].first)) << x;
    }
    made.Reset();
    Factory().ReleaseDocument(doc);
}

// A document that goes leaves nothing for the next one, even one the
// allocator puts where it was: one closed and swept by the maker, and one
// made without the maker, read without an open use and dropped unclosed.
TEST_F(GOObjectFactoryTest, ADocumentAtAGoneDocumentsAddressGetsItsOwnObjects) {
    const std::string first = Write("first.pdf", FunctionAndSpace(1, "CalGray"));
    const std::string second = Write("second.pdf", FunctionAndSpace(2, "CalRGB"));
    struct Case {
        const char* name;
        std::function<GADoc(const std::string&)> open;
        std::function<void(GADoc&)> drop;
    };
    const Case cases[] = {
        {"closed", [](const std::string& path) { return GADoc(filetest::P(path)); },
         [](GADoc& doc) {
             doc.Close();
             doc = GADoc();
         }},
        {"dropped",
         [](const std::string& path) {
             return GADoc(static_cast<GADocImp*>(new GADocNativeImp(filetest::P(path), GBuffer(), true)));
         },
         [](GADoc& doc) { doc = GADoc(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GADoc gone = c.open(first);
        const GADocImp* place = gone.GetDocImp();
        EXPECT_DOUBLE_EQ(At(*Factory().GetFunction(gone.GetObject(3)), 0.5), 0.5);
        EXPECT_EQ(Factory().GetColorSpace(gone.GetObject(4))->GetFamily(), GOColorSpaceResource::kCalGray);
        c.drop(gone);

        // The first document is gone (the maker sweeps it before it makes
        // the next), and the allocator hands its block out again.
        GADoc next = c.open(second);
        ASSERT_EQ(next.GetDocImp(), place) << "the second document no longer takes the first one's place";
        const GAObject function = next.GetObject(3);
        EXPECT_DOUBLE_EQ(At(*Factory().GetFunction(function), 0.5), 0.25);
        const GAObject array = next.GetObject(4);
        const GRef<GOColorSpaceResource> space = Factory().GetColorSpace(array);
        EXPECT_EQ(space->GetFamily(), GOColorSpaceResource::kCalRGB);
        EXPECT_TRUE(space->GetObject().IsSame(array));
        EXPECT_NO_THROW(space->PrepareObjectForChange());
        c.drop(next);
    }
}

// An object of a class the factory does not know, that tells when it goes.
class Kept : public GOKeptObject {
public:
    explicit Kept(int& gone) : gone(gone) {}
    ~Kept() override { ++gone; }
    void OnReleasedByFactory() override { released = true; }
    bool released = false;

private:
    int& gone;
};

// Objects of classes above the factory are kept one per dictionary and kind:
// the first stays, kinds stay apart, and only the unheld ones of a kind go.
TEST_F(GOObjectFactoryTest, ObjectsOfOtherClassesAreKeptOnePerDictionaryAndKind) {
    constexpr GOKeptKind kKind = GOKeptKind::kBookmark;
    constexpr GOKeptKind kOtherKind = GOKeptKind::kDPartNode;
    GODocument document;
    const GADoc doc = document.GetGADoc();
    const GADict a(doc, kGAIndirect);
    const GADict b(doc, kGAIndirect);
    int gone = 0;
    EXPECT_EQ(Factory().FindKept(kKind, a), nullptr);

    GRef<Kept> first = GMakeRef<Kept>(gone);
    EXPECT_EQ(Factory().Keep(kKind, a, first.Get()), first.Get());
    {
        GRef<Kept> second = GMakeRef<Kept>(gone);
        EXPECT_EQ(Factory().Keep(kKind, a, second.Get()), first.Get());
    }
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(Factory().FindKept(kKind, a), first.Get());
    EXPECT_EQ(Factory().FindKept(kOtherKind, a), nullptr);
    EXPECT_EQ(Factory().FindKept(kKind, GANumber(doc, kGADirect, 1)), nullptr);
    {
        // Outside a document nothing is kept.
        GRef<Kept> loose = GMakeRef<Kept>(gone);
        EXPECT_EQ(Factory().Keep(kKind, GADict(), loose.Get()), nullptr);
        EXPECT_EQ(loose->GetRefCount(), 1);
    }
    EXPECT_EQ(gone, 2);

    Factory().Keep(kKind, b, GMakeRef<Kept>(gone).Get());
    Factory().Keep(kOtherKind, b, GMakeRef<Kept>(gone).Get());
    EXPECT_EQ(gone, 2);
    Factory().ReleaseUnusedKept(kKind, doc);
    EXPECT_EQ(gone, 3);
    EXPECT_EQ(Factory().FindKept(kKind, b), nullptr);
    EXPECT_EQ(Factory().FindKept(kKind, a), first.Get());
    EXPECT_NE(Factory().FindKept(kOtherKind, b), nullptr);
    first = nullptr;
    Factory().ReleaseUnusedKept(kKind, doc);
    EXPECT_EQ(gone, 4);
    EXPECT_EQ(Factory().FindKept(kKind, a), nullptr);
    // Nothing outlives gone.
    Factory().ReleaseUnusedKept(kOtherKind, doc);
    EXPECT_EQ(gone, 5);
}

// A document's release (as at a save) drops its kept objects and tells those
// that a holder still counts; the unheld ones just go.
TEST_F(GOObjectFactoryTest, KeptObjectsAHolderCountsAreToldOfTheirRelease) {
    GODocument document;
    const GADoc doc = document.GetGADoc();
    int gone = 0;
    GRef<Kept> held = GMakeRef<Kept>(gone);
    Factory().Keep(GOKeptKind::kBookmark, GADict(doc, kGAIndirect), held.Get());
    Factory().Keep(GOKeptKind::kDPartNode, GADict(doc, kGAIndirect), GMakeRef<Kept>(gone).Get());
    EXPECT_FALSE(held->released);
    Factory().ReleaseDocument(doc);
    EXPECT_TRUE(held->released);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(held->GetRefCount(), 1);
}

// Documents on separate threads keep, find and drop their objects in the
// one factory at once, each closing and opening its own again and again.
TEST_F(GOObjectFactoryTest, ConcurrentDocumentsKeepAndDropTheirOwnObjects) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    std::vector<std::string> paths;
    std::vector<GADoc> docs;
    for (int t = 0; t < kThreads; ++t) {
        paths.push_back(Write("doc" + std::to_string(t) + ".pdf",
                              FunctionAndSpace(t + 1, t % 2 == 0 ? "CalGray" : "CalRGB")));
        docs.emplace_back(filetest::P(paths.back()));
    }
    std::latch start(kThreads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            GADoc& doc = docs[static_cast<size_t>(t)];
            const int32_t family =
                t % 2 == 0 ? GOColorSpaceResource::kCalGray : GOColorSpaceResource::kCalRGB;
            double expected = 1;
            for (int i = 0; i <= t; ++i) expected *= 0.5;
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                {
                    const GAObject function = doc.GetObject(3);
                    const GRef<GOFunction> made = Factory().GetFunction(function);
                    if (Factory().GetFunction(function).Get() != made.Get() || At(*made, 0.5) != expected)
                        ++wrong;
                    const GRef<GOColorSpaceResource> space = Factory().GetColorSpace(doc.GetObject(4));
                    if (space->GetFamily() != family) ++wrong;
                }
                // The last close drops the document's objects; the next open
                // reads the file again.
                if (round % 2 == 0) {
                    doc.Close();
                    doc.Open();
                } else {
                    Factory().ReleaseDocument(doc);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    for (GADoc& doc : docs) doc.Close();
}

}  // namespace
