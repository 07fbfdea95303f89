#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFFTestSupport.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFEncoding.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"

using namespace cfftest;

namespace {

// A font whose charset gives glyph g the SID sids[g], with an Encoding
// entry of the bytes (read as data, or as operands), or none.
struct Font {
    GFCFFFontData data;
    GRef<GFCFFDict> top{new GFCFFDict()};

    Font(const std::vector<int32_t>& sids, const std::string* encoding, int32_t kind = kGFCFFOffset) {
        data.GetTopDictIndex().Append(top);
        GArray<GBuffer> items;
        for (size_t i = 0; i < sids.size(); ++i) items.Append(GBuffer("\x0e"));
        top->Append(17, GRef<GFCFFIndex>(new GFCFFIndex(items)), kGFCFFOffset);
        GArray<int32_t> list;
        for (int32_t s : sids) list.Append(s);
        GBuffer charset;
        GFCFFWriteCharset(list, charset);
        top->Append(15, GRef<GFCFFData>(new GFCFFData(std::make_unique<GBuffer>(charset))),
                    list.GetCount() < 2 ? kGFCFFOperands : kGFCFFOffset);
        if (encoding) {
            auto bytes = std::make_unique<GBuffer>(encoding->data(), static_cast<int>(encoding->size()));
            top->Append(16, GRef<GFCFFData>(new GFCFFData(std::move(bytes))), kind);
        }
    }
};

TEST(GFCFFEncodingTest, PredefinedEncodings) {
    // Glyphs of A (SID 34), space (1), exclamsmall (229).
    Font standard({0, 34, 1, 229}, nullptr);
    GFReport report;
    GFCFFEncoding plain(standard.data, 0, report);
    EXPECT_FALSE(report.HasErrors());
    EXPECT_EQ(plain.GetGID(65), 1);
    EXPECT_EQ(plain.GetGID(32), 2);
    EXPECT_EQ(plain.GetGID(1), -1);
    EXPECT_EQ(plain.GetGID(0), 0);
    EXPECT_EQ(plain.GetSID(65), 34);
    int32_t code = -1;
    EXPECT_TRUE(plain.FindCode(1, code));
    EXPECT_EQ(code, 65);
    EXPECT_FALSE(plain.FindCode(3, code));
    const std::string one = I1(1);
    Font expert({0, 34, 1, 229}, &one, kGFCFFOperands);
    GFCFFEncoding expertEncoding(expert.data, 0, report);
    EXPECT_EQ(expertEncoding.GetGID(32), 2);
    EXPECT_EQ(expertEncoding.GetGID(33), 3);
    EXPECT_EQ(expertEncoding.GetGID(65), -1);
    const std::string two = I1(2);
    Font notPredefined({0, 34}, &two, kGFCFFOperands);
    GFCFFEncoding refused(notPredefined.data, 0, report);
    EXPECT_EQ(Errors(report), std::vector<std::string>{"TopDictIndex/0/Encoding: not a predefined encoding"});
    EXPECT_EQ(refused.GetCodeCount(), 0);
}

TEST(GFCFFEncodingTest, CustomEncodings) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::pair<int32_t, int32_t>> codes;  // (code, gid)
        const char* error;
        const char* warning;
    } cases[] = {
        {"format 0", B({0, 3, 65, 66, 67}), {{0, 0}, {65, 1}, {66, 2}, {67, 3}}, nullptr, nullptr},
        {"format 1 wraps", B({1, 1, 254, 3}), {{254, 1}, {255, 2}, {0, 3}, {1, 4}}, nullptr, nullptr},
        {"supplement", B({0x80, 1, 65, 1, 66, 0, 34}), {{65, 1}, {66, 1}}, nullptr, nullptr},
        {"format 0 cut",
         B({0, 5, 65}),
         {{65, 1}, {66, -1}},
         nullptr,
         "TopDictIndex/0/Encoding: not enough data"},
        {"supplements cut",
         B({0x80, 1, 65, 2, 66, 0, 34}),
         {{65, 1}, {66, 1}},
         nullptr,
         "TopDictIndex/0/Encoding: not enough data"},
        {"format 2", B({2, 0}), {}, "TopDictIndex/0/Encoding: corrupt encoding format", nullptr},
        {"empty", "", {}, "TopDictIndex/0/Encoding: no data found", nullptr},
    };
    for (const Case& c : cases) {
        Font font({0, 34, 35, 36, 37}, &c.data);
        GFReport report;
        GFCFFEncoding encoding(font.data, 0, report);
        for (const auto& [code, gid] : c.codes)
            EXPECT_EQ(encoding.GetGID(code), gid) << c.name << " " << code;
        EXPECT_EQ(Errors(report), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(Warnings(report),
                  c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
            << c.name;
        if (c.error) {
            EXPECT_EQ(encoding.GetCodeCount(), 0);
        }
    }
    // Glyph 2 of the format 0 data has code 66.
    const std::string data = B({0, 3, 65, 66, 67});
    Font font({0, 34, 35, 36}, &data);
    GFReport report;
    GFCFFEncoding encoding(font.data, 0, report);
    int32_t code = 0;
    EXPECT_TRUE(encoding.FindCode(2, code));
    EXPECT_EQ(code, 66);
    GFCFFEncoding outside(font.data, 3, report);
    EXPECT_EQ(Errors(report).back(), "TopDictIndex: index out of bounds");
}

TEST(GFCFFEncodingTest, WritesEncodingsAndFDSelects) {
    struct Case {
        std::vector<std::pair<int32_t, GFCFFCodeAndSID>> map;
        const char* hex;
    } cases[] = {
        {{}, "8b"},
        {{{0, {0, 0}}}, "8b"},
        {{{1, {65, 34}}, {2, {66, 35}}, {3, {67, 36}}}, "00 03 41 42 43"},
        // Glyph 2 has no code: it gets a code nobody uses, never 0.
        {{{1, {65, 34}}, {3, {67, 36}}}, "01 01 41 02"},
        {{{1, {66, 34}}, {3, {67, 36}}}, "01 03 42 00 01 00 43 00"},
    };
    for (const Case& c : cases) {
        GHashMap<int32_t, GFCFFCodeAndSID> map;
        for (const auto& [gid, entry] : c.map) map.Set(gid, entry);
        GBuffer out;
        EXPECT_TRUE(GFCFFWriteEncoding(map, out));
        EXPECT_EQ(Hex(out), c.hex);
    }
    // Read back, code 0 stays .notdef and each glyph keeps its code.
    GHashMap<int32_t, GFCFFCodeAndSID> gaps;
    gaps.Set(1, {65, 34});
    gaps.Set(4, {68, 37});
    gaps.Set(300, {90, 59});
    GBuffer written;
    ASSERT_TRUE(GFCFFWriteEncoding(gaps, written));
    std::vector<int32_t> sids(301, 0);
    for (int32_t g = 1; g < 301; ++g) sids[g] = 400 + g;
    sids[1] = 34;
    sids[4] = 37;
    sids[300] = 59;
    const std::string bytes(written.GetData(), written.GetLength());
    Font font(sids, &bytes);
    GFReport report;
    GFCFFEncoding encoding(font.data, 0, report);
    EXPECT_FALSE(report.HasErrors() || report.HasWarnings())
        << (Warnings(report).empty() ? "" : Warnings(report)[0]);
    EXPECT_EQ(encoding.GetGID(0), 0);
    EXPECT_EQ(encoding.GetGID(65), 1);
    EXPECT_EQ(encoding.GetGID(68), 4);
    EXPECT_EQ(encoding.GetGID(90), 300);

    // More supplements than a byte counts, or a SID beyond 16 bits, are
    // refused.
    GHashMap<int32_t, GFCFFCodeAndSID> many;
    for (int32_t g = 256; g < 512; ++g) many.Set(g, {static_cast<uint8_t>(g), g});
    GFReport refused;
    EXPECT_FALSE(GFCFFWriteEncoding(many, written, &refused));
    many.Remove(511);
    EXPECT_TRUE(GFCFFWriteEncoding(many, written, &refused));
    EXPECT_EQ(static_cast<uint8_t>(written.GetData()[0]), 0x81);
    many.Set(300, {1, 70000});
    EXPECT_FALSE(GFCFFWriteEncoding(many, written, &refused));
    EXPECT_EQ(Errors(refused), (std::vector<std::string>{"CFF data too large", "CFF data too large"}));

    GArray<int32_t> fds;
    for (int32_t fd : {0, 1, 1, 255}) fds.Append(fd);
    GBuffer fdSelect;
    EXPECT_TRUE(GFCFFWriteFDSelect0(fds, fdSelect));
    EXPECT_EQ(Hex(fdSelect), "00 00 01 01 ff");
    fds.Append(256);
    EXPECT_FALSE(GFCFFWriteFDSelect0(fds, fdSelect, &refused));
    EXPECT_EQ(fdSelect.GetLength(), 0);
}

}  // namespace
