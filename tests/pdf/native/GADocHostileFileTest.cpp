// Damaged and hostile files through the document: references that would
// alias other objects, a trailer keyword without dictionary, cross-reference
// entries that lie, object streams listing themselves, objects that do not
// parse, object 0, and a damaged file of many object streams. Each file is
// made here; qpdf checks what the saves write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../../../fuzz/DocFuzzEntries.h"
#include "../../../fuzz/PdfFuzzSupport.h"
#include "base/core/GArray.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAReadLog.h"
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
    // The header line is 9 bytes, so object 1 starts at offset 9; two tests count on that, one to
    // insert bytes in front of it and one to check its offset.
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
        // A row is 20 bytes, as the format wants: ten digits, a space, five digits, a space, n, a
        // space and the line break. The default shifted of 0 matches no object, since i + 1 starts
        // at 1. A negative shift wraps when it is converted to size_t, and the sum wraps back: 200
        // with -3 gives 197.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n",
                      offsets[i] + (static_cast<int>(i) + 1 == shifted ? shift : 0));
        out += entry;
    }
    // startxref names the real start of the table even when an entry was shifted, so the table
    // itself can be read and the one entry misleads.
    return out + "trailer\n" + trailer + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// Catalog 1, page tree 2, one page 3 with its contents 4.
std::vector<std::string> OnePage(const std::string& catalogExtra = "") {
    // The contents are "BT (x) Tj", the 9 bytes that Length states, and the tests look for that
    // text when they walk the page.
    return {"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + ">>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
            "<< /Length 9 >>\nstream\nBT (x) Tj\nendstream"};
}

// Size counts object 0 as well, so the four objects of OnePage make 5.
const std::string kTrailer = "<< /Size 5 /Root 1 0 R >>";

// What may be wrong with an object of a file that still reads.
enum class Damage {
    kNone,
    kAbsent,         // its entry points at a string, no definition anywhere
    kBrokenHeader,   // "x 0 obj" at its offset, no definition anywhere
    kForeignHeader,  // another number's header at its offset, and no definition
    kEmpty,          // "4 0 obj endobj"
    kOffsetZero,     // its entry's offset is 0, no definition anywhere
    // The entry's offset is 0 here too, but the definition is in the file, so the scan finds the
    // object and no warning is expected.
    kOffsetZeroFound,
    kBeyondEnd,       // its entry's offset lies past the end, no definition anywhere
    kStrayReference,  // the catalog holds "/X 1 0 R 0 R"
    kStrayNumber,     // a page holds a number where a key is due
    kNotInStream,     // an entry places it in an object stream that does not hold it
};

