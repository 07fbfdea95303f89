#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "GvTestSupport.h"
#include "presets/database/GxfXml.h"
#include "support/FileTestSupport.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"

using namespace gvtest;

namespace {

const char* const kConstantHex = "000102030405060708090a0b0c0d0e0f";

GString U(const char* text) { return GString::FromUTF8(text); }

void Load(GvVariableSet& set, const std::string& xml) {
    GBuffer bytes(xml.data(), static_cast<int>(xml.size()));
    GxfXmlDocument document = GxfXmlReadMemory(bytes);
    set.ReadFromXml(document.get());
}

std::string Save(GvVariableSet& set) {
    GBuffer bytes = set.SaveToBuffer();
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

std::string Hex(const GBuffer& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (int32_t i = 0; i < bytes.GetLength(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.GetData()[i]);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Where the Encrypted element's text starts and how long it is.
std::pair<size_t, size_t> SealedText(const std::string& file) {
    const size_t start = file.find("<Encrypted>") + 11;
    return {start, file.find("</Encrypted>") - start};
}

// A set of two variables, one referring to the other.
void Fill(GvVariableSet& set) {
    set.SetName(U("Hidden \xE2\x82\xAC"));
    set.SetDescription(U("Only the head shows"));
    GString width = U("Width");
    set.AddVariable(width, GvVariableTypeIds::kInline, GvVariableTypes::kNumber);
    set.SetValue(width, Dbl(12.5).GetVariant());
    GString label = U("Label");
    set.AddVariable(label, GvVariableTypeIds::kInline, GvVariableTypes::kString);
    set.SetValue(label, Text("A & <B>").GetVariant());
}

// An independent reader and writer of the sealed form.
const char* const kSealScript = R"PY(
import hashlib, os, sys, xml.etree.ElementTree as E
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

def md5(*parts): return hashlib.md5(b''.join(parts)).digest()
def xor(a, b): return bytes(x ^ y for x, y in zip(a, b))
def key(digest, salt, const): return md5(md5(digest, salt), const)

def tag(r, name):
    ns = r.tag[:r.tag.index('}') + 1] if r.tag.startswith('{') else ''
    return r.find(ns + name)

mode, const = sys.argv[1], bytes.fromhex(sys.argv[2])
if mode == 'open':
    r = E.parse(sys.argv[3]).getroot()
    assert tag(r, 'Version').text == '2', 'outer version'
    assert tag(r, 'Variables') is None and tag(r, 'Operators') is None
    data = bytes.fromhex(tag(r, 'Encrypted').text)
    L, T = data[0:11], data[59:64]
    digest = xor(data[11:27], md5(L, T))
    salt = xor(data[27:43], md5(T, L))
    payload = data[64:]
    assert md5(L, digest, salt, T, payload) == data[43:59], 'check digest'
    iv, body = payload[:16], payload[16:]
    d = Cipher(algorithms.AES(key(digest, salt, const)), modes.CBC(iv)).decryptor()
    plain = d.update(body) + d.finalize()
    n = plain[-1]
    assert 1 <= n <= 16 and plain[-n:] == bytes([n]) * n, 'padding'
    inner = E.fromstring(plain[:-n])
    assert tag(inner, 'Version').text == '1', 'inner version'
    names = [tag(v, 'Name').text for v in tag(inner, 'Variables')]
    print(digest.hex(), salt.hex(), '|'.join(names), tag(inner, 'Name').text == tag(r, 'Name').text)
else:
    # seal PLAIN OUT PASSWORD [badpad|garbage]
    plain = open(sys.argv[3], 'rb').read()
    salt = os.urandom(16)
    digest = md5(md5(sys.argv[5].encode('utf-8')), salt)
    extra = sys.argv[6] if len(sys.argv) > 6 else ''
    if extra == 'garbage': plain = b'not a document at all'
    n = 16 - len(plain) % 16
    padded = plain + bytes([n]) * n
    if extra == 'badpad': padded = padded[:-1] + bytes([n + 1 if n < 16 else 3])
    iv = os.urandom(16)
    e = Cipher(algorithms.AES(key(digest, salt, const)), modes.CBC(iv)).encryptor()
    payload = iv + e.update(padded) + e.finalize()
    L, T = os.urandom(11), os.urandom(5)
    sealed = (L + xor(digest, md5(L, T)) + xor(salt, md5(T, L)) + md5(L, digest, salt, T, payload) + T
              + payload)
    text = sealed.hex().upper()
    text = '\n'.join(text[i:i + 70] for i in range(0, len(text), 70))
    open(sys.argv[4], 'w').write('<?xml version="1.0" encoding="UTF-8"?>\n<VariableSet xmlns="urn:t">'
        '<Version>2</Version><Name>Outer</Name><Encrypted>\n' + text + '\n</Encrypted></VariableSet>\n')
    print(digest.hex(), salt.hex())
)PY";

const char* const kPlainInner =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<VariableSet xmlns=\"urn:t\"><Version>1</Version><Name>Inner</Name><Variables>"
    "<Variable><Name>Count</Name><ResultType>Number</ResultType>"
    "<SourceType>com.orvanta.variabletype.inline</SourceType><OperatorID>1</OperatorID></Variable>"
    "</Variables><Operators><Operator><OperatorType>com.orvanta.operator.constant</OperatorType>"
    "<GUID>1</GUID><OperatorData><Value>7</Value><ValueType>Number</ValueType></OperatorData>"
    "</Operator></Operators></VariableSet>\n";

class SealedSetTest : public EngineTest {
protected:
    void SetUp() override {
        saved = GvVariableSet::GetContentKeyConstant();
        GBuffer constant;
        for (int i = 0; i < 16; ++i) constant += static_cast<char>(i);
        GvVariableSet::SetContentKeyConstant(constant);
    }
    void TearDown() override { GvVariableSet::SetContentKeyConstant(saved); }

    std::string Encrypted() {
        GvVariableSet set;
        Fill(set);
        set.SetPassword(U("secret"));
        set.SetEncrypted(true);
        return Save(set);
    }

    GBuffer saved;
};

}  // namespace

TEST_F(SealedSetTest, WritesOnlyTheHeadAndReadsBackTheSameContent) {
    GvVariableSet set;
    Fill(set);
    set.SetPassword(U("secret"));
    set.SetEncrypted(true);
    const std::string first = Save(set);
    EXPECT_NE(first.find("<Version>2</Version>"), std::string::npos);
    EXPECT_NE(first.find("Only the head shows"), std::string::npos);
    EXPECT_EQ(first.find("Width"), std::string::npos);
    EXPECT_EQ(first.find("Variables"), std::string::npos);
    // New lead, tail and vector on every write.
    const std::string second = Save(set);
    EXPECT_NE(first, second);

    for (const std::string& file : {first, second}) {
        GvVariableSet back;
        Load(back, file);
        ASSERT_TRUE(back.IsValid());
        EXPECT_TRUE(back.IsEncrypted());
        EXPECT_TRUE(back.CheckPassword(U("secret")));
        EXPECT_FALSE(back.CheckPassword(U("Secret")));
        EXPECT_EQ(Hex(back.GetPasswordDigest()), Hex(set.GetPasswordDigest()));
        EXPECT_EQ(Hex(back.GetPasswordSalt()), Hex(set.GetPasswordSalt()));
        GString name;
        back.GetName(name);
        EXPECT_EQ(Utf8(name), "Hidden \xE2\x82\xAC");
        ASSERT_EQ(back.GetVariableCount(), 2);
        GvVariableEngine engine(&back);
        EXPECT_DOUBLE_EQ(engine.Evaluate(U("Width")).ToNumber(), 12.5);
        EXPECT_EQ(Utf8(engine.Evaluate(U("Label")).ToString()), "A & <B>");
        // Saved again, it stays encrypted with the same password.
        GvVariableSet again;
        Load(again, Save(back));
        EXPECT_TRUE(again.IsValid() && again.IsEncrypted() && again.CheckPassword(U("secret")));
        EXPECT_EQ(again.GetVariableCount(), 2);
    }

    // Upper-case digits split over lines read the same.
    auto [start, length] = SealedText(first);
    std::string text = first.substr(start, length);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t at = 64; at < text.size(); at += 65) text.insert(at, "\n");
    GvVariableSet split;
    Load(split, first.substr(0, start) + text + first.substr(start + length));
    EXPECT_TRUE(split.IsValid());
    EXPECT_EQ(split.GetVariableCount(), 2);
}

TEST_F(SealedSetTest, DamagedContentMakesTheSetInvalid) {
    const std::string file = Encrypted();
    const std::pair<size_t, size_t> span = SealedText(file);
    const size_t start = span.first;
    const size_t length = span.second;
    auto withText = [&](const std::string& text) {
        return file.substr(0, start) + text + file.substr(start + length);
    };
    const std::string text = file.substr(start, length);
    auto flipped = [&](size_t at) {
        std::string t = text;
        t[at] = t[at] == '0' ? '1' : '0';
        return t;
    };
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"lead byte", flipped(3)},
        {"masked digest", flipped(30)},
        {"masked salt", flipped(60)},
        {"check digest", flipped(90)},
        {"tail byte", flipped(125)},
        {"vector", flipped(130)},
        {"ciphertext", flipped(text.size() - 5)},
        {"header cut short", text.substr(0, 2 * 60)},
        {"header only", text.substr(0, 2 * 64)},
        {"empty", ""},
        // The check digest covers the payload: a cut breaks it too.
        {"partial block", text.substr(0, text.size() - 2)},
    };
    for (const Case& c : cases) {
        GvVariableSet set;
        Load(set, withText(c.text));
        EXPECT_FALSE(set.IsValid()) << c.what;
        EXPECT_EQ(set.GetVariableCount(), 0) << c.what;
        // A set that lost its content is never written over its file.
        EXPECT_FALSE(set.IsValid() && set.GetVariableCount() == 0) << c.what;
    }

    std::string bad = text;
    bad[40] = 'g';
    GvVariableSet set;
    try {
        Load(set, withText(bad));
        ADD_FAILURE() << "no exception";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 2452);
        EXPECT_EQ(Utf8(e.GetMessage().GetText()), "Invalid data to decode");
    }
    EXPECT_FALSE(set.IsValid());
}

