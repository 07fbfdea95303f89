/*
 * Writes a small PDF for each case, whose page tree lists the given kids, and asks one peek for
 * the Type of each kid in order. The outcomes are gathered as a string of 1 and 0 and compared
 * with the expected one. Kids the peek answered for are then loaded as full objects, and the two
 * Types must be equal bytes. A declined kid is no failure in itself, but it must be declined
 * exactly where the case says so.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeTypePeek.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GANativeTypePeekTest : public PdfDocTest {
protected:
    GANativeTypePeekTest() : PdfDocTest("typepeek") {}
};

// The kids of each case are read in turn, so that each object the peek read
// stands for the shape of the next. Every Type the peek answers must be the
// one a full parse finds; answers holds which kids it answers for.
TEST_F(GANativeTypePeekTest, AnswersAsAFullParseDoes) {
    // answers has one character for each kid, in order: "10" means the first kid is answered and
    // the second declined.
    struct Case {
        const char* name;
        std::vector<std::string> kids;
        const char* answers;
    };
    // The numbers 8, 9 and 17 name no object of the built file, which ends at object 5 with three
    // kids; they only vary the digits.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R >>";
    const std::vector<Case> cases = {
        {"numbers of the same lengths",
         {page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 8 0 R >>", page},
         "111"},
        {"numbers of other lengths",
         {page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1200 80] /Contents 17 0 R >>", page},
         "111"},
        {"a name grown into the space behind it",
         {"<< /Type /Page  /Kids [5 0 R] >>", "<< /Type /Pages /Kids [5 0 R] >>"},
         "11"},
        {"digits moved across a space", {"<< /Type /Page /K 12 0 R >>", "<< /Type /Page /K 1 20 R >>"}, "11"},
        {"a digit turned keyword", {"<< /Type /Page /K 1 0 R >>", "<< /Type /Page /K R 0 R >>"}, "10"},
        {"a digit turned sign", {"<< /Type /Page /K 1 >>", "<< /Type /Page /K - >>"}, "10"},
        {"a digit turned escape", {"<< /Type /Page /K1 1 >>", "<< /Type /Page /K# 1 >>"}, "10"},
        {"digits in strings and comments",
         {"<< /Type /Page /T (1\\1) % 2\n/U <01> >>", "<< /Type /Page /T (3\\4) % 6\n/U <78> >>"},
         "11"},
        {"an escape behind endobj", {page, page + "\nendobj#"}, "10"},
        {"a word behind endobj", {page, page + "\nendobj1"}, "10"},
        {"digits in the Type", {"<< /Type /Page1 >>", "<< /Type /Page2 >>", "<< /Type /Page33 >>"}, "111"},
        {"a second Type", {"<< /Type /Page /X /Page >>", "<< /Type /Page /Type /Pages >>"}, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string kids;
        // The second entry stays empty until the kids are numbered. Kid i becomes object 3 + i,
        // behind the catalog and the page tree node.
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
        for (size_t i = 0; i < c.kids.size(); ++i) {
            kids += std::to_string(3 + i) + " 0 R ";
            objects.push_back(c.kids[i]);
        }
        // Two kids give "/Kids [3 0 R 4 0 R ] /Count 2".
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(c.kids.size()) + " >>";
        const std::string path = folder.Native("kids.pdf");
        filetest::WriteFile(path, ClassicPdf(objects, "1.4"));
        GADoc doc(filetest::P(path));
        const GAArray array = doc.GetRoot().GetDict("Pages").GetArray("Kids");
        std::string answers;
        std::vector<GBuffer> types(c.kids.size());
        {
            // One peek serves all kids of a case, since a new one for each kid would have no
            // earlier shape to go by. It ends with this block, before the objects are loaded in
            // full.
            GANativeTypePeek peek(Native(doc));
            for (int32_t i = 0; i < array.GetCount(); ++i)
                answers += peek.ElementType(array, i, types[i]) ? "1" : "0";
        }
        EXPECT_EQ(answers, c.answers);
        for (size_t i = 0; i < answers.size(); ++i) {
            if (answers[i] != '1') continue;
            SCOPED_TRACE(i);
            GBuffer parsed;
            // A kid the peek answered for but the full parse rejects counts as a failure; catching
            // it here lets the remaining kids be checked.
            try {
                parsed = GADict(doc.GetObject(static_cast<int32_t>(3 + i))).GetName("Type").GetBytes();
            } catch (const GAException&) {
                ADD_FAILURE() << "the full parse fails";
            }
            EXPECT_EQ(parsed, types[i]);
        }
        doc.Close();
    }
}

}  // namespace
