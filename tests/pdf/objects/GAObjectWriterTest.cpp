// The one writer of PDF objects: its bytes in both layouts, and its output of
// awkward values read back by qpdf and mutool.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "PdfTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectWriter.h"
#include "pdf/objects/GAProcessingStrategy.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/objects/GAString.h"
#include "pdf/objects/GAValueWalk.h"
#include "pdf/objects/GAVisitor.h"
#include "support/FileTestSupport.h"
#include "support/GATestDoc.h"
#include "support/ToolTestSupport.h"

namespace {

using Layout = GAObjectWriter::Layout;

// Passes the length along, so zero bytes inside the string survive.
GBuffer B(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }

// Runs one write against a buffer that already holds a character and returns what came after it,
// so a writer that did not append would spoil the result.
std::string Written(Layout layout, const std::function<void(GAObjectWriter&)>& write) {
    GBuffer out("x");
    GAObjectWriter writer(out, layout);
    write(writer);
    return pdftest::Bytes(out).substr(1);
}

// The file layout puts its separator in front of a token, a space or a carriage return; the inline
// layout mostly puts a newline behind it. Number edges: -0.0, NaN and infinity become 0, -2^63 is
// still written as an integer, and 1e20, beyond the 64-bit range, gets a trailing .0.
TEST(GAObjectWriter, EveryTokenInBothLayouts) {
    struct Case {
        // The same calls are written once per layout, so a difference in the output comes from the
        // layout alone.
        std::function<void(GAObjectWriter&)> write;
        // The strings are compared byte for byte, down to the case of hex digits: #ff but #3C. In
        // literal strings a carriage return is escaped while newline and tab stay raw, since a PDF
        // reader takes a raw carriage return in a string for a newline.
        std::string file, printed;
    } cases[] = {
        {[](GAObjectWriter& w) { w.Null(); }, " null", "null\n"},
        {[](GAObjectWriter& w) { w.Bool(true); }, " true", "true\n"},
        {[](GAObjectWriter& w) { w.Bool(false); }, " false", "false\n"},
        {[](GAObjectWriter& w) { w.Number(16); }, " 16", "16\n"},
        {[](GAObjectWriter& w) { w.Number(-2.25); }, " -2.25", "-2.25\n"},
        {[](GAObjectWriter& w) { w.Number(-0.0); }, " 0", "0\n"},
        {[](GAObjectWriter& w) { w.Number(1e20); }, " 100000000000000000000.0", "100000000000000000000.0\n"},
        {[](GAObjectWriter& w) { w.Number(-9223372036854775808.0); }, " -9223372036854775808",
         "-9223372036854775808\n"},
        {[](GAObjectWriter& w) { w.Number(1e-17); }, " 0.00000000000000001", "0.00000000000000001\n"},
        {[](GAObjectWriter& w) { w.Number(std::numeric_limits<double>::quiet_NaN()); }, " 0", "0\n"},
        {[](GAObjectWriter& w) { w.Number(-std::numeric_limits<double>::infinity()); }, " 0", "0\n"},
        {[](GAObjectWriter& w) { w.Name(B("A B\xFF")); }, " /A#20B#ff", "/A#20B#ff\n"},
        {[](GAObjectWriter& w) { w.Name(B("()<>[]{}/%#")); }, " /#28#29#3C#3E#5B#5D#7B#7D#2F#25#23",
         "/#28#29#3C#3E#5B#5D#7B#7D#2F#25#23\n"},
        {[](GAObjectWriter& w) { w.String(B("a(b))\\\r\n\t"), false); }, " (a\\(b\\)\\)\\\\\\r\n\t)",
         "(a\\(b\\)\\)\\\\\\r\n\t)\n"},
        {[](GAObjectWriter& w) { w.String(B(std::string("\x00\xFF", 2)), false); },
         std::string(" (\x00\xFF)", 5), std::string("(\x00\xFF)\n", 5)},
        {[](GAObjectWriter& w) { w.String(B("\x01\xAB"), true); }, " <01ab>", "<01ab>"},
        {[](GAObjectWriter& w) { w.String(GBuffer(), false); }, " ()", "()\n"},
        {[](GAObjectWriter& w) { w.Reference(12, 3); }, " 12 3 R", "12 3 R\n"},
        {[](GAObjectWriter& w) {
             // In the file layout a carriage return comes before both opening brackets and both
             // closing ones. Inline, the opening brackets are followed by a space and the closing
             // ones by a newline.
             w.BeginDict();
             // Keys are escaped like names: the space becomes #20.
             w.Key(B("K y"));
             w.BeginArray();
             w.Number(1);
             w.EndArray();
             w.EndDict();
         },
         "\r<< /K#20y\r[ 1\r]\r>>", "<< /K#20y [ 1\n]\n>>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written(Layout::kFile, c.write), c.file);
        EXPECT_EQ(Written(Layout::kInline, c.write), c.printed);
    }
}

TEST(GAObjectWriter, RealsReadBackAsTheSameDouble) {
    // Values that need many digits or sit at the ends of the double range. 9223372036854775808 is
    // 2^63, one more than a signed 64-bit integer can hold, so converting it to an integer first
    // would overflow.
    const double values[] = {1.0 / 3,
                             -0.1,
                             0.1,
                             1e-5,
                             0.0123456789012,
                             123456.789012345,
                             2.5e-300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             9223372036854775808.0,
                             3.4028235e38};
    for (double v : values) {
        GBuffer text;
        GAObjectWriter::AppendNumber(text, v);
        const std::string s = pdftest::Bytes(text);
        // PDF has no exponent notation, so 2.5e-300 has to be spelled out with its leading zeros.
        EXPECT_EQ(s.find_first_of("eE"), std::string::npos) << s;
        // Exact comparison: enough digits must be written for the nearest double to be the
        // original one.
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    }
}

// Parses one object in PDF syntax (the reading side, independent of the writer).
GAObject Parse(const std::string& text) {
    GBuffer bytes = B(text);
    GMemoryInStream stream(bytes);
    GAInlineObjectBuilder builder;
    try {
        return GAParseInlineObject(&stream, builder);
    } catch (const GException& e) {
        // ADD_FAILURE records the error without returning, which this non-void function needs. The
        // caller gets an empty handle; the text is cut to 200 characters to keep the message
        // readable.
        ADD_FAILURE() << "error " << e.GetCode() << " parsing " << text.substr(0, 200);
        return GAObject();
    }
}

// Whether two values hold the same: strings by their bytes (not their form),
// reals within tolerance (0 for exact); the entry skip of a dictionary is
// left out.
bool Same(const GAObject& a, const GAObject& b, double tolerance, std::string& why,
          const char* skip = nullptr) {
    if (a.GetType() != b.GetType()) {
        why = "types differ";
        return false;
    }
    switch (a.GetType()) {
        case kGABoolType:
            // The comma expression after || runs on a mismatch only: it stores the reason in why
            // and yields false. The cases below use the same form.
            return GABool(a).GetValue() == GABool(b).GetValue() || (why = "bool", false);
        case kGANumberType: {
            const double x = GANumber(a).GetValue(), y = GANumber(b).GetValue();
            // The tolerance is relative to the expected value x: 1e-6 allows about 0.12 at
            // 123456.789. With 0, only equal numbers pass.
            if (x == y || std::fabs(x - y) <= tolerance * std::fabs(x)) return true;
            why = "number " + std::to_string(x) + " read as " + std::to_string(y);
            return false;
        }
        case kGANameType:
            return GAName(a).GetBytes() == GAName(b).GetBytes() ||
                   (why = "name " + pdftest::Bytes(GAName(a).GetBytes()), false);
        case kGAStringType:
            return GAString(a).GetBytes() == GAString(b).GetBytes() ||
                   (why = "string " + pdftest::Bytes(GAString(a).GetBytes()) + " read as " +
                          pdftest::Bytes(GAString(b).GetBytes()),
                    false);
        case kGAArrayType: {
            GAArray x(a), y(b);
            if (x.GetCount() != y.GetCount()) return why = "counts differ", false;
            // skip is not passed on, here or for dictionary values, so it applies to the outermost
            // dictionary alone.
            for (int32_t i = 0; i < x.GetCount(); ++i)
                if (!Same(x.Get(i), y.Get(i), tolerance, why)) return false;
            return true;
        }
        case kGADictType: {
            GADict x(a), y(b);
            auto it = GAIterateDict(x);
            GName key;
            GAObject value;
            int32_t count = 0;
            // Walks the entries of x and looks each up in y by key, so the order of entries does
            // not matter.
            while (it->Next(key, value)) {
                if (skip && key == GName(skip)) {
                    // A skipped entry still counts when y has it; otherwise the total below would
                    // report it as an extra key.
                    if (y.Has(key)) ++count;
                    continue;
                }
                ++count;
                if (!y.Has(key)) return why = "key " + pdftest::Bytes(key.GetText()) + " lost", false;
                if (!Same(value, y.Get(key), tolerance, why)) return false;
            }
            // The counted keys are all present in y, so a larger y must hold keys that x lacks.
            return count == y.GetCount() || (why = "extra keys", false);
        }
        // For null, equal types already mean equal values; other types are not compared further.
        default:
            return true;
    }
}

// Awkward values, given in hex strings and #-escaped names only, so that
// the text below does not depend on the escapes under test.
std::string AwkwardSource(int depth) {
    std::string text =
        "<< /Plain <28295c0d0a0928> /Binary <00ff0d0a5c28292929> /Empty <> /Hex <01ab>"
        " /#28#29#3C#3E#5B#5D#7B#7D#2F#25#23 /#41#20#42#ff"
        " /Reals [ 0.333333333333333315 -123456.789012345 0.00001 16 -2147483648"
        " 0.00000000000000000000000000000000000001175494 ]"
        // Beyond what MuPDF reads (it takes 0 for them).
        " /Big [ 340282350000000000000000000000000000000.0 9223372036854775807 -9223372036854775808 ]"
        " /Flags [ true false null ] /Deep ";
    // Depth 2 gives [ [ <29>]]. The innermost string is a lone closing parenthesis, which breaks
    // the nesting of the whole value if it is written unescaped.
    for (int i = 0; i < depth; ++i) text += "[ ";
    text += "<29>";
    for (int i = 0; i < depth; ++i) text += "]";
    return text + " >>";
}

// Every string of value but /Hex turned to the literal form.
void MakeLiteral(const GAObject& value) {
    if (value.GetType() == kGAStringType) {
        // The temporary handle shares its implementation with value, so this changes the string
        // inside the tree, despite the const reference.
        GAString(value).SetHex(false);
    } else if (value.GetType() == kGAArrayType) {
        GAArray array(value);
        for (int32_t i = 0; i < array.GetCount(); ++i) MakeLiteral(array.Get(i));
    } else if (value.GetType() == kGADictType) {
        auto it = GAIterateDict(GADict(value));
        GName key;
        GAObject item;
        // Only the form of the strings changes during the walk; no entry is added or removed.
        while (it->Next(key, item))
            if (key != GName("Hex")) MakeLiteral(item);
    }
}

// A one-page file whose catalog holds the value under /Awkward as object 3.
std::string FileWith(const std::string& value) {
    std::string out = "%PDF-1.7\n";
    size_t offsets[4] = {};
    // The empty first body lets the index match the object number, as object 0 is the head of the
    // free list.
    const std::string bodies[] = {"", "<< /Type /Catalog /Pages 2 0 R /Awkward 3 0 R >>",
                                  "<< /Type /Pages /Kids [ ] /Count 0 >>", value};
    for (int k = 1; k <= 3; ++k) {
        // The cross-reference table needs the byte position of each object, so it is noted just
        // before the object is appended. The header takes 9 bytes, so object 1 starts at 9.
        offsets[k] = out.size();
        out += std::to_string(k) + " 0 obj\n" + bodies[k] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 4\n0000000000 65535 f \n";
    // An entry must be exactly 20 bytes: ten digits, five digits, the letter n, and the spaces and
    // newline between and after them. Object 1 gives 0000000009 00000 n. The buffer has room for
    // that and the final zero.
    char entry[32];
    for (int k = 1; k <= 3; ++k) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[k]);
        out += entry;
    }
    // /Size counts entry 0 too, so three objects make 4; startxref points at the word xref.
    return out + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

TEST(GAObjectWriterOracle, QpdfAndMutoolReadTheAwkwardValuesBack) {
    const bool haveQpdf = tooltest::RequireTool("qpdf"), haveMutool = tooltest::RequireTool("mutool");
    // One tool is enough to run the test; the blocks below each check for their own.
    if (!haveQpdf && !haveMutool) TOOLTEST_ORACLE_UNAVAILABLE("neither qpdf nor mutool");
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // The walk of the printer makes its iterators through the scratch document.
    gatest::TestDocMaker maker;
    GAOpenScratchDoc();
    // Closes the scratch document even when an ASSERT leaves the test early. Locals go in reverse
    // order, so value is released before the close, and maker outlives both.
    struct Close {
        ~Close() { GACloseScratchDoc(); }
    } closeScratch;
    // Deep, but within what qpdf (500) and mutool read.
    const GAObject value = Parse(AwkwardSource(200));
    ASSERT_TRUE(value.IsValid());
    // The source gave the strings in hex; in literal form the writer has to escape them.
    MakeLiteral(value);

    GBuffer saved;
    // The value is written by two routes, the document saver and the printing visitor, and both
    // results have to read back.
    DocumentSaver::WriteValue(saved, value, GASaveInfo());
    GBuffer printed;
    GAInlineGenerator generator(printed);
    GADeepProcessingStrategy strategy;
    value.Accept(generator, strategy);
    // This is /Plain as an escaped literal. Finding it shows that the escapes were really used and
    // the string was not written in hex.
    ASSERT_NE(pdftest::Bytes(saved).find(" (\\(\\)\\\\\\r\n\t\\()"), std::string::npos)
        << pdftest::Bytes(saved);

    struct Layouts {
        const char* name;
        std::string text;
    } layouts[] = {{"saved", pdftest::Bytes(saved)}, {"printed", pdftest::Bytes(printed)}};
    for (const Layouts& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string path = folder.Native(std::string(layout.name) + ".pdf");
        // The written text becomes object 3 of a complete file, so the tools read it through their
        // normal path.
        filetest::WriteFile(path, FileWith(layout.text));
        std::string out, why;
        if (haveQpdf) {
            // Error output is merged in, so that the search for WARNING below sees it.
            EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out)) << out;
            EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
            // Error output stays out here, because the text is parsed as an object.
            ASSERT_TRUE(tooltest::RunTool("qpdf --show-object=3 '" + path + "'", out)) << out;
            // qpdf keeps a real's text as read: exact.
            EXPECT_TRUE(Same(value, Parse(out), 0, why)) << "qpdf: " << why << "\n" << out;
        }
        if (haveMutool) {
            ASSERT_TRUE(tooltest::RunTool("mutool show '" + path + "' 3 2>&1", out)) << out;
            // Messages may be mixed into this output, so parsing starts at the opening of the
            // dictionary.
            const size_t start = out.find("<<");
            ASSERT_NE(start, std::string::npos) << out;
            EXPECT_EQ(out.find("warning"), std::string::npos) << out;
            // MuPDF holds reals in single precision.
            EXPECT_TRUE(Same(value, Parse(out.substr(start)), 1e-6, why, "Big")) << "mutool: " << why << "\n"
                                                                                 << out;
        }
    }
}

}  // namespace