// Two pages: catalog 1, page tree 2, pages 3 and 5 with their contents 4
// and 6; behind a classic table, or a cross-reference stream (object 7)
// that for kNotInStream places 9 and 10 in object stream 8, which holds
// only 9. The damage is done to object 4 unless it says otherwise.
std::string DamagedPdf(Damage damage, bool xrefStream) {
    auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    // Damage that lies inside an object goes in here, by choosing another body; damage to headers,
    // definitions and offsets is done further down on the finished texts.
    std::map<int, std::string> bodies = {
        {1, damage == Damage::kStrayReference ? "<< /Type /Catalog /X 1 0 R 0 R /Pages 2 0 R >>"
            : damage == Damage::kNotInStream  ? "<< /Type /Catalog /Pages 2 0 R /Extra 10 0 R >>"
                                              : "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"},
        {3, std::string("<< /Type /Page /Parent 2 0 R ") + (damage == Damage::kStrayNumber ? "12 " : "") +
                "/MediaBox [0 0 612 792] /Contents 4 0 R >>"},
        {4, stream("BT (one) Tj ET")},
        {5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>"},
        {6, stream("BT (two) Tj ET")},
    };
    // First is 4 because the header "9 0 " takes four bytes; with "(nine)" behind it the stream
    // has the 10 bytes of its Length. N says that it holds a single object.
    if (damage == Damage::kNotInStream)
        bodies[8] = "<< /Type /ObjStm /N 1 /First 4 /Length 10 >>\nstream\n9 0 (nine)\nendstream";
    std::map<int, std::string> texts;
    for (const auto& [number, body] : bodies)
        texts[number] = std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    const std::string definition = texts[4];
    switch (damage) {
        case Damage::kAbsent:
            texts[4] = "(nothing here)\n";
            break;
        case Damage::kBrokenHeader:
            // Cutting the leading 4 turns "4 0 obj" into "x 0 obj", and in the next case into "12
            // 0 obj"; the rest of the definition stays.
            texts[4] = "x" + definition.substr(1);
            break;
        case Damage::kForeignHeader:
            texts[4] = "12" + definition.substr(1);
            break;
        case Damage::kEmpty:
            texts[4] = "4 0 obj endobj\n";
            break;
        case Damage::kOffsetZero:
        case Damage::kBeyondEnd:
            // Both cases lose the definition altogether; their false offset is set after the
            // layout. kOffsetZeroFound is not listed here, so it keeps its definition.
            texts[4] = "";
            break;
        default:
            break;
    }
    std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, size_t> offsets;
    for (const auto& [number, text] : texts) {
        // The offset is noted before the text is added, and the map runs in number order, so table
        // and file agree until one of the lines after the loop falsifies entry 4.
        offsets[number] = out.size();
        out += text;
    }
    if (damage == Damage::kOffsetZero || damage == Damage::kOffsetZeroFound) offsets[4] = 0;
    // The value lies past the end of this small file and still fits the three-byte field of the
    // cross-reference stream, which ends at 16777215.
    if (damage == Damage::kBeyondEnd) offsets[4] = 9000000;
    const size_t xref = out.size();
    char line[32];
    if (!xrefStream) {
        out += "xref\n0 7\n0000000000 65535 f \n";
        for (int number = 1; number <= 6; ++number) {
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[number]);
            out += line;
        }
        return out + "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    }
    // The cross-reference stream lists itself as object 7, so its own offset has to be known
    // before the rows are made.
    offsets[7] = xref;
    // Packs a row for /W [1 3 1]: type, three bytes with the high one first, and one index byte.
    // An offset of 300 becomes 0, 1, 44. A row is thus five bytes long, and the stream's Length
    // follows from their number.
    auto entry = [](int type, size_t field, int index) {
        return std::string{static_cast<char>(type), static_cast<char>((field >> 16) & 0xFF),
                           static_cast<char>((field >> 8) & 0xFF), static_cast<char>(field & 0xFF),
                           static_cast<char>(index)};
    };
    // Size is one above the highest number listed: 10 with the object stream, 7 without.
    const int size = damage == Damage::kNotInStream ? 11 : 8;
    std::string rows = entry(0, 0, 255);
    for (int number = 1; number <= 7; ++number) rows += entry(1, offsets[number], 0);
    // Type 2 rows give the containing stream and the place in it. 9 is at place 0 of stream 8; 10
    // is said to be at place 1, which a stream with N 1 does not have.
    if (damage == Damage::kNotInStream) rows += entry(1, offsets[8], 0) + entry(2, 8, 0) + entry(2, 8, 1);
    out += "7 0 obj\n<< /Type /XRef /Size " + std::to_string(size) + " /W [1 3 1] /Root 1 0 R /Length " +
           std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
    return out + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// qpdf's exit status of its check of the file, as text; "" without qpdf.
std::string QpdfCheckStatus(const std::string& path) {
    if (!tooltest::RequireTool("qpdf")) return "";
    // The output is thrown away and echo prints the exit status. qpdf answers 0 when it finds
    // nothing, 2 for errors and 3 for warnings alone, and callers compare the text with "0" or
    // "3".
    return tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?");
}

// A rebuilt file (no table, no startxref) of one page whose trailer names
// a catalog that is missing or no dictionary, or names none that a scan
// could find.
std::string CatalogLessPdf(const std::string& kind) {
    std::string out = "%PDF-1.4\n";
    // "number" and "array" define object 1 as something other than a dictionary, "absent" leaves
    // it undefined under a Root that names it, and "none" has no Root either.
    if (kind == "number") out += "1 0 obj\n42\nendobj\n";
    if (kind == "array") out += "1 0 obj\n[/Pages 2 0 R]\nendobj\n";
    out += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
    out += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n";
    return out + "trailer\n<< /Size 4" + (kind == "none" ? "" : " /Root 1 0 R") + " >>\n%%EOF\n";
}

class GADocHostileFileTest : public PdfDocTest {
protected:
    GADocHostileFileTest() : PdfDocTest("vandrel-hostile-") {}

    static int32_t Pages(const GADoc& doc) {
        return vandrelfuzz::WalkDocPages(Native(doc), [](const std::string&) {});
    }

    // A save of the file with flags to copy, which reads back with pages
    // pages, as qpdf counts them too; qpdf's exit status of its check of the
    // copy, "" without qpdf.
    std::string SaveAndRead(const std::string& path, const std::string& copy, int32_t flags, int pages) {
        {
            // The inner block ends the source document before the copy is opened and given to
            // qpdf.
            GADoc doc(filetest::P(path));
            doc.Save(GADocSaveParams(flags, filetest::P(copy), 0, 0));
            doc.Close();
        }
        GADoc again(filetest::P(copy), GBuffer(), false);
        EXPECT_EQ(Pages(again), pages);
        again.Close();
        // The status goes back unjudged, because a copy of a damaged file may still end in 3 and
        // the callers decide what they accept.
        const std::string status = QpdfCheckStatus(copy);
        if (!status.empty()) {
            EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + copy + "' 2>/dev/null"),
                      std::to_string(pages));
        }
        return status;
    }

    // A full save of the file to out; qpdf --check passes on it and counts
    // pages pages.
    void SaveAndCheck(const std::string& path, const std::string& out, int pages) {
        {
            GADoc doc(filetest::P(path));
            doc.Save(GADocSaveParams(0, filetest::P(out), 0, 0));
            doc.Close();
        }
        // Without qpdf the test still requires that open and save do not throw. With it this is
        // stricter than SaveAndRead: the check has to succeed outright, and on failure its output
        // is shown.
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
    // 536870914 is 2^29 + 2, 4294967298 and 4294967300 are 2^32 + 2 and 2^32 + 4, and F's number
    // is 2^64 + 2, so a cut to 29, 32 or 64 bits would give 2 or 4. D is negative, and E's
    // generation 65536 is one above 65535, the highest allowed.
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
    // Offset 9 is just behind the header line. The insertion moves everything after it, so the
    // table's offsets and startxref are too low by its length and the objects have to be found
    // without them.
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
        // The array holds the right reference in the wrong kind of object, and that must not be
        // taken for a trailer either.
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
            // The exact number depends on what the rebuild puts in; one key at least has to be
            // there, or the catalog could not be named.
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
        // Taking 3 off lands in the "endobj" of the object before, adding 5 lands inside the "obj"
        // of the header itself, and a million lies past the end of the file.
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
        // Both variants have to give the same answers: the string from inside the object stream,
        // and object 3 as a stream.
        EXPECT_EQ(doc.GetObject(3).GetType(), kGAStreamType);
        doc.Close();
    }
}

