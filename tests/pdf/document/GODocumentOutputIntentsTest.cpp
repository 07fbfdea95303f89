/*
 * Checks how a document turns the elements of its catalog's OutputIntents array into intent
 * objects, and how long those objects stay usable. Each test writes a small PDF, opens it and
 * compares the typed list with the raw array read from the catalog. The pointers belong to the
 * document's cached state, so clearing that state, saving or removing an element ends their use,
 * and the tests then ask the list for new ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GRef.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentOutputIntents.h"
#include "pdf/document/GOOutputIntent.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAErrorCodes.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GODocumentOutputIntentsTest : public PdfDocTest {
protected:
    GODocumentOutputIntentsTest() : PdfDocTest("godocintents") {}
};

TEST_F(GODocumentOutputIntentsTest, EachDictionaryElementIsOneKeptIntentAndOthersGiveNull) {
    // Object 3 stands at both ends of the array, with null, a number and a direct dictionary
    // between, so five elements hold only two distinct intents.
    const std::string path = Write(
        "intents.pdf",
        ClassicPdf(
            {"<< /Type /Catalog /Pages 2 0 R /OutputIntents [3 0 R null 7 << /S /GTS_PDFA1 >> 3 0 R] >>",
             "<< /Type /Pages /Count 0 /Kids [] >>",
             "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) >>"}));
    GODocument doc{filetest::P(path)};
    GODocumentOutputIntents& intents = doc.OutputIntents();
    EXPECT_EQ(intents.GetCount(), 5);
    GArray<GOOutputIntent*> all;
    // The leading entry shifts every result by one: all[i + 1] answers for array element i, so the
    // direct GTS_PDFA1 dictionary at element 3 is all[4].
    all.Append(nullptr);
    intents.GetAll(all);
    ASSERT_EQ(all.GetCount(), 6) << "appended after what the list held";
    EXPECT_EQ(all[2], nullptr) << "null";
    EXPECT_EQ(all[3], nullptr) << "a number";
    ASSERT_NE(all[1], nullptr);
    ASSERT_NE(all[4], nullptr);
    EXPECT_EQ(all[5], all[1]) << "one intent for one dictionary, wherever it stands";
    const GAArray elements = doc.GetGADoc().GetRoot().GetArray("OutputIntents");
    EXPECT_EQ(intents.Get(elements.Get(0)), all[1]) << "kept, not made again";
    EXPECT_EQ(intents.Get(elements.Get(2)), nullptr);
    GBuffer subtype;
    ASSERT_TRUE(all[4]->GetSubtype(subtype));
    EXPECT_EQ(subtype, GBuffer("GTS_PDFA1"));

    struct Count {
        const char* subtype;
        int32_t count;
    };
    // Elements are counted, not distinct intents: GTS_PDFX gives 2 because object 3 is listed
    // twice. The lower-case name gives 0, as the match is case-sensitive.
    for (const Count& c :
         std::vector<Count>{{"GTS_PDFX", 2}, {"GTS_PDFA1", 1}, {"gts_pdfx", 0}, {"ISO_PDFE1", 0}})
        EXPECT_EQ(intents.CountSubtype(GBuffer(c.subtype)), c.count) << c.subtype;

    // Dropped with the cached state; the catalog keeps its list.
    doc.ClearCachedState(false);
    // This list starts empty, so indexes equal element positions here: 0 and 4 are the two
    // references to object 3.
    GArray<GOOutputIntent*> again;
    intents.GetAll(again);
    ASSERT_EQ(again.GetCount(), 5);
    ASSERT_NE(again[0], nullptr);
    EXPECT_EQ(again[4], again[0]);
    GString condition;
    EXPECT_TRUE(again[0]->GetOutputConditionIdentifier(condition));
    EXPECT_EQ(condition, GString("FOGRA39"));
}

// A save drops the intents with the document's cached state, and a replaced
// or removed element drops its intent: a host that kept one in a handle
// finds every use failing with 1000102, never freed memory.
TEST_F(GODocumentOutputIntentsTest, IntentsKeptAcrossASaveOrARemovalAnswerReleased) {
    const std::string path = Write(
        "kept.pdf", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R /OutputIntents [3 0 R 4 0 R] >>",
                                "<< /Type /Pages /Count 0 /Kids [] >>",
                                "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) >>",
                                "<< /Type /OutputIntent /S /GTS_PDFA1 >>"}));
    GODocument doc{filetest::P(path)};
    GODocumentOutputIntents& intents = doc.OutputIntents();
    const GAArray elements = doc.GetGADoc().GetRoot().GetArray("OutputIntents");
    // The handles keep the two objects themselves alive after the document lets go of them, which
    // is what makes it possible to ask them IsReleased later.
    GRef<GOOutputIntent> saved(intents.Get(elements.Get(0)));
    GRef<GOOutputIntent> removed(intents.Get(elements.Get(1)));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(removed);
    // Removal releases only the intent of the element taken out; the other stays usable until the
    // save below.
    intents.Remove(1);
    EXPECT_TRUE(removed->IsReleased());
    EXPECT_FALSE(saved->IsReleased());
    doc.Save(GADocSaveParams(0, filetest::P(folder.Native("kept-saved.pdf")), 0, 0));
    for (GOOutputIntent* intent : {saved.Get(), removed.Get()}) {
        EXPECT_TRUE(intent->IsReleased());
        GBuffer bytes;
        GString text;
        // The lambdas capture the loop's variables by reference, so they have to run inside this
        // iteration.
        const std::vector<std::pair<const char*, std::function<void()>>> uses = {
            {"subtype", [&] { intent->GetSubtype(bytes); }},
            {"condition", [&] { intent->GetOutputConditionIdentifier(text); }},
            {"set info", [&] { intent->SetInfo(GString("x")); }},
            {"profile", [&] { intent->GetDestOutputProfile(); }},
        };
        for (const auto& use : uses)
            EXPECT_EQ(testsupport::CodeOf(use.second), GAExceptionCode::kNoDocument) << use.first;
    }
    // The document gives a new intent over its element, which the save kept.
    ASSERT_EQ(intents.GetCount(), 1);
    GOOutputIntent* again = intents.Get(doc.GetGADoc().GetRoot().GetArray("OutputIntents").Get(0));
    ASSERT_NE(again, nullptr);
    // The handle still holds the old object, so its address cannot have been reused and a
    // different pointer really means a new intent.
    EXPECT_NE(again, saved.Get());
    GString condition;
    EXPECT_TRUE(again->GetOutputConditionIdentifier(condition));
    EXPECT_EQ(condition, GString("FOGRA39"));
}

}  // namespace
