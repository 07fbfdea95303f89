// Every object of files written by qpdf, loaded through our table, object
// streams and parser, has the kind, keys and values qpdf --json reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

// One line per object: "n g kind detail", where a dictionary or stream
// lists its keys sorted, an array its length, a number its value and a name
// its text. Object and cross-reference streams are left out, as qpdf's
// objects leave them out.
const char* kQpdfSummary = R"(
import json, sys
objects = json.load(sys.stdin)["qpdf"][1]
lines = []
def kind(v):
    if isinstance(v, dict): return "dict " + " ".join(sorted(k[1:] for k in v))
    if isinstance(v, list): return "array %d" % len(v)
    if isinstance(v, bool): return "bool"
    if isinstance(v, (int, float)): return "number %g" % v
    if v is None: return "null"
    if v.startswith("/"): return "name " + v[1:]
    if v.endswith(" R"): return "reference " + v[:-2]
    return "string"
for key, value in objects.items():
    if not key.startswith("obj:"): continue
    n, g = key[4:].split()[:2]
    if "stream" in value:
        d = value["stream"]["dict"]
        if d.get("/Type") in ("/ObjStm", "/XRef"): continue
        line = "stream " + " ".join(sorted(k[1:] for k in d))
    else:
        line = kind(value["value"])
    lines.append((int(n), int(g), line))
for n, g, line in sorted(lines): print(n, g, line)
)";

// Gives the part of a summary line after the two numbers, in the wording of the script's kind(),
// since the two texts are compared as they are. A stream is passed as its dictionary, so the
// caller has to say which of the two it is.
std::string Kind(const GAObject& object, bool stream) {
    char text[64];
    switch (object.GetType()) {
        case kGADictType: {
            GADict dict(object);
            std::vector<std::string> keys;
            GADictIteratorInlineImp it(*static_cast<GADictInlineImp*>(dict.GetImp()->AsDict()));
            GName key;
            while (it.NextKey(key)) keys.emplace_back(key.GetText().GetData(), key.GetText().GetLength());
            // The script sorts its keys too, so the order in which either side stores them does
            // not matter.
            std::sort(keys.begin(), keys.end());
            std::string line = stream ? "stream" : "dict";
            for (const std::string& k : keys) line += " " + k;
            return line;
        }
        case kGAArrayType:
            return "array " + std::to_string(GAArray(object).GetCount());
        case kGANumberType:
            // Python's %g also keeps six significant digits, so 0.33333333 reads 0.333333 on both
            // sides.
            std::snprintf(text, sizeof text, "number %g", GANumber(object).GetValue());
            return text;
        case kGANameType:
            return "name " + std::string(GAName(object).GetBytes().GetCString());
        case kGABoolType:
            return "bool";
        case kGANullType:
            return "null";
        case kGAReferenceType:
            return "reference " + std::to_string(object.GetObjectNumber()) + " " +
                   std::to_string(object.GetGenerationNumber());
        default:
            return "string";
    }
}

// Opens the file, loads all objects and writes a line for each one in use. The file, the opened
// table and the loader are declared in this order because each one uses those before it and must
// be destroyed first.
std::string OurSummary(const std::string& path, int64_t& failures) {
    GANativePDFFile file(filetest::P(path));
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    GAObjectLoader loader(*opened.xref, opened.scanner.get());
    GArray<GAObjectID> failed;
    // Ids that fail are collected, and their count goes to the caller, so a failed load shows
    // apart from a difference in the text.
    loader.LoadAll(failed);
    failures = failed.GetCount();
    GArray<GAObjectID> ids;
    opened.xref->GetInUseObjectIds(ids);
    std::vector<std::pair<std::pair<uint32_t, uint16_t>, std::string>> lines;
    for (const GAObjectID& id : ids) {
        if (!opened.xref->IsInUse(id)) continue;
        GAObject object = loader.Load(id);
        // A stream and a plain dictionary both have the dictionary type; only a data offset of 0
        // or more tells that there is stream data.
        bool stream = loader.GetStreamDataOffset(id) >= 0;
        if (stream) {
            GAObject type = GADict(object).Get("Type");
            // The type is checked before the value is read as a name, as a stream may have no
            // Type.
            if (type.GetType() == kGANameType && (GAName(type) == "ObjStm" || GAName(type) == "XRef"))
                continue;
        }
        lines.push_back({{id.GetNumber(), id.generation}, Kind(object, stream)});
    }
    // Sorts by number, then generation, as numbers and not as text: 2 comes before 10, just as in
    // the script's tuples.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (auto& line : lines) {
        all += std::to_string(line.first.first) + " " + std::to_string(line.first.second) + " " +
               line.second + "\n";
    }
    return all;
}

class ObjectLoadOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running; either tool missing is enough.
        if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) GTEST_SKIP() << "no qpdf";
        ASSERT_TRUE(folder.IsValid());
        filetest::WriteFile(folder.Native("script.py"), kQpdfSummary);
        filetest::WriteFile(folder.Native("base.pdf"), vandrelfuzz::MakeTestPdf(7));
    }
    // Rewrites the base file with the given qpdf options and compares the result. The options
    // stand unquoted in the command so that several can be passed in one string.
    void ExpectSameObjects(const std::string& options) {
        std::string target = folder.Native("out.pdf");
        std::string out;
        ASSERT_TRUE(tooltest::RunTool(
            "qpdf " + options + " '" + folder.Native("base.pdf") + "' '" + target + "'", out));
        ExpectSameObjectsIn(target, options);
    }
    void ExpectSameObjectsIn(const std::string& target, const std::string& what) {
        // These lines are the reference. The two searches below make sure it has real content, as
        // two empty summaries would otherwise count as equal.
        std::string expected;
        ASSERT_TRUE(tooltest::RunTool(
            "qpdf --json --json-key=qpdf '" + target + "' | python3 '" + folder.Native("script.py") + "'",
            expected));
        // The page tree and a content stream at least.
        EXPECT_NE(expected.find(" dict Count Kids Type\n"), std::string::npos) << expected;
        EXPECT_NE(expected.find(" stream "), std::string::npos) << expected;
        // Starts at a value that fails the last check, so 0 can only come from a finished load.
        // The summary has to run before that check, as it sets the count.
        int64_t failures = -1;
        EXPECT_EQ(OurSummary(target, failures), expected) << what;
        EXPECT_EQ(failures, 0) << what;
    }
    TempFolder folder{"/tmp", "loadoracle"};
};

TEST_F(ObjectLoadOracleTest, ClassicFile) { ExpectSameObjects("--object-streams=disable"); }

TEST_F(ObjectLoadOracleTest, ObjectStreams) { ExpectSameObjects("--object-streams=generate"); }

// A linearized file splits its cross-reference data into two sections, one for the first page and
// one for the rest, so entries from both have to be joined.
TEST_F(ObjectLoadOracleTest, LinearizedWithObjectStreams) {
    ExpectSameObjects("--linearize --object-streams=generate");
}

// Leaves the object streams without a filter, so they are read as plain bytes.
TEST_F(ObjectLoadOracleTest, UncompressedObjectStreams) {
    ExpectSameObjects("--object-streams=generate --compress-streams=n --decode-level=none");
}

// Objects 4 and 5 are indirect nulls, 5 inside object stream 6; the table
// is a cross-reference stream, or a classic one when there is no object
// stream. qpdf drops such objects when it rewrites a file, so the files are
// made here; an array refers to them, as a dictionary's null value counts as
// no entry.
std::string MakeNullObjectsPdf(bool objectStream) {
    std::string out = "%PDF-1.5\n";
    std::vector<std::string> entries(10);
    char entry[32];
    // Notes where the object starts, so it has to run before the object's text is appended. An
    // entry is 10 + 1 + 5 + 1 + 1 + 2 = 20 bytes, the fixed width of a classic table row.
    auto at = [&](int number) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", out.size());
        entries[static_cast<size_t>(number)] = entry;
    };
    auto object = [&](int number, const std::string& body) {
        at(number);
        out += std::to_string(number) + " 0 obj " + body + " endobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R /Extra [4 0 R 5 0 R] /Other 8 0 R >>");
    object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 7 0 R >>");
    object(4, "null");
    // The Length of 4 covers "q Q" and its line end; the second line end belongs to endstream.
    object(7, "<< /Length 4 >>\nstream\nq Q\n\nendstream");
    if (!objectStream) {
        object(5, "null");
        object(8, "<< /A 1 >>");
        size_t xref = out.size();
        out += "xref\n0 9\n0000000000 65535 f \n";
        // Object 6 is never written in this form and its entry is empty, so a free row takes its
        // place. Without it the rows after it would shift and 7 and 8 would be looked up wrongly.
        for (int n = 1; n <= 8; ++n)
            out += n == 6 ? "0000000000 00000 f \n" : entries[static_cast<size_t>(n)];
        return out + "trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    }
    // Pairs of object number and offset, counted from First: 5 at 0 and 8 at 5, just after "null
    // ". The header is 8 bytes long, which becomes First.
    std::string header = "5 0 8 5 ";
    std::string objects = header + "null << /A 1 >>";
    object(6, "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Length " +
                  std::to_string(objects.size()) + " >>\nstream\n" + objects + "\nendstream");
    // The stream lists itself as object 9, so its offset is needed before its data can be built.
    at(9);
    // Type, offset or object stream (4 bytes), generation or index.
    std::string data;
    // Writes one row of 1 + 4 + 1 bytes, matching W below, with the middle field's highest byte
    // first: 6 becomes 0, 0, 0, 6.
    auto row = [&](int type, size_t field, int last) {
        data += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((field >> shift) & 0xFF);
        data += static_cast<char>(last);
    };
    row(0, 0, 255);
    for (int n = 1; n <= 9; ++n) {
        // Type 2 rows name the containing stream, 6, and the place in it: 5 is first at index 0, 8
        // follows at 1.
        if (n == 5 || n == 8) {
            row(2, 6, n == 5 ? 0 : 1);
        } else {
            // Takes the offset back from the ten digits of the classic entry; stoul reads base
            // ten, so leading zeros do no harm.
            row(1, std::stoul(entries[static_cast<size_t>(n)].substr(0, 10)), 0);
        }
    }
    size_t xref = std::stoul(entries[9].substr(0, 10));
    out += "9 0 obj << /Type /XRef /Size 10 /W [1 4 1] /Root 1 0 R /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream endobj\n";
    return out + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

TEST_F(ObjectLoadOracleTest, IndirectNullObjects) {
    for (bool objectStream : {false, true}) {
        std::string target = folder.Native(objectStream ? "nulls-objstm.pdf" : "nulls.pdf");
        filetest::WriteFile(target, MakeNullObjectsPdf(objectStream));
        std::string check;
        // qpdf checks the handmade file first, so a mistake in building it shows as such, with
        // qpdf's messages, and not only as a difference between summaries.
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", check)) << check;
        ExpectSameObjectsIn(target, target);
    }
}

}  // namespace
