// Linearised saves: the files pass qpdf's linearisation check, state what
// qpdf reads back, say "Optimized" to pdfinfo and reopen with the same pages
// in our engine, qpdf and mutool; a failure at any step leaves the target.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../../fuzz/DocFuzzEntries.h"
#include "base/core/GException.h"
#include "base/core/GProgressCenter.h"
#include "base/platform/PStagedFiles.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GALinearizedSave.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/objects/GADoc.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

// Numbered objects joined into a file; qpdf writes its table.
std::string Objects(const std::vector<std::string>& bodies, const std::string& trailerExtra = "") {
    // Objects are numbered by position, body i becoming object i + 1, so the first body has to be
    // the catalog that Root names and every reference in a body depends on the order of the list.
    // Size is the count plus one because object 0 counts too. No xref or startxref is written,
    // which is why bodies can be any length here.
    std::string out = "%PDF-1.5\n";
    for (size_t i = 0; i < bodies.size(); ++i)
        out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    return out + "trailer\n<< /Root 1 0 R /Size " + std::to_string(bodies.size() + 1) + trailerExtra +
           " >>\n%%EOF\n";
}

std::string Stream(const std::string& dict, const std::string& data) {
    // Length counts the data alone; the line break before endstream is outside it. For "abc" the
    // dictionary says 3 while four bytes stand between the stream line and endstream.
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Three pages sharing a font, pages 2 and 3 sharing an image.
std::string SharedFont() {
    // Objects 3, 5 and 7 are the pages, 4, 6 and 8 their contents, 9 the font and 10 the image,
    // whose single sample byte matches its 1 by 1 size at 8 bits. Info names object 11, which is
    // not in this list, so callers pass the result through WithInfo first.
    return Objects({"<< /Type /Catalog /Pages 2 0 R >>",
                    "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 /MediaBox [0 0 612 792] >>",
                    "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 9 0 R >> >> /Contents 4 0 R >>",
                    Stream("", "BT /F1 12 Tf (one) Tj ET"),
                    "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 9 0 R >> /XObject << /I 10 0 R "
                    ">> >> "
                    "/Contents 6 0 R >>",
                    Stream("", "BT /F1 12 Tf (two) Tj ET q 9 0 0 9 0 0 cm /I Do Q"),
                    "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 9 0 R >> /XObject << /I 10 0 R "
                    ">> >> "
                    "/Contents 8 0 R >>",
                    Stream("", "BT /F1 12 Tf (three) Tj ET q 9 0 0 9 0 0 cm /I Do Q"),
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                    Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8",
                           "\x80")},
                   " /Info 11 0 R") +
           "";
}

// Two pages under a node whose Resources (a reference) name the font the
// pages use, and an inner node cropping the second page.
std::string InheritedResources() {
    // Objects 3 and 5 are the pages. Neither has Resources or MediaBox: page 3 takes them from
    // node 2 directly, page 5 through node 4 and then node 2, and page 5 also picks up the CropBox
    // of node 4. Object 6 is the Resources dictionary behind the reference, 9 the font in it.
    return Objects(
        {"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources 6 0 R /MediaBox [0 0 200 200] >>",
         "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
         "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 /CropBox [0 0 100 100] >>",
         "<< /Type /Page /Parent 4 0 R /Contents 8 0 R >>", "<< /Font << /F1 9 0 R >> >>",
         Stream("", "BT /F1 12 Tf (one) Tj ET"), Stream("", "BT /F1 12 Tf (two) Tj ET"),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

std::string WithInfo(std::string raw) {
    // The Info dictionary SharedFont names.
    const size_t at = raw.find("trailer");
    // The object goes in just ahead of the trailer, moving everything after it. That is harmless
    // because the text from Objects states no offsets. The text must contain the word trailer,
    // since insert throws when given npos.
    return raw.insert(at, "11 0 obj\n<< /Title (Shared) >>\nendobj\n");
}

// Three pages, each with a font of its own, all three alike (merged into one).
std::string IdenticalFonts() {
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R 6 0 R 9 0 R] /Count 3 >>"};
    for (int i = 0; i < 3; ++i) {
        // Each page takes three numbers, pushed in the order page, contents, font. For i = 0, 1, 2
        // the pages are 3, 6 and 9, their contents 4, 7 and 10 and their fonts 5, 8 and 11, so the
        // three push_back calls below must keep their order.
        const int page = 3 + 3 * i;
        bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F " +
                         std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) +
                         " 0 R >>");
        bodies.push_back(Stream("", "BT /F 9 Tf (p" + std::to_string(i) + ") Tj ET"));
        // The dictionaries are the same to the byte, while the contents differ by page number.
        // Merging can therefore join the fonts without joining the pages' text.
        bodies.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    }
    return Objects(bodies);
}

std::string Outlines() {
    // Object 7 is the outline root, and 8 and 9 are its two linked items, each with a destination
    // on one of the pages 3 and 5. PageMode asks a viewer to open with the outline showing, which
    // makes the outline objects part of what is needed at the start.
    return Objects({"<< /Type /Catalog /Pages 2 0 R /Outlines 7 0 R /PageMode /UseOutlines >>",
                    "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                    Stream("", "0 0 m 10 10 l S"),
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R >>",
                    Stream("", "0 0 m 20 20 l S"), "<< /Type /Outlines /First 8 0 R /Last 9 0 R /Count 2 >>",
                    "<< /Title (One) /Parent 7 0 R /Next 9 0 R /Dest [3 0 R /Fit] >>",
                    "<< /Title (Two) /Parent 7 0 R /Prev 8 0 R /Dest [5 0 R /Fit] >>"});
}

std::string Thumbnails() {
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
    for (int i = 0; i < 3; ++i) {
        const int page = 3 + 2 * i;
        // The middle page has no thumbnail, so the pages with one are not consecutive. The
        // comparison adds 0 or 1: page 0 names object 9, page 2 names object 10, and page 1 gets
        // an empty string.
        const std::string thumb = i == 1 ? "" : " /Thumb " + std::to_string(9 + (i == 2)) + " 0 R";
        bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " +
                         std::to_string(page + 1) + " 0 R" + thumb + " >>");
        bodies.push_back(Stream("", "0 0 m " + std::to_string(i + 1) + " 5 l S"));
    }
    // These two become objects 9 and 10, the numbers the pages above already name: two objects for
    // the tree and two for each of three pages make eight before them. The data is two bytes for a
    // 2 by 1 grey image.
    for (int i = 0; i < 2; ++i)
        bodies.push_back(
            Stream("/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x10\x20"));
    return Objects(bodies);
}

std::string EmbeddedFile() {
    // The name tree, file specification and attached stream are objects 5 to 7. They are reached
    // from the catalog and from no page, so the save has to place objects that belong to neither
    // the first page nor a later one.
    return Objects({"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 5 0 R >> >>",
                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                    Stream("", "0 0 m 5 5 l S"), "<< /Names [(a.txt) 6 0 R] >>",
                    "<< /Type /Filespec /F (a.txt) /UF (a.txt) /EF << /F 7 0 R >> >>",
                    Stream("/Type /EmbeddedFile", "attached text\n")});
}

