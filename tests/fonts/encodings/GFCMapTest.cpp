#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCMap.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/objects/GFException.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

std::string Resource(const std::string& name, const std::string& body, const std::string& extra = "") {
    return "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Test) /Supplement 3 >> def\n/CMapName /" +
           name + " def\n/CMapType 1 def\n/WMode 0 def\n" + extra + body +
           "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

std::unique_ptr<GBuffer> Bytes(const std::string& text) {
    return std::make_unique<GBuffer>(text.data(), static_cast<int>(text.size()));
}

GFCMapCID CID(const std::string& body, const std::string& name = "Test-H", const std::string& extra = "") {
    return GFCMapCID(Bytes(Resource(name, body, extra)));
}

GFCMapUnicode Unicode(const std::string& body) { return GFCMapUnicode(Bytes(Resource("Test-UCS", body))); }

GCharCode Code(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return GCharCode(bytes.data(), static_cast<int>(bytes.size()));
}

std::string Hex(const GCharCode& code) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < code.GetLength(); ++i) {
        out += digits[code.GetData()[i] >> 4];
        out += digits[code.GetData()[i] & 15];
    }
    return out;
}

std::string Split(const GFCMapCID& cmap, const std::string& hexBytes, bool& ok) {
    const GCharCode bytes = Code(hexBytes);
    GBuffer buffer(bytes.GetData(), bytes.GetLength());
    GArray<GCharCode> codes;
    ok = cmap.SplitCodes(buffer, codes);
    std::string out;
    for (const GCharCode& c : codes) out += (out.empty() ? "" : " ") + Hex(c);
    return out;
}

int32_t CIDOf(const GFCMapCID& cmap, const std::string& hex) {
    int32_t cid = -2;
    return cmap.GetCID(Code(hex), cid) ? cid : -1;
}

std::string CodeOf(const GFCMapCID& cmap, int32_t cid) {
    GCharCode code;
    return cmap.GetCode(cid, code) ? Hex(code) : "none";
}

template <class F>
int32_t CodeOfThrow(F&& f) {
    try {
        f();
    } catch (const GFException& e) {
        return e.GetCode();
    }
    return 0;
}

const char* kSplitSpace = "2 begincodespacerange\n<00> <80>\n<8140> <9FFC>\nendcodespacerange\n";

}  // namespace

TEST(GFCMapTest, SplitsShortestMatch) {
    const GFCMapCID cmap = CID(std::string(kSplitSpace) + "1 begincidchar\n<41> 1\nendcidchar\n");
    struct Case {
        const char* bytes;
        bool ok;
        const char* codes;
    } cases[] = {{"", true, ""}, {"418140", true, "41 8140"}, {"4181", false, "41"}, {"A0", false, ""}};
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(Split(cmap, c.bytes, ok), c.codes) << c.bytes;
        EXPECT_EQ(ok, c.ok) << c.bytes;
    }
    const GFCMapCID bare = CID("1 begincidchar\n<41> 1\nendcidchar\n");
    bool ok = false;
    EXPECT_EQ(Split(bare, "", ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Split(bare, "41", ok), "");
    EXPECT_FALSE(ok);
}

TEST(GFCMapTest, ChildSplitsFirstParentReportsCodespace) {
    GFCMapCID parent = CID("1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n", "Parent-H");
    GFCMapCID child =
        CID("1 begincodespacerange\n<00> <FF>\nendcodespacerange\n", "Child-H", "/Parent-H usecmap\n");
    GBuffer used;
    ASSERT_TRUE(child.GetUseCMapName(used));
    EXPECT_EQ(std::string(used.GetCString()), "Parent-H");
    child.SetUseCMap(parent);
    GArray<GCharCodeRange> ranges;
    child.GetCodeSpaceRanges(ranges);
    ASSERT_EQ(ranges.GetCount(), 1);
    EXPECT_EQ(ranges[0].GetLength(), 2);
    bool ok = false;
    EXPECT_EQ(Split(child, "4142", ok), "41 42");
    GFCMap back;
    ASSERT_TRUE(child.GetUseCMap(back));
    EXPECT_EQ(back.GetImplementation(), parent.GetImplementation());
}