TEST_F(SealedSetTest, PasswordRules) {
    GvVariableSet set;
    EXPECT_FALSE(set.HasPassword());
    EXPECT_FALSE(set.CheckPassword(U("")));
    EXPECT_FALSE(set.CheckPassword(U("x")));
    set.SetPassword(U("one"));
    EXPECT_TRUE(set.HasPassword() && set.IsModified());
    const std::string salt = Hex(set.GetPasswordSalt());
    set.SetModified(false);
    set.SetPassword(U("one"));
    EXPECT_FALSE(set.IsModified());
    EXPECT_EQ(Hex(set.GetPasswordSalt()), salt);
    set.SetPassword(U("two"));
    EXPECT_TRUE(set.IsModified());
    EXPECT_NE(Hex(set.GetPasswordSalt()), salt);
    EXPECT_TRUE(set.CheckPassword(U("two")));
    EXPECT_FALSE(set.CheckPassword(U("one")));
    set.SetModified(false);
    set.SetEncrypted(true);
    EXPECT_TRUE(set.IsModified());

    // Encrypted without a password: refused, not written plain.
    GvVariableSet open;
    Fill(open);
    open.SetEncrypted(true);
    EXPECT_THROW(Save(open), GException);

    EXPECT_THROW(GvVariableSet::SetContentKeyConstant(GBuffer("short")), GvException);
}