TEST_F(GADocHostileFileTest, UnreadableCatalogIsReportedNeverReplaced) {
    // A stray token inside the catalog's dictionary.
    std::vector<std::string> bodies = OnePage();
    // The definition is where the table says; it is the dictionary that does not parse. This is an
    // error and not a missing catalog, hence kParserError and not kNoCatalog.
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
    // The saves above were given no other target, so the opened file is the one that could have
    // been changed.
    EXPECT_EQ(filetest::ReadFile(path), before);
}

TEST_F(GADocHostileFileTest, ReadOnlyDocumentWithoutCatalogRaisesWrongType) {
    const std::string path = Write("noroot.pdf", ClassicPdf({"42", "<< /Type /Pages /Kids [] /Count 0 >>"},
                                                            "<< /Size 3 /Root 1 0 R >>"));
    // The 42 parses well but is no dictionary. Opened read-only the document reports the wrong
    // type; opened for writing it would report kNoCatalog, as NoSaveMakesACatalogForAFileWithout
    // shows.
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
    // The search includes the line break in front, because "startxref" ends in the same letters
    // and comes later in the file.
    const size_t firstXRef = bytes.rfind("\nxref\n") + 1;
    // An update redefines the page 3.
    const size_t second = bytes.size();
    bytes += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>\nendobj\n";
    const size_t xref = bytes.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", second);
    // The update holds one row, for object 3, and Prev leads to the first table for all else. That
    // makes two revisions, numbered from the oldest: 0 answers the original page, 1 the
    // redefinition.
    bytes += std::string("xref\n3 1\n") + entry + "trailer\n<< /Size 5 /Root 1 0 R /Prev " +
             std::to_string(firstXRef) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const std::string path = Write("revisions.pdf", bytes);
    GADoc doc(filetest::P(path), GBuffer(), false);
    GArray<int64_t> ends;
    doc.GetXRefOffsets(ends);
    ASSERT_EQ(ends.GetCount(), 2);
    EXPECT_EQ(doc.GetObjectOffsetInRevision(3, 0, 0), static_cast<int64_t>(first));
    EXPECT_EQ(doc.GetObjectOffsetInRevision(3, 0, 1), static_cast<int64_t>(second));
    // Without a revision the newest definition counts.
    EXPECT_EQ(doc.GetObjectOffset(3, 0), static_cast<int64_t>(second));
    EXPECT_EQ(doc.GetObjectOffsetInRevision(1, 0, 0), 9);
    // One below and one above the valid 0 and 1.
    for (int32_t revision : {-1, 2}) {
        EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObjectOffsetInRevision(1, 0, revision); }),
                  GAExceptionCode::kNoOffsetForNew);
    }
    // Object 7 is in neither table; it gets the same code as a revision that does not exist.
    EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObjectOffsetInRevision(7, 0, 1); }),
              GAExceptionCode::kNoOffsetForNew);
    doc.Close();
}