TEST(GFCMapTest, IdentityAndFailures) {
    const GFCMapCID h(GString("Identity-H"));
    const GFCMapCID v(GString("Identity-V"));
    EXPECT_EQ(h.GetWMode(), 0);
    EXPECT_EQ(v.GetWMode(), 1);
    GString name;
    v.GetCMapName(name);
    EXPECT_EQ(std::string(name.GetBuffer().GetCString()), "Identity-V");

    const GFCMapCID parsed = CID("", "Test-V", "/WMode 1 def\n");
    GBuffer registry, ordering;
    parsed.GetRegistry(registry);
    parsed.GetOrdering(ordering);
    EXPECT_EQ(std::string(registry.GetCString()), "Adobe");
    EXPECT_EQ(std::string(ordering.GetCString()), "Test");
    EXPECT_EQ(parsed.GetSupplement(), 3);
    EXPECT_EQ(parsed.GetWMode(), 1);

    GFCMapCID cid = CID("1 begincidchar\n<41> 1\nendcidchar\n");
    const GFCMapUnicode unicode = Unicode("1 beginbfchar\n<41> <0041>\nendbfchar\n");
    std::unique_ptr<GInStream> source;
    struct Case {
        const char* what;
        int32_t code;
        std::function<void()> call;
    } cases[] = {
        {"empty handle", 700010, [] { GFCMap().GetWMode(); }},
        {"no source", 700040, [&] { h.GetSource(source); }},
        {"a font", 700041, [] { GFCMap(filetest::P(fonttest::kDejaVuSans)); }},
        {"CID as Unicode", 700042, [&] { GFCMapUnicode u(cid); }},
        {"Unicode as CID", 700043, [&] { GFCMapCID c(unicode); }},
        {"kinds differ", 700044, [&] { cid.SetUseCMap(unicode); }},
    };
    for (const Case& c : cases) EXPECT_EQ(CodeOfThrow(c.call), c.code) << c.what;
    GFCMap none;
    EXPECT_FALSE(cid.GetUseCMap(none));
}

TEST(GFCMapTest, UseCMapChainsEndAtCyclesAndDepth) {
    std::vector<GFCMapCID> chain;
    for (int i = 0; i < 10; ++i) chain.emplace_back(GString(("C" + std::to_string(i)).c_str()));
    for (int i = 0; i < 8; ++i) chain[i].SetUseCMap(chain[i + 1]);
    // C0 has eight parents now; one more above or below is refused, and so
    // is a loop.
    EXPECT_EQ(CodeOfThrow([&] { chain[8].SetUseCMap(chain[9]); }), 700041);
    EXPECT_EQ(CodeOfThrow([&] { chain[9].SetUseCMap(chain[0]); }), 700041);
    std::vector<GFCMapCID> upward;
    for (int i = 0; i < 10; ++i) upward.emplace_back(GString(("U" + std::to_string(i)).c_str()));
    for (int i = 9; i-- > 1;) upward[i].SetUseCMap(upward[i + 1]);
    EXPECT_EQ(CodeOfThrow([&] { upward[0].SetUseCMap(upward[1]); }), 700041);
    EXPECT_EQ(CodeOfThrow([&] { chain[5].SetUseCMap(chain[2]); }), 700041);
    EXPECT_EQ(CodeOfThrow([&] { chain[0].SetUseCMap(chain[0]); }), 700041);
}

TEST(GFCMapTest, SourceTwiceAndPacked) {
    const std::string text = Resource("Test-H", std::string(kSplitSpace));
    const GFCMapCID cmap(Bytes(text));
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<GInStream> source;
        cmap.GetSource(source);
        std::string read;
        GBuffer piece;
        while (source->Read(piece, 100) > 0)
            read.append(piece.GetData(), static_cast<size_t>(piece.GetLength()));
        EXPECT_EQ(read, text) << round;
    }
    if (!tooltest::RequireTool("zlib-flate")) return;
    const GBuffer* packed = cmap.GetCMapImp().GetPackedSource();
    ASSERT_NE(packed, nullptr);
    const std::string path = ::testing::TempDir() + "/cmap-packed.z";
    fonttest::WriteBytes(path, std::string(packed->GetData(), static_cast<size_t>(packed->GetLength())));
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("zlib-flate -uncompress < " + path, out));
    EXPECT_EQ(out, text);
}

