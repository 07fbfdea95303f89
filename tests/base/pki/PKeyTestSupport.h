#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/pki/GEncryptionLayer.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace pkeytest {

inline std::string Str(const GBuffer& bytes) { return std::string(bytes.GetData(), bytes.GetLength()); }
inline GBuffer Buf(const std::string& bytes) { return GBuffer(bytes.data(), static_cast<int>(bytes.size())); }
inline std::string Utf8(const GString& text) {
    GString copy(text);
    return Str(copy.ToBuffer(GEncoding::GetUTF8()));
}

// Keeps the layer started for a test.
class LayerScope {
public:
    LayerScope() { ok = GEncryptionLayer::Initialize(); }
    ~LayerScope() { GEncryptionLayer::Terminate(); }
    LayerScope(const LayerScope&) = delete;
    LayerScope& operator=(const LayerScope&) = delete;
    bool ok;
};

// Runs openssl in the folder; its stdout, or false when it failed.
inline bool Openssl(const std::string& folder, const std::string& arguments, std::string* output = nullptr) {
    std::string out;
    const bool ok = tooltest::RunTool("cd '" + folder + "' && openssl " + arguments + " 2>&1", out);
    if (output) *output = out;
    return ok;
}

// A folder of its own in which openssl makes a test program's credentials
// once; the commands that failed are kept in the log.
class OpensslFolder {
public:
    OpensslFolder(const OpensslFolder&) = delete;
    OpensslFolder& operator=(const OpensslFolder&) = delete;

    bool IsReady() const { return ready; }
    const std::string& Log() const { return log; }
    const std::string& Folder() const { return folder.Native(); }
    std::string Path(const std::string& name) const { return folder.Native(name); }

protected:
    explicit OpensslFolder(const char* prefix) : folder("/tmp", prefix) {}
    ~OpensslFolder() = default;
    // Whether openssl and the folder are there to make anything in.
    bool CanMake() const { return tooltest::HaveTool("openssl") && folder.IsValid(); }
    // One openssl command in the folder.
    bool Step(const std::string& arguments) {
        std::string out;
        const bool ok = Openssl(folder.Native(), arguments, &out);
        if (!ok) log += "openssl " + arguments + ": " + out + "\n";
        return ok;
    }

    filetest::TempFolder folder;
    bool ready = false;
    std::string log;
};

// Ends a test when openssl or the credentials of an OpensslFolder are
// missing (a failure under CI).
#define PKEYTEST_REQUIRE_READY(credentials, what)                                                   \
    do {                                                                                            \
        if (!::tooltest::RequireTool("openssl")) TOOLTEST_ORACLE_UNAVAILABLE("openssl is missing"); \
        if (!(credentials).IsReady())                                                               \
            TOOLTEST_ORACLE_UNAVAILABLE(std::string(what) + ": " + (credentials).Log());            \
    } while (0)

// Keys and certificates made by openssl once per test program, in a folder
// of their own: RSA-2048, RSA-3072, DSA-2048 and EC P-256 leaves, each as a
// self-signed certificate and as one issued by a CA, and a second CA that
// issued nothing. No private key is kept anywhere else.
class Fixtures : public OpensslFolder {
public:
    static Fixtures& Get() {
        static Fixtures fixtures;
        return fixtures;
    }

    std::string Read(const std::string& name) const { return filetest::ReadFile(Path(name)); }
    bool Run(const std::string& arguments, std::string* output = nullptr) const {
        return Openssl(folder.Native(), arguments, output);
    }

    // Key names: "rsa2048", "rsa3072", "dsa2048", "ec256". Files: <key>.key (PKCS#8),
    // <key>.self.pem (self-signed), <key>.leaf.pem (issued by ca).
    static const char* const* KeyNames() {
        static const char* const names[] = {"rsa2048", "rsa3072", "dsa2048", "ec256", nullptr};
        return names;
    }

private:
    Fixtures() : OpensslFolder("pkeytest") {
        if (!CanMake()) return;
        ready = Step("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa2048.key") &&
                Step("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out rsa3072.key") &&
                Step("genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:2048 -out dsa.param") &&
                Step("genpkey -paramfile dsa.param -out dsa2048.key") &&
                Step("genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec256.key") &&
                Step(
                    "req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj '/CN=Test "
                    "CA'") &&
                Step(
                    "req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 30 "
                    "-subj '/CN=Other CA'");
        for (const char* const* key = KeyNames(); ready && *key; ++key) {
            const std::string k = *key;
            ready = Step("req -x509 -new -key " + k + ".key -out " + k +
                         ".self.pem -days 30 -subj '/CN=" + k + " self/O=Vandrel Tests/C=DE'") &&
                    Step("req -new -key " + k + ".key -out " + k + ".csr -subj '/CN=" + k +
                         " leaf/O=Vandrel Tests'") &&
                    Step("x509 -req -in " + k +
                         ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -out " + k + ".leaf.pem");
        }
    }
};

// Key files made by openssl once per test program, one for each of a few
// users at once: <name>.p12 (password "test") and <name>.pem, its
// certificate. The RSA keys' files use the legacy RC2-40 and 3DES, the EC
// ones AES-256 and PBKDF2.
class Identities : public OpensslFolder {
public:
    static Identities& Get() {
        static Identities identities;
        return identities;
    }

    std::string Read(const std::string& name) const { return filetest::ReadFile(Path(name)); }

    static const char* const* Names() {
        static const char* const names[] = {"rsa-a", "ec-b", "rsa-c", "ec-d", nullptr};
        return names;
    }

private:
    Identities() : OpensslFolder("pkeyusers") {
        if (!CanMake()) return;
        ready = true;
        for (const char* const* name = Names(); ready && *name; ++name) {
            const std::string n = *name;
            const bool rsa = n.rfind("rsa", 0) == 0;
            ready =
                Step(rsa ? "genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + n + ".key"
                         : "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + n + ".key") &&
                Step("req -x509 -new -key " + n + ".key -out " + n + ".pem -days 30 -subj '/CN=" + n + "'") &&
                Step("pkcs12 -export -in " + n + ".pem -inkey " + n + ".key -out " + n +
                     ".p12 -passout pass:test" + (rsa ? " -legacy" : ""));
        }
    }
};

#define PKEYTEST_REQUIRE_IDENTITIES() \
    PKEYTEST_REQUIRE_READY(::pkeytest::Identities::Get(), "openssl key files")

// Ends a test when openssl or its fixtures are missing (a failure under CI).
#define PKEYTEST_REQUIRE_FIXTURES() PKEYTEST_REQUIRE_READY(::pkeytest::Fixtures::Get(), "openssl fixtures")

}  // namespace pkeytest