// A text field whose widget sits on the first page, its appearance beside it;
// the second page has a widget of its own.
std::string FirstPageForm() {
    // Both widgets are reached two ways, from the Fields array in the catalog and from the Annots
    // of their page. Object 5 and its appearance 6 go with page 3, object 8 with page 7. The
    // OpenAction adds a reference from the catalog to the first page itself.
    return Objects(
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 8 0 R] /DA (/Helv 0 Tf 0 g) >> "
         "/OpenAction [3 0 R /Fit] >>",
         "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R] /Contents 4 0 R >>",
         Stream("", "0 0 m 10 10 l S"),
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /Rect [10 10 150 30] /P 3 0 R "
         "/AP << /N 6 0 R >> >>",
         Stream("/Type /XObject /Subtype /Form /BBox [0 0 140 20]", "BT /Helv 9 Tf 2 6 Td (Ann) Tj ET"),
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [8 0 R] /Contents 9 0 R >>",
         "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /Rect [10 10 30 30] /P 7 0 R >>",
         Stream("", "0 0 m 20 20 l S")});
}

struct LinValues {
    std::map<std::string, int64_t> values;
};

// "key: value" lines of qpdf's --show-linearization.
std::map<std::string, std::string> ShownValues(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack a line break; it then runs to the end of the text, and the step
        // to end + 1 below takes the position past the size and ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t colon = line.find(": ");
        // The first space of the line must be the one right after the colon, so the key is a
        // single word and the line is not indented. "npages: 3" passes with key npages; "  length:
        // 5" fails because its first space is at 0. With emplace the first value of a key stays,
        // so a later section that repeats the key does not replace it.
        if (colon != std::string::npos && line.find(' ') == colon + 1 && !line.empty() && line[0] != ' ')
            out.emplace(line.substr(0, colon), line.substr(colon + 2));
        at = end + 1;
    }
    return out;
}

// The integer after "/key " in the linearisation dictionary at the front.
int64_t LinKey(const std::string& bytes, const std::string& key) {
    // The space after the key is part of the search, so "/L " does not stop at /Linearized or
    // /Length. Keys other than Prev must begin within the first 1024 bytes, which keeps a match
    // from some later object out. Prev belongs to the first-page trailer or cross-reference
    // stream, which can begin further in.
    const size_t at = bytes.find("/" + key + " ");
    if (at == std::string::npos || (key != "Prev" && at > 1024)) return -1;
    // The offset skips the slash, the key and the space: for "/L 5120" that is three characters,
    // and stoll reads on to the first character that is not a digit.
    return std::stoll(bytes.substr(at + key.size() + 2));
}

// Numbered objects joined into a file with a table of its own: the page
// tree reaches the save as written (qpdf mends it when it writes a file).
std::string TabledObjects(const std::vector<std::string>& bodies) {
    std::string out = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        // The offset is noted before the object is appended, so it is the position of the object's
        // number, which is what a table entry has to state.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    // The table's own position is kept before anything of it is written, because startxref at the
    // end has to name the first byte of the word xref.
    const size_t table = out.size();
    out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        // An entry is exactly 20 bytes: ten digits, then ten more characters with the space and
        // line break at the end. Offset 57 becomes 0000000057. Readers find entries by
        // multiplying, so the zero padding must not be dropped; it relies on offsets of no more
        // than ten digits.
        out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    return out + "trailer\n<< /Root 1 0 R /Size " + std::to_string(bodies.size() + 1) + " >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
}

// The value that starts at at in one line of qpdf's object text: a
// dictionary, array or string balanced, a reference, or one token; at moves
// past it.
std::string ValueAt(const std::string& text, size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
    // The start is taken after the leading spaces, so the returned text begins with the value
    // itself and two values can be compared as strings.
    const size_t start = at;
    if (text.compare(at, 2, "<<") == 0 || text[at] == '[' || text[at] == '(') {
        // One depth counter serves dictionaries, arrays and strings, and the double angle brackets
        // are consumed as pairs. In "<< /A [1 2] >> /B" the depth goes 1, 2, 1, 0, and the result
        // ends right after the closing pair. The continue goes to the loop condition, so a closing
        // pair that brings the depth to 0 ends the loop too.
        int depth = 0;
        do {
            if (text.compare(at, 2, "<<") == 0 || text.compare(at, 2, ">>") == 0) {
                depth += text[at] == '<' ? 1 : -1;
                at += 2;
                continue;
            }
            if (text[at] == '[' || text[at] == '(') ++depth;
            if (text[at] == ']' || text[at] == ')') --depth;
            ++at;
        } while (depth > 0 && at < text.size());
        return text.substr(start, at - start);
    }
    // A token runs to the next space, and a slash also ends it unless it is the token's first
    // character. "/Rotate" is therefore one token, and in "90/CropBox" the token is 90.
    auto token = [&] {
        while (at < text.size() && text[at] == ' ') ++at;
        const size_t from = at;
        while (at < text.size() && text[at] != ' ' && (at == from || text[at] != '/')) ++at;
        return text.substr(from, at - from);
    };
    // A number may be a value of its own or the start of a reference, which takes two more tokens
    // to tell. In "9 0 R /X" the third token is R, so "9 0 R" is returned and the position stays
    // behind it. In "90 /CropBox [0" the third is not R, so the position goes back to just after
    // 90.
    std::string first = token();
    // "n g R" is one value.
    const size_t back = at;
    // The two declarators are evaluated left to right, each moving the shared position, so second
    // holds the generation and third the letter.
    const std::string second = token(), third = token();
    if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0])) && third == "R")
        return first + " " + second + " R";
    at = back;
    return first;
}

// Each page's inheritable attributes as qpdf reads the file: the value text
// on the page dictionary of MediaBox, CropBox, Rotate and Resources (a
// reference shown as its object), "-" for none. A linearised file holds
// them on its pages.
std::vector<std::map<std::string, std::string>> PageAttributes(const std::string& path) {
    auto show = [&](const std::string& reference) {
        // Cuts "9 0 R" down to 9 for the command line. Trailing line breaks of the answer are
        // removed below so that object text compares equal to text taken from inside a dictionary.
        const std::string number = reference.substr(0, reference.find(' '));
        std::string text =
            tooltest::RunCommand("qpdf --show-object=" + number + " '" + path + "' 2>/dev/null");
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    };
    std::vector<std::map<std::string, std::string>> pages;
    const std::string listing = tooltest::RunCommand("qpdf --show-pages '" + path + "' 2>/dev/null");
    // The first page line may be at the very start of the listing; later ones must follow a line
    // break, so the word inside another line is not taken for a page. The step at + 1 moves the
    // search past the current match.
    for (size_t at = listing.find("page "); at != std::string::npos; at = listing.find("\npage ", at + 1)) {
        const size_t colon = listing.find(": ", at);
        // For "page 1: 3 0 R" the colon is at 6 and the line ends at 13, so five characters from
        // position 8 give "3 0 R", which show turns into the page dictionary's text.
        const std::string page = show(listing.substr(colon + 2, listing.find('\n', colon) - colon - 2));
        // All four keys are present from the start, so an attribute a page lacks shows up in a
        // comparison as "-" against a value, and pages from two files have maps with the same
        // keys.
        std::map<std::string, std::string> values = {
            {"/MediaBox", "-"}, {"/CropBox", "-"}, {"/Rotate", "-"}, {"/Resources", "-"}};
        size_t p = page.find("<<");
        if (p == std::string::npos) continue;
        p += 2;
        while (true) {
            while (p < page.size() && page[p] == ' ') ++p;
            // After the last pair the next characters are the closing brackets rather than a
            // slash, which ends the walk over the dictionary.
            if (p >= page.size() || page[p] != '/') break;
            const std::string key = ValueAt(page, p);
            std::string value = ValueAt(page, p);
            // The value has been read before this test, so skipping an unwanted key still leaves
            // the position at the next key. An array or nested dictionary such as Annots is passed
            // over whole.
            if (!values.count(key)) continue;
            // Two files number their objects differently, so "9 0 R" in one and "14 0 R" in the
            // other can mean the same Resources. Replacing the reference with the object's text
            // makes the comparison one of content.
            if (value.size() > 2 && value.compare(value.size() - 2, 2, " R") == 0) value = show(value);
            values[key] = value;
        }
        pages.push_back(values);
    }
    return pages;
}