TEST(GFCMapTest, CIDVectors) {
    const char* space =
        "3 begincodespacerange\n<00> <80>\n<8140> <9FFC>\n<000000> <FFFFFF>\nendcodespacerange\n";
    struct Case {
        const char* mappings;
        const char* code;
        int32_t cid;
    } cases[] = {
        {"1 begincidrange\n<8140> <817E> 633\nendcidrange\n", "8140", 633},
        {"1 begincidrange\n<8140> <817E> 633\nendcidrange\n", "817E", 695},
        {"1 begincidrange\n<8140> <82FF> 1\nendcidrange\n", "81FF", 192},
        {"1 begincidrange\n<8140> <82FF> 1\nendcidrange\n", "8240", 193},
        {"1 begincidrange\n<20> <7E> 1\nendcidrange\n1 begincidchar\n<41> 500\nendcidchar\n", "41", 500},
        {"2 begincidrange\n<010000> <0100FF> 100\n<010080> <01FFFF> 1000\nendcidrange\n", "010081", 1001},
        {"2 begincidrange\n<010000> <0100FF> 100\n<010080> <01FFFF> 1000\nendcidrange\n", "010010", 116},
        {"1 beginnotdefrange\n<00> <1F> 1\nendnotdefrange\n", "1F", 1},
        {"1 beginnotdefrange\n<00> <1F> 1\nendnotdefrange\n1 begincidchar\n<05> 9\nendcidchar\n", "05", 9},
        {"1 begincidchar\n<41> 1\nendcidchar\n", "42", -1},
    };
    for (const Case& c : cases) {
        const GFCMapCID cmap = CID(std::string(space) + c.mappings);
        EXPECT_EQ(CIDOf(cmap, c.code), c.cid) << c.mappings << c.code;
    }
    const GFCMapCID rows = CID(std::string(space) + "1 begincidrange\n<8140> <817E> 633\nendcidrange\n");
    EXPECT_EQ(CodeOf(rows, 650), "8151");
    EXPECT_EQ(rows.GetHighestCID(), 695);
    EXPECT_EQ(rows.GetLowestCID(), 633);
    const GFCMapCID empty = CID(space);
    EXPECT_EQ(empty.GetLowestCID(), 2147483647);
    EXPECT_EQ(empty.GetHighestCID(), -1);

    GArray<int32_t> cids;
    const GCharCode bytes = Code(
        "8140"
        "8141"
        "41");
    EXPECT_FALSE(rows.GetCIDs(GBuffer(bytes.GetData(), bytes.GetLength()), cids));
    ASSERT_EQ(cids.GetCount(), 2);
    EXPECT_EQ(cids[1], 634);
}