TEST_F(SealedSetTest, IndependentPythonSealerAndOpener) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3 is missing");
    std::string probe;
    if (!tooltest::RunTool("python3 -c 'import cryptography' 2>&1", probe))
        TOOLTEST_ORACLE_UNAVAILABLE("python3-cryptography is missing");
    filetest::TempFolder folder("/tmp", "sealed");
    ASSERT_TRUE(folder.IsValid());
    const std::string script = folder.Native("seal.py");
    filetest::WriteFile(script, kSealScript);
    const std::string run = "python3 '" + script + "' ";

    // The library's file, opened by python.
    GvVariableSet set;
    Fill(set);
    set.SetPassword(U("secret"));
    set.SetEncrypted(true);
    set.SaveToFile(folder.Path("lib.xml"));
    std::string out;
    ASSERT_TRUE(
        tooltest::RunTool(run + "open " + kConstantHex + " '" + folder.Native("lib.xml") + "' 2>&1", out))
        << out;
    EXPECT_EQ(out, Hex(set.GetPasswordDigest()) + " " + Hex(set.GetPasswordSalt()) + " Width|Label True\n");

    // Python's files, read by the library.
    filetest::WriteFile(folder.Native("plain.xml"), kPlainInner);
    struct Case {
        const char* extra;
        bool valid;
    } cases[] = {{"", true}, {"badpad", false}, {"garbage", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(tooltest::RunTool(run + "seal " + kConstantHex + " '" + folder.Native("plain.xml") +
                                          "' '" + folder.Native("py.xml") + "' pw " + c.extra + " 2>&1",
                                      out))
            << out;
        GvVariableSet read;
        read.LoadFromFile(folder.Path("py.xml"));
        EXPECT_EQ(read.IsValid(), c.valid) << c.extra;
        if (!c.valid) {
            EXPECT_EQ(read.GetVariableCount(), 0) << c.extra;
            continue;
        }
        EXPECT_TRUE(read.IsEncrypted());
        EXPECT_TRUE(read.CheckPassword(U("pw")));
        EXPECT_EQ(Hex(read.GetPasswordDigest()) + " " + Hex(read.GetPasswordSalt()) + "\n", out);
        GString name;
        read.GetName(name);
        EXPECT_EQ(Utf8(name), "Inner");
        GvVariableEngine engine(&read);
        EXPECT_EQ(engine.Evaluate(U("Count")).ToInt(), 7);
    }

    // A file sealed with another constant does not open.
    ASSERT_TRUE(tooltest::RunTool(run + "seal ffffffffffffffffffffffffffffffff '" +
                                      folder.Native("plain.xml") + "' '" + folder.Native("other.xml") +
                                      "' pw 2>&1",
                                  out));
    GvVariableSet other;
    other.LoadFromFile(folder.Path("other.xml"));
    EXPECT_FALSE(other.IsValid());
}

TEST_F(SealedSetTest, FuzzSeedsOpenWithTheTestConstant) {
    const std::string folder = std::string(testpaths::FuzzCorpus()) + "/VariableSetFuzz/";
    struct Case {
        const char* file;
        bool valid;
    } cases[] = {{"sealed-plain.xml", true},
                 {"sealed-control.xml", true},
                 {"sealed-badpad.xml", false},
                 {"sealed-garbage.xml", false}};
    for (const Case& c : cases) {
        GvVariableSet set;
        set.LoadFromFile(filetest::P(folder + c.file));
        EXPECT_EQ(set.IsValid(), c.valid) << c.file;
        EXPECT_EQ(set.GetVariableCount() > 0, c.valid) << c.file;
    }
}