// The tests share one path: a source is written, SaveLinearized or a direct Save turns it into a
// target in the fixture's folder, and ExpectLinearized examines the target on disk with outside
// tools and with the engine. Documents are closed before the tools read the files they wrote.
class GALinearizedSaveTest : public PdfDocTest {
protected:
    GALinearizedSaveTest() : PdfDocTest("vandrel-linearized-") {}

    // The tools are asked for one after another, and the first that is missing ends the chain. The
    // tests call this before any other work and skip on false.
    bool HaveTools() {
        return tooltest::RequireTool("qpdf") && tooltest::RequireTool("mutool") &&
               tooltest::RequireTool("pdfinfo");
    }

    static std::vector<std::string> Pages(const GADoc& doc) {
        std::vector<std::string> texts;
        // The walker hands over the text page by page, and the strings are kept in that order.
        // Comparing two such vectors therefore notices a lost page, an extra one and a change of
        // order.
        vandrelfuzz::WalkDocPages(Native(doc), [&](const std::string& text) { texts.push_back(text); });
        return texts;
    }

    // linearized: whether the saved file states its own length (not so
    // when the offsets start high).
    std::string SaveLinearized(const std::string& source, const std::string& name, bool linearized = true,
                               int32_t moreFlags = 0, int32_t compression = 0) {
        const std::string target = folder.Native(name);
        GADoc doc(filetest::P(source), GBuffer(), true);
        // The linearised flag is always set here, and moreFlags adds to it. Tests that need a full
        // save or passwords build their own GADocSaveParams.
        GADocSaveParams params(GADocSaveParams::kLinearized | moreFlags, filetest::P(target), 0, 0);
        params.SetCompression(compression);
        doc.Save(params);
        // The question goes to the document that was just saved, before it is closed. It is an
        // EXPECT, so the path is still returned and the caller's checks of the file run as well.
        EXPECT_EQ(doc.IsLinearized(), linearized);
        doc.Close();
        return target;
    }

    // Everything a reader of the saved file checks.
    void ExpectLinearized(const std::string& source, const std::string& target) {
        SCOPED_TRACE(target);
        std::string check;
        // Standard error is folded into the captured text, because the searches for WARNING and
        // the failure messages need what qpdf prints there. The exit status and the wording are
        // both checked.
        EXPECT_TRUE(tooltest::RunTool("qpdf --check-linearization '" + target + "' 2>&1", check)) << check;
        EXPECT_NE(check.find("no linearization errors"), std::string::npos) << check;
        EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
        std::string full;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", full)) << full;
        EXPECT_EQ(full.find("WARNING"), std::string::npos) << full;
        std::string shown;
        EXPECT_TRUE(tooltest::RunTool("qpdf --show-linearization '" + target + "' 2>&1", shown)) << shown;
        const auto values = ShownValues(shown);
        const std::string bytes = filetest::ReadFile(target);
        auto value = [&](const char* key) {
            auto it = values.find(key);
            // A missing key gives -2 here, while LinKey gives -1 and the page table lookup below
            // gives -3. The values differ on purpose of comparison: two lookups that both find
            // nothing can not pass as equal.
            return it == values.end() ? int64_t(-2) : std::stoll(it->second);
        };
        // The length is compared with the bytes on disk twice, once as qpdf reports it and once as
        // read from the dictionary. The checks after it pair qpdf's reading of O, E, N and T with
        // the raw text at the front.
        EXPECT_EQ(value("file_size"), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(LinKey(bytes, "L"), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(value("first_page_object"), LinKey(bytes, "O"));
        EXPECT_EQ(value("first_page_end"), LinKey(bytes, "E"));
        EXPECT_EQ(value("npages"), LinKey(bytes, "N"));
        EXPECT_EQ(value("xref_zero_offset"), LinKey(bytes, "T"));
        const size_t h = bytes.find("/H [ ");
        ASSERT_NE(h, std::string::npos);
        // The search text is five characters long, so the number that starts there is the first of
        // the H array, the hint stream's offset. The assertion before it returns from this helper
        // alone; the calling test goes on.
        const int64_t hintOffset = std::stoll(bytes.substr(h + 5));
        EXPECT_EQ(value("H_offset"), hintOffset);
        // The dictionary gives the first page's object number and not its position, so the
        // position comes from a third source, the cross-reference data. If O is 12, grep picks the
        // line that starts with "12/0:", and the number follows the nine characters of "offset =
        // ".
        EXPECT_EQ(value("first_page_offset"), [&] {
            // The first page object's offset as the page table states it.
            const std::string table = tooltest::RunCommand("qpdf --show-xref '" + target + "' | grep '^" +
                                                           std::to_string(LinKey(bytes, "O")) + "/0:'");
            const size_t at = table.find("offset = ");
            return at == std::string::npos ? int64_t(-3) : std::stoll(table.substr(at + 9));
        }());
        std::string info;
        EXPECT_TRUE(tooltest::RunTool("pdfinfo '" + target + "' 2>&1", info)) << info;
        // The search includes pdfinfo's column spacing, so the label and the answer must stand on
        // the same line.
        EXPECT_NE(info.find("Optimized:       yes"), std::string::npos) << info;
        std::string mutool;
        EXPECT_TRUE(tooltest::RunTool("mutool info '" + target + "' 2>&1", mutool)) << mutool;
        EXPECT_EQ(mutool.find("error"), std::string::npos) << mutool;
        // The page text mutool extracts from the source is the measure for the target. Errors are
        // merged into both outputs, so a complaint about one file alone also makes them differ.
        const std::string drawn = tooltest::RunCommand("mutool draw -F txt -o - '" + target + "' 2>&1");
        EXPECT_EQ(drawn, tooltest::RunCommand("mutool draw -F txt -o - '" + source + "' 2>&1"));
        EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "'"),
                  tooltest::RunCommand("qpdf --show-npages '" + source + "'"));
        GADoc saved(filetest::P(target), GBuffer(), false);
        GADoc original(filetest::P(source), GBuffer(), false);
        EXPECT_TRUE(saved.IsLinearized());
        // The source must not be linearised already; otherwise the check on the saved file would
        // not show that the save did it.
        EXPECT_FALSE(original.IsLinearized());
        EXPECT_EQ(Pages(saved), Pages(original));
        saved.Close();
        original.Close();
    }
};