TEST(GFCMapTest, ParentAnswersWhatTheChildLacks) {
    GFCMapCID parent = CID(std::string(kSplitSpace) + "1 begincidrange\n<20> <7E> 1\nendcidrange\n", "P-H");
    GFCMapCID child =
        CID(std::string(kSplitSpace) +
                "1 begincidchar\n<41> 900\nendcidchar\n1 beginnotdefchar\n<42> 7\nendnotdefchar\n",
            "C-H");
    child.SetUseCMap(parent);
    EXPECT_EQ(CIDOf(child, "41"), 900);
    EXPECT_EQ(CIDOf(child, "42"), 7);
    EXPECT_EQ(CIDOf(child, "43"), 36);
    EXPECT_TRUE(child.IsNotDef(Code("42")));
    EXPECT_FALSE(child.IsNotDef(Code("43")));
    EXPECT_EQ(CodeOf(child, 36), "43");
    // The parent's code of CID 34 is <41>, which the child maps elsewhere.
    EXPECT_EQ(CodeOf(child, 34), "none");
    EXPECT_EQ(child.GetLowestCID(), 1);
    EXPECT_EQ(child.GetHighestCID(), 900);

    GFCMapCIDMappingList list;
    GFCMapCID::GetMappings(list, child, GFCMapCID::kCIDMappings, true);
    EXPECT_EQ(list.GetCount(), 95);
    std::vector<std::string> order;
    std::map<std::string, int32_t> seen;
    while (list.Next()) {
        order.push_back(Hex(list.GetCode()));
        seen[order.back()] = list.GetCID();
    }
    ASSERT_EQ(order.size(), 95u);
    EXPECT_EQ(order.front(), "7E");
    EXPECT_EQ(order.back(), "20");
    EXPECT_EQ(seen["41"], 900);
    EXPECT_EQ(seen.count("42"), 1u);
    EXPECT_EQ(seen["42"], 35);

    GFCMapCIDMappingList notDef;
    GFCMapCID::GetMappings(notDef, child, GFCMapCID::kNotDefMappings, true);
    ASSERT_TRUE(notDef.Next());
    EXPECT_EQ(Hex(notDef.GetCode()), "42");
    EXPECT_EQ(notDef.GetCID(), 7);
    EXPECT_FALSE(notDef.Next());
    EXPECT_EQ(notDef.GetCID(), -1);
}

TEST(GFCMapTest, WalkersAgreeWithMappings) {
    const GFCMapCID cmap =
        CID("3 begincodespacerange\n<00> <7F>\n<8140> <9FFC>\n<010000> <01FFFF>\nendcodespacerange\n"
            "2 begincidrange\n<20> <22> 1\n<8140> <8142> 10\nendcidrange\n"
            "2 begincidchar\n<010203> 70000\n<8150> 20\nendcidchar\n"
            "1 begincidrange\n<010000> <010003> 30\nendcidrange\n"
            "1 beginnotdefrange\n<010100> <010102> 2\nendnotdefrange\n"
            "1 beginnotdefchar\n<00> 3\nendnotdefchar\n");
    std::map<std::string, int32_t> walked;
    std::vector<std::unique_ptr<GFCMapCIDIteratorInterface>> walkers;
    walkers.push_back(std::make_unique<GFCMapCIDSingleIterator>(cmap));
    walkers.push_back(std::make_unique<GFCMapCIDDoubleIterator>(cmap));
    walkers.push_back(std::make_unique<GFCMapCIDRangeIterator>(cmap));
    walkers.push_back(std::make_unique<GFCMapCIDNotDefRangeIterator>(cmap));
    for (auto& w : walkers)
        while (w->Next()) walked.emplace(Hex(w->GetCode()), w->GetCID());
    // The list walkers stand on their first entry from the start.
    for (auto* w : {static_cast<GFCMapCIDIteratorInterface*>(new GFCMapCIDCharIterator(cmap)),
                    static_cast<GFCMapCIDIteratorInterface*>(new GFCMapCIDNotDefCharIterator(cmap))}) {
        std::unique_ptr<GFCMapCIDIteratorInterface> owned(w);
        do {
            walked.emplace(Hex(w->GetCode()), w->GetCID());
        } while (w->Next());
    }
    GFCMapCIDMappingList list;
    GFCMapCID::GetMappings(list, cmap, GFCMapCID::kAllMappings, false);
    std::map<std::string, int32_t> mapped;
    while (list.Next()) mapped.emplace(Hex(list.GetCode()), list.GetCID());
    EXPECT_EQ(mapped, walked);
    EXPECT_EQ(mapped.size(), 16u);
    EXPECT_EQ(mapped["010203"], 70000);
    for (const auto& [code, cid] : mapped) EXPECT_EQ(CIDOf(cmap, code), cid) << code;
    // CIDs above 65535 have no reverse entry.
    EXPECT_EQ(CodeOf(cmap, 70000), "none");
    EXPECT_EQ(CodeOf(cmap, -1), "none");
    EXPECT_EQ(CodeOf(cmap, 32), "010002");
}

