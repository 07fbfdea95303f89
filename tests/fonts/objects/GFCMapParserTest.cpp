#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFCMapParser.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/SmallStack.h"
#include "support/ToolTestSupport.h"

namespace {

const std::string kPopplerCMaps = "/usr/share/poppler/cMap";

// An independent reading of CMap files: for every mapping of every file
// (with its usecmap parents), its low, middle and high codes and what they
// map to, as "file kind code value" lines.
const char* kOracle = R"PY(
import itertools, os, re, sys
root = sys.argv[1]
tok = re.compile(rb'<<|>>|<[0-9A-Fa-f\s]*>|\[|\]|/[^\s/<>\[\]()%{}]*|\([^)]*\)|%[^\n\r]*|[^\s/<>\[\]()%{}]+')
def hx(t):
    h = re.sub(rb'\s', b'', t[1:-1])
    if len(h) % 2: h += b'0'
    return bytes.fromhex(h.decode())
def widen(b): return b'\0' + b if len(b) == 1 else b
cache = {}
def parse(path):
    if path in cache: return cache[path]
    toks = [t for t in tok.findall(open(path, 'rb').read()) if not t.startswith(b'%')]
    kind, defs, use, i = None, [], None, 0
    while i < len(toks):
        t = toks[i]
        if t == b'usecmap': use = toks[i - 1][1:].decode()
        if t == b'endcmap': break
        if t in (b'begincidrange', b'begincidchar', b'beginnotdefrange', b'beginnotdefchar', b'beginbfrange', b'beginbfchar'):
            sec = t[5:].decode(); k = 'bf' if sec.startswith('bf') else 'cid'
            if kind is None: kind = k
            end = b'end' + t[5:]; i += 1
            while toks[i] != end:
                if k != kind: i += 1; continue
                if sec in ('cidrange', 'notdefrange'):
                    defs.append((sec, hx(toks[i]), hx(toks[i + 1]), int(toks[i + 2]))); i += 3
                elif sec in ('cidchar', 'notdefchar'):
                    defs.append((sec, hx(toks[i]), hx(toks[i]), int(toks[i + 1]))); i += 2
                elif sec == 'bfchar':
                    defs.append(('bf', hx(toks[i]), hx(toks[i]), widen(hx(toks[i + 1])))); i += 2
                else:
                    lo, hi = hx(toks[i]), hx(toks[i + 1])
                    if toks[i + 2] == b'[':
                        j, c = i + 3, int.from_bytes(lo, 'big')
                        while toks[j] != b']':
                            b = c.to_bytes(len(lo), 'big'); defs.append(('bf', b, b, widen(hx(toks[j])))); c += 1; j += 1
                        i = j + 1
                    else:
                        defs.append(('bf', lo, hi, widen(hx(toks[i + 2])))); i += 3
        i += 1
    cache[path] = (kind, defs, use)
    return cache[path]
def codes(lo, hi):
    return (bytes(c) for c in itertools.product(*[range(a, b + 1) for a, b in zip(lo, hi)]))
def value(sec, lo, v, code):
    n = int.from_bytes(code, 'big') - int.from_bytes(lo, 'big')
    if sec == 'bf': return ((int.from_bytes(v, 'big') + n) % (256 ** len(v))).to_bytes(len(v), 'big').hex().upper()
    return str(v + n)
tables = {}
def table(path):
    if path not in tables:
        kind, defs, use = parse(path)
        own, notdef = {}, {}
        for sec, lo, hi, v in defs:
            target = notdef if sec.startswith('notdef') else own
            for code in codes(lo, hi): target[code] = value(sec, lo, v, code) if target is own else str(v)
        tables[path] = (own, notdef)
    return tables[path]
def find(folder, name):
    for p in (os.path.join(folder, name), os.path.join(root, name)):
        if os.path.isfile(p): return p
def look(path, code):
    kind, defs, use = parse(path)
    own, notdef = table(path)
    if code in own: return own[code]
    if code in notdef: return notdef[code]
    if use:
        parent = find(os.path.dirname(path), use)
        if parent: return look(parent, code)
    return '-1' if kind == 'cid' else '-'
for folder, _, names in sorted(os.walk(root)):
    for name in sorted(names):
        path = os.path.join(folder, name)
        kind, defs, use = parse(path)
        if kind is None: continue
        for sec, lo, hi, v in defs:
            mid = bytes((a + b) // 2 for a, b in zip(lo, hi))
            for code in {lo, mid, hi}:
                print(path, kind, code.hex().upper(), look(path, code))
)PY";

GCharCode FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return GCharCode(bytes.data(), static_cast<int>(bytes.size()));
}

// A file with its usecmap chain attached, found beside it or at the root.
GFCMap Load(const std::string& path, int depth = 0) {
    GFCMap cmap(filetest::P(path));
    GBuffer used;
    if (depth < 8 && cmap.GetUseCMapName(used)) {
        const std::string name(used.GetData(), static_cast<size_t>(used.GetLength()));
        for (const std::string& candidate :
             {std::filesystem::path(path).parent_path().string() + "/" + name, kPopplerCMaps + "/" + name}) {
            if (std::filesystem::is_regular_file(candidate)) {
                cmap.SetUseCMap(Load(candidate, depth + 1));
                break;
            }
        }
    }
    return cmap;
}

GRef<GFParsedStreamImp> ParseText(const std::string& text) {
    GBuffer bytes(text.data(), static_cast<int>(text.size()));
    GMemoryInStream stream(bytes);
    return GFCMapParser::Parse(stream);
}

}  // namespace

