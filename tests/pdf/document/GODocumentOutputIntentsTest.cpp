#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentOutputIntents.h"
#include "pdf/document/GOOutputIntent.h"
#include "pdf/objects/GAArray.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GODocumentOutputIntentsTest : public PdfDocTest {
protected:
    GODocumentOutputIntentsTest() : PdfDocTest("godocintents") {}
};

TEST_F(GODocumentOutputIntentsTest, EachDictionaryElementIsOneKeptIntentAndOthersGiveNull) {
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
    for (const Count& c :
         std::vector<Count>{{"GTS_PDFX", 2}, {"GTS_PDFA1", 1}, {"gts_pdfx", 0}, {"ISO_PDFE1", 0}})
        EXPECT_EQ(intents.CountSubtype(GBuffer(c.subtype)), c.count) << c.subtype;

    // Dropped with the cached state; the catalog keeps its list.
    doc.ClearCachedState(false);
    GArray<GOOutputIntent*> again;
    intents.GetAll(again);
    ASSERT_EQ(again.GetCount(), 5);
    ASSERT_NE(again[0], nullptr);
    EXPECT_EQ(again[4], again[0]);
    GString condition;
    EXPECT_TRUE(again[0]->GetOutputConditionIdentifier(condition));
    EXPECT_EQ(condition, GString("FOGRA39"));
}

}  // namespace