TEST(GFCMapTest, LongRangeStaysOneRange) {
    const GFCMapCID cmap =
        CID("1 begincodespacerange\n<00000000> <FFFFFFFF>\nendcodespacerange\n"
            "1 begincidrange\n<00000000> <FFFFFFFF> 0\nendcidrange\n");
    const GFCMapCIDImp& imp = cmap.GetCIDImp();
    EXPECT_EQ(imp.GetCIDRanges().GetCount(), 1);
    EXPECT_EQ(imp.CountReverseEntries(), 0);
    EXPECT_EQ(CIDOf(cmap, "00001000"), 4096);
    EXPECT_EQ(CIDOf(cmap, "7FFFFFFF"), 2147483647);
    EXPECT_EQ(CIDOf(cmap, "80000000"), -1);
    EXPECT_EQ(CodeOf(cmap, 65535), "0000FFFF");
    EXPECT_EQ(cmap.GetHighestCID(), 2147483647);
    GFCMapCIDMappingList list;
    GFCMapCID::GetMappings(list, cmap, GFCMapCID::kCIDMappings, true);
    EXPECT_EQ(list.GetCount(), GFCMapCIDImp::kMaxCodesPerRange);
    // Refused ranges: lengths differ, low above high.
    const GFCMapCID refused =
        CID("2 begincodespacerange\n<00> <FF>\n<0000> <FFFF>\nendcodespacerange\n"
            "2 begincidrange\n<00> <00FF> 1\n<80> <10> 1\nendcidrange\n");
    EXPECT_EQ(CIDOf(refused, "00"), -1);
    EXPECT_EQ(CIDOf(refused, "20"), -1);
}

TEST(GFCMapTest, UnicodeVectors) {
    const GFCMapUnicode cmap = Unicode(
        "3 begincodespacerange\n<00> <FF>\n<0000> <FFFF>\n<000000> <FFFFFF>\nendcodespacerange\n"
        "4 beginbfchar\n<41> <0041>\n<42> <00660066>\n<43> <D835DC00>\n<44> <45>\nendbfchar\n"
        "2 beginbfrange\n<0100> <02FF> <4E00>\n<010000> <0100FF> <0041>\nendbfrange\n"
        "1 beginbfchar\n<010005> <2000>\nendbfchar\n"
        "1 beginbfrange\n<60> <62> [<0061> <0062> <63>]\nendbfrange\n");
    struct Case {
        const char* code;
        std::vector<uint16_t> units;
    } cases[] = {
        {"41", {0x41}},     {"42", {0x66, 0x66}}, {"43", {0xD835, 0xDC00}},
        {"44", {0x45}},     {"01FF", {0x4EFF}},   {"0200", {0x4F00}},
        {"010004", {0x45}}, {"010005", {0x2000}}, {"60", {0x61}},
        {"62", {0x63}},     {"47", {}},
    };
    for (const Case& c : cases) {
        GBuffer out;
        const bool found = cmap.Lookup(Code(c.code), out);
        EXPECT_EQ(found, !c.units.empty()) << c.code;
        std::vector<uint16_t> units(static_cast<size_t>(out.GetLength() / 2));
        if (!units.empty()) std::memcpy(units.data(), out.GetData(), units.size() * 2);
        EXPECT_EQ(units, c.units) << c.code;
    }
}