TEST(GFCMapParserTest, EveryPopplerCMapAgreesWithAnIndependentReading) {
    if (!std::filesystem::is_directory(kPopplerCMaps))
        TOOLTEST_ORACLE_UNAVAILABLE("poppler-data is not installed");
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is missing");
    const std::string script = ::testing::TempDir() + "/cmap-oracle.py";
    fonttest::WriteBytes(script, kOracle);
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("python3 " + script + " " + kPopplerCMaps, out));
    std::istringstream lines(out);
    std::map<std::string, GFCMap> loaded;
    std::string path, kind, code, value;
    int64_t checked = 0;
    int failures = 0;
    while (lines >> path >> kind >> code >> value) {
        auto found = loaded.find(path);
        if (found == loaded.end()) found = loaded.emplace(path, Load(path)).first;
        const GFCMap& cmap = found->second;
        std::string got;
        if (kind == "cid") {
            int32_t cid = -1;
            GFCMapCID(cmap).GetCID(FromHex(code), cid);
            got = std::to_string(cid);
        } else {
            GBuffer units;
            got = "-";
            if (GFCMapUnicode(cmap).Lookup(FromHex(code), units)) {
                GCharCode be;
                be.FromSwappedBuffer(units);
                got.clear();
                static const char digits[] = "0123456789ABCDEF";
                for (int i = 0; i < be.GetLength(); ++i) {
                    got += digits[be.GetData()[i] >> 4];
                    got += digits[be.GetData()[i] & 15];
                }
            }
        }
        ++checked;
        if (got != value && ++failures <= 20)
            ADD_FAILURE() << path << " <" << code << ">: " << got << " != " << value;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(checked, 10000);
    // The named ones of every family load, with the kind of their sections.
    for (const char* name :
         {"Identity-H", "Identity-V", "Adobe-Japan1/90ms-RKSJ-H", "Adobe-Japan1/UniJIS-UTF16-H",
          "Adobe-GB1/UniGB-UTF16-H", "Adobe-CNS1/UniCNS-UTF16-H", "Adobe-Korea1/UniKS-UTF16-H",
          "Adobe-KR/UniAKR-UTF16-H", "Adobe-Japan2/UniHojo-UTF16-H"}) {
        const std::string file = kPopplerCMaps + "/" + name;
        if (!std::filesystem::is_regular_file(file)) continue;
        EXPECT_NO_THROW(GFCMapCID(filetest::P(file))) << name;
    }
    EXPECT_TRUE(GFCMapCID(filetest::P(kPopplerCMaps + "/Identity-UTF16-H")).IsUnicodeBased());
    const GFCMapCID identity(Load(kPopplerCMaps + "/Identity-V"));
    EXPECT_EQ(identity.GetWMode(), 1);
    int32_t cid = -1;
    EXPECT_TRUE(identity.GetCID(FromHex("1234"), cid));
    EXPECT_EQ(cid, 0x1234);
}

TEST(GFCMapParserTest, WhatMakesACMap) {
    struct Case {
        const char* text;
        const char* type;
    } cases[] = {
        {"/CMapName /A def begincmap endcmap", "CMapCID"},
        {"1 begincodespacerange <00> <FF> endcodespacerange", ""},
        {"1 begincidchar <41> 3 endcidchar", "CMapCID"},
        {"1 beginbfchar <41> <0041> endbfchar 1 begincidchar <42> 3 endcidchar", "CMapUnicode"},
        {"endcmap /CMapName /A def", ""},
        {"%!PS comment only", ""},
        {"/CMapName /A def 1 begincidchar <41> 3 <42", "CMapCID"},
    };
    for (const Case& c : cases) {
        GRef<GFParsedStreamImp> imp = ParseText(c.text);
        EXPECT_EQ(imp ? std::string(imp->GetType().GetText().GetCString()) : "", c.type) << c.text;
    }
}

TEST(GFCMapParserTest, BoundsAndMalformedEntries) {
    std::string text = "/CMapName /Big def 1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    text += "20000 begincidchar\n";
    char code[8];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(code, sizeof code, "%04X", 0x1000 + i);
        text += "<" + std::string(code) + "> 5\n";
    }
    text += "endcidchar\n";
    text +=
        "1 begincidrange <0000> <00FF> -5 <10> <20> 3 <0100> <01FF> 4294967296 <0200> <02FF> 2 endcidrange\n";
    GRef<GFParsedStreamImp> imp = ParseText(text);
    ASSERT_TRUE(imp);
    GFCMapCID cmap{GFParsedStream(imp)};
    int32_t cid = -1;
    // Entries past the section limit are dropped.
    std::snprintf(code, sizeof code, "%04X", 0x1000 + 9999);
    EXPECT_TRUE(cmap.GetCID(FromHex(code), cid));
    std::snprintf(code, sizeof code, "%04X", 0x1000 + 10000);
    EXPECT_FALSE(cmap.GetCID(FromHex(code), cid));
    EXPECT_FALSE(cmap.GetCID(FromHex("0005"), cid));
    EXPECT_FALSE(cmap.GetCID(FromHex("0105"), cid));
    EXPECT_TRUE(cmap.GetCID(FromHex("0205"), cid));
    EXPECT_EQ(cid, 7);
}

TEST(GFCMapParserTest, NestingNeedsNoStack) {
    std::string text = "/CMapName /Deep def\n";
    for (int i = 0; i < 20000; ++i) text += "1 begincidrange 1 beginbfrange <00> <01> [ ( (";
    testsupport::OnSmallStack([&] {
        GRef<GFParsedStreamImp> imp = ParseText(text);
        ASSERT_TRUE(imp);
        EXPECT_EQ(imp->GetType(), GFStreamKind::CMapCID());
    });
}