TEST_F(GADocHostileFileTest, RelativePathsOpenAsTheReaderTakesThem) {
    Write("relative.pdf", ClassicPdf(OnePage(), kTrailer));
    // With a null buffer getcwd allocates one of fitting size, which is freed at the end of the
    // test.
    char* before = ::getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(::chdir(folder.Native().c_str()), 0);
    {
        GADoc doc(filetest::P("relative.pdf"), GBuffer(), false);
        EXPECT_EQ(Pages(doc), 1);
        doc.Close();
    }
    // The working directory belongs to the whole process, so it is put back for the tests that run
    // after this one.
    EXPECT_EQ(::chdir(before), 0);
    std::free(before);
}

TEST_F(GADocHostileFileTest, ObjectsThatAreNowhereReadAsNullAndSave) {
    struct Case {
        const char* name;
        Damage damage;
        int warned;  // the object with a warning, 0 for none
        GAReadWarning::Kind kind;
    };
    const Case cases[] = {
        {"intact", Damage::kNone, 0, GAReadWarning::kMissingObject},
        {"absent", Damage::kAbsent, 4, GAReadWarning::kMissingObject},
        {"broken-header", Damage::kBrokenHeader, 4, GAReadWarning::kMissingObject},
        {"foreign-header", Damage::kForeignHeader, 4, GAReadWarning::kMissingObject},
        {"empty", Damage::kEmpty, 4, GAReadWarning::kEmptyObject},
        {"offset-zero", Damage::kOffsetZero, 4, GAReadWarning::kMissingObject},
        {"offset-zero-found", Damage::kOffsetZeroFound, 0, GAReadWarning::kMissingObject},
        {"beyond-end", Damage::kBeyondEnd, 4, GAReadWarning::kMissingObject},
        {"stray-reference", Damage::kStrayReference, 1, GAReadWarning::kStrayValue},
        {"stray-number", Damage::kStrayNumber, 3, GAReadWarning::kStrayValue},
        {"not-in-stream", Damage::kNotInStream, 10, GAReadWarning::kMissingObject},
    };
    for (const Case& c : cases) {
        for (bool xrefStream : {false, true}) {
            // A classic table has no way to say that an object lies in an object stream.
            if (c.damage == Damage::kNotInStream && !xrefStream) continue;
            const std::string name = std::string(c.name) + (xrefStream ? "-xrefstm" : "");
            SCOPED_TRACE(name);
            const std::string path = Write(name + ".pdf", DamagedPdf(c.damage, xrefStream));
            // A warning about object 4 means that the first page has lost its contents: the page
            // is still counted and its text is empty. The other damages leave both texts whole.
            const bool contentsNull = c.warned == 4;
            const std::vector<std::string> expected = {contentsNull ? "" : "BT (one) Tj ET",
                                                       "BT (two) Tj ET"};
            {
                GADoc doc(filetest::P(path), GBuffer(), false);
                std::vector<std::string> texts;
                EXPECT_EQ(vandrelfuzz::WalkDocPages(Native(doc),
                                                    [&](const std::string& text) { texts.push_back(text); }),
                          2);
                EXPECT_EQ(texts, expected);
                EXPECT_EQ(doc.GetObject(4).GetType(), contentsNull ? kGANullType : kGAStreamType);
                GADict root = doc.GetRoot();
                if (c.damage == Damage::kStrayReference) {
                    // X keeps the reference 1 0 R, which leads to the catalog's own dictionary;
                    // what is left over, "0 R", is the stray value the warning is about.
                    EXPECT_EQ(root.Get(GName("X")).GetType(), kGADictType);
                }
                if (c.damage == Damage::kStrayNumber) {
                    EXPECT_EQ(GADict(doc.GetObject(3)).Get(GName("MediaBox")).GetType(), kGAArrayType);
                }
                if (c.damage == Damage::kNotInStream) {
                    EXPECT_EQ(root.Get(GName("Extra")).GetType(), kGANullType);
                    // 9 sits in the same stream and must not suffer from the false entry for 10.
                    EXPECT_EQ(doc.GetObject(9).GetType(), kGAStringType);
                }
                // Read again, the object adds no second warning.
                doc.GetObject(c.warned == 0 ? 4 : c.warned);
                const GArray<GAReadWarning>& warnings = doc.GetReadLog()->GetWarnings();
                ASSERT_EQ(warnings.GetCount(), c.warned == 0 ? 0 : 1);
                if (c.warned != 0) {
                    EXPECT_EQ(warnings[0].kind, c.kind);
                    EXPECT_EQ(warnings[0].number, c.warned);
                    EXPECT_EQ(warnings[0].generation, 0);
                    EXPECT_GT(warnings[0].text.GetLength(), 0);
                }
                doc.Close();
            }
            for (bool incremental : {false, true}) {
                SCOPED_TRACE(incremental ? "incremental" : "full");
                const std::string copy =
                    folder.Native(name + (incremental ? "-incremental.pdf" : "-full.pdf"));
                {
                    // Each save starts from the damaged file opened anew, so nothing the other
                    // save or the reading above did can help it.
                    GADoc doc(filetest::P(path));
                    doc.Save(GADocSaveParams(incremental ? GADocSaveParams::kIncremental : 0,
                                             filetest::P(copy), 0, 0));
                    doc.Close();
                }
                {
                    GADoc again(filetest::P(copy), GBuffer(), false);
                    std::vector<std::string> texts;
                    EXPECT_EQ(vandrelfuzz::WalkDocPages(
                                  Native(again), [&](const std::string& text) { texts.push_back(text); }),
                              2);
                    EXPECT_EQ(texts, expected);
                    // The full copy holds null where the object was read as null.
                    if (!incremental) {
                        // An incremental copy keeps the old bytes with their damage and may warn
                        // again, so its number is not checked.
                        EXPECT_EQ(again.GetReadLog()->GetWarnings().GetCount(), 0);
                    }
                    again.Close();
                }
                const std::string status = QpdfCheckStatus(copy);
                if (status.empty()) continue;
                // 3 is accepted because warnings are no surprise in a copy that carries the old
                // damage along.
                EXPECT_TRUE(status == "0" || status == "3") << status;
                EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + copy + "' 2>/dev/null"), "2");
            }
        }
    }
}