TEST(GFCMapTest, UnicodeReverseLookups) {
    GFCMapUnicode parent = Unicode(
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
        "1 beginbfchar\n<0031> <0031>\nendbfchar\n");
    GFCMapUnicode cmap = Unicode(
        "2 begincodespacerange\n<00> <FF>\n<0000> <FFFF>\nendcodespacerange\n"
        "5 beginbfchar\n<0041> <0041>\n<61> <0041>\n<0032> <0042>\n<0030> <0042>\n<20> <0020>\nendbfchar\n");
    cmap.SetUseCMap(parent);
    struct Case {
        uint16_t unit;
        const char* code;
    } cases[] = {{0x41, "61"}, {0x42, "0030"}, {0x00A0, "20"}, {0x31, "0031"}, {0x4E00, ""}};
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            GBuffer bytes;
            const bool found = cmap.ReverseLookup(c.unit, bytes);
            EXPECT_EQ(found, *c.code != 0) << c.unit;
            EXPECT_EQ(Hex(GCharCode(bytes)), c.code) << c.unit;
        }
    }
    GBuffer text;
    EXPECT_TRUE(cmap.Lookup(Code("0031"), text));
}

namespace {

// Values mapped by the CMap's one- and two-byte codes, every step-th one,
// and a few no code maps to.
std::vector<GCharCode> SampleValues(const GFCMapUnicodeImp& imp, int step) {
    std::vector<GCharCode> values;
    int seen = 0;
    for (uint32_t c = 0; c < 0x10100; ++c) {
        const GCharCode code =
            c < 0x100 ? GCharCode(static_cast<uint8_t>(c)) : GCharCode(static_cast<uint16_t>(c - 0x100));
        GCharCode value;
        if (imp.GetUnicode(code, value) && seen++ % step == 0) values.push_back(value);
    }
    for (uint16_t unit : {0x0000, 0x0041, 0x3000, 0x4E00, 0xFFFD}) values.push_back(GCharCode(unit));
    return values;
}

void ExpectIndexMatchesScan(GFCMapUnicode& cmap, int step, const std::string& label) {
    GFCMapUnicodeImp& imp = cmap.GetUnicodeImp();
    for (const GCharCode& value : SampleValues(imp, step)) {
        GArray<GCharCode> scanned;
        const bool scanFound = imp.ScanCodesForUnicode(value, scanned);
        for (int round = 0; round < 2; ++round) {
            GArray<GCharCode> indexed;
            EXPECT_EQ(imp.GetCodesForUnicode(value, indexed), scanFound) << label << " " << Hex(value);
            ASSERT_EQ(indexed.GetCount(), scanned.GetCount()) << label << " " << Hex(value);
            for (int32_t i = 0; i < indexed.GetCount(); ++i)
                EXPECT_EQ(Hex(indexed[i]), Hex(scanned[i])) << label << " " << Hex(value);
        }
    }
}

}  // namespace

TEST(GFCMapTest, IndexedReverseLookupsMatchTheScan) {
    GFCMapUnicode parent = Unicode(
        "2 begincodespacerange\n<00> <FF>\n<0000> <FFFF>\nendcodespacerange\n"
        "3 beginbfchar\n<0031> <0031>\n<0032> <0041>\n<41> <0041>\nendbfchar\n");
    GFCMapUnicode cmap = Unicode(
        "3 begincodespacerange\n<00> <FF>\n<0000> <FFFF>\n<000000> <FFFFFF>\nendcodespacerange\n"
        "5 beginbfchar\n<0041> <0041>\n<61> <0041>\n<0032> <0042>\n<010203> <0041>\n"
        "<0066> <006600660069>\nendbfchar\n"
        "3 beginbfrange\n<20> <7E> <0020>\n<8140> <81FF> <3000>\n<020000> <0200FF> <0041>\nendbfrange\n");
    cmap.SetUseCMap(parent);
    ExpectIndexMatchesScan(cmap, 1, "inline");
    GArray<GCharCode> codes;
    GFCMapUnicodeImp& imp = cmap.GetUnicodeImp();
    EXPECT_TRUE(imp.GetCodesForUnicode(Code("006600660069"), codes));
    ASSERT_EQ(codes.GetCount(), 1);
    EXPECT_EQ(Hex(codes[0]), "0066");
    EXPECT_TRUE(imp.GetCodesForUnicode(Code("0041"), codes));
    std::vector<std::string> hex;
    for (const GCharCode& code : codes) hex.push_back(Hex(code));
    EXPECT_EQ(hex, (std::vector<std::string>{"41", "0041", "010203", "020000"}));
}