TEST_F(GALinearizedSaveTest, GeneratedDocumentsPassQpdfsCheck) {
    if (!HaveTools()) GTEST_SKIP();
    struct Case {
        const char* name;
        std::string raw;
        // Arguments for the qpdf run that writes the source file. With object streams generated
        // there, the save is expected to write object streams even at compression 0.
        const char* qpdfArgs;
        int32_t flags = 0;
        int32_t compression = 0;
        bool packed = false;  // object streams in the saved file
    };
    // The packed value is stated for each case since it does not follow from compression alone. At
    // compression 3 the shared font, embedded file and form cases are expected to have object
    // streams, while the outline and thumbnail cases are expected to have none.
    const std::vector<Case> cases = {
        {"one-page", RawPagesPdf(1, [](int) { return std::string("0 0 m 1 1 l S"); }), ""},
        {"shared-font", WithInfo(SharedFont()), ""},
        {"outlines", Outlines(), ""},
        {"thumbnails", Thumbnails(), ""},
        {"embedded", EmbeddedFile(), ""},
        {"object-streams", WithInfo(SharedFont()), "--object-streams=generate", 0, 0, true},
        {"packed", WithInfo(SharedFont()), "", 0, 3, true},
        {"packed-outlines", Outlines(), "", 0, 3, false},
        {"packed-thumbnails", Thumbnails(), "", 0, 3, false},
        {"packed-embedded", EmbeddedFile(), "", 0, 3, true},
        {"merged-fonts", IdenticalFonts(), "", GADocSaveParams::kMergeIdentical},
        {"form", FirstPageForm(), ""},
        {"packed-form", FirstPageForm(), "", 0, 3, true},
        {"inherited-resources", InheritedResources(), ""},
        {"packed-inherited-resources", InheritedResources(), "--object-streams=generate", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = QpdfFixture(std::string(c.name) + ".pdf", c.raw, c.qpdfArgs);
        ASSERT_FALSE(source.empty());
        const std::string target =
            SaveLinearized(source, std::string(c.name) + "-lin.pdf", true, c.flags, c.compression);
        ExpectLinearized(source, target);
        const std::string saved = filetest::ReadFile(target);
        // Object streams come with a first-page and a main cross-reference stream.
        EXPECT_EQ(saved.find("/Type /ObjStm") != std::string::npos, c.packed);
        if (c.packed) {
            // With object streams in the file both cross-reference sections are streams, so two
            // XRef dictionaries must be found and the word trailer must not appear, as a stream's
            // dictionary takes the trailer's place.
            const size_t first = saved.find("/Type /XRef");
            ASSERT_NE(first, std::string::npos);
            EXPECT_NE(saved.find("/Type /XRef", first + 1), std::string::npos);
            EXPECT_EQ(saved.find("trailer"), std::string::npos);
            // The tail opens with one space, which T names; the main stream
            // follows on a line of its own, where the first page's Prev points.
            const int64_t t = LinKey(saved, "T");
            // Both bounds are asserted before T is used as an index, because LinKey returns -1
            // when the key is missing and substr throws for a start beyond the end.
            ASSERT_GT(t, 0);
            ASSERT_LT(size_t(t) + 2, saved.size());
            EXPECT_EQ(saved.substr(size_t(t), 2), " \r");
            EXPECT_EQ(LinKey(saved, "Prev"), t + 2);
            // If T is 5000, the space and line break fill 5000 and 5001, Prev is 5002 and the
            // object number starts there. The limit of 12 leaves room for the number's digits and
            // rules out an object further on.
            const size_t obj = saved.find(" 0 obj", size_t(t));
            EXPECT_LT(obj, size_t(t) + 12);
            // The next XRef dictionary after that object header is also the last in the file, so
            // the object at Prev is the main cross-reference stream.
            EXPECT_EQ(saved.find("/Type /XRef", obj), saved.rfind("/Type /XRef"));
        }
        if (c.flags & GADocSaveParams::kMergeIdentical) {
            const std::string bytes = filetest::ReadFile(target);
            // When the first and last positions are the same there is no second occurrence, so the
            // three equal font dictionaries have not all been written.
            EXPECT_EQ(bytes.find("/Courier"), bytes.rfind("/Courier")) << "one font after merging";
        }
    }
}

// A stream large enough to go to the file past the save's buffer, read in
// pieces: the pages render the same after a full and a linearised save.
TEST_F(GALinearizedSaveTest, LargeStreamsReachTheFileWhole) {
    if (!HaveTools()) GTEST_SKIP();
    // Over 1 MiB: copied through in pieces.
    std::string samples(600 * 600 * 3, '\0');
    // The samples repeat every 251 bytes, beginning 0, 138, 25. As 251 is an odd prime, a lost or
    // repeated piece whose size is a power of two shifts the pattern and changes the picture. The
    // array is 1,080,000 bytes, a little more than the 1,048,576 of 1 MiB.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>((i * 7919) % 251);
    const std::string raw = Objects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /XObject << /I 5 0 R >> >> "
         "/Contents 4 0 R >>",
         Stream("", "q 300 0 0 300 0 0 cm /I Do Q"),
         Stream("/Type /XObject /Subtype /Image /Width 600 /Height 600 /ColorSpace /DeviceRGB "
                "/BitsPerComponent 8",
                samples)});
    // Without this option qpdf would compress the repeating samples to far less than 1 MiB, and
    // the stream would no longer take the path for large data.
    const std::string source = QpdfFixture("image.pdf", raw, "--compress-streams=n");
    ASSERT_FALSE(source.empty());
    const std::string rendered =
        tooltest::RunCommand("mutool draw -r 36 -F pnm -o - '" + source + "' 2>/dev/null");
    // A 300 point page at 36 dots per inch is 150 by 150 pixels, well over 1000 bytes. The check
    // keeps an empty rendering of the source from matching an empty rendering of the target.
    ASSERT_GT(rendered.size(), 1000u);
    for (const int32_t flags : {0, static_cast<int32_t>(GADocSaveParams::kLinearized)}) {
        SCOPED_TRACE(flags);
        const std::string target = folder.Native("image-" + std::to_string(flags) + ".pdf");
        {
            // The document lives in its own block, so it is closed and destroyed before qpdf and
            // mutool open the target.
            GADoc doc(filetest::P(source), GBuffer(), true);
            doc.Save(GADocSaveParams(flags, filetest::P(target), 0, 0));
            doc.Close();
        }
        std::string check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", check)) << check;
        EXPECT_EQ(tooltest::RunCommand("mutool draw -r 36 -F pnm -o - '" + target + "' 2>/dev/null"),
                  rendered);
    }
    // The name is the one the loop built from the flag's number, so 4 here is the value of
    // kLinearized. A change of that constant needs a change here too.
    ExpectLinearized(source, folder.Native("image-4.pdf"));
}

