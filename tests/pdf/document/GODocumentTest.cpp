/*
 * Opens, repairs, normalizes and saves documents built from small PDF texts, and checks page
 * counts, permissions, the page tree, the metadata stream and the handles a host keeps. Some
 * sources are raw objects without a cross-reference table, which open by recovery; others are
 * first turned into regular files by qpdf. A test that needs such a file returns early when the
 * fixture's path is empty. Results are read through the object layer and, where the tool is there,
 * compared with what qpdf or pdfinfo says of the same file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/io/GFileType.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOInteractiveFormField.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOOCGroup.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

// A tree of five pages: root Pages {MediaBox, Resources, Rotate,
// Kids [Pages {CropBox, Kids [P P]}, P, Pages {Kids [P P]}]}.
std::string NestedTreePdf() {
    // The text starts after the object number, so "4" + page gives object 4. These pages carry no
    // box, rotation or resources of their own and depend on what their Pages nodes hand down.
    const std::string page = " 0 obj\n<< /Type /Page /Contents 20 0 R >>\nendobj\n";
    return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Kids [3 0 R 6 0 R 7 0 R] /Count 5 /MediaBox [0 0 612 792]"
           " /Resources << /ProcSet [/PDF] >> /Rotate 90 >>\nendobj\n"
           "3 0 obj\n<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /CropBox [10 10 600 780] "
           ">>\nendobj\n"
           "4" +
           page + "5" + page + "6" + page +
           "7 0 obj\n<< /Type /Pages /Parent 2 0 R /Kids [8 0 R 9 0 R] /Count 2 >>\nendobj\n"
           "8" +
           page + "9" + page +
           "20 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n"
           "trailer\n<< /Root 1 0 R /Size 21 >>\n%%EOF\n";
}

class GODocumentTest : public PdfDocTest {
protected:
    GODocumentTest() : PdfDocTest("godocument") {}

    std::string Plain() {
        // Gives an empty path when the fixture cannot be made, so callers test for that before
        // they open it.
        return QpdfFixture("plain.pdf", RawPagesPdf(3, [](int) { return ""; }), "");
    }

    static std::string Tool(const std::string& command) { return tooltest::RunCommand(command + " 2>&1"); }
};

TEST_F(GODocumentTest, ANewDocumentHasACompleteCatalog) {
    const std::string target = folder.Native("new.pdf");
    // The scratch document's file stays until the engine stops.
    std::filesystem::path scratchFile;
    // Looked up before this test makes its own document, so the scratch file can be told from that
    // document's file later. If there is none the name stays empty, and any matching file left at
    // the end fails the check.
    for (auto& entry : std::filesystem::directory_iterator(folder.Native("tmp")))
        if (entry.path().filename().string().rfind("Orv_NewDoc_", 0) == 0)
            scratchFile = entry.path().filename();
    {
        GODocument doc;
        GADict root = doc.GetGADoc().GetRoot();
        EXPECT_EQ(root.GetName("Type").GetBytes(), GBuffer("Catalog"));
        GADict pages = root.GetDict("Pages");
        // The page tree's root has to be an indirect object, because pages refer back to it
        // through Parent.
        EXPECT_TRUE(pages.IsIndirect());
        EXPECT_EQ(pages.GetName("Type").GetBytes(), GBuffer("Pages"));
        EXPECT_EQ(pages.GetArray("Kids").GetCount(), 0);
        EXPECT_EQ(pages.GetNumber("Count").GetInt(), 0);
        EXPECT_EQ(doc.Pages().GetCachedCount(), 0);
        EXPECT_EQ(GODocument::GetWrapperCount(doc.GetGADoc()), 1);
        ASSERT_NE(doc.GetFileType(), nullptr);
        EXPECT_EQ(doc.GetFileType()->GetKindID(), 1);
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(target), 0, 0));
    }
    // The saved document's temporary file went with the save.
    GADocNativeFactory::GetInstance()->Sweep();
    for (auto& entry : std::filesystem::directory_iterator(folder.Native("tmp"))) {
        if (entry.path().filename().string().rfind("Orv_NewDoc_", 0) == 0) {
            EXPECT_EQ(entry.path().filename(), scratchFile);
        }
    }
    // The checks on the folder need no tool; the rest asks qpdf whether a document with no pages
    // is still well formed.
    if (!tooltest::RequireTool("qpdf")) return;
    EXPECT_NE(Tool("qpdf --check '" + target + "'").find("No syntax or stream encoding errors"),
              std::string::npos);
    EXPECT_EQ(Tool("qpdf --show-npages '" + target + "'"), "0");
}

TEST_F(GODocumentTest, FilesOpenWithTheirPageCount) {
    const std::string plain = Plain();
    if (plain.empty()) return;
    // The two passwords differ, and the case below opens the file with the user one, so the lesser
    // of the two has to be enough for a page count.
    const std::string encrypted =
        QpdfFixture("encrypted.pdf", RawPagesPdf(4, [](int) { return ""; }), "--encrypt user owner 256 --");
    // The raw text has no cross-reference table: it opens by recovery.
    const std::string damaged = folder.Native("damaged.pdf");
    // Written directly, without qpdf, which would have added the missing table.
    filetest::WriteFile(damaged, RawPagesPdf(2, [](int) { return ""; }));
    struct Case {
        const char* name;
        std::string path;
        const char* password;
    };
    for (const Case& c : std::vector<Case>{
             {"plain", plain, nullptr}, {"encrypted", encrypted, "user"}, {"damaged", damaged, nullptr}}) {
        SCOPED_TRACE(c.name);
        // The expected count comes from qpdf run on the same file, as text, so the cases carry no
        // page numbers of their own. The sources were made with 3, 4 and 2 pages.
        const std::string expected =
            tooltest::RunCommand("qpdf --password=" + std::string(c.password ? c.password : "") +
                                 " --show-npages '" + c.path + "' 2>/dev/null");
        auto check = [&](GODocument& doc) {
            // The cached count is what the check reads, so it is brought up to date first.
            doc.UpdatePageCount();
            EXPECT_EQ(std::to_string(doc.Pages().GetCachedCount()), expected);
        };
        // The two constructors are separate paths: one takes a password, the other opens the file
        // without any.
        if (c.password) {
            GODocument doc(filetest::P(c.path), GBuffer(c.password));
            check(doc);
        } else {
            GODocument doc(filetest::P(c.path));
            check(doc);
            // The type comes from the extension.
            ASSERT_NE(doc.GetFileType(), nullptr);
            EXPECT_EQ(doc.GetFileType()->GetKindID(), 1);
            // Opening writes nothing.
            EXPECT_FALSE(doc.GetGADoc().IsModified());
        }
    }
    // The constructor itself raises the error, so no document exists afterwards.
    EXPECT_EQ(testsupport::CodeOf([&] { GODocument doc(folder.Path("missing.pdf")); }), 1000127);
}

TEST_F(GODocumentTest, TheRegistryCountsTheWrappersOfOneDocument) {
    const std::string plain = Plain();
    if (plain.empty()) return;
    GADoc doc(filetest::P(plain));
    {
        // Both values of the second argument, 1 here and 0 below, are counted. The count goes from
        // 1 to 2 and falls by one as each block ends.
        GODocument counted(doc, 1);
        {
            GODocument local(doc, 0);
            EXPECT_EQ(GODocument::GetWrapperCount(doc), 2);
        }
        EXPECT_EQ(GODocument::GetWrapperCount(doc), 1);
    }
    EXPECT_EQ(GODocument::GetWrapperCount(doc), 0);
    // The GADoc was opened here and not by a wrapper, and it is closed here once the last wrapper
    // is gone.
    doc.Close();
}

TEST_F(GODocumentTest, PermissionChecksFollowTheFilesPermissions) {
    if (!tooltest::RequireTool("qpdf")) return;
    // The user password is empty, so the file opens without one but with the restrictions in
    // force. The owner password is used further down to lift them.
    const std::string restricted =
        QpdfFixture("restricted.pdf", RawPagesPdf(1, [](int) { return ""; }),
                    "--encrypt \"\" owner 256 --assemble=n --modify=none --annotate=n --");
    ASSERT_FALSE(restricted.empty());
    // What qpdf says of each bit, and the code the check gives without it.
    const std::string shown = Tool("qpdf --show-encryption '" + restricted + "'");
    struct Case {
        uint32_t bits;
        const char* qpdfLine;
        int32_t code;
    };
    // One entry for each bit from 0x1 to 0x80. Annotating, 0x8, is the one with its own error
    // code.
    const std::vector<Case> cases = {
        {0x1, "print low resolution", 1122100},
        {0x2, "print high resolution", 1122100},
        {0x4, "modify other", 1122100},
        {0x8, "modify annotations", 1122101},
        {0x10, "modify forms", 1122100},
        {0x20, "modify document assembly", 1122100},
        {0x40, "extract for accessibility", 1122100},
        {0x80, "extract for any purpose", 1122100},
    };
    GODocument doc(filetest::P(restricted));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qpdfLine);
        // The colon and blank belong to the search: "allowed" alone would also match "not
        // allowed".
        const bool allowed = shown.find(std::string(c.qpdfLine) + ": allowed") != std::string::npos;
        // One of the two phrases has to be there. Without this check a line that qpdf words in
        // another way would pass for a refusal.
        ASSERT_TRUE(allowed || shown.find(std::string(c.qpdfLine) + ": not allowed") != std::string::npos);
        EXPECT_EQ(testsupport::CodeOf([&] { doc.CheckPermissions(c.bits); }), allowed ? 0 : c.code);
    }
    // Several bits: all are needed; annotate among them decides the code.
    EXPECT_EQ(testsupport::CodeOf([&] { doc.CheckPermissions(0x1 | 0x8); }), 1122101);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.CheckPermissions(0x120); }), 1122100);
    // Without the right the catalog is left as it stands.
    EXPECT_EQ(testsupport::CodeOf([&] { doc.EnsureCatalog(); }), 1122100);
    EXPECT_FALSE(doc.GetGADoc().IsModified());

    // The owner may do anything.
    GODocument owner(filetest::P(restricted), GBuffer("owner"));
    for (const Case& c : cases) EXPECT_EQ(testsupport::CodeOf([&] { owner.CheckPermissions(c.bits); }), 0);
    EXPECT_EQ(testsupport::CodeOf([&] { owner.EnsureCatalog(); }), 0);
}

TEST_F(GODocumentTest, EnsureCatalogCountsKidsWhenCountIsMissing) {
    // Object 2 has neither Type nor Count, just three kids, so both entries have to be worked out
    // from the tree.
    const std::string raw =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Kids [3 0 R 4 0 R 5 0 R] "
        ">>\nendobj\n"
        "3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n4 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n"
        "5 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\ntrailer\n<< /Root 1 0 R /Size 6 >>\n%%EOF\n";
    const std::string path = folder.Native("nocount.pdf");
    filetest::WriteFile(path, raw);
    GODocument doc(filetest::P(path));
    // Without a Count the tree's pages are counted.
    doc.UpdatePageCount();
    EXPECT_EQ(doc.Pages().GetCachedCount(), 3);
    // Fills in what the root node lacks: Type becomes Pages and Count becomes 3, the number found
    // by walking the kids. The catalog's own Type was already there.
    doc.EnsureCatalog();
    GADict root = doc.GetGADoc().GetRoot();
    EXPECT_EQ(root.GetName("Type").GetBytes(), GBuffer("Catalog"));
    EXPECT_EQ(root.GetDict("Pages").GetName("Type").GetBytes(), GBuffer("Pages"));
    EXPECT_EQ(root.GetDict("Pages").GetNumber("Count").GetInt(), 3);
    EXPECT_EQ(doc.Pages().GetCachedCount(), 3);
}

TEST_F(GODocumentTest, ARecoveredCatalogWithoutTypeKeepsItsPages) {
    // No cross-reference, no Root, and a catalog that lost its Type.
    std::string raw = RawPagesPdf(3, [](int) { return ""; });
    // Each part is overwritten with as many blanks, so nothing after it moves. Both parts have to
    // occur in the text; if find gave npos, replace would throw std::out_of_range.
    for (const std::string part : {"/Root 1 0 R", "/Type /Catalog"})
        raw.replace(raw.find(part), part.size(), std::string(part.size(), ' '));
    const std::string path = folder.Native("untyped.pdf");
    filetest::WriteFile(path, raw);
    GODocument doc(filetest::P(path));
    EXPECT_TRUE(doc.GetGADoc().IsCatalogRecovered());
    doc.EnsureCatalog();
    EXPECT_EQ(doc.Pages().GetCachedCount(), 3);
    GADict root = doc.GetGADoc().GetRoot();
    // The catalog is still object 1, so recovery found the old dictionary by other means than its
    // Type and did not put a new one in its place.
    EXPECT_EQ(root.GetObjectNumber(), 1);
    EXPECT_EQ(root.GetName("Type").GetBytes(), GBuffer("Catalog"));
    // The pages hang directly from the root and there is nothing to hand down, so the walk reports
    // no change and the three kids stay.
    EXPECT_FALSE(doc.NormalizePageTree());
    EXPECT_EQ(root.GetDict("Pages").GetArray("Kids").GetCount(), 3);
}

TEST_F(GODocumentTest, NormalizePageTreeMovesInheritedValuesOntoThePages) {
    const std::string path = QpdfFixture("nested.pdf", NestedTreePdf(), "");
    if (path.empty()) return;
    // Read from the file before the change, to be compared with what the normalized file gives.
    const std::string before = Tool("pdfinfo -box -f 1 -l 5 '" + path + "'");
    const std::string normalized = folder.Native("normalized.pdf");
    {
        GODocument doc(filetest::P(path));
        EXPECT_TRUE(doc.NormalizePageTree());
        // The second call finds nothing left to move and answers false, so calling it again does
        // no further work.
        EXPECT_FALSE(doc.NormalizePageTree());
        GADict root = doc.GetGADoc().GetRoot().GetDict("Pages");
        // The values have to leave both the root and the first inner node, which is where CropBox
        // was set; otherwise pages added later would inherit them.
        for (const char* key : {"MediaBox", "Resources", "Rotate", "CropBox"}) {
            EXPECT_FALSE(root.Has(key)) << key;
            EXPECT_FALSE(root.GetArray("Kids").Get(0).GetType() == kGADictType &&
                         GADict(root.GetArray("Kids").Get(0)).Has(key))
                << key;
        }
        const GADict inner = root.GetArray("Kids").Get(0);
        // Pages 4 and 5 get MediaBox, Resources and Rotate from the root and CropBox from object
        // 3, so all four keys are on each page.
        for (int i = 0; i < 2; ++i) {
            const GADict page = inner.GetArray("Kids").Get(i);
            for (const char* key : {"MediaBox", "Resources", "Rotate", "CropBox"})
                EXPECT_TRUE(page.Has(key)) << key;
        }
        // Object 6 hangs directly from the root. It gets the root's three values, with Rotate 90,
        // but no CropBox, as that belonged to its sibling node.
        const GADict single = root.GetArray("Kids").Get(1);
        EXPECT_FALSE(single.Has("CropBox"));
        EXPECT_EQ(single.GetNumber("Rotate").GetInt(), 90);
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(normalized), 0, 0));
    }
    if (!tooltest::RequireTool("pdfinfo")) return;
    std::string after = Tool("pdfinfo -box -f 1 -l 5 '" + normalized + "'");
    // Only the file-level lines may differ.
    auto boxes = [](const std::string& text) {
        std::string out;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            // The blank after "Page" matters: lines such as "Page    1 MediaBox:" are kept, while
            // "Pages:" and "Page size" lines without a number are not meant to differ either way.
            if (line.rfind("Page ", 0) == 0) out += line + "\n";
            // The last line may have no line end. Then find gives npos, and at jumps to the end of
            // the text so that the loop stops.
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    };
    // Two empty texts would compare equal, so there has to be something to compare first.
    EXPECT_FALSE(boxes(before).empty());
    EXPECT_EQ(boxes(after), boxes(before));
}

TEST_F(GODocumentTest, NormalizePageTreeAnswersAlikeWithKidsLoadedOrNot) {
    // Objects 1 and 2 are the catalog and a root Pages without inheritable
    // values over kids 3 and 4; 5 is a page and 6 a spare.
    struct Case {
        const char* name;
        std::string three;
        std::string four;
        std::string six;
    };
    const std::string page = "<< /Type /Page /Parent 2 0 R >>";
    const std::string inner = "<< /Type /Pages /Kids [5 0 R] /Count 1 /MediaBox [0 0 10 10] >>";
    // Each case hides or varies the Type of a kid, so that reading it from unparsed text could go
    // wrong. In "/Pa#67es" the escape #67 is the letter g, which makes the name Pages; in the
    // string and comment case the words "/Type /Pages" stand where they mean nothing.
    const std::vector<Case> cases = {
        {"plain pages", page, page, "null"},
        {"Pages below the root", page, inner, "null"},
        {"a second Type wins", "<< /Type /Page /Type /Pages /Kids [5 0 R] /Rotate 90 >>", page, "null"},
        {"an escaped name", "<< /Type /Pa#67es /Kids [5 0 R] /Rotate 90 >>", page, "null"},
        {"Type by reference", "<< /Type 6 0 R /Kids [5 0 R] /CropBox [0 0 5 5] >>", page, "/Pages"},
        {"strings and comments", "<< /Type /Page /T (a\\) endobj /Type /Pages) % /Type /Pages\n /U <41> >>",
         page, "null"},
        {"nested values", "<< /Type /Page /A << /Type /Pages /B [1 2 [3 4 R]] >> /C 1 0 R >>", page, "null"},
        {"a number", "42", page, "null"},
        {"no Type", "<< /Parent 2 0 R >>", page, "null"},
        {"a stream", "<< /Type /Page /Length 0 >>\nstream\n\nendstream", page, "null"},
        {"a null Type", "<< /Type /Pages /Type null >>", page, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the list gives the object number: the case's texts become 3, 4 and 6,
        // and the shared page becomes 5.
        const std::string raw =
            ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", c.three, c.four, page, c.six},
                       "1.4");
        const std::string classic = folder.Native("kids.pdf");
        filetest::WriteFile(classic, raw);
        // The same objects in object streams (as qpdf writes them, which may
        // mend some).
        const std::string packed = QpdfFixture("kids-objstm.pdf", raw, "--object-streams=generate");
        // What the walk answers, and which objects then hold inherited
        // values.
        auto run = [&](const std::string& path, bool loadFirst) {
            GODocument doc(filetest::P(path));
            // Loading every object first makes the walk work on parsed objects; without it the
            // walk meets kids that have not been loaded yet. The numbers go up to 12 although the
            // text has 6 objects, which leaves room for those that object streams add.
            if (loadFirst)
                for (int32_t n = 1; n <= 12; ++n) doc.GetGADoc().GetObject(n);
            std::string answer;
            bool changed = false;
            // An error becomes part of the answer, so the two runs also have to fail with the same
            // code.
            const int32_t code = testsupport::CodeOf([&] { changed = doc.NormalizePageTree(); });
            answer = code != 0 ? "code " + std::to_string(code) : changed ? "true" : "false";
            // Adds each object that now holds a value. For "Pages below the root" the MediaBox
            // should go from object 4 to page 5, which reads "true 5MediaBox".
            for (int32_t n = 1; n <= 12; ++n) {
                const GAObject object = doc.GetGADoc().GetObject(n);
                if (object.GetType() != kGADictType) continue;
                for (const char* key : {"MediaBox", "CropBox", "Rotate"})
                    if (GADict(object).Has(key)) answer += " " + std::to_string(n) + key;
            }
            return answer;
        };
        // The two runs are compared with each other and not with a fixed answer, so this holds the
        // loaded and unloaded paths together whatever the result is.
        EXPECT_EQ(run(classic, false), run(classic, true));
        if (!packed.empty()) {
            EXPECT_EQ(run(packed, false), run(packed, true)) << "object streams";
        }
    }
    // A bare root over plain pages loads none of them.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int32_t i = 0; i < 50; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 50 >>";
    const std::string many = folder.Native("many.pdf");
    filetest::WriteFile(many, ClassicPdf(objects, "1.4"));
    GODocument doc(filetest::P(many));
    EXPECT_FALSE(doc.NormalizePageTree());
    // The file has 52 objects. Fewer than 10 loaded shows that the walk could tell the kids were
    // plain pages without loading each one.
    EXPECT_LT(Native(doc.GetGADoc()).GetLoadedCount(), 10);
}

TEST_F(GODocumentTest, NormalizePageTreeFailsOnCyclesAndDeepTrees) {
    // Kids of the root name the root again.
    const std::string cyclic = folder.Native("cyclic.pdf");
    // Object 2 names 3 as its kid and 3 names 2, so a walk without a limit would never end.
    filetest::WriteFile(cyclic,
                        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                        "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                        "3 0 obj\n<< /Type /Pages /Kids [2 0 R] /Count 1 >>\nendobj\n"
                        "trailer\n<< /Root 1 0 R /Size 4 >>\n%%EOF\n");
    {
        GODocument doc(filetest::P(cyclic));
        EXPECT_EQ(testsupport::CodeOf([&] { doc.NormalizePageTree(); }), GAExceptionCode::kWrongObjectType);
    }
    // 10,000 nested Pages nodes made in memory.
    GODocument deep;
    GADoc& doc = deep.GetGADoc();
    // Starts at the root node and moves down one level per turn, since node takes the new kid's
    // handle at the end of the loop.
    GADict node = doc.GetRoot().GetDict("Pages");
    for (int i = 0; i < 10000; ++i) {
        // Each node is an indirect object, so its parent's Kids holds a reference and the tree
        // does not nest inside one object.
        GADict kid(doc, kGAIndirect);
        kid.Put("Type", GAName(doc, GBuffer("Pages"), kGADirect));
        kid.Put("Kids", GAArray(doc, kGADirect));
        node.GetArray("Kids").Append(kid);
        node = kid;
    }
    // A tree this deep has to end in the same error as the cycle, and not in recursion that uses
    // up the stack.
    EXPECT_EQ(testsupport::CodeOf([&] { deep.NormalizePageTree(); }), GAExceptionCode::kWrongObjectType);
}

TEST_F(GODocumentTest, XmpStorageWritesAnUnfilteredMetadataStream) {
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>application/pdf"
        "</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    const std::string plain = Plain();
    if (plain.empty()) return;
    const std::string target = folder.Native("xmp.pdf");
    {
        GODocument doc(filetest::P(plain));
        std::unique_ptr<GOXMPMetadataImp> storage =
            GOObjectImpFactory::GetInstance()->CreateXMPMetadataImp(nullptr);
        // The buffer starts with text in it, so the check on its length shows that a document
        // without metadata empties it and does not leave old content for the caller.
        GBuffer read("left over");
        EXPECT_FALSE(storage->ReadDocumentXMP(doc.GetGADoc(), read));
        EXPECT_EQ(read.GetLength(), 0);
        // The buffer is made from a C string, which would end at the first zero byte; the packet
        // has none.
        storage->WriteDocumentXMP(doc.GetGADoc(), GBuffer(packet.c_str()));
        ASSERT_TRUE(storage->ReadDocumentXMP(doc.GetGADoc(), read));
        EXPECT_EQ(read, GBuffer(packet.c_str()));
        const GADict dict = doc.GetGADoc().GetRoot().GetStream("Metadata").GetDict();
        EXPECT_EQ(dict.GetName("Type").GetBytes(), GBuffer("Metadata"));
        EXPECT_EQ(dict.GetName("Subtype").GetBytes(), GBuffer("XML"));
        // Without a filter the packet stands in the file as plain text, where tools that do not
        // parse PDF can find it.
        EXPECT_FALSE(dict.Has("Filter"));
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(target), 0, 0));
    }
    if (!tooltest::RequireTool("pdfinfo")) return;
    // The whole text is compared, so the save may neither rewrite the packet nor add to it.
    EXPECT_EQ(Tool("pdfinfo -meta '" + target + "'"), packet);
}

// A document whose objects a full save numbers anew: object 2 is dropped,
// so every later object moves down.
std::string HandlesPdf() {
    // Kept apart so that Length can be computed from it: 34 bytes here. A number typed by hand
    // would go wrong as soon as the text changed.
    const std::string text = "BT /F1 12 Tf 10 10 Td (Kept) Tj ET";
    // The list numbers its objects from 1, which makes the font 3, the page tree 4, the two pages
    // 5 and 6, and the form field 8. Catalog, kids and annotations refer to each other by these
    // numbers.
    return ClassicPdf({
        "<< /Type /Catalog /Pages 4 0 R /Outlines 9 0 R /AcroForm << /Fields [8 0 R] >>"
        " /OCProperties << /OCGs [11 0 R] /D << /Order [11 0 R] >> >> >>",
        "(nothing refers to me)",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 /MediaBox [0 0 200 200] /Rotate 90 >>",
        "<< /Type /Page /Parent 4 0 R /Contents 7 0 R /Resources << /Font << /F1 3 0 R >> >> /Annots [8 0 R] "
        ">>",
        "<< /Type /Page /Parent 4 0 R /Contents 12 0 R /MediaBox [0 0 300 100] >>",
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /FT /Tx /T (Name) /V (Value) /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /P 5 0 R >>",
        "<< /Type /Outlines /First 10 0 R /Last 10 0 R /Count 1 >>",
        "<< /Title (One) /Parent 9 0 R >>",
        "<< /Type /OCG /Name (Layer) >>",
        "<< /Length 0 >>\nstream\n\nendstream",
    });
}

// What a host keeps across a full save to another path answers as before:
// pages, object handles, form fields, and the optional-content properties
// while they are locked.
TEST_F(GODocumentTest, HandlesKeptAcrossAFullSaveToAnotherPathAnswerAsBefore) {
    const std::string source = folder.Native("handles.pdf");
    filetest::WriteFile(source, HandlesPdf());
    GODocument doc(filetest::P(source));
    // Everything from here to the properties is fetched before the save and not fetched again, so
    // later answers come through handles made under the old object numbers.
    const GRef<GOPage> first = doc.GetPage(0);
    const GRef<GOPage> second = doc.GetPage(1);
    const GADict root = doc.GetGADoc().GetRoot();
    const GADict pageDict = first->GetDict();
    const GADict resources = pageDict.GetDict("Resources");
    const GAStream content(pageDict.Get("Contents"));
    GArray<GRef<GOInteractiveFormField>> fields;
    doc.Catalog().GetFormFields(fields);
    ASSERT_EQ(fields.GetCount(), 1);
    const GRef<GOInteractiveFormField> field = fields[0];
    // The lock has to be in place before the pointer is taken. It is held over both saves, as
    // layers is a bare pointer that answers() uses after each of them.
    doc.Catalog().LockOCProperties();
    GOOCProperties* layers = doc.Catalog().GetOCProperties(false);
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetGroupCount(), 1);

    // A stream given new data before the save.
    GAStream changed(second->GetDict().Get("Contents"));
    // New data that exists in memory alone, written with an empty filter list, so the handle has
    // to give it back after the save has put it into a file.
    changed.SetData(GBuffer("0 0 m 10 10 l S"), GArray<GAFilter>(), false);
    auto contentText = [](const GAStream& stream) {
        GBuffer data;
        stream.GetData(data);
        return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
    };
    // One line per handle; an object-layer failure is an answer too.
    auto answers = [&] {
        std::vector<std::string> said;
        // Turns an exception into a line of its own, so one failing handle does not keep the
        // others from being asked, and the list has the same length each time.
        auto say = [&](const std::function<std::string()>& ask) {
            try {
                said.push_back(ask());
            } catch (const GException& e) {
                said.push_back("error " + std::to_string(e.GetCode()));
            }
        };
        // Neither page has a Rotate of its own; both take 90 from the page tree, so the link to
        // the parent has to survive as well.
        say([&] { return std::to_string(first->GetRotate()) + " " + std::to_string(second->GetRotate()); });
        // The third number of the second page's own MediaBox, 300. The inherited box would give
        // 200, which tells the two apart.
        say([&] { return std::to_string(second->GetDict().GetArray("MediaBox").GetNumber(2).GetInt()); });
        say([&] {
            GArray<GAStream> streams;
            first->GetContentStreams(streams);
            return std::to_string(streams.GetCount()) + " " +
                   (streams.GetCount() > 0 ? contentText(streams[0]) : std::string());
        });
        // Asks one stream that was left alone and one that was given new data.
        say([&] { return contentText(content) + " | " + contentText(changed); });
        say([&] {
            const GBuffer font = resources.GetDict("Font").GetDict("F1").GetName("BaseFont").GetBytes();
            return std::string(font.GetData(), static_cast<size_t>(font.GetLength()));
        });
        say([&] { return std::to_string(pageDict.GetDict("Parent").GetNumber("Count").GetInt()); });
        say([&] { return std::to_string(root.GetDict("Pages").GetArray("Kids").GetCount()); });
        say([&] {
            // Goes from the field to its page through P and counts the annotations there, so the
            // expected line is "Name 1".
            return std::string(field->GetFullName() == GString("Name") ? "Name " : "other ") +
                   std::to_string(field->GetDict().GetDict("P").GetArray("Annots").GetCount());
        });
        say([&] {
            // The group is looked up by the dictionary that OCGs holds now, not by index, so the
            // match between dictionary and group object has to last through the renumbering.
            const GOOCGroup* group = layers->GetGroup(layers->GetDict().GetArray("OCGs").GetDict(0));
            return std::to_string(layers->GetGroupCount()) +
                   (group != nullptr && group->GetName() == GString("Layer") ? " Layer" : " other");
        });
        return said;
    };
    const std::vector<std::string> before = answers();
    // Two answers are checked against fixed text. Otherwise a list made up of errors before and
    // after would compare equal.
    EXPECT_EQ(before[0], "90 90");
    EXPECT_EQ(before[3], "BT /F1 12 Tf 10 10 Td (Kept) Tj ET | 0 0 m 10 10 l S");

    const std::string target = folder.Native("saved.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
    EXPECT_EQ(answers(), before);
    // Compares the pointers, so the document has to hand out the very object the host holds and
    // not a new one with equal content.
    EXPECT_EQ(doc.GetPage(0).Get(), first.Get()) << "a page the host holds stays the document's";
    EXPECT_EQ(doc.Catalog().GetOCProperties(false), layers);
    // The factory is asked with the field's dictionary as it is now and has to find the same field
    // object under it.
    EXPECT_EQ(GOObjectFactory::GetInstance()->GetField(field->GetDict()).Get(), field.Get());
    // The handles are the document's objects: what they change, the next
    // save writes.
    GADict(pageDict).Put("UserUnit", GANumber(doc.GetGADoc(), kGADirect, 2));
    const std::string again = folder.Native("again.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(again), 0, 0));
    EXPECT_EQ(answers(), before);
    // Comes after the last use of layers, since the pointer is counted on just while the lock is
    // held.
    doc.Catalog().UnlockOCProperties();
    if (!tooltest::RequireTool("qpdf")) return;
    for (const std::string& path : {target, again})
        EXPECT_NE(Tool("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"),
                  std::string::npos);
    // The saves did number the objects anew: the font is no longer object 3.
    EXPECT_NE(Tool("qpdf --show-object=3 '" + source + "'").find("Helvetica"), std::string::npos);
    EXPECT_EQ(Tool("qpdf --show-object=3 '" + target + "'").find("Helvetica"), std::string::npos);
    const std::string firstPage = Tool("qpdf --show-pages '" + again + "'");
    const std::string number =
        firstPage.substr(firstPage.find(": ") + 2, firstPage.find(" 0 R") - firstPage.find(": ") - 2);
    // The page is looked up by its number in the second file, because the saves may have given it
    // another one than the 5 it had in the source.
    EXPECT_NE(Tool("qpdf --show-object=" + number + " '" + again + "'").find("/UserUnit 2"),
              std::string::npos);
}

}  // namespace