TEST(GFCMapTest, IndexedReverseLookupsMatchTheScanOverInstalledCMaps) {
    const std::string root = "/usr/share/poppler/cMap";
    if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no installed CMaps";
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        GFCMapUnicode cmap;
        try {
            cmap = GFCMapUnicode(GPathName(entry.path().c_str()));
        } catch (const GFException&) {
            continue;
        }
        ExpectIndexMatchesScan(cmap, 97, entry.path().string());
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST(GFCMapTest, ConcurrentReverseLookupsOnASharedCMap) {
    std::string body = "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n100 beginbfrange\n";
    for (int k = 0; k < 100; ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%04X>\n", k + 0x20, k + 0x20, 0x4E00 + k * 0x80);
        body += line;
    }
    body += "endbfrange\n";
    const GFCMapUnicode shared = Unicode(body);
    const GFCMapUnicode alone = Unicode(body);
    std::vector<uint16_t> units;
    for (uint16_t u = 0x4DF0; u < 0x4E00 + 100 * 0x80; u += 3) units.push_back(u);
    std::vector<std::string> expected;
    for (uint16_t u : units) {
        GBuffer bytes;
        alone.ReverseLookup(u, bytes);
        expected.emplace_back(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < units.size(); ++i) {
                const size_t k = (i * 7 + static_cast<size_t>(t) * 131) % units.size();
                GBuffer bytes;
                if (t % 2 == 0) {
                    shared.ReverseLookup(units[k], bytes);
                } else {
                    GBuffer text(reinterpret_cast<const char*>(&units[k]), 2);
                    shared.GetUnicodeImp().TextToBytes(text, bytes);
                }
                if (std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength())) != expected[k])
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// A parent and a child that the managers' cache holds are shared by the
// documents of other threads: some link CMaps of their own to the parent,
// others link the shared child as the chain finder does, and all look codes
// up through the chains.
TEST(GFCMapTest, ConcurrentChainsOverSharedCMaps) {
    const std::string space = "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const GFCMapCID parent = CID(space + "1 begincidrange\n<0000> <00FF> 100\nendcidrange\n", "Parent-H");
    GFCMapCID shared =
        CID(space + "1 begincidchar\n<0100> 7\nendcidchar\n", "Shared-H", "/Parent-H usecmap\n");
    constexpr int kThreads = 8;
    std::vector<int> wrong(kThreads, 0);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < 40; ++round) {
                if (t % 2 == 1) {
                    GFCMapCID own =
                        CID(space + "1 begincidchar\n<0200> 9\nendcidchar\n", "Own-H", "/Parent-H usecmap\n");
                    own.SetUseCMap(parent);
                    if (CIDOf(own, "0041") != 165 || CIDOf(own, "0200") != 9) ++wrong[t];
                } else {
                    shared.UseCMap(parent);
                    if (CIDOf(shared, "0041") != 165 || CIDOf(shared, "0100") != 7) ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

TEST(GFCMapTest, CodesOfCIDsAcrossTheReverseTable) {
    const GFCMapCID cmap =
        CID("2 begincodespacerange\n<00> <FF>\n<0000> <FFFF>\nendcodespacerange\n"
            "3 begincidchar\n<0001> 65535\n<0002> 65536\n<0003> 7\nendcidchar\n"
            "1 begincidrange\n<0100> <01FF> 3\nendcidrange\n"
            "1 begincidchar\n<0105> 300\nendcidchar\n");
    const struct {
        int32_t cid;
        const char* code;
    } cases[] = {{65535, "0001"}, {65536, "none"}, {7, "0104"},  {3, "0100"},
                 {300, "0105"},   {8, "0105"},     {2, "none"},  {258, "01FF"},
                 {259, "none"},   {70000, "none"}, {-1, "none"}, {0, "none"}};
    for (const auto& c : cases) EXPECT_EQ(CodeOf(cmap, c.cid), c.code) << c.cid;
    EXPECT_EQ(cmap.GetCIDImp().CountReverseEntries(), 258);
}
