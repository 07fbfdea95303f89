// Typed values in PDF dictionaries: one table of every value type, each row
// in the native and the text mode, written and read back in memory, through
// a save, and from a file that python3 wrote with the expected bytes; the
// compact integer keys; the reading rules of the edge cases.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ActionListTestSupport.h"
#include "base/core/GDateValue.h"
#include "base/core/GPageRangeList.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "presets/actionlists/TypedDictAccessors.h"
#include "support/ExceptionTestSupport.h"

namespace {

using actiontest::ActionListTest;

// One value type: how to store the value, how to check what reads back,
// and the PDF syntax a file holds for it in each mode, as a python3
// expression of bytes. An empty native form means the native mode refuses
// the value (40017); an empty text form means the text mode stores nothing.
struct Row {
    std::string name;
    std::function<void(TypedDictAccessors&, int32_t)> set;
    std::function<void(const TypedDictAccessors&, int32_t)> check;
    std::string native;
    std::string text;
};

template <class T, class Equal>
Row ValueRow(const std::string& name, T value, std::string native, std::string text, Equal equal) {
    Row row;
    row.name = name;
    row.set = [value](TypedDictAccessors& a, int32_t key) { a.Set(key, value); };
    row.check = [value, equal, name](const TypedDictAccessors& a, int32_t key) {
        T out{};
        EXPECT_TRUE(a.Get(key, out)) << name;
        EXPECT_TRUE(equal(out, value)) << name;
    };
    row.native = std::move(native);
    row.text = std::move(text);
    return row;
}

auto Same = [](const auto& a, const auto& b) { return a == b; };

constexpr double kInf = std::numeric_limits<double>::infinity();

bool SameReal(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

bool SameRect(const GRect& a, const GRect& b) {
    return SameReal(a.x0, b.x0) && SameReal(a.y0, b.y0) && SameReal(a.x1, b.x1) && SameReal(a.y1, b.y1);
}

bool SameMatrix(const GMatrix& a, const GMatrix& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

GPageRangeList Ranges(const char* text) {
    GPageRangeList list;
    list.Parse(GBuffer(text));
    return list;
}

GArray<int32_t> Ints(std::initializer_list<int32_t> values) {
    GArray<int32_t> out;
    for (int32_t v : values) out.Append(v);
    return out;
}

bool SameInts(const GArray<int32_t>& a, const GArray<int32_t>& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

Row BytesRow(const std::string& name, const GBuffer& bytes, int32_t kind, std::string native) {
    Row row;
    row.name = name;
    row.set = [bytes, kind](TypedDictAccessors& a, int32_t key) { a.SetBytesOfKind(key, bytes, kind); };
    row.check = [bytes, name](const TypedDictAccessors& a, int32_t key) {
        GBuffer out;
        EXPECT_TRUE(a.Get(key, out)) << name;
        EXPECT_EQ(out, bytes) << name;
    };
    row.native = std::move(native);
    row.text = "b\"(" + std::string(bytes.GetData(), bytes.GetLength()) + ")\"";
    return row;
}

std::vector<Row> Rows() {
    const GString unicode = GString::FromUTF8(
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x9C\x93");
    const char* unicodeBytes =
        "b\"<FEFF\" + \"Gr\\u00fc\\u00dfe \\u2713\".encode(\"utf-16-be\").hex().encode() + b\">\"";
    return {
        ValueRow("true", true, "b\"true\"", "b\"(1)\"", Same),
        ValueRow("false", false, "b\"false\"", "b\"(0)\"", Same),
        ValueRow("int", int32_t{-4711}, "b\"-4711\"", "b\"(-4711)\"", Same),
        ValueRow("half", 0.5, "b\"0.5\"", "b\"(0.5)\"", SameReal),
        ValueRow("huge", 1e300, "b\"%.0f\" % 1e300", "b\"(1e+300)\"", SameReal),
        ValueRow("negative zero", -0.0, "b\"-0.0\"", "b\"(-0)\"", [](double a, double b) { return a == b; }),
        ValueRow("plus infinity", kInf, "", "b\"(PosInf)\"", SameReal),
        ValueRow("minus infinity", -kInf, "", "b\"(NegInf)\"", SameReal),
        ValueRow("text", unicode, unicodeBytes, unicodeBytes, Same),
        ValueRow("date", GDateValue(31, 1, 2024, 12, 30, 5, 1, 0, 0), "b\"(D:20240131123005Z)\"",
                 "b\"(D:20240131123005Z)\"", [](const GDateValue& a, const GDateValue& b) { return a == b; }),
        ValueRow("zoned date", GDateValue(1, 7, 2023, 8, 0, 0, -1, 5, 30), "b\"(D:20230701080000-05'30')\"",
                 "b\"(D:20230701080000-05'30')\"",
                 [](const GDateValue& a, const GDateValue& b) { return a == b; }),
        ValueRow("rectangle", GRect{-1.5, 0, 612, 792.25}, "b\"[-1.5 0 612 792.25]\"",
                 "b\"(-1.5 0 612 792.25)\"", SameRect),
        ValueRow("open rectangle", GRect{-INFINITY, -INFINITY, INFINITY, INFINITY}, "",
                 "b\"(NegInf NegInf PosInf PosInf)\"", SameRect),
        ValueRow("point", GPoint{3.25, -7}, "b\"[3.25 -7]\"", "b\"(3.25 -7)\"",
                 [](const GPoint& a, const GPoint& b) { return a.x == b.x && a.y == b.y; }),
        ValueRow("matrix", GMatrix{2, 0, 0.5, 2, 10, -20}, "b\"[2 0 0.5 2 10 -20]\"",
                 "b\"(2 0 0.5 2 10 -20)\"", SameMatrix),
        ValueRow("pair", GNumberPair{1e-7, 12345678.5}, "b\"[0.0000001 12345678.5]\"",
                 "b\"(1e-07 12345678.5)\"",
                 [](const GNumberPair& a, const GNumberPair& b) {
                     return a.first == b.first && a.second == b.second;
                 }),
        ValueRow("page ranges", Ranges("1-3,8"), "b\"(1-3,8)\"", "b\"(1-3,8)\"", Same),
        ValueRow("integer list", Ints({1, -2, 300000}), "REF(b\"[1 -2 300000]\")", "", SameInts),
        ValueRow("empty integer list", Ints({}), "REF(b\"[]\")", "", SameInts),
        BytesRow("byte string", GBuffer("a(b)c"), TypedDictAccessors::kBytesString, "b\"(a(b)c)\""),
        BytesRow("byte name", GBuffer("Name1"), TypedDictAccessors::kBytesName, "b\"/Name1\""),
        BytesRow("byte stream", GBuffer("stream bytes"), TypedDictAccessors::kBytesStream,
                 "REF(stream(zlib.compress(b\"stream bytes\"), b\"/Filter /FlateDecode\"))"),
    };
}

class TypedDictAccessorsTest : public ActionListTest {
protected:
    TypedDictAccessorsTest() : ActionListTest("typedaccessors") {}

    // The row's key in the test dictionary.
    static int32_t KeyOf(size_t row) { return static_cast<int32_t>(row * 7); }

    // The rows a mode stores, by the rules of the table.
    static bool Stored(const Row& row, bool text) { return !(text ? row.text : row.native).empty(); }

    static void CheckAll(const std::vector<Row>& rows, const TypedDictAccessors& a, bool text) {
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].name);
            if (Stored(rows[i], text)) {
                rows[i].check(a, KeyOf(i));
            } else {
                EXPECT_FALSE(a.Has(KeyOf(i)));
            }
        }
    }

    // The python3 file holding the table's expected forms under the keys of
    // the mode.
    std::string PythonFile(const std::vector<Row>& rows, bool text, const std::string& name) {
        std::string entries;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string& form = text ? rows[i].text : rows[i].native;
            if (form.empty()) continue;
            TypedDictAccessors keys(text, text);
            const GBuffer& key = keys.KeyFromInt(KeyOf(i)).GetText();
            entries += "entries += b\"/" + std::string(key.GetData(), key.GetLength()) + " \" + (" + form +
                       ") + b\" \"\n";
        }
        const std::string path = folder.Native(name);
        const std::string script = std::string(actiontest::PythonPdfWriter()) +
                                   "import zlib\n"
                                   "extra = []\n"
                                   "def REF(body):\n"
                                   "    extra.append(body)\n"
                                   "    return b\"%d 0 R\" % (3 + len(extra))\n"
                                   "entries = b\"\"\n" +
                                   entries + "write_pdf('" + path +
                                   "', [b\"<< /Type /Catalog /Pages 2 0 R /Test 3 0 R >>\", "
                                   "b\"<< /Type /Pages /Kids [] /Count 0 >>\", b\"<< \" + entries + b\">>\"] "
                                   "+ extra)\n";
        std::string out;
        if (!actiontest::RunPython(script, out, folder)) {
            if (tooltest::OraclesRequired()) ADD_FAILURE() << out;
            return "";
        }
        return path;
    }
};

TEST_F(TypedDictAccessorsTest, EveryTypeRoundTripsInBothModesAndReadsPythonFiles) {
    const std::vector<Row> rows = Rows();
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text values, compact keys" : "native values, decimal keys");
        const std::string saved = folder.Native(text ? "text.pdf" : "native.pdf");
        {
            GODocument doc;
            GADict dict(doc.GetGADoc(), kGAIndirect);
            doc.GetGADoc().GetRoot().Put("Test", dict);
            TypedDictAccessors a(dict, text, text);
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(rows[i].name);
                if (!text && rows[i].native.empty()) {
                    EXPECT_EQ(testsupport::CodeOf([&] { rows[i].set(a, KeyOf(i)); }), 40017);
                } else {
                    rows[i].set(a, KeyOf(i));
                }
            }
            CheckAll(rows, a, text);
            doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
        }
        {
            GODocument reopened(filetest::P(saved));
            CheckAll(rows, TypedDictAccessors(reopened.GetGADoc().GetRoot().GetDict("Test"), text, text),
                     text);
        }
        if (tooltest::RequireTool("qpdf")) {
            EXPECT_TRUE(QpdfChecks(saved)) << Qpdf("--check '" + saved + "'");
        }
        const std::string python = PythonFile(rows, text, text ? "python-text.pdf" : "python-native.pdf");
        if (python.empty()) continue;
        GODocument written(filetest::P(python));
        CheckAll(rows, TypedDictAccessors(written.GetGADoc().GetRoot().GetDict("Test"), text, text), text);
    }
}