TEST_F(GADocHostileFileTest, ObjectsThatAreThereButDoNotParseStayErrors) {
    // Object 4's definition is where its entry says, and broken inside.
    std::vector<std::string> bodies = OnePage();
    // The three are broken in different ways: a stray brace in the dictionary, a dictionary that
    // never closes, and an array that never closes.
    for (const char* broken : {"<< /Length 9 { >>\nstream\nBT (x) Tj\nendstream", "<< /Length 9", "[1 2"}) {
        SCOPED_TRACE(broken);
        bodies[3] = broken;
        const std::string path = Write("broken.pdf", ClassicPdf(bodies, kTrailer));
        GADoc doc(filetest::P(path));
        EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObject(4); }), GAExceptionCode::kParserError);
        // A full save has to read the object, so it fails as well instead of writing null in its
        // place.
        EXPECT_EQ(testsupport::CodeOf([&] {
                      doc.Save(GADocSaveParams(0, filetest::P(folder.Native("broken-saved.pdf")), 0, 0));
                  }),
                  GAExceptionCode::kParserError);
        EXPECT_EQ(doc.GetReadLog()->GetWarnings().GetCount(), 0);
        doc.Close();
    }
}

TEST_F(GADocHostileFileTest, NoSaveMakesACatalogForAFileWithout) {
    // Each road to a save, for files whose trailer names a catalog that is
    // missing or no dictionary, or names none that the scan could find. A
    // read-only document answers as its GetRoot does, with the wrong type.
    struct Road {
        const char* name;
        int32_t code;
        // The target is a file that exists already; the road that saves into the source leaves it
        // aside.
        std::function<void(const std::string& path, const std::string& target)> save;
    };
    const Road roads[] = {
        {"full", GAExceptionCode::kNoCatalog,
         [](const std::string& path, const std::string& target) {
             GADoc doc(filetest::P(path));
             doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
         }},
        {"incremental into the file", GAExceptionCode::kNoCatalog,
         [](const std::string& path, const std::string&) {
             GADoc doc(filetest::P(path));
             doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
         }},
        {"incremental", GAExceptionCode::kNoCatalog,
         [](const std::string& path, const std::string& target) {
             GADoc doc(filetest::P(path));
             doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, filetest::P(target), 0, 0));
         }},
        {"linearised", GAExceptionCode::kNoCatalog,
         [](const std::string& path, const std::string& target) {
             GADoc doc(filetest::P(path));
             doc.Save(GADocSaveParams(GADocSaveParams::kLinearized, filetest::P(target), 0, 0));
         }},
        {"read-only", GAExceptionCode::kWrongObjectType,
         [](const std::string& path, const std::string& target) {
             GADoc doc(filetest::P(path), GBuffer(), false);
             doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
         }},
        {"catalog asked for first", GAExceptionCode::kNoCatalog,
         [](const std::string& path, const std::string& target) {
             GADoc doc(filetest::P(path));
             // The failed request must not leave a fresh catalog in the document, or the save
             // behind it would succeed and write it.
             EXPECT_EQ(testsupport::CodeOf([&] { doc.GetRoot(); }), GAExceptionCode::kNoCatalog);
             doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
         }},
        {"version set first", GAExceptionCode::kNoCatalog,
         [](const std::string& path, const std::string& target) {
             GADoc doc(filetest::P(path));
             // Likewise for a setter that needs the catalog: it fails, and the save after it does
             // too.
             EXPECT_EQ(testsupport::CodeOf([&] { doc.SetVersion(1, 7); }), GAExceptionCode::kNoCatalog);
             doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
         }},
        {"graphics document", GAExceptionCode::kNoCatalog,
         [](const std::string& path, const std::string& target) {
             GODocument doc(filetest::P(path));
             doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
         }},
        {"graphics document, incremental", GAExceptionCode::kNoCatalog,
         [](const std::string& path, const std::string& target) {
             GODocument doc(filetest::P(path));
             doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, filetest::P(target), 0, 0));
         }},
    };
    for (const char* kind : {"absent", "number", "array", "none"}) {
        const std::string bytes = CatalogLessPdf(kind);
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(kind) + ", " + road.name);
            const std::string path = Write("nocatalog.pdf", bytes);
            // Text put there beforehand shows whether a failing save opens or cuts its target
            // before it finds that there is no catalog.
            const std::string target = Write("target.pdf", "what was there");
            {
                GADoc doc(filetest::P(path), GBuffer(), false);
                // These files have no startxref, so opening them goes through the scan; this is
                // made sure of before the road is tried.
                EXPECT_TRUE(doc.WasRebuilt());
                doc.Close();
            }
            EXPECT_EQ(testsupport::CodeOf([&] { road.save(path, target); }), road.code);
            EXPECT_EQ(filetest::ReadFile(path), bytes);
            EXPECT_EQ(filetest::ReadFile(target), "what was there");
        }
    }
    // A file whose table is whole gets the same answer.
    const std::string path = Write("number.pdf", ClassicPdf({"42", "<< /Type /Pages /Kids [] /Count 0 >>"},
                                                            "<< /Size 3 /Root 1 0 R >>"));
    GADoc doc(filetest::P(path));
    // Here the table is intact and nothing is rebuilt, so the refusal does not depend on the scan.
    EXPECT_FALSE(doc.WasRebuilt());
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(GADocSaveParams::kIncremental)); }),
              GAExceptionCode::kNoCatalog);
    doc.Close();
    // A new document still gets its catalog.
    GADoc fresh(GADocNativeFactory::GetInstance()->NewDocument());
    // The refusal is for files read without a catalog; a document made new has to save and to read
    // back with one.
    fresh.Save(GADocSaveParams(0, filetest::P(folder.Native("new.pdf")), 0, 0));
    fresh.Close();
    GADoc saved(filetest::P(folder.Native("new.pdf")), GBuffer(), false);
    EXPECT_TRUE(saved.GetRoot().IsValid());
    saved.Close();
}

