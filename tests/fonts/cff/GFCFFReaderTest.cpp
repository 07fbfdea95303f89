#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CFFTestSupport.h"
#include "FreeTypeOutline.h"
#include "fonts/cff/GFCFFCharStringProcessor.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFReader.h"
#include "support/FileTestSupport.h"

using namespace cfftest;

namespace {

struct Read {
    std::unique_ptr<GFCFFFontData> font;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

Read ReadCFF(const std::string& data, int32_t fontIndex = -1, bool copy = true) {
    GFReport report;
    GFCFFReader reader(U(data), U(data) + data.size(), copy, fontIndex);
    Read r;
    r.font = reader.ReadFont(&report);
    r.errors = Errors(report);
    r.warnings = Warnings(report);
    return r;
}

// A program of one font whose top DICT is made knowing where the data
// behind the four leading INDEXes starts; the tail is that data.
std::string Program(const std::function<std::string(int32_t)>& top, const std::string& tail,
                    const std::vector<std::string>& names = {"F"}, const std::string& header = Header()) {
    const int32_t probe = static_cast<int32_t>(top(0).size());
    std::vector<std::string> tops{std::string(probe, '\0')};
    const int32_t start =
        static_cast<int32_t>((header + Index(names) + Index(tops) + Index({}) + Index({})).size());
    return header + Index(names) + Index({top(start)}) + Index({}) + Index({}) + tail;
}

// A CharStrings INDEX of n one-byte charstrings (endchar).
std::string CharStrings(int n) { return Index(std::vector<std::string>(n, "\x0e")); }

const GFCFFDict& Top(const Read& r, int32_t i = 0) { return *r.font->GetTopDictIndex().GetAt(i); }

TEST(GFCFFReaderTest, HeaderAndLeadingIndexes) {
    struct Case {
        const char* name;
        std::string data;
        const char* error;
    } cases[] = {
        {"nothing", "", "no CFF data found"},
        {"four bytes", B({1, 0, 4, 4}), "no header found"},
        {"version 2", B({2, 0, 4, 4, 0, 0}), "CFF version 2.0 is not supported"},
        {"version 1.1", B({1, 1, 4, 4, 0, 0}), "CFF version 1.1 is not supported"},
        {"header to the end", B({1, 0, 10, 4, 0}), "no data after header"},
        {"names cut", Header() + B({0, 2, 1}), "NameIndex: corrupt INDEX"},
        {"top DICT INDEX missing", Header() + Index({"F"}), "TopDictIndex: offset out of bounds"},
        {"top DICT INDEX bad offSize", Header() + Index({"F"}) + B({0, 1, 7}),
         "TopDictIndex: invalid offsize (7)"},
        {"no strings", Header() + Index({"F"}) + Index({B({17})}), "StringIndex: corrupt INDEX"},
        // An INDEX of two bytes with a count fails without a message.
        {"globals cut", Header() + Index({"F"}) + Index({B({139, 13})}) + Index({}) + B({0, 1}), nullptr},
    };
    for (const Case& c : cases) {
        Read r = ReadCFF(c.data);
        EXPECT_FALSE(r.font) << c.name;
        EXPECT_EQ(r.errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{})
            << c.name;
    }
    // Version 0.0 reads like 1.0; a larger hdrSize moves the name INDEX on.
    for (const std::string& header : {B({0, 0, 4, 4}), Header(1, 0, 5)}) {
        Read r = ReadCFF(Program([](int32_t) { return I1(5) + B({13}); }, "", {"F"}, header));
        ASSERT_TRUE(r.font);
        EXPECT_EQ(r.font->GetMajorVersion(), header[0]);
        EXPECT_EQ(r.font->GetMinorVersion(), 0);
        EXPECT_EQ(r.font->GetNameIndex().GetIndexCount(), 1);
        EXPECT_EQ(Top(r).GetOperator(0), 13);
    }
}

TEST(GFCFFReaderTest, SelectsOneFont) {
    auto three = [](const std::vector<std::string>& names) {
        std::vector<std::string> tops{I1(1) + B({13}), I1(2) + B({13}), I1(3) + B({13})};
        tops.resize(names.size());
        return Header() + Index(names) + Index(tops) + Index({}) + Index({});
    };
    Read one = ReadCFF(three({"A"}), 3);
    ASSERT_TRUE(one.font);
    EXPECT_EQ(one.font->GetTopDictIndex().GetCount(), 1);
    Read two = ReadCFF(three({"A", "B"}), 3);
    EXPECT_FALSE(two.font);
    EXPECT_EQ(two.errors, std::vector<std::string>{"NameIndex: name INDEX is missing item 3"});
    Read second = ReadCFF(three({"A", "B", "C"}), 1);
    ASSERT_TRUE(second.font);
    ASSERT_EQ(second.font->GetNameIndex().GetIndexCount(), 1);
    GBuffer name;
    second.font->GetNameIndex().GetItem(0, name);
    EXPECT_EQ(name, GBuffer("B"));
    ASSERT_EQ(second.font->GetTopDictIndex().GetCount(), 1);
    EXPECT_EQ(static_cast<const GFCFFData*>(Top(second).GetObject(0))->GetBuffer(), GBuffer(I1(2).c_str()));
    Read all = ReadCFF(three({"A", "B", "C"}));
    ASSERT_TRUE(all.font);
    EXPECT_EQ(all.font->GetTopDictIndex().GetCount(), 3);
}

TEST(GFCFFReaderTest, PredefinedNumbersStayOperands) {
    // charset 0 to 2 and Encoding 0 and 1 name predefined tables.
    for (int charset : {-5, 0, 1, 2}) {
        for (int encoding : {0, 1}) {
            Read r =
                ReadCFF(Program([&](int32_t) { return I1(charset) + B({15}) + I1(encoding) + B({16}); }, ""));
            ASSERT_TRUE(r.font) << charset;
            EXPECT_EQ(Top(r).GetValueKind(0), kGFCFFOperands);
            EXPECT_EQ(Top(r).GetValueKind(1), kGFCFFOperands);
        }
    }
    // Charset 3 and Encoding 2 are offsets (here to nowhere).
    Read charset = ReadCFF(Program([](int32_t) { return I1(3) + B({15}); }, ""));
    EXPECT_FALSE(charset.font);
    EXPECT_EQ(charset.errors, std::vector<std::string>{"TopDictIndex/0/CharSet: offset out of bounds"});
}

TEST(GFCFFReaderTest, OffsetsAreCheckedBeforeReading) {
    // A Private DICT of 40 bytes at 500 fits data of 540 bytes, not 539.
    const std::string priv = std::string(39, '\x8b') + B({10});
    auto make = [&](int32_t length) {
        std::string data = Program([](int32_t) { return I5(40) + I5(500) + B({18}); }, "");
        data.resize(500, '\0');
        data += priv;
        data.resize(length, '\0');
        return data;
    };
    Read fits = ReadCFF(make(540));
    ASSERT_TRUE(fits.font);
    EXPECT_EQ(Top(fits).GetValueKind(0), kGFCFFSizeAndOffset);
    const GFCFFObject* object = Top(fits).GetObject(0);
    ASSERT_EQ(object->GetType(), kGFCFFDict);
    EXPECT_EQ(static_cast<const GFCFFDict*>(object)->GetOperator(0), 10);
    Read shorter = ReadCFF(make(539));
    EXPECT_FALSE(shorter.font);
    EXPECT_EQ(shorter.errors, std::vector<std::string>{"TopDictIndex/0/Private: offset out of bounds"});

    struct Case {
        const char* name;
        std::function<std::string(int32_t)> top;
        const char* error;
    } cases[] = {
        {"no operands", [](int32_t) { return B({17}); }, "offset out of bounds"},
        {"two numbers", [](int32_t) { return I1(1) + I1(2) + B({17}); },
         "TopDictIndex/0/CharStrings: offset out of bounds"},
        {"negative", [](int32_t) { return I5(-4) + B({17}); },
         "TopDictIndex/0/CharStrings: offset out of bounds"},
        {"far", [](int32_t) { return I5(100000) + B({17}); },
         "TopDictIndex/0/CharStrings: offset out of bounds"},
        {"Private one number", [](int32_t) { return I5(10) + B({18}); },
         "TopDictIndex/0/Private: offset out of bounds"},
        {"corrupt INDEX", [](int32_t start) { return I5(start) + B({17}); },
         "TopDictIndex/0/CharStrings: corrupt data"},
    };
    for (const Case& c : cases) {
        Read r = ReadCFF(Program(c.top, B({0, 9, 9})));
        EXPECT_FALSE(r.font) << c.name;
        ASSERT_FALSE(r.errors.empty()) << c.name;
        EXPECT_EQ(r.errors.back(), c.error) << c.name;
    }
}

TEST(GFCFFReaderTest, LocalSubrsCountFromTheirPrivateDict) {
    // Subrs 40 inside a Private DICT read at 500: the INDEX at 540.
    const std::string priv = I5(40) + B({19});
    std::string data =
        Program([&](int32_t) { return I5(static_cast<int32_t>(priv.size())) + I5(500) + B({18}); }, "");
    data.resize(500, '\0');
    data += priv;
    data.resize(540, '\0');
    data += Index({B({11}), B({11})});
    Read r = ReadCFF(data);
    ASSERT_TRUE(r.font) << (r.errors.empty() ? "" : r.errors[0]);
    const auto* p = static_cast<const GFCFFDict*>(Top(r).GetObject(0));
    ASSERT_EQ(p->GetValueKind(0), kGFCFFDictOffset);
    EXPECT_EQ(static_cast<const GFCFFIndex*>(p->GetObject(0))->GetIndexCount(), 2);
}

TEST(GFCFFReaderTest, SharedStructuresAreReadOnce) {
    // Two font DICTs of an FDArray with the same Private DICT (6 bytes at the
    // start of the tail), whose Subrs lie right behind it.
    const std::string priv = I5(6) + B({19});
    const std::string subrs = Index({B({11})});
    const std::string probe = Program([](int32_t) { return I5(0) + B({12, 36}); }, "");
    const int32_t start = static_cast<int32_t>(probe.size());
    const std::string fd = I5(6) + I5(start) + B({18});
    const std::string tail = priv + subrs + Index({fd, fd});
    Read r = ReadCFF(Program([&](int32_t s) { return I5(s + 12) + B({12, 36}); }, tail));
    ASSERT_TRUE(r.font) << (r.errors.empty() ? "" : r.errors[0]);
    const auto* fdArray = static_cast<const GFCFFDictIndex*>(Top(r).GetObject(0));
    ASSERT_EQ(fdArray->GetCount(), 2);
    EXPECT_EQ(fdArray->GetAt(0)->GetObject(0), fdArray->GetAt(1)->GetObject(0));
    const auto* shared = static_cast<const GFCFFDict*>(fdArray->GetAt(0)->GetObject(0));
    ASSERT_EQ(shared->GetObject(0)->GetType(), kGFCFFIndex);
    EXPECT_EQ(static_cast<const GFCFFIndex*>(shared->GetObject(0))->GetIndexCount(), 1);
}

TEST(GFCFFReaderTest, MeasuredStructures) {
    // A format 0 charset of 10 glyphs ends exactly at the end of the data,
    // whether it comes before CharStrings in the DICT or after.
    const int32_t stringsSize = static_cast<int32_t>(CharStrings(10).size());
    for (bool first : {true, false}) {
        for (int32_t dropped : {0, 1}) {
            std::string tail = CharStrings(10) + B({0}) + std::string(18, '\x01');
            tail.resize(tail.size() - dropped);
            Read r = ReadCFF(Program(
                [&](int32_t start) {
                    const std::string strings = I5(start) + B({17});
                    const std::string charset = I5(start + stringsSize) + B({15});
                    return first ? strings + charset : charset + strings;
                },
                tail));
            if (dropped == 0) {
                ASSERT_TRUE(r.font) << (r.errors.empty() ? "" : r.errors[0]);
                GFReport report;
                GFCFFCharset read(*r.font, 0, report);
                EXPECT_EQ(read.GetCount(), 10);
                EXPECT_FALSE(report.HasErrors() || report.HasWarnings());
            } else {
                EXPECT_FALSE(r.font);
                EXPECT_EQ(r.errors, std::vector<std::string>{"TopDictIndex/0/CharSet: offset out of bounds"});
            }
        }
    }
    // Without CharStrings a charset cannot be measured.
    Read none = ReadCFF(Program([](int32_t start) { return I5(start) + B({15}); }, B({0, 0, 1})));
    EXPECT_EQ(none.errors, std::vector<std::string>{"TopDictIndex/0/CharSet: offset out of bounds"});
    // Encoding formats 2 and 0x82 cannot be measured; 0x80 adds supplements.
    for (int format : {2, 0x82}) {
        Read r = ReadCFF(Program([](int32_t start) { return I5(start) + B({16}); }, B({format, 1, 65})));
        EXPECT_EQ(r.errors, std::vector<std::string>{"TopDictIndex/0/Encoding: offset out of bounds"});
    }
    Read sups =
        ReadCFF(Program([](int32_t start) { return I5(start) + B({16}); }, B({0x80, 1, 65, 1, 66, 0, 34})));
    ASSERT_TRUE(sups.font);
    EXPECT_EQ(static_cast<const GFCFFData*>(Top(sups).GetObject(0))->GetBuffer().GetLength(), 7);
    // FDSelect format 3 by its range count, format 0 by the glyph count.
    Read fdSelect = ReadCFF(Program(
        [&](int32_t start) {
            return I5(start) + B({17}) + I5(start + stringsSize) + B({12, 37});
        },
        CharStrings(10) + B({3, 0, 1, 0, 0, 0, 0, 10})));
    ASSERT_TRUE(fdSelect.font);
    EXPECT_EQ(static_cast<const GFCFFData*>(Top(fdSelect).GetObject(1))->GetBuffer().GetLength(), 8);
}

// A file whose structures chain deeper than any font, or whose offsets make
// the reader read the data over and over, is refused.
TEST(GFCFFReaderTest, BoundsNestingAndRereading) {
    // Private DICTs, each pointing to the next.
    std::string chain;
    std::string data;
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t start = data.empty() ? 0 : static_cast<int32_t>(data.size() - chain.size());
        chain.clear();
        const int32_t link = 11;
        for (int i = 0; i < 60; ++i) chain += I5(link) + I5(start + link * (i + 1)) + B({18});
        data = Program([&](int32_t) { return I5(link) + I5(start) + B({18}); }, chain);
    }
    Read deep = ReadCFF(data);
    EXPECT_FALSE(deep.font);
    ASSERT_FALSE(deep.errors.empty());
    EXPECT_EQ(deep.errors.back().substr(deep.errors.back().size() - 12), "corrupt data");