// A large stream whose Length runs past the end of its data (a damaged file)
// is saved with the data there is, its Length saying so.
TEST_F(GALinearizedSaveTest, ALargeStreamCutShortIsSavedAsItIs) {
    if (!HaveTools()) GTEST_SKIP();
    // 1,200,000 bytes are present and the dictionary will claim 1,300,000, so the claim reaches
    // 100,000 bytes too far while the real data is still above 1 MiB.
    const std::string data(1200000, 'x');
    std::string raw =
        Objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                 "<< /Length 1300000 >>\nstream\n" + data});
    const std::string source = folder.Native("cut.pdf");
    // The text is cut right before the endobj that follows object 4, so the file ends with the
    // stream's data: no endstream, no endobj and no trailer. It is written directly because
    // passing it through qpdf would repair the damage under test.
    filetest::WriteFile(source, raw.substr(0, raw.find("endobj", raw.find("4 0 obj"))));
    for (const int32_t flags : {0, static_cast<int32_t>(GADocSaveParams::kLinearized)}) {
        SCOPED_TRACE(flags);
        const std::string target = folder.Native("cut-" + std::to_string(flags) + ".pdf");
        {
            GADoc doc(filetest::P(source), GBuffer(), true);
            doc.Save(GADocSaveParams(flags, filetest::P(target), 0, 0));
            doc.Close();
        }
        std::string check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", check)) << check;
        // A Length copied unchanged from the source would not match the data written, and qpdf
        // would warn of it.
        EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    }
}

// New encryption: the objects, the object streams and the hint stream are
// enciphered, and qpdf checks the linearisation with the password.
TEST_F(GALinearizedSaveTest, EncryptedFilesAreLinearizedToo) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string source = QpdfFixture("plain.pdf", WithInfo(SharedFont()), "");
    ASSERT_FALSE(source.empty());
    for (const int32_t level : {2, 3, 4}) {
        SCOPED_TRACE(level);
        const std::string target = folder.Native("secret-" + std::to_string(level) + ".pdf");
        {
            GADoc doc(filetest::P(source), GBuffer(), true);
            GADocSaveParams params(GADocSaveParams::kLinearized, filetest::P(target), 0, 0);
            // The two passwords differ, and the tools below open the file with the user password,
            // u.
            params.SetUserPassword(GBuffer("u"));
            params.SetOwnerPassword(GBuffer("o"));
            params.SetEncryptionSettings(GASecuritySettings(level, 0, 0, 0, 0));
            // Object streams, enciphered whole.
            params.SetCompression(3);
            doc.Save(params);
            doc.Close();
        }
        std::string check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --password=u --check-linearization '" + target + "' 2>&1", check))
            << check;
        EXPECT_NE(check.find("no linearization errors"), std::string::npos) << check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --password=u --check '" + target + "' 2>&1", check)) << check;
        EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
        // The source is read without a password and the target with one. Equal text shows that the
        // page contents and fonts decipher to what went in.
        EXPECT_EQ(tooltest::RunCommand("mutool draw -p u -F txt -o - '" + target + "' 2>&1"),
                  tooltest::RunCommand("mutool draw -F txt -o - '" + source + "' 2>&1"));
    }
}

TEST_F(GALinearizedSaveTest, AThousandPagesFromQpdf) {
    if (!HaveTools()) GTEST_SKIP();
    // Each page has its own number as text, from p0 to p999, so the comparison of page texts
    // notices a swapped pair as well as a missing page.
    const std::string source = QpdfFixture(
        "many.pdf", RawPagesPdf(1000, [](int i) { return "BT /F1 9 Tf (p" + std::to_string(i) + ") Tj ET"; }),
        "--object-streams=generate");
    ASSERT_FALSE(source.empty());
    const std::string target = SaveLinearized(source, "many-lin.pdf");
    ExpectLinearized(source, target);
}

// The numbers after "xref" CR: first number, count, then the 20-byte entries.
std::vector<std::pair<int64_t, int64_t>> XRefEntries(const std::string& bytes, size_t at) {
    std::vector<std::pair<int64_t, int64_t>> entries;
    // The argument is the position of the word xref, and five characters take the reader past it
    // and its line end. For "12 3" on the next line, first is 12 and count is 3, and the entries
    // start after the following line end. They are returned as pairs of object number and offset,
    // 12, 13 and 14 here.
    size_t p = at + 5;
    const int64_t first = std::stoll(bytes.substr(p));
    p = bytes.find(' ', p) + 1;
    const int64_t count = std::stoll(bytes.substr(p));
    p = bytes.find('\r', p) + 1;
    for (int64_t k = 0; k < count; ++k, p += 20)
        entries.emplace_back(first + k, std::stoll(bytes.substr(p, 10)));
    return entries;
}

