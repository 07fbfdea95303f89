// The string cipher against python3's hashlib and cryptography and against
// the openssl tool, with stand-in secrets.
#include <gtest/gtest.h>

#include <QFile>
#include <thread>
#include <vector>

#include "core/fields/StringCipher.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

// The python side of the format: PBKDF2-SHA-256 (48 bytes), KDF2 over SHA-1
// for key ("KEY") and IV ("IV"), AES-256-CBC with PKCS#7 padding.
const char kPythonCipher[] = R"(import base64, hashlib, os, sys
from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
def kdf2(secret, length, info):
    out, i = b'', 1
    while len(out) < length:
        out += hashlib.sha1(secret + i.to_bytes(4, 'big') + info).digest()
        i += 1
    return out[:length]
def keys(phrase, salt, n):
    master = hashlib.pbkdf2_hmac('sha256', phrase, salt, n, 48)
    return kdf2(master, 32, b'KEY'), kdf2(master, 16, b'IV')
mode, phrase, n, data = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3]), open(sys.argv[4], 'rb').read()
if mode == 'enc':
    salt = os.urandom(16)
    key, iv = keys(phrase, salt, n)
    p = padding.PKCS7(128).padder()
    e = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    sys.stdout.write(base64.b64encode(salt + e.update(p.update(data) + p.finalize()) + e.finalize()).decode())
else:
    raw = base64.b64decode(data)
    key, iv = keys(phrase, raw[:16], n)
    d = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
    u = padding.PKCS7(128).unpadder()
    sys.stdout.buffer.write(u.update(d.update(raw[16:]) + d.finalize()) + u.finalize())
)";

class StringCipherTest : public ::testing::Test {
protected:
    void TearDown() override { StringCipher::ResetSecrets(); }

    std::string Python(const std::string& mode, const std::string& phrase, int n, const std::string& data) {
        WriteFile(tmp.Native("cipher.py"), kPythonCipher);
        WriteFile(tmp.Native("in"), data);
        std::string out;
        const bool ran = tooltest::RunTool("python3 " + tmp.Native("cipher.py") + " " + mode + " '" + phrase +
                                               "' " + std::to_string(n) + " " + tmp.Native("in"),
                                           out);
        EXPECT_TRUE(ran) << mode;
        return out;
    }

    TempFolder tmp{"/tmp", "cipher"};
};

QByteArray B(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

TEST_F(StringCipherTest, MatchesPythonBothWays) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    struct Case {
        std::string phrase;
        int iterations;
        std::string plain;
    };
    const std::vector<Case> cases = {{"s3cret phrase", 4096, ""},
                                     {"s3cret phrase", 4096, "fifteen bytes.."},
                                     {"k", 1, std::string("\0\x01\xff binary", 10)},
                                     {"another phrase", 1000, std::string(1000, 'x') + "\xc3\xa9"}};
    for (const Case& c : cases) {
        const std::string theirs = Python("enc", c.phrase, c.iterations, c.plain);
        bool ok = false;
        EXPECT_EQ(StringCipher::DecryptWithPassPhrase(B(theirs), B(c.phrase), c.iterations, &ok), B(c.plain));
        EXPECT_TRUE(ok);

        const QByteArray ours =
            StringCipher::EncryptWithPassPhrase(B(c.plain), B(c.phrase), c.iterations, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Python("dec", c.phrase, c.iterations, ours.toStdString()), c.plain);
    }
}