    // A Private entry that points at the top DICT holding it: no cycle is
    // made (the leak check of the sanitizer builds would see one).
    const std::string prefix = Header() + Index({"F"});
    const int32_t topAt = static_cast<int32_t>(prefix.size()) + 2 + 1 + 2;
    Read self = ReadCFF(prefix + Index({I5(11) + I5(topAt) + B({18})}) + Index({}) + Index({}));
    EXPECT_FALSE(self.font);
    EXPECT_EQ(self.errors, std::vector<std::string>{"TopDictIndex/0/Private: corrupt data"});

    // FDSelects of 98306 bytes at 300 places in 100 kB.
    std::string pattern;
    while (pattern.size() < 100000) pattern += B({3, 0x7f, 0xff});
    std::string top;
    for (int i = 0; i < 300; ++i) top += I5(3 * i) + B({12, 37});
    const std::string probe = Program([&](int32_t) { return top; }, pattern);
    top.clear();
    const int32_t start = static_cast<int32_t>(probe.size() - pattern.size());
    for (int i = 0; i < 300; ++i) top += I5(start + 3 * i) + B({12, 37});
    Read again = ReadCFF(Program([&](int32_t) { return top; }, pattern));
    EXPECT_FALSE(again.font);
    ASSERT_FALSE(again.errors.empty());
    EXPECT_EQ(again.errors.back(), "TopDictIndex/0/FDSelect: corrupt data");
}

}  // namespace