// Offsets past 1 GB (ten digits): the front reservations grow and every
// stated offset, less the start, lands where it should; past 4 GiB the hint
// tables cannot state them and the save fails, leaving the target.
TEST_F(GALinearizedSaveTest, LargeOffsetsGrowTheReservations) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string source = QpdfFixture(
        "many.pdf", RawPagesPdf(1000, [](int i) { return "0 0 m " + std::to_string(i) + " 1 l S"; }), "");
    ASSERT_FALSE(source.empty());
    const int64_t base = 1000000000;
    // The base is a static setting of the saver, so it applies to later saves until it is set
    // again. It is added to the offsets written and not to the file's real size: L states base
    // plus length, which is why SaveLinearized is told to expect false.
    DocumentSaver::SetOffsetBase(base);
    const std::string target = SaveLinearized(source, "high.pdf", false);
    const std::string bytes = filetest::ReadFile(target);
    EXPECT_EQ(LinKey(bytes, "L") - base, static_cast<int64_t>(bytes.size()));
    auto objectAt = [&](int64_t offset, int64_t number) {
        // An offset written without the base becomes negative here, and the cast turns it into a
        // number far beyond the file, so the range check refuses it. An accepted offset must
        // follow a line end and begin with the expected number; for object 12 eight characters,
        // "12 0 obj", are compared.
        const size_t at = static_cast<size_t>(offset - base);
        return at > 0 && at < bytes.size() && bytes[at - 1] == '\r' &&
               bytes.compare(at, std::to_string(number).size() + 6, std::to_string(number) + " 0 obj") == 0;
    };
    const size_t firstXRef = bytes.find("xref\r");
    // The space in the search text keeps the word startxref from matching, and adding 1 moves from
    // that space to the x.
    const size_t mainXRef = bytes.rfind(" xref\r") + 1;
    ASSERT_LT(firstXRef, mainXRef);
    const auto front = XRefEntries(bytes, firstXRef);
    const auto main = XRefEntries(bytes, mainXRef);
    EXPECT_GT(main.size(), 1000u);
    for (const auto& [number, offset] : front) EXPECT_TRUE(objectAt(offset, number)) << number;
    // Entry 0 is the head of the free list and names no object, so the loop starts at 1. The
    // first-page table above has no such entry and is checked whole.
    for (size_t k = 1; k < main.size(); ++k) EXPECT_TRUE(objectAt(main[k].second, main[k].first)) << k;
    const size_t t = static_cast<size_t>(LinKey(bytes, "T") - base);
    // T names the line end just before the first entry of the main table, not the word xref. The
    // comparison takes that line end and entry 0 together.
    EXPECT_EQ(bytes.compare(t, 20, "\r0000000000 65535 f\r"), 0);
    const size_t h = bytes.find("/H [ ");
    const int64_t hintOffset = std::stoll(bytes.substr(h + 5));
    // The search finds the space after the first number of the array, and stoll skips it and reads
    // the second, the length. The hint stream is the last object of the first-page table, and the
    // byte before offset plus length must be its closing line end.
    const int64_t hintLength = std::stoll(bytes.substr(bytes.find(' ', h + 5)));
    EXPECT_TRUE(objectAt(hintOffset, front.back().first));
    EXPECT_EQ(bytes[static_cast<size_t>(hintOffset + hintLength - base - 1)], '\r');
    EXPECT_EQ(bytes.compare(static_cast<size_t>(LinKey(bytes, "E") - base), 1, "\r"), 0);
    EXPECT_EQ(LinKey(bytes, "Prev") - base, static_cast<int64_t>(mainXRef));
    const size_t startxref = bytes.rfind("startxref\r");
    // The last startxref names the first-page table at the front. The main table is reached from
    // there through Prev, checked just above.
    EXPECT_EQ(std::stoll(bytes.substr(startxref + 10)) - base, static_cast<int64_t>(firstXRef));
    // The dictionary outgrew its first reservation and is still followed by
    // the first-page section, with spaces between.
    EXPECT_GT(static_cast<int64_t>(firstXRef) - static_cast<int64_t>(bytes.find("\rendobj")),
              static_cast<int64_t>(0));

    // 5,000,000,000 is above 4,294,967,296, the first value that does not fit in 32 bits, so every
    // offset of this save is too large for the hint tables.
    DocumentSaver::SetOffsetBase(int64_t(5000000000));
    {
        GADoc doc(filetest::P(source), GBuffer(), true);
        EXPECT_ANY_THROW(doc.Save(GADocSaveParams(GADocSaveParams::kLinearized, filetest::P(target), 0, 0)));
        doc.Close();
    }
    // The base goes back to 0 because the setting outlives the test. The target must then still
    // hold the bytes of the earlier, successful save.
    DocumentSaver::SetOffsetBase(0);
    EXPECT_EQ(filetest::ReadFile(target), bytes);
}

// A full save whose offsets pass ten digits ends in a cross-reference
// stream whose entries, less the start, name the objects where they stand.
TEST_F(GALinearizedSaveTest, OffsetsPastTenDigitsGetACrossReferenceStream) {
    if (!HaveTools() || !tooltest::RequireTool("python3")) GTEST_SKIP();
    const std::string source = QpdfFixture("shared.pdf", WithInfo(SharedFont()), "");
    ASSERT_FALSE(source.empty());
    // Objects in the first 1000 bytes still get ten-digit offsets; from position 1000 on the sum
    // reaches 10,000,000,000, which has eleven and does not fit a table entry.
    const int64_t base = 9999999000;
    DocumentSaver::SetOffsetBase(base);
    const std::string target = folder.Native("far.pdf");
    {
        GADoc doc(filetest::P(source), GBuffer(), true);
        doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
        doc.Close();
    }
    DocumentSaver::SetOffsetBase(0);
    // The script follows startxref, less the base, to the cross-reference stream. It inflates the
    // data and undoes the row prediction by adding the previous row to each byte, after the
    // leading filter byte. Index pairs become object numbers: 0 12 stands for 0 to 11. Rows of
    // type 1 are objects in the file, and the text at their offset must begin with their number.
    // It prints the offset width and the number of objects checked.
    const std::string script =
        "import re, sys, zlib\n"
        "data = open(sys.argv[1], 'rb').read(); base = int(sys.argv[2])\n"
        "start = int(data[data.rindex(b'startxref') + 10:].split()[0]) - base\n"
        "head = data[start:data.index(b'stream', start)]\n"
        "assert b'/Type /XRef' in head, head\n"
        "w = [int(x) for x in re.search(rb'/W\\s*\\[\\s*([0-9\\s]+)\\]', head).group(1).split()]\n"
        "index = [int(x) for x in re.search(rb'/Index\\s*\\[\\s*([0-9\\s]+)\\]', head).group(1).split()]\n"
        "body = data[data.index(b'stream\\n', start) + 7:]\n"
        "raw = zlib.decompressobj().decompress(body)\n"
        "cols = sum(w); rows = []; prev = bytes(cols)\n"
        "for i in range(0, len(raw), cols + 1):\n"
        "    row = bytes((a + b) & 255 for a, b in zip(raw[i + 1:i + 1 + cols], prev)); rows.append(row); "
        "prev = row\n"
        "numbers = [n for s, c in zip(index[::2], index[1::2]) for n in range(s, s + c)]\n"
        "checked = 0\n"
        "for n, row in zip(numbers, rows):\n"
        "    if row[0] != 1: continue\n"
        "    at = int.from_bytes(row[1:1 + w[1]], 'big') - base\n"
        "    assert data[at:].startswith(str(n).encode() + b' 0 obj'), (n, at)\n"
        "    checked += 1\n"
        "print(w[1], checked)\n";
    filetest::WriteFile(folder.Native("check.py"), script);
    // Error output is included, so a failed assertion in the script appears in the message of the
    // checks below.
    const std::string out = tooltest::RunCommand("python3 '" + folder.Native("check.py") + "' '" + target +
                                                 "' " + std::to_string(base) + " 2>&1");
    // Five-byte offsets, and every object found.
    EXPECT_EQ(out.substr(0, 2), "5 ") << out;
    // Eleven objects are the ten of SharedFont and the Info dictionary. The count is read after
    // the two characters "5 ", so it relies on the width having one digit.
    EXPECT_GE(std::atoi(out.c_str() + 2), 11) << out;
}

// No linearisation temporary file in the temporary folder.
size_t SaveTemporaries(const std::string& folder) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Orv_SavingLinearized_", 0) == 0) ++n;
    return n;
}

// Counts the steps of weight 0 and, from the step abortAt on, cancels.
class CountingCenter final : public GDefaultProgressCenter {
public:
    void OnBeginStep(double weight) override {
        // The counter advances for steps of weight 0 alone, since the second half is not evaluated
        // for others. The exception comes at the single step whose count equals abortAt, before
        // the base class hears of the step.
        if (weight == 0 && ++walks == abortAt) throw GAbortException();
        GDefaultProgressCenter::OnBeginStep(weight);
    }
    // Counts on across saves, so a test sets it back to 0 before a second run.
    int walks = 0;
    // The count starts at 1 for the first step, so -1 is never reached and the save runs to its
    // end.
    int abortAt = -1;
};