TEST_F(GADocHostileFileTest, LinearisedFileWithItsFirstPageAtOffsetZero) {
    const std::string linearised = QpdfFixture(
        "linearised.pdf", RawPagesPdf(2, [](int i) { return "BT (page " + std::to_string(i) + ") Tj ET"; }),
        "--linearize");
    if (linearised.empty()) GTEST_SKIP() << "qpdf is not installed";
    // The first page's entry, in the table at the start of the file, says 0.
    std::string bytes = filetest::ReadFile(linearised);
    // The blank at the end keeps "/Type /Pages" from matching.
    const size_t page = bytes.find("/Type /Page ");
    ASSERT_NE(page, std::string::npos);
    const size_t header = bytes.rfind(" 0 obj", page);
    // The search goes from the page's dictionary back to its header, then to the start of that
    // line: what lies between is the object number.
    const size_t start = bytes.rfind('\n', header) + 1;
    const int number = std::stoi(bytes.substr(start, header - start));
    // The first "xref" in a linearised file is the table for the first page, and it stands before
    // that page, as the next line makes sure.
    const size_t xref = bytes.find("xref\n");
    ASSERT_LT(xref, page);
    int first = 0;
    int count = 0;
    ASSERT_EQ(std::sscanf(bytes.c_str() + xref, "xref\n%d %d", &first, &count), 2);
    ASSERT_TRUE(number >= first && number < first + count);
    // The 5 skips "xref\n", and the next line break ends the line with first and count, so the
    // rows begin behind it.
    const size_t rows = bytes.find('\n', xref + 5) + 1;
    // With rows of 20 bytes, first 4 and number 6, the row is 40 bytes in.
    const size_t row = rows + 20 * static_cast<size_t>(number - first);
    // Proves that this is the page's row before it is overwritten.
    ASSERT_EQ(std::stoul(bytes.substr(row, 10)), start);
    // Ten digits for ten, so no other offset in the file moves.
    bytes.replace(row, 10, "0000000000");
    const std::string path = Write("offset-zero.pdf", bytes);
    {
        GADoc doc(filetest::P(path), GBuffer(), false);
        EXPECT_EQ(Pages(doc), 2);
        EXPECT_EQ(doc.GetObject(number).GetType(), kGADictType);
        doc.Close();
    }
    for (int32_t flags : {0, int32_t{GADocSaveParams::kIncremental}}) {
        SCOPED_TRACE(flags);
        const std::string status =
            SaveAndRead(path, folder.Native(flags == 0 ? "full.pdf" : "incremental.pdf"), flags, 2);
        if (status.empty()) continue;
        EXPECT_TRUE(status == "0" || status == "3") << status;
    }
}