namespace {

// What fontTools reads of a bare CFF font: glyph count, font DICT count,
// the first and last glyph names, and how many glyphs it cannot draw.
const char* kOpenScript = R"(
import sys
from fontTools.cffLib import CFFFontSet
from fontTools.pens.recordingPen import RecordingPen
cff = CFFFontSet()
cff.decompile(open(sys.argv[1], 'rb'), None)
top = cff[cff.fontNames[0]]
fds = len(top.FDArray) if hasattr(top, 'FDArray') else 0
names = list(top.charset)
# fontTools draws no glyph of a font DICT without a Private DICT.
undrawn = 0
for name in names:
    try:
        top.CharStrings[name].draw(RecordingPen())
    except AttributeError:
        undrawn += 1
print(len(top.CharStrings), fds, names[0], names[-1], undrawn, 'undrawn')
)";

}  // namespace

// Fonts with lines and curves without operands, font DICTs without
// operators and a charset of its format byte alone read, keep every glyph
// in their charset and interpret; fontTools and FreeType open and draw them.
TEST(GFCFFReaderTest, FontsOtherReadersOpen) {
    struct Case {
        const char* name;
        vandrelfuzz::CharStringFont font;
        int32_t glyphs;
        int32_t fontDicts;
        size_t warnings;
        std::string fontTools;
    };
    for (const Case& c : std::vector<Case>{
             {"argument-less paths", ArgumentlessPathFont(), 12, 0, 14, "12 0 .notdef asterisk 0 undrawn"},
             {"empty font DICTs", EmptyFontDictFont(), 20, 19, 0, "20 19 .notdef cid00019 18 undrawn"},
             {"one-byte charset", NotdefOnlyFont(), 1, 1, 0, "1 1 .notdef .notdef 0 undrawn"},
         }) {
        SCOPED_TRACE(c.name);
        const std::string bytes = vandrelfuzz::BuildCharStringFont(c.font);
        const Read r = ReadCFF(bytes);
        ASSERT_TRUE(r.font);
        EXPECT_EQ(r.errors, std::vector<std::string>{});
        const GFCFFDict* top = r.font->GetTopDictIndex().GetAt(0);
        const auto* fdArray = static_cast<const GFCFFDictIndex*>(top->FindByOperator(3108));
        EXPECT_EQ(fdArray ? fdArray->GetCount() : 0, c.fontDicts);
        for (int32_t k = 1; k < c.fontDicts; ++k) EXPECT_EQ(fdArray->GetAt(k)->GetEntryCount(), 0) << k;

        GFReport charsetReport;
        GFCFFCharset charset(*r.font, 0, charsetReport);
        EXPECT_EQ(charset.GetCount(), c.glyphs);
        EXPECT_EQ(Errors(charsetReport), std::vector<std::string>{});
        EXPECT_EQ(Warnings(charsetReport), std::vector<std::string>{});

        GFCFFCharStringProcessor processor(r.font.get());
        GFReport processed;
        EXPECT_TRUE(processor.ProcessAll(processed));
        EXPECT_EQ(Errors(processed), std::vector<std::string>{});
        EXPECT_EQ(Warnings(processed).size(), c.warnings);

        FT_Library library = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, U(bytes), static_cast<FT_Long>(bytes.size()), 0, &face), 0);
        EXPECT_EQ(face->num_glyphs, c.glyphs);
        for (FT_UInt g = 0; g < static_cast<FT_UInt>(c.glyphs); ++g)
            EXPECT_NE(FreeTypeOutline(face, g), "error") << g;
        FT_Done_Face(face);
        FT_Done_FreeType(library);

        filetest::TempFolder folder("/tmp", "cffopen");
        fonttest::WriteBytes(folder.Native("font.cff"), bytes);
        std::string out;
        if (!fonttest::RunFontTools(folder.Native(), kOpenScript, "'" + folder.Native("font.cff") + "'",
                                    out)) {
            if (!fonttest::FontToolsPython().empty()) ADD_FAILURE() << "fontTools: " << out;
            continue;
        }
        EXPECT_EQ(out, c.fontTools + "\n");
    }
}