// The walks of the placement are progress steps: a cancel there ends the
// save with the target as it was.
TEST_F(GALinearizedSaveTest, ACancelDuringThePlacementLeavesTheTarget) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string source = QpdfFixture("source.pdf", WithInfo(SharedFont()), "");
    ASSERT_FALSE(source.empty());
    const std::string target = folder.Native("target.pdf");
    CountingCenter center;
    // The centre is a local object installed as the default, so the previous one is kept and put
    // back before this test returns. The first save runs without a cancel, to count the steps and
    // to leave a finished target.
    GProgressCenter* before = GProgressCenter::SetDefault(&center);
    {
        GADoc doc(filetest::P(source), GBuffer(), true);
        doc.Save(GADocSaveParams(GADocSaveParams::kLinearized, filetest::P(target), 0, 0));
        doc.Close();
    }
    const int walks = center.walks;
    // The page tree, each of the three pages and the later groups.
    EXPECT_GE(walks, 5);
    const std::string saved = filetest::ReadFile(target);
    center.walks = 0;
    // The third step lies inside the walks, as at least five were counted above, so the cancel
    // comes when placement has begun but has not finished.
    center.abortAt = 3;
    {
        GADoc doc(filetest::P(source), GBuffer(), true);
        EXPECT_ANY_THROW(doc.Save(GADocSaveParams(GADocSaveParams::kLinearized, filetest::P(target), 0, 0)));
        doc.Close();
    }
    GProgressCenter::SetDefault(before);
    EXPECT_EQ(filetest::ReadFile(target), saved);
    EXPECT_EQ(SaveTemporaries(folder.Native("tmp")), 0u);
}

// Inherited attributes reach every page, a kid without Type included, and
// leave the tree's nodes.
TEST_F(GALinearizedSaveTest, InheritedAttributesMoveToThePages) {
    if (!HaveTools()) GTEST_SKIP();
    // Page 3 has a Rotate of its own, 0, which must win over the 90 of node 2. Objects 5 and 7 sit
    // under node 4 and should end with Rotate 90 and the MediaBox from node 2 and the CropBox from
    // node 4. Object 5 is the one without Type.
    const std::string raw =
        Objects({"<< /Type /Catalog /Pages 2 0 R >>",
                 "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /Rotate 90 /MediaBox [0 0 300 300] >>",
                 "<< /Type /Page /Parent 2 0 R /Rotate 0 /Contents 6 0 R >>",
                 "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 7 0 R] /Count 2 /CropBox [0 0 50 50] >>",
                 "<< /Parent 4 0 R /Contents 6 0 R >>", Stream("", "0 0 m 3 3 l S"),
                 "<< /Type /Page /Parent 4 0 R /Contents 6 0 R >>"});
    const std::string source = QpdfFixture("inherit.pdf", raw, "");
    ASSERT_FALSE(source.empty());
    const std::string target = SaveLinearized(source, "inherit-lin.pdf");
    std::string check;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check-linearization '" + target + "' 2>&1", check)) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    // The qdf form writes objects out as plain text with object streams taken apart, so the
    // dictionaries can be searched as strings.
    const std::string qdf = folder.Native("inherit.qdf");
    ASSERT_TRUE(
        tooltest::RunTool("qpdf --qdf --object-streams=disable '" + target + "' '" + qdf + "'", check));
    // The objects of the qdf text in page order: page dictionaries carry
    // their attributes, the nodes none.
    const std::string text = filetest::ReadFile(qdf);
    std::vector<std::string> pages, nodes;
    for (size_t at = text.find(" obj\n"); at != std::string::npos; at = text.find(" obj\n", at + 1)) {
        const std::string body = text.substr(at, text.find("endobj", at) - at);
        // The longer name is tested first because "/Type /Page" is also the beginning of "/Type
        // /Pages". A leaf counts as a page here by its Type, so the one written without it must
        // have gained one by now.
        if (body.find("/Type /Pages") != std::string::npos)
            nodes.push_back(body);
        else if (body.find("/Type /Page") != std::string::npos)
            pages.push_back(body);
    }
    ASSERT_EQ(pages.size(), 3u) << text;
    for (const std::string& node : nodes)
        for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources"})
            EXPECT_EQ(node.find(key), std::string::npos) << node;
    EXPECT_NE(pages[0].find("/Rotate 0"), std::string::npos) << pages[0];
    // CropBox is set on node 4 alone, and the first page is not below that node. Finding one here
    // would mean an attribute had spread to a sibling branch.
    EXPECT_EQ(pages[0].find("/CropBox"), std::string::npos) << pages[0];
    for (size_t p = 1; p < 3; ++p) {
        EXPECT_NE(pages[p].find("/Rotate 90"), std::string::npos) << pages[p];
        EXPECT_NE(pages[p].find("/CropBox"), std::string::npos) << pages[p];
    }
    for (const std::string& page : pages) EXPECT_NE(page.find("/MediaBox"), std::string::npos) << page;
}