TEST_F(TypedDictAccessorsTest, CompactKeysAreBase62LeastDigitFirst) {
    const struct {
        int32_t value;
        const char* key;
    } cases[] = {{0, "0"},     {9, "9"},      {10, "A"},
                 {61, "z"},    {62, "01"},    {100, "c1"},
                 {1000, "8G"}, {3844, "001"}, {INT32_MAX, "1bcKL2"}};
    TypedDictAccessors compact(true, false);
    TypedDictAccessors decimal(false, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(compact.KeyFromInt(c.value).GetText(), GBuffer(c.key));
        int32_t back = -1;
        EXPECT_TRUE(TypedDictAccessors::IntFromKey(GName(c.key), back));
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(decimal.KeyFromInt(c.value).GetText(), GBuffer(c.value));
    }
    EXPECT_EQ(decimal.KeyFromInt(-3).GetText(), GBuffer("-3"));
    EXPECT_EQ(testsupport::CodeOf([&] { compact.KeyFromInt(-1); }), 40017);
    // Keys that are no compact integer are absent, not 0.
    for (const char* bad : {"-1", "a b", "_", "z/", "2bcKL2", "zzzzzzzz"}) {
        int32_t value = 77;
        EXPECT_FALSE(TypedDictAccessors::IntFromKey(GName(bad), value)) << bad;
        EXPECT_EQ(value, 77);
    }
}

