// Damaged and hostile files through the document: references that would
// alias other objects, a trailer keyword without dictionary, cross-reference
// entries that lie, object streams listing themselves, objects that do not
// parse, object 0, and a damaged file of many object streams. Each file is
// made here; qpdf checks what the saves write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../../fuzz/DocFuzzEntries.h"
#include "../../../fuzz/PdfFuzzSupport.h"
#include "base/core/GArray.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

// A classic file of the bodies (object i + 1 each) with a correct table;
// trailer is the text after the "trailer" keyword, and shift moves one
// entry's offset (object shifted) by that many bytes.
std::string ClassicPdf(const std::vector<std::string>& bodies, const std::string& trailer, int shifted = 0,
                       int shift = 0) {
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t i = 0; i < offsets.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n",
                      offsets[i] + (static_cast<int>(i) + 1 == shifted ? shift : 0));
        out += entry;
    }
    return out + "trailer\n" + trailer + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// Catalog 1, page tree 2, one page 3 with its contents 4.
std::vector<std::string> OnePage(const std::string& catalogExtra = "") {
    return {"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + ">>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
            "<< /Length 9 >>\nstream\nBT (x) Tj\nendstream"};
}

const std::string kTrailer = "<< /Size 5 /Root 1 0 R >>";

class GADocHostileFileTest : public PdfDocTest {
protected:
    GADocHostileFileTest() : PdfDocTest("vandrel-hostile-") {}

    static int32_t Pages(const GADoc& doc) {
        return vandrelfuzz::WalkDocPages(Native(doc), [](const std::string&) {});
    }

    // A full save of the file to out; qpdf --check passes on it and counts
    // pages pages.
    void SaveAndCheck(const std::string& path, const std::string& out, int pages) {
        {
            GADoc doc(filetest::P(path));
            doc.Save(GADocSaveParams(0, filetest::P(out), 0, 0));
            doc.Close();
        }
        if (!tooltest::RequireTool("qpdf")) return;
        std::string text;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + out + "' 2>&1", text)) << text;
        EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + out + "'"), std::to_string(pages));
    }
};