TEST_F(StringCipherTest, LengthsOfEncipheredValues) {
    bool ok = false;
    const QString empty = StringCipher::EncipherValue(QString(), 4096, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(empty.startsWith('#'));
    EXPECT_EQ(empty.size(), 45);
    const QString again = StringCipher::EncipherValue(QString(), 4096);
    EXPECT_NE(empty, again);
    for (const QString& value : {empty, again}) {
        const QString plain = StringCipher::DecipherValue(value, 4096, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(plain.isEmpty());
        EXPECT_FALSE(plain.isNull());
    }
    const CipherKey key("phrase", 4096);
    EXPECT_EQ(StringCipher::EncryptText(key, QString(15, 'a')).size(), 44);
    EXPECT_EQ(StringCipher::EncryptText(key, QString(16, 'a')).size(), 64);
    EXPECT_EQ(StringCipher::EncryptText(key, QString(31, 'a')).size(), 64);
    // Seven UTF-8 bytes of two characters and a euro sign: one block.
    const QString text = QString::fromUtf8("\xc3\xa9\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(StringCipher::DecryptText(key, StringCipher::EncryptText(key, text)), text);
}

TEST_F(StringCipherTest, DecipherValueForms) {
    bool ok = true;
    EXPECT_TRUE(StringCipher::DecipherValue(QString(), 4096, &ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(StringCipher::DecipherValue("plain", 4096).isNull());
    ok = true;
    const QString failed = StringCipher::DecipherValue("#", 4096, &ok);
    EXPECT_TRUE(failed.isEmpty() && !failed.isNull());
    EXPECT_FALSE(ok);

    QString value = StringCipher::EncipherValue("password", 4096);
    value.insert(10, "\r\n ");
    value.insert(30, " \t");
    EXPECT_EQ(StringCipher::DecipherValue(value, 4096, &ok), "password");
    EXPECT_TRUE(ok);
}

TEST_F(StringCipherTest, RefusedKeysAndWrongKeys) {
    bool ok = true;
    EXPECT_TRUE(StringCipher::Transform(CipherKey(), "data", true, &ok).isEmpty());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_TRUE(StringCipher::DecryptWithPassPhrase("AAAA", QByteArray(), 4096, &ok).isEmpty());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_TRUE(StringCipher::EncryptWithPassPhrase("data", "phrase", 0, &ok).isEmpty());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_TRUE(StringCipher::DecryptWithPassPhrase("not base64 of blocks", "phrase", 4096, &ok).isEmpty());
    EXPECT_FALSE(ok);

    // Without authentication a wrong key fails by its padding, now and then
    // not: either way the data does not come back.
    const QByteArray sealed = StringCipher::EncryptWithPassPhrase("the plain data", "phrase", 4096);
    for (const auto& [phrase, n] : {std::pair<QByteArray, int>{"phrase", 4095}, {"phrasf", 4096}}) {
        const QByteArray plain = StringCipher::DecryptWithPassPhrase(sealed, phrase, n, &ok);
        EXPECT_TRUE(!ok || plain != "the plain data");
    }
    EXPECT_EQ(StringCipher::DecryptWithPassPhrase(sealed, "phrase", 4096, &ok), "the plain data");
}

TEST_F(StringCipherTest, EncipherValueFailsWithoutPassPhrase) {
    StringCipher::Secrets secrets = StringCipher::GetSecrets();
    const QString sealed = StringCipher::EncipherValue("x", 4096);
    secrets.passPhrase.clear();
    StringCipher::SetSecrets(secrets);
    bool ok = true;
    EXPECT_EQ(StringCipher::EncipherValue("x", 4096, &ok), "#");
    EXPECT_FALSE(ok);
    EXPECT_EQ(StringCipher::DecipherValue(sealed, 4096, &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(StringCipherTest, FilesAreReplacedOnlyByWholeResults) {
    const std::string path = tmp.Native("file.bin");
    const std::string content = "file content\nline two\n";
    WriteFile(path, content);
    const QString qpath = QString::fromStdString(path);
    bool ok = false;
    ASSERT_TRUE(StringCipher::EncryptFile(qpath, "phrase", 4096, &ok));
    EXPECT_TRUE(ok);
    const std::string sealed = ReadFile(path);
    EXPECT_NE(sealed, content);

    // A wrong pass phrase: the file stays as it is (padding permitting).
    if (!StringCipher::DecryptFile(qpath, "wrong", 4096, &ok)) {
        EXPECT_EQ(ReadFile(path), sealed);
    } else {
        WriteFile(path, sealed);
    }
    ASSERT_TRUE(StringCipher::DecryptFile(qpath, "phrase", 4096, &ok));
    EXPECT_EQ(ReadFile(path), content);

    // Not a ciphertext at all.
    EXPECT_FALSE(StringCipher::DecryptFile(qpath, "phrase", 4096, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFile(path), content);
    EXPECT_FALSE(
        StringCipher::EncryptFile(QString::fromStdString(tmp.Native("missing")), "phrase", 4096, &ok));
    EXPECT_FALSE(filetest::Exists(tmp.Native("missing")));
}

TEST_F(StringCipherTest, PublicKeyRoundTripsWithTheStandIns) {
    bool ok = false;
    const QString text = QString::fromLatin1("user password \xe9");
    const QString sealed0 = StringCipher::PublicKeyEncipher(text, 0, &ok);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(sealed0.startsWith("!@$"));
    bool second = true;
    // Key 0 pairs private key 1, key 1 private key 2. The text goes in as
    // Latin-1 and comes back as UTF-8, so the lone 0xE9 does not survive.
    const QString back = QString::fromUtf8("user password \xef\xbf\xbd");
    EXPECT_EQ(StringCipher::PrivateKeyDecipher(sealed0, false, &second), back);
    EXPECT_FALSE(second);
    const QString sealed1 = StringCipher::PublicKeyEncipher("abc", 1, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StringCipher::PrivateKeyDecipher(sealed1, false, &second), "abc");
    EXPECT_TRUE(second);
    EXPECT_EQ(StringCipher::PrivateKeyDecipher(sealed0.mid(3), false, &second), back);
    EXPECT_FALSE(second);

    // Form decoding turned every "+" into a blank.
    QString blanked = sealed1;
    blanked.replace('+', ' ');
    EXPECT_EQ(StringCipher::PrivateKeyDecipher(blanked, false), "abc");

    EXPECT_EQ(StringCipher::PrivateKeyDecipher("plain text", true, &second), "plain text");
    EXPECT_TRUE(StringCipher::PrivateKeyDecipher("!@$AAAA", false).isNull());
    EXPECT_EQ(StringCipher::PublicKeyEncipher("abc", 2, &ok), "!@$");
    EXPECT_FALSE(ok);
}

// Fresh key pairs from openssl genpkey as the site's secrets; ciphertexts
// made by openssl pkeyutl decipher here, and ours there.
TEST_F(StringCipherTest, PublicKeyAgainstOpenssl) {
    if (!tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl");
    const std::string dir = tmp.Native("");
    std::string out;
    ASSERT_TRUE(
        tooltest::RunTool("cd " + dir +
                              " && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -aes-256-cbc"
                              " -pass pass:one -out k1.pem 2>/dev/null"
                              " && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048"
                              " -out k2.pem 2>/dev/null"
                              " && openssl pkey -in k1.pem -passin pass:one -pubout -out p1.pem"
                              " && openssl pkey -in k2.pem -pubout -out p2.pem",
                          out));
    StringCipher::Secrets secrets = StringCipher::GetSecrets();
    const auto seal = [](const std::string& plain) {
        return StringCipher::EncipherValue(QString::fromStdString(plain), 4096);
    };
    secrets.publicKey0 = seal(ReadFile(dir + "p1.pem"));
    secrets.publicKey1 = seal(ReadFile(dir + "p2.pem"));
    secrets.privateKey1 = seal(ReadFile(dir + "k1.pem"));
    secrets.privateKeyPassPhrase1 = seal("one");
    secrets.privateKey2 = seal(ReadFile(dir + "k2.pem"));
    secrets.privateKeyPassPhrase2 = seal("");
    StringCipher::SetSecrets(secrets);

    WriteFile(dir + "plain", "from openssl");
    ASSERT_TRUE(tooltest::RunTool("cd " + dir +
                                      " && openssl pkeyutl -encrypt -pubin -inkey p2.pem -pkeyopt"
                                      " rsa_padding_mode:pkcs1 -in plain | base64 -w0",
                                  out));
    bool second = false;
    EXPECT_EQ(StringCipher::PrivateKeyDecipher(QString::fromStdString("!@$" + out), false, &second),
              "from openssl");
    EXPECT_TRUE(second);

    const QString ours = StringCipher::PublicKeyEncipher("from us", 0);
    WriteFile(dir + "ours.b64", ours.mid(3).toStdString());
    ASSERT_TRUE(
        tooltest::RunTool("cd " + dir +
                              " && base64 -d ours.b64 | openssl pkeyutl -decrypt -inkey k1.pem -passin"
                              " pass:one -pkeyopt rsa_padding_mode:pkcs1",
                          out));
    EXPECT_EQ(out, "from us");

    // The wrong pass phrase of key 1 never prompts; key 2 cannot open it.
    secrets.privateKeyPassPhrase1 = seal("wrong");
    StringCipher::SetSecrets(secrets);
    EXPECT_TRUE(StringCipher::PrivateKeyDecipher(ours, false).isNull());
    EXPECT_FALSE(StringCipher::LoadRsaKey(ReadFile(dir + "k1.pem").c_str(), false, "wrong"));
    EXPECT_TRUE(StringCipher::LoadRsaKey(ReadFile(dir + "k1.pem").c_str(), false, "one"));
    EXPECT_TRUE(StringCipher::LoadRsaKey(ReadFile(dir + "p1.pem").c_str(), true, nullptr));
    EXPECT_FALSE(StringCipher::LoadRsaKey("not a key", true, nullptr));
}

TEST_F(StringCipherTest, ConcurrentCallsAgree) {
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &good] {
            StringCipher::InitCryptoLibrary();
            for (int i = 0; i < 5; ++i) {
                const QString text = QString("value %1 %2").arg(t).arg(i);
                if (StringCipher::DecipherValue(StringCipher::EncipherValue(text, 64), 64) == text) ++good[t];
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int count : good) EXPECT_EQ(count, 5);
}

}  // namespace