// Whether qpdf's copy of the file (every reachable object) holds text.
bool QpdfWrites(const std::string& path, const std::string& text) {
    // --qdf writes the objects as plain text, which makes a search possible. If qpdf fails nothing
    // matches and the answer is false, so callers make sure first that it is installed.
    return tooltest::RunCommand("qpdf --qdf '" + path + "' - 2>/dev/null").find(text) != std::string::npos;
}

// A file of 71 objects whose trailer (or cross-reference stream) says Size 9:
// its table lists them all in one subsection, in two, in rows past the first
// subsection without a header of their own, or in a stream whose Index runs
// past Size; or it lists only 1 to 8 (a short table, a stream without Index).
// The page's contents are object 70, its font 71.
std::string SizeBelowObjectsPdf(const std::string& table) {
    std::map<int, std::string> bodies = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3,
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 70 0 R "
         "/Resources << /Font << /F1 71 0 R >> >> >>"},
        {70, "<< /Length 29 >>\nstream\nBT /F1 24 Tf 72 700 Td (x) Tj\nendstream"},
        {71, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
    };
    // Filler for 4 to 69, so that contents and font sit far above the Size of 9.
    for (int number = 4; number < 70; ++number) bodies[number] = "<< /N " + std::to_string(number) + " >>";
    std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, size_t> offsets;
    for (const auto& [number, body] : bodies) {
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t xref = out.size();
    char line[32];
    auto rows = [&](int first, int last) {
        std::string text;
        for (int number = first; number <= last; ++number) {
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[number]);
            text += line;
        }
        return text;
    };
    if (table == "stream" || table == "stream without index") {
        // The length is given because the literal starts with zero bytes, which would otherwise
        // end it at once.
        std::string data = std::string("\0\0\0\0\xFF", 5);
        // 72 is the cross-reference stream itself, and with the row for object 0 there are 73,
        // which is what Index says in the "stream" table. Without Index the range follows from
        // Size, so 9 rows count, 0 to 8.
        for (int number = 1; number <= 72; ++number) {
            const size_t at = number == 72 ? xref : offsets[number];
            data += std::string{1, static_cast<char>((at >> 16) & 0xFF), static_cast<char>((at >> 8) & 0xFF),
                                static_cast<char>(at & 0xFF), 0};
        }
        out += std::string("72 0 obj\n<< /Type /XRef /Size 9 ") +
               (table == "stream" ? "/Index [0 73] " : "") + "/W [1 3 1] /Root 1 0 R /Length " +
               std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        return out + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    }
    out += "xref\n";
    if (table == "one subsection") {
        out += "0 72\n0000000000 65535 f \n" + rows(1, 71);
    } else if (table == "headless") {
        // The header announces 9 rows and 63 more follow them directly.
        out += "0 9\n0000000000 65535 f \n" + rows(1, 8) + rows(9, 71);
    } else if (table == "short") {
        out += "0 9\n0000000000 65535 f \n" + rows(1, 8);
    } else {
        // The second header's 63 rows are 9 to 71.
        out += "0 9\n0000000000 65535 f \n" + rows(1, 8) + "9 63\n" + rows(9, 71);
    }
    return out + "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