TEST_F(GADocHostileFileTest, ReferencesOutOfRangeAliasNoObject) {
    // Masked to 29 bits or cut to 32, each would name object 2 or 4.
    const std::string path =
        Write("alias.pdf", ClassicPdf(OnePage("/A 536870914 0 R /B 4294967298 0 R /C 4294967300 0 R "
                                              "/D -2 0 R /E 2 65536 R /F 18446744073709551618 0 R "),
                                      kTrailer));
    GADoc doc(filetest::P(path));
    GADict root = doc.GetRoot();
    for (const char* key : {"A", "B", "C", "D", "E", "F"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(root.Get(GName(key)).GetType(), kGANullType);
    }
    EXPECT_EQ(Pages(doc), 1);
    doc.Close();
    SaveAndCheck(path, folder.Native("alias-saved.pdf"), 1);
}

TEST_F(GADocHostileFileTest, ObjectZeroIsNullThroughOpenAndSave) {
    // The file heads a page "0 0 obj" and the catalog refers to it.
    std::string bytes = ClassicPdf(OnePage("/Extra 0 0 R /Kids2 [0 0 R] "), kTrailer);
    bytes.insert(9, "0 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>\nendobj\n");
    const std::string path = Write("zero.pdf", bytes);
    {
        GADoc doc(filetest::P(path));
        EXPECT_EQ(doc.GetRoot().Get(GName("Extra")).GetType(), kGANullType);
        EXPECT_EQ(doc.GetObject(0).GetType(), kGANullType);
        doc.Close();
    }
    const std::string out = folder.Native("zero-saved.pdf");
    SaveAndCheck(path, out, 1);
    // Nothing of the page under object 0 was written.
    EXPECT_EQ(filetest::ReadFile(out).find("/MediaBox [0 0 1 1]"), std::string::npos);
    EXPECT_EQ(filetest::ReadFile(out).find("/MediaBox[0 0 1 1]"), std::string::npos);
}

TEST_F(GADocHostileFileTest, TrailerKeywordWithoutDictionaryRebuilds) {
    for (const char* after : {"null", "42", "[/Root 1 0 R]", ""}) {
        SCOPED_TRACE(after);
        const std::string path = Write("notrailer.pdf", ClassicPdf(OnePage(), after));
        {
            GADoc doc(filetest::P(path));
            EXPECT_TRUE(Native(doc).WasRebuilt());
            EXPECT_EQ(Pages(doc), 1);
            // The trailer answers its document: walking it works.
            GADict trailer = Native(doc).GetTrailer();
            ASSERT_TRUE(trailer.IsValid());
            int32_t keys = 0;
            GADictIterator it(trailer);
            for (GName key; it.NextKey(key);) ++keys;
            EXPECT_GE(keys, 1);
            doc.Close();
        }
        SaveAndCheck(path, folder.Native("notrailer-saved.pdf"), 1);
    }
}

TEST_F(GADocHostileFileTest, IntactTrailerIteratesToo) {
    const std::string path = Write("plain.pdf", ClassicPdf(OnePage(), kTrailer));
    GADoc doc(filetest::P(path));
    int32_t keys = 0;
    GADictIterator it(Native(doc).GetTrailer());
    for (GName key; it.NextKey(key);) ++keys;
    EXPECT_EQ(keys, 2);
    doc.Close();
}

TEST_F(GADocHostileFileTest, LyingEntriesAreFoundByTheScan) {
    // Object 3 (the page) and 4 (its contents) are not where the table says.
    for (int shifted : {2, 3, 4}) {
        for (int shift : {-3, 5, 1000000}) {
            SCOPED_TRACE(std::to_string(shifted) + " by " + std::to_string(shift));
            const std::string path = Write("lying.pdf", ClassicPdf(OnePage(), kTrailer, shifted, shift));
            {
                GADoc doc(filetest::P(path));
                std::vector<std::string> texts;
                vandrelfuzz::WalkDocPages(Native(doc),
                                          [&](const std::string& text) { texts.push_back(text); });
                ASSERT_EQ(texts.size(), 1u);
                EXPECT_EQ(texts[0], "BT (x) Tj");
                doc.Close();
            }
            SaveAndCheck(path, folder.Native("lying-saved.pdf"), 1);
        }
    }
}

TEST_F(GADocHostileFileTest, SelfListingObjectStreamIsFoundByTheScan) {
    for (bool selfListing : {false, true}) {
        SCOPED_TRACE(selfListing);
        const std::string path = Write("objstm.pdf", vandrelfuzz::MakeObjectStreamPdf(selfListing));
        GADoc doc(filetest::P(path));
        GAObject extra = doc.GetRoot().Get(GName("Extra"));
        ASSERT_EQ(extra.GetType(), kGAStringType);
        GBuffer bytes;
        GAString(extra).GetBytes(bytes);
        EXPECT_EQ(bytes, GBuffer("inside"));
        EXPECT_EQ(doc.GetObject(3).GetType(), kGAStreamType);
        doc.Close();
    }
}

TEST_F(GADocHostileFileTest, UnreadableCatalogIsReportedNeverReplaced) {
    // A stray token inside the catalog's dictionary.
    std::vector<std::string> bodies = OnePage();
    bodies[0] = "<< /Type /Catalog } /Pages 2 0 R >>";
    const std::string path = Write("badroot.pdf", ClassicPdf(bodies, kTrailer));
    const std::string before = filetest::ReadFile(path);
    {
        GADoc doc(filetest::P(path), GBuffer(), false);
        EXPECT_EQ(testsupport::CodeOf([&] { doc.GetRoot(); }), GAExceptionCode::kParserError);
        doc.Close();
    }
    {
        GADoc doc(filetest::P(path), GBuffer(), true);
        EXPECT_EQ(testsupport::CodeOf([&] { doc.GetRoot(); }), GAExceptionCode::kParserError);
        // Neither save writes an empty catalog over the pages.
        EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(GADocSaveParams::kIncremental)); }),
                  GAExceptionCode::kParserError);
        EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(0)); }), GAExceptionCode::kParserError);
        doc.Close();
    }
    EXPECT_EQ(filetest::ReadFile(path), before);
}

