#pragma once

// Signing credentials made by openssl once per test program (PKCS#12 files
// with the password "secret"; no key is kept anywhere else), and the
// signature value of a saved file read back for the oracles.

#include <gtest/gtest.h>

#include <string>

#include "base/pki/PKeyTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace signtest {

struct Credential {
    const char* name;
    const char* keygen;  // openssl genpkey arguments
    const char* subject;
    bool issuedByCA;  // else self-signed
};

inline const Credential* Credentials() {
    static const Credential list[] = {
        {"rsa1024", "-algorithm RSA -pkeyopt rsa_keygen_bits:1024", "/CN=Short", false},
        {"rsa2048", "-algorithm RSA -pkeyopt rsa_keygen_bits:2048", "/CN=S", false},
        {"rsa2048ca", "-algorithm RSA -pkeyopt rsa_keygen_bits:2048",
         "/CN=Vandrel Signer/O=Vandrel Tests/OU=Signing Desk/L=Hamburg/C=DE", true},
        {"rsa3072", "-algorithm RSA -pkeyopt rsa_keygen_bits:3072", "/CN=Three Thousand", false},
        {"ecp256", "-algorithm EC -pkeyopt ec_paramgen_curve:P-256", "/CN=Curve", false},
        {nullptr, nullptr, nullptr, false},
    };
    return list;
}

class Fixtures : public pkeytest::OpensslFolder {
public:
    static Fixtures& Get() {
        static Fixtures fixtures;
        return fixtures;
    }
    // The PKCS#12 file of a credential.
    std::string KeyFile(const std::string& credential) const { return Path(credential + ".p12"); }

private:
    Fixtures() : OpensslFolder("signtest") {
        if (!CanMake()) return;
        ready = Step(
            "req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj '/CN=Test "
            "CA'");
        for (const Credential* c = Credentials(); ready && c->name; ++c) {
            const std::string n = c->name;
            ready = Step("genpkey " + std::string(c->keygen) + " -out " + n + ".key");
            if (ready && c->issuedByCA)
                ready =
                    Step("req -new -key " + n + ".key -out " + n + ".csr -subj '" + c->subject + "'") &&
                    Step("x509 -req -in " + n + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 " +
                         "-out " + n + ".pem");
            else if (ready)
                ready = Step("req -x509 -new -key " + n + ".key -out " + n + ".pem -days 30 -subj '" +
                             c->subject + "'");
            if (ready)
                ready = Step("pkcs12 -export -inkey " + n + ".key -in " + n + ".pem " +
                             (c->issuedByCA ? "-certfile ca.pem " : "") + "-out " + n +
                             ".p12 -passout pass:secret -name " + n);
        }
    }
};

// Ends a test when openssl or the credentials are missing (a failure under CI).
#define SIGNTEST_REQUIRE_FIXTURES() PKEYTEST_REQUIRE_READY(::signtest::Fixtures::Get(), "openssl credentials")

}  // namespace signtest
