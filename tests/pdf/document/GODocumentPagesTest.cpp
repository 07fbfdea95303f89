/*
 * Checks the page bookkeeping behind a GODocument: translating indexes through an installed map,
 * counting pages on demand, caching page objects, and pinning pages so that a purge leaves them
 * cached. The pin test is one long sequence in which each step builds on the cache and pins left
 * by the one before, so its order matters. The last test covers the static name tree lookup, which
 * works on a dictionary and needs no page state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageIndexMap.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GANumber.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PageTreePdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GODocumentPagesTest : public PdfDocTest {
protected:
    GODocumentPagesTest() : PdfDocTest("godocpages") {}
};

// The two conversions undo each other, with index 0 standing for number 10. The shift makes a
// mapped result differ from an unmapped one for any index.
struct ShiftMap : GOPageIndexMap {
    int32_t ToPageIndex(int32_t number) const override { return number - 10; }
    int32_t FromPageIndex(int32_t index) const override { return index + 10; }
    int32_t GetHiddenPageCount() const override { return 0; }
};

// The document is empty, yet -7 and 5000 are translated like the rest: mapping does not check an
// index against the page count.
TEST_F(GODocumentPagesTest, PageIndexesPassThroughAnInstalledMap) {
    GODocument doc;
    ShiftMap map;
    for (int32_t index : {-7, -1, 0, 1, 5000}) {
        SCOPED_TRACE(index);
        // The document is shared by all rounds, so the map of the previous round has to be taken
        // off before the unmapped result can be checked.
        doc.SetPageIndexMap(nullptr);
        EXPECT_EQ(doc.Pages().MapPageIndex(index), index);
        doc.SetPageIndexMap(&map);
        EXPECT_EQ(doc.Pages().GetIndexMap(), &map);
        EXPECT_EQ(doc.Pages().MapPageIndex(index), index + 10);
    }
}

// Every number its own index, as without a map.
struct SameMap : GOPageIndexMap {
    int32_t ToPageIndex(int32_t number) const override { return number; }
    int32_t FromPageIndex(int32_t index) const override { return index; }
    int32_t GetHiddenPageCount() const override { return 0; }
};

TEST_F(GODocumentPagesTest, PinsAreCountedAndKeepTheirPagesThroughAPurge) {
    GODocument doc{filetest::P(Write("flat.pdf", pagetree::FlatTree(4)))};
    GODocumentPages& pages = doc.Pages();
    EXPECT_EQ(pages.GetCachedCount(), -1) << "not counted before it is asked for";
    EXPECT_EQ(doc.GetPageCount(), 4);
    EXPECT_EQ(pages.GetCachedCount(), 4);
    {
        // While these references live, both pages are in use. Once the block ends, page 1 has
        // nothing to keep it, and page 2 has only its pin.
        const GRef<GOPage> second = doc.GetPage(1);
        const GRef<GOPage> third = doc.GetPage(2);
        EXPECT_EQ(pages.GetCachedPageObjectCount(), 2);
        // Two pins less one unpin leave page 2 pinned.
        pages.PinPage(2);
        pages.PinPage(2);
        pages.UnpinPage(2);
    }
    EXPECT_EQ(pages.GetPinnedPages().GetCount(), 1) << "one unpin for each pin";
    pages.PurgeUnusedPages();
    EXPECT_EQ(pages.GetCachedPageObjectCount(), 1) << "only the pinned page stays";
    pages.UnpinPage(2);
    EXPECT_EQ(pages.GetPinnedPages().GetCount(), 0);
    // This map changes no index, so it is the mere presence of a map that holds the purge back.
    // Page 2 is unpinned by now, but an unpinned page stays cached until a purge takes it.
    SameMap map;
    doc.SetPageIndexMap(&map);
    pages.PurgeUnusedPages();
    EXPECT_EQ(pages.GetCachedPageObjectCount(), 1) << "nothing is purged while a map is set";
    doc.SetPageIndexMap(nullptr);
    pages.PurgeUnusedPages();
    EXPECT_EQ(pages.GetCachedPageObjectCount(), 0);
    // The pin is set before the page has been read: a pin belongs to an index and needs no page
    // object.
    pages.PinPage(3);
    doc.GetPage(3);
    EXPECT_EQ(pages.GetCachedPageObjectCount(), 1);
    doc.ClearCachedState(false);
    EXPECT_EQ(pages.GetCachedPageObjectCount(), 0) << "the cached state goes, pinned pages with it";
    EXPECT_EQ(pages.GetPinnedPages().GetCount(), 1) << "but the pin stays";
    EXPECT_EQ(pages.GetCachedCount(), -1) << "the count goes with the cached state";
    EXPECT_EQ(doc.GetPageCount(), 4) << "and is counted again when asked for";
    // No new PinPage is needed, as the pin that outlived the cleared state protects the newly read
    // object from the purge.
    doc.GetPage(3);
    pages.PurgeUnusedPages();
    EXPECT_EQ(pages.GetCachedPageObjectCount(), 1) << "the page read again is pinned";
}

TEST_F(GODocumentPagesTest, NameTreeLookupsFollowTheLimitsAndEndOnCycles) {
    // 3 is the root of each case; 4 and 5 are its kids where it has any.
    struct Case {
        const char* name;
        std::vector<std::string> nodes;
        const char* key;
        int value;  // the number found; 0 for none
        // The code of the exception expected, with 0 for a lookup that returns normally; a missing
        // key is no error.
        int32_t code;
    };
    // In the two-kid tree "e" passes over a to c and is found in the kid for d to f, while "cc"
    // sorts after c and before d and so belongs to neither. In the cycle, 4 leads to 5 and 5 back
    // to 4, with limits that hold "m" each time, and the lookup has to end with an exception
    // instead of running on.
    const std::vector<Case> cases = {
        {"flat", {"<< /Names [(a) 1 (b) 2] >>"}, "b", 2, 0},
        {"flat, absent", {"<< /Names [(a) 1 (b) 2] >>"}, "c", 0, 0},
        {"a name key is no string", {"<< /Names [/a 1] >>"}, "a", 0, 0},
        {"neither Names nor Kids", {"<< /Count 3 >>"}, "a", 0, 0},
        {"through the kid whose limits hold it",
         {"<< /Kids [4 0 R 5 0 R] >>", "<< /Limits [(a) (c)] /Names [(a) 1 (c) 3] >>",
          "<< /Limits [(d) (f)] /Names [(e) 5] >>"},
         "e",
         5,
         0},
        {"between the kids' limits",
         {"<< /Kids [4 0 R 5 0 R] >>", "<< /Limits [(a) (c)] /Names [(a) 1 (c) 3] >>",
          "<< /Limits [(d) (f)] /Names [(e) 5] >>"},
         "cc",
         0,
         0},
        {"past the last limit",
         {"<< /Kids [4 0 R 5 0 R] >>", "<< /Limits [(a) (c)] /Names [(a) 1 (c) 3] >>",
          "<< /Limits [(d) (f)] /Names [(e) 5] >>"},
         "z",
         0,
         0},
        {"a cycle of kids",
         {"<< /Kids [4 0 R] >>", "<< /Limits [(a) (z)] /Kids [5 0 R] >>",
          "<< /Limits [(a) (z)] /Kids [4 0 R] >>"},
         "m",
         0,
         GAExceptionCode::kWrongObjectType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The catalog and an empty page tree take object numbers 1 and 2, so that a case's nodes
        // start at 3 and their references to 4 and 5 hold.
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Count 0 /Kids [] >>"};
        objects.insert(objects.end(), c.nodes.begin(), c.nodes.end());
        GODocument doc{filetest::P(Write("names.pdf", ClassicPdf(objects)))};
        const GADict root(doc.GetGADoc().GetObject(3));
        // Stays empty if the lookup throws, so the cycle case also passes the check that no number
        // was found.
        GAObject found;
        EXPECT_EQ(testsupport::CodeOf([&] { found = GODocumentPages::LookupNameTree(root, GBuffer(c.key)); }),
                  c.code);
        if (c.value == 0)
            EXPECT_FALSE(found.IsOfType(kGANumberType));
        else
            EXPECT_EQ(GANumber(found).GetInt(), c.value);
    }
}

}  // namespace