TEST_F(GADocHostileFileTest, ReadOnlyDocumentWithoutCatalogRaisesWrongType) {
    const std::string path = Write("noroot.pdf", ClassicPdf({"42", "<< /Type /Pages /Kids [] /Count 0 >>"},
                                                            "<< /Size 3 /Root 1 0 R >>"));
    GADoc doc(filetest::P(path), GBuffer(), false);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.GetRoot(); }), GAExceptionCode::kWrongObjectType);
    doc.Close();
}

TEST_F(GADocHostileFileTest, DamagedFileOfManyObjectStreamsKeepsEveryObject) {
    const int streams = 3000;
    const std::string path = Write("many.pdf", vandrelfuzz::MakeDamagedObjectStreamsPdf(streams));
    GADoc doc(filetest::P(path));
    EXPECT_TRUE(Native(doc).WasRebuilt());
    for (int i : {0, 1, streams / 2, streams - 1}) {
        SCOPED_TRACE(i);
        GAObject object = doc.GetObject(3 + streams + i);
        ASSERT_EQ(object.GetType(), kGADictType);
        EXPECT_EQ(GADict(object).GetNumber("I").GetInt(), i);
    }
    doc.Close();
}

TEST_F(GADocHostileFileTest, OffsetsInEachRevision) {
    std::string bytes = ClassicPdf(OnePage(), kTrailer);
    const size_t first = bytes.find("3 0 obj");
    const size_t firstXRef = bytes.rfind("\nxref\n") + 1;
    // An update redefines the page 3.
    const size_t second = bytes.size();
    bytes += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>\nendobj\n";
    const size_t xref = bytes.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", second);
    bytes += std::string("xref\n3 1\n") + entry + "trailer\n<< /Size 5 /Root 1 0 R /Prev " +
             std::to_string(firstXRef) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const std::string path = Write("revisions.pdf", bytes);
    GADoc doc(filetest::P(path), GBuffer(), false);
    GArray<int64_t> ends;
    doc.GetXRefOffsets(ends);
    ASSERT_EQ(ends.GetCount(), 2);
    EXPECT_EQ(doc.GetObjectOffsetInRevision(3, 0, 0), static_cast<int64_t>(first));
    EXPECT_EQ(doc.GetObjectOffsetInRevision(3, 0, 1), static_cast<int64_t>(second));
    EXPECT_EQ(doc.GetObjectOffset(3, 0), static_cast<int64_t>(second));
    EXPECT_EQ(doc.GetObjectOffsetInRevision(1, 0, 0), 9);
    for (int32_t revision : {-1, 2}) {
        EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObjectOffsetInRevision(1, 0, revision); }),
                  GAExceptionCode::kNoOffsetForNew);
    }
    EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObjectOffsetInRevision(7, 0, 1); }),
              GAExceptionCode::kNoOffsetForNew);
    doc.Close();
}

TEST_F(GADocHostileFileTest, RelativePathsOpenAsTheReaderTakesThem) {
    Write("relative.pdf", ClassicPdf(OnePage(), kTrailer));
    char* before = ::getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(::chdir(folder.Native().c_str()), 0);
    {
        GADoc doc(filetest::P("relative.pdf"), GBuffer(), false);
        EXPECT_EQ(Pages(doc), 1);
        doc.Close();
    }
    EXPECT_EQ(::chdir(before), 0);
    std::free(before);
}

}  // namespace