// Edges of the page tree as qpdf reads them: the saved file passes qpdf's
// check, and qpdf finds the same pages with the same inherited attributes
// as in what qpdf itself linearises from the source. A leaf without Type
// is a page (qpdf reads it so) and inherits. Kids that loop (which qpdf
// refuses to linearise), a page listed twice (which qpdf copies) and a kid
// of another Type (which qpdf takes for a page) give a plain file that qpdf
// reads as it reads the source.
TEST_F(GALinearizedSaveTest, PageTreeEdgesAreSavedAsQpdfReadsThem) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string content = Stream("", "0 0 m 3 3 l S");
    struct Case {
        const char* name;
        std::vector<std::string> bodies;
        // For the plain cases the same count is also expected of the source.
        const char* pages;  // qpdf's count of the saved file's pages
        // For a plain file: what qpdf says of both files.
        const char* plainBecause = nullptr;
    };
    // In inherited-through-levels the pages are 3, 6, 8 and 11. Page 3 gets MediaBox 400, Rotate
    // 90 and Resources 9. Page 6 keeps its own MediaBox 350 and gets CropBox 300, Rotate 180 and
    // Resources 9. Page 8 gets MediaBox 400, CropBox 300, Rotate 180 and Resources 10. Page 11
    // keeps CropBox 200 and Rotate 270 and gets MediaBox 400 and Resources 10.
    const std::vector<Case> cases = {
        {"leaf-without-type",
         {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 300] /Rotate 90 >>",
          "<< /Parent 2 0 R /Contents 4 0 R >>", content,
          "<< /Type /Page /Parent 2 0 R /Rotate 0 /Contents 4 0 R >>"},
         "2"},
        // Each level sets or overrides some of the four: the nearest wins.
        {"inherited-through-levels",
         {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 4 /MediaBox [0 0 400 400] /Rotate 90 "
          "/Resources 9 0 R >>",
          "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", content,
          "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 3 /CropBox [0 0 300 300] /Rotate 180 >>",
          "<< /Type /Page /Parent 5 0 R /Contents 4 0 R /MediaBox [0 0 350 350] >>",
          "<< /Type /Pages /Parent 5 0 R /Kids [8 0 R 11 0 R] /Count 2 /Resources 10 0 R >>",
          "<< /Type /Page /Parent 7 0 R /Contents 4 0 R >>", "<< /ExtGState << /G0 << /LW 1 >> >> >>",
          "<< /ExtGState << /G0 << /LW 2 >> >> >>",
          "<< /Type /Page /Parent 7 0 R /Contents 4 0 R /Rotate 270 /CropBox [0 0 200 200] >>"},
         "4"},
        {"kids-loop",
         {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 100 100] >>",
          "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", content,
          "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 2 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 5 0 R /Contents 4 0 R >>"},
         "2",
         "Loop detected in /Pages structure"},
        // qpdf makes the second a page of its own.
        {"page-listed-twice",
         {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 /MediaBox [0 0 100 100] >>",
          "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", content},
         "2",
         "appears more than once in the pages tree"},
        {"neither-pages-nor-page",
         {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 100 100] >>",
          "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", content,
          "<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] >>"},
         "2",
         "/Type key should be /Page but is not"},
        {"empty-pages-node",
         {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 2 /MediaBox [0 0 100 100] /Rotate 90 >>",
          "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", content,
          "<< /Type /Pages /Parent 2 0 R /Kids [] /Count 0 /Rotate 180 >>",
          "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"},
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes go to disk as built, with a valid table, so the odd page tree is what the
        // engine opens.
        const std::string source = Write(std::string(c.name) + ".pdf", TabledObjects(c.bodies));
        const std::string target =
            SaveLinearized(source, std::string(c.name) + "-lin.pdf", c.plainBecause == nullptr);
        EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "' 2>&1"), c.pages);
        std::string check;
        if (c.plainBecause) {
            EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + source + "' 2>&1"), c.pages);
            for (const std::string& file : {source, target}) {
                // The result of the run is not checked, since qpdf is expected to complain. What
                // counts is that it gives the same reason for the source and for the target.
                tooltest::RunTool("qpdf --check '" + file + "' 2>&1", check);
                EXPECT_NE(check.find(c.plainBecause), std::string::npos) << check;
            }
            continue;
        }
        EXPECT_TRUE(tooltest::RunTool("qpdf --check-linearization '" + target + "' 2>&1", check)) << check;
        EXPECT_NE(check.find("no linearization errors"), std::string::npos) << check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", check)) << check;
        EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
        const std::string reference = folder.Native(std::string(c.name) + "-qpdf.pdf");
        // qpdf linearises the same source, and its result is the measure for the attributes. The
        // two files may number their objects differently, which PageAttributes allows for.
        tooltest::RunCommand("qpdf --linearize '" + source + "' '" + reference + "' 2>&1");
        const auto ours = PageAttributes(target);
        const auto theirs = PageAttributes(reference);
        // Without this check, two listings that both came back empty would compare as equal. The
        // equal sizes asserted next make the shared index in the loop valid.
        ASSERT_FALSE(theirs.empty());
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t p = 0; p < ours.size(); ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(ours[p], theirs[p]);
        }
    }
}

struct FaultCase {
    const char* name;
    int32_t step;
};

// The hook receives the step and nothing else, so the step that should fail reaches it through
// this variable.
int32_t gFailAt = 0;
void FailAt(int32_t step) {
    if (step == gFailAt) throw GSimpleException(40037);
}

std::string gProbeFolder;
int gProbeSeen = 0;
void ProbeTemporaryFile(int32_t step) {
    // The hook is called at several steps; the folder is examined at the hint tables, when the
    // temporary file exists. Once a file has been seen, later calls return at once.
    if (step != LinearizedSaver::kHintTables || gProbeSeen > 0) return;
    for (const auto& entry : std::filesystem::directory_iterator(gProbeFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Orv_SavingLinearized_", 0) != 0) continue;
        // The library's staged name of this process, with six unique letters.
        const std::string start = PStagedFiles::NameStart(PStagedFiles::kLinearizedSave);
        EXPECT_EQ(name.rfind(start, 0), 0u) << name;
        EXPECT_EQ(name.size(), start.size() + 6) << name;
        // The mask leaves the nine permission bits for owner, group and others. They must be read
        // and write for the owner and nothing else, 0600 in octal.
        EXPECT_EQ(std::filesystem::status(entry.path()).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ++gProbeSeen;
    }
}

// A failure at any step leaves the target as it was and no temporary file
// (the fixture checks the temporary folder ends empty).
TEST_F(GALinearizedSaveTest, AFailureAtAnyStepLeavesTheTarget) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string source = QpdfFixture("source.pdf", WithInfo(SharedFont()), "");
    ASSERT_FALSE(source.empty());
    const std::string target = folder.Native("target.pdf");
    // The old contents are not a PDF, so even a partly written file would differ from them.
    filetest::WriteFile(target, "old contents");
    LinearizedSaver::SetFaultHook(FailAt);
    for (const FaultCase& c : {FaultCase{"temporary file", LinearizedSaver::kTemporaryFile},
                               FaultCase{"hint tables", LinearizedSaver::kHintTables},
                               FaultCase{"copy", LinearizedSaver::kCopy}}) {
        SCOPED_TRACE(c.name);
        gFailAt = c.step;
        GADoc doc(filetest::P(source), GBuffer(), true);
        EXPECT_ANY_THROW(doc.Save(GADocSaveParams(GADocSaveParams::kLinearized, filetest::P(target), 0, 0)));
        EXPECT_EQ(filetest::ReadFile(target), "old contents");
        EXPECT_EQ(SaveTemporaries(folder.Native("tmp")), 0u);
        // The failed save must leave the open document usable: its three pages are still read
        // before it is closed.
        EXPECT_EQ(Pages(doc).size(), 3u);
        doc.Close();
    }
    // The hook is static like the offset base, so it is removed before the saves below.
    LinearizedSaver::SetFaultHook(nullptr);
    gFailAt = 0;
    // The rename over the target fails (an immutable file).
    if (tooltest::RunCommand("chattr +i '" + target + "' 2>/dev/null && echo yes") == "yes") {
        GADoc doc(filetest::P(source), GBuffer(), true);
        EXPECT_ANY_THROW(doc.Save(GADocSaveParams(GADocSaveParams::kLinearized, filetest::P(target), 0, 0)));
        // The flag is cleared before anything else is checked, as the later save has to replace
        // this same file.
        tooltest::RunCommand("chattr -i '" + target + "'");
        EXPECT_EQ(filetest::ReadFile(target), "old contents");
        doc.Close();
    }
    // The temporary file is private to the user while it exists.
    gProbeFolder = folder.Native("tmp");
    LinearizedSaver::SetFaultHook(ProbeTemporaryFile);
    {
        GADoc doc(filetest::P(source), GBuffer(), true);
        doc.Save(GADocSaveParams(GADocSaveParams::kLinearized, filetest::P(target), 0, 0));
        doc.Close();
    }
    LinearizedSaver::SetFaultHook(nullptr);
    // Exactly one means that the hook ran and that one temporary file was there; with 0 the checks
    // inside the probe would have passed without looking at anything.
    EXPECT_EQ(gProbeSeen, 1);
    ExpectLinearized(source, target);
}

}  // namespace