// The reading rules of entries that are missing, of another kind, or text
// that is not the writer's own.
TEST_F(TypedDictAccessorsTest, ReadingRulesOfTheEdgeCases) {
    GODocument doc;
    const GADoc& pdf = doc.GetGADoc();
    GADict dict(pdf, kGADirect);
    TypedDictAccessors native(dict, false, false);
    TypedDictAccessors text(dict, false, true);
    auto string = [&](const char* key, const char* bytes) {
        dict.Put(key, GAString(pdf, GBuffer(bytes), kGADirect));
    };
    auto numbers = [&](const char* key, std::initializer_list<double> values, bool nameAtEnd = false) {
        GAArray array(pdf, kGADirect);
        for (double v : values) array.Append(GANumber(pdf, kGADirect, v));
        if (nameAtEnd) array.Append(GAName(pdf, GBuffer("X"), kGADirect));
        dict.Put(key, array);
    };

    bool flag = true;
    EXPECT_FALSE(native.Get("missing", flag));
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_FALSE(text.Get("missing", flag));
    EXPECT_TRUE(flag);
    for (const char* notOne : {"true", " 1", "10", ""}) {
        string("b", notOne);
        flag = true;
        EXPECT_TRUE(text.Get("b", flag)) << notOne;
        EXPECT_FALSE(flag) << notOne;
    }
    string("i", "12abc");
    int32_t i = 0;
    EXPECT_TRUE(text.Get("i", i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(native.Get("i", i));
    EXPECT_EQ(i, 0);

    GRect rect{9, 9, 9, 9};
    for (const char* parts : {"1 2 3", "1 2 3 4 5"}) {
        string("r", parts);
        EXPECT_TRUE(text.Get("r", rect)) << parts;
        EXPECT_TRUE(SameRect(rect, GRect{})) << parts;
    }
    // Blanks between the parts do not count; words read as their leading number.
    string("r", "  1   2x  NegInf PosInf ");
    EXPECT_TRUE(text.Get("r", rect));
    EXPECT_TRUE(SameRect(rect, GRect{1, 2, -INFINITY, INFINITY}));

    GMatrix matrix;
    string("m", "");
    EXPECT_TRUE(text.Get("m", matrix));
    EXPECT_TRUE(SameMatrix(matrix, GMatrix{}));
    string("m", "2 0 0 2");
    EXPECT_TRUE(text.Get("m", matrix));
    EXPECT_TRUE(SameMatrix(matrix, GMatrix{2, 0, 0, 2, 0, 0}));
    string("m", "3 x 5");
    EXPECT_TRUE(text.Get("m", matrix));
    EXPECT_TRUE(SameMatrix(matrix, GMatrix{3, 0, 0, 1, 0, 0}));
    numbers("m", {2, 0, 0, 2, 0});
    EXPECT_FALSE(native.Get("m", matrix));
    EXPECT_TRUE(SameMatrix(matrix, GMatrix{}));
    numbers("m", {2, 0, 0, 2, 0}, true);
    matrix.a = 5;
    EXPECT_FALSE(native.Get("m", matrix));
    EXPECT_TRUE(SameMatrix(matrix, GMatrix{}));

    GPoint point{4, 4};
    string("p", "7");
    EXPECT_TRUE(text.Get("p", point));
    EXPECT_EQ(point.x, 7);
    EXPECT_EQ(point.y, 0);
    string("p", "1e3 .5e1");
    EXPECT_TRUE(text.Get("p", point));
    EXPECT_EQ(point.x, 1000);
    EXPECT_EQ(point.y, 5);
    // The text form keeps the sign of zero.
    text.Set("z", -0.0);
    EXPECT_EQ(GAString(dict.Get("z")).GetBytes(), GBuffer("-0"));
    double zero = 1;
    EXPECT_TRUE(text.Get("z", zero));
    EXPECT_TRUE(zero == 0 && std::signbit(zero));

    numbers("l", {1, 2}, true);
    GADict(dict).GetArray("l").Append(GANumber(pdf, kGADirect, 4));
    GArray<int32_t> list = Ints({9, 9, 9});
    EXPECT_FALSE(native.Get("l", list));
    EXPECT_TRUE(SameInts(list, Ints({1, 2})));
    string("l", "1 2");
    list = Ints({9});
    EXPECT_FALSE(native.Get("l", list));
    EXPECT_TRUE(SameInts(list, Ints({9})));

    // An integer list in the text mode and a byte kind outside 0 to 2 remove
    // the key.
    numbers("l", {1});
    text.Set("l", Ints({1, 2}));
    EXPECT_FALSE(dict.Has("l"));
    string("k", "x");
    native.SetBytesOfKind("k", GBuffer("y"), 3);
    EXPECT_FALSE(dict.Has("k"));

    // A name stored as bytes reads as text in the native mode only; the
    // text mode stores bytes as a string.
    native.SetBytes("n", GBuffer("Abc"), false);
    EXPECT_EQ(dict.Get("n").GetType(), kGANameType);
    GString name;
    EXPECT_TRUE(native.Get("n", name));
    EXPECT_EQ(name, GString("Abc"));
    EXPECT_FALSE(text.Get("n", name));
    EXPECT_TRUE(name.IsEmpty());
    text.SetBytes("n", GBuffer("Abc"), false);
    EXPECT_EQ(dict.Get("n").GetType(), kGAStringType);

    // A NaN is refused in both modes, and the value before it stays.
    native.Set("d", 1.5);
    EXPECT_EQ(testsupport::CodeOf([&] { native.Set("d", NAN); }), 40017);
    EXPECT_EQ(testsupport::CodeOf([&] { text.Set("d", GRect{0, NAN, 1, 1}); }), 40017);
    double d = 0;
    EXPECT_TRUE(native.Get("d", d));
    EXPECT_EQ(d, 1.5);

    // Objects pass as they are; the null object removes.
    GAObject object;
    EXPECT_FALSE(native.GetObject("none", object));
    EXPECT_EQ(object.GetType(), kGANullType);
    native.PutObject("o", GANumber(pdf, kGADirect, 3));
    EXPECT_TRUE(native.GetObject("o", object));
    native.PutObject("o", GANull());
    EXPECT_FALSE(dict.Has("o"));
}

}  // namespace
