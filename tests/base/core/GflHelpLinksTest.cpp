#include <gtest/gtest.h>

#include <string>

#include "base/core/GflFlavorData.h"
#include "base/core/GflHelpLinks.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GEncoding.h"
#include "base/io/GText2BinStream.h"
#include "support/ToolTestSupport.h"

namespace {

std::string Str(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

std::string Ascii(const GString& s) {
    GBuffer out;
    s.ConvertTo(out, GEncoding::GetASCII());
    return Str(out);
}

class GflHelpLinksTest : public testing::Test {
protected:
    void SetUp() override {
        GflFlavorData::SetInstance(new GflFlavorData(GBuffer("Marlox"), GBuffer("Marlox Server"),
                                                     GBuffer("t3"), GBuffer("t4"), GBuffer("MXS"), 12, 1203,
                                                     2, 4, 4711, 1, GString()));
    }
    void TearDown() override { GflFlavorData::SetInstance(nullptr); }

    // The parameters packed into a link, unpacked again.
    static std::string Parameters(const GString& url) {
        std::string text = Ascii(url);
        size_t at = text.find("?param=");
        EXPECT_NE(at, std::string::npos);
        GBuffer packed(text.substr(at + 7).c_str());
        GflParameterTable table;
        EXPECT_TRUE(GflUnpackParameters(table, packed));
        return Listing(table);
    }

    static std::string Listing(const GflParameterTable& table) {
        std::string all;
        for (const char* name :
             {"res", "pc", "platform", "hi", "lo", "flavor", "buildnumber", "language", "topic", "extra"}) {
            GString value;
            if (GflGetParameter(table, GBuffer(name), value))
                all += std::string(name) + "=" + Ascii(value) + ";";
        }
        return all;
    }
};

}  // namespace

TEST_F(GflHelpLinksTest, LinkCarriesTheProductParameters) {
    GString url = GflGetHelpURL(7);
    EXPECT_EQ(Ascii(url).rfind(std::string(GflHelpTopics::GetHelpPageAddress()) + "?param=", 0), 0u);
    EXPECT_EQ(Parameters(url),
              "res=support;pc=MXS;platform=mac;hi=12;lo=1203;flavor=2;buildnumber=4711;language=enUS;");
    for (int32_t index : {13, -1}) {
        EXPECT_EQ(Parameters(GflGetHelpURL(index)).substr(0, 18), "res=documentation;") << index;
    }
    EXPECT_EQ(Parameters(GflGetHelpURL(0, GString("first steps"))),
              "res=buynow;pc=MXS;platform=mac;hi=12;lo=1203;flavor=2;buildnumber=4711;language=enUS;"
              "topic=first steps;");
}

TEST_F(GflHelpLinksTest, CallerParametersWin) {
    GflParameterTable extra;
    GflSetLanguageParameter(extra, GString("deDE"));
    GflSetParameter(extra, GBuffer("extra"), GString("a \"quoted\"\tvalue"));
    GBuffer url = GflBuildHelpURL(GBuffer("pwarn"), extra);
    EXPECT_EQ(Parameters(GString(url, GEncoding::GetASCII(), true)),
              "res=pwarn;pc=MXS;platform=mac;hi=12;lo=1203;flavor=2;buildnumber=4711;language=deDE;"
              "extra=a \"quoted\"\tvalue;");
}

TEST_F(GflHelpLinksTest, PythonZlibReadsThePackedParameters) {
    if (!tooltest::HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    std::string url = Ascii(GflGetHelpURL(2));
    std::string packed = url.substr(url.find("?param=") + 7);
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(packed.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Python undoes hex and zlib, checks the byte-order mark and CR line ends,
    // and lists the entries of the block sorted by name.
    std::string script =
        "import zlib,sys,re\n"
        "raw=zlib.decompress(bytes.fromhex(sys.argv[1]))\n"
        "assert raw[:2]==b'\\xff\\xfe', raw[:2]\n"
        "text=raw[2:].decode('utf-16-le')\n"
        "lines=text.split('\\r')\n"
        "assert lines[0]=='#BEGINDICT' and lines[-2]=='#ENDDICT' and lines[-1]=='' and '\\n' not in text\n"
        "pairs=[re.fullmatch(r'\\\"(.*)\\\" \\\"(.*)\\\"', l).groups() for l in lines[1:-2]]\n"
        "print(';'.join(k+'='+v for k,v in sorted(pairs)))\n";
    std::string out = tooltest::RunCommand("python3 -c \"" + script + "\" " + packed + " 2>&1");
    EXPECT_EQ(out,
              "buildnumber=4711;flavor=2;hi=12;language=enUS;lo=1203;pc=MXS;platform=mac;res=documentation");
}

TEST_F(GflHelpLinksTest, TablesMergeAndRoundTrip) {
    const GflHelpParameter pairs[] = {GflMakeHelpParameter(GBuffer("res"), GString("a")),
                                      GflMakeHelpParameter(GBuffer("pc"), GString("b")),
                                      GflMakeHelpParameter(GBuffer("res"), GString("c"))};
    GflParameterTable table = GflMakeParameterMap(pairs, 3);
    EXPECT_EQ(Listing(table), "res=c;pc=b;");
    GflParameterTable target;
    GflMergeParameters(target, table);
    GflMergeParameters(target, target);
    GflParameterTable more;
    more.Set(GBuffer("pc"), GString("d"));
    more.Set(GBuffer("topic"), GString("line\r\nbreak"));
    GflMergeParameters(target, more);
    EXPECT_EQ(Listing(target), "res=c;pc=d;topic=line\r\nbreak;");
    GBuffer packed;
    ASSERT_TRUE(GflPackParameters(target, packed));
    GflParameterTable back;
    ASSERT_TRUE(GflUnpackParameters(back, packed));
    EXPECT_EQ(Listing(back), "res=c;pc=d;topic=line\rbreak;");  // a line break comes back as one CR
    GString missing("x");
    EXPECT_FALSE(GflGetParameter(back, GBuffer("nothing"), missing));
    EXPECT_TRUE(missing.IsEmpty());
}

TEST_F(GflHelpLinksTest, DamagedPackedTextEmptiesTheTable) {
    GflParameterTable table;
    table.Set(GBuffer("kept"), GString("no"));
    for (const char* bad : {"zz", "789c0000", "00112233"}) {
        EXPECT_FALSE(GflUnpackParameters(table, GBuffer(bad))) << bad;
        EXPECT_TRUE(table.IsEmpty());
    }
}

TEST_F(GflHelpLinksTest, ReadsParametersPackedByPythonZlib) {
    if (!tooltest::HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    // Python packs a block of its own (byte-order mark, UTF-16, zlib, hex);
    // the text goes over as hex to keep the shell out of it.
    auto pack = [](const std::string& body) {
        std::string hex;
        for (unsigned char c : body) {
            hex += "0123456789abcdef"[c >> 4];
            hex += "0123456789abcdef"[c & 15];
        }
        return tooltest::RunCommand(
            "python3 -c \"import zlib,sys; "
            "t=bytes.fromhex(sys.argv[1]).decode(); "
            "print(zlib.compress(b'\\xff\\xfe'+t.encode('utf-16-le'),9).hex())\" " +
            hex + " 2>&1");
    };
    GflParameterTable table;
    // LF line ends, an escaped quote, spaces between the pair.
    std::string whole = pack("#BEGINDICT\n\"res\" \"say \\\"hi\\\"\"\n\"pc\"   \"XY\"\n#ENDDICT\n");
    ASSERT_TRUE(GflUnpackParameters(table, GBuffer(whole.c_str()))) << whole;
    EXPECT_EQ(Listing(table), "res=say \"hi\";pc=XY;");
    // A block cut short keeps what was read before the fault.
    std::string cut = pack("#BEGINDICT\r\n\"res\" \"a\"\r\n\"pc\" \"b");
    ASSERT_TRUE(GflUnpackParameters(table, GBuffer(cut.c_str()))) << cut;
    EXPECT_EQ(Listing(table), "res=a;");
}