TEST_F(GADocHostileFileTest, TrailerSizeBelowTheObjectsListed) {
    // Read as qpdf reads them, with the table where startxref says or (a
    // wrong startxref) rebuilt by the scan: objects the table leaves out
    // are then the scan's.
    for (const char* table :
         {"one subsection", "two subsections", "headless", "stream", "short", "stream without index"}) {
        for (bool damaged : {false, true}) {
            SCOPED_TRACE(std::string(table) + (damaged ? ", startxref wrong" : ""));
            std::string bytes = SizeBelowObjectsPdf(table);
            // Changes the first digit of the offset in place, one byte for one, so nothing else
            // shifts.
            if (damaged) bytes.replace(bytes.rfind("startxref\n") + 10, 1, "9");
            const std::string path = Write("size.pdf", bytes);
            if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "no qpdf";
            // qpdf sets the standard: a file it cannot read as one page is passed over.
            if (tooltest::RunCommand("qpdf --show-npages '" + path + "' 2>/dev/null") != "1") continue;
            // Whether qpdf reaches object 71 decides what is expected of us. Contents and font
            // stand or fall together, as both numbers are above 8, so without the font the page's
            // text is empty too.
            const bool font = QpdfWrites(path, "/BaseFont /Helvetica");
            {
                GADoc doc(filetest::P(path), GBuffer(), false);
                std::vector<std::string> texts;
                EXPECT_EQ(vandrelfuzz::WalkDocPages(Native(doc),
                                                    [&](const std::string& text) { texts.push_back(text); }),
                          1);
                EXPECT_EQ(texts, std::vector<std::string>{font ? "BT /F1 24 Tf 72 700 Td (x) Tj" : ""});
                EXPECT_EQ(doc.GetObject(71).GetType(), font ? kGADictType : kGANullType);
                doc.Close();
            }
            for (int32_t flags : {0, int32_t{GADocSaveParams::kIncremental}}) {
                SCOPED_TRACE(flags);
                const std::string copy = folder.Native(flags == 0 ? "size-full.pdf" : "size-incremental.pdf");
                const std::string status = SaveAndRead(path, copy, flags, 1);
                if (status.empty()) continue;
                // The full copy's Size is its own: nothing left to warn about.
                if (flags == 0) {
                    EXPECT_EQ(status, "0");
                } else {
                    // The incremental copy still holds the old table, whose Size qpdf may warn
                    // about.
                    EXPECT_TRUE(status == "0" || status == "3") << status;
                }
                // The save must neither lose the font nor bring up one that the original did not
                // show.
                EXPECT_EQ(QpdfWrites(copy, "/BaseFont /Helvetica"), font);
            }
        }
    }
}

TEST_F(GADocHostileFileTest, FormLinkedThroughReferencesToNoObjectSavesNoWorse) {
    // The page tree's second kid, the page's second contents stream, the
    // form's second field, its DR and the widget's Parent all name object
    // 7: absent, or an object that is null.
    for (bool nullObject : {false, true}) {
        SCOPED_TRACE(nullObject ? "null object" : "absent");
        std::vector<std::string> bodies = {
            "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] /Contents [6 0 R 7 0 R] >>",
            "<< /Fields [5 0 R 7 0 R] /DR 7 0 R /DA (/Helv 0 Tf 0 g) >>",
            "<< /FT /Tx /T (a) /Subtype /Widget /Rect [0 0 10 10] /P 3 0 R /Parent 7 0 R >>",
            "<< /Length 9 >>\nstream\nBT (x) Tj\nendstream"};
        // As the seventh body it becomes object 7, with a table entry of its own.
        if (nullObject) bodies.push_back("null");
        const std::string path =
            Write("form.pdf",
                  ClassicPdf(bodies, "<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>"));
        // What qpdf counts in the source, whatever it makes of the kid that names no page, is what
        // the copy is measured by.
        const std::string pages = tooltest::RunCommand("qpdf --show-npages '" + path + "' 2>/dev/null");
        // The source may have findings of its own; the copy may repeat those but not add one.
        const std::vector<std::string> before = tooltest::CheckWithQpdf(path).findings;
        // Saved at once, or as a graphics document that has counted its pages.
        for (bool graphics : {false, true}) {
            SCOPED_TRACE(graphics ? "graphics document" : "document");
            const std::string copy = folder.Native("form-saved.pdf");
            if (graphics) {
                GODocument doc(filetest::P(path));
                // Counting reads the page tree before the save, so the save meets a document in
                // another state than the plain one, which was just opened.
                EXPECT_GE(doc.GetPageCount(), 1);
                doc.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
            } else {
                GADoc doc(filetest::P(path));
                doc.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
                doc.Close();
            }
            if (!tooltest::RequireTool("qpdf")) continue;
            const tooltest::QpdfCheck after = tooltest::CheckWithQpdf(copy);
            EXPECT_TRUE(after.status == 0 || after.status == 3) << after.status;
            for (const std::string& finding : after.findings)
                EXPECT_TRUE(std::find(before.begin(), before.end(), finding) != before.end()) << finding;
            EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + copy + "' 2>/dev/null"), pages);
        }
    }
}

}  // namespace
