#pragma once

// Credentials of the audit-trail tests, made once per test program by
// openssl in a folder of their own.

#include <sys/stat.h>

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/pki/PKeyTestSupport.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace workflowtest {

// Credentials made by openssl in the test's own folder: a CA with RSA-2048
// and RSA-4096 leaves, a stranger's self-signed key, and a key file whose
// key does not belong to its certificate. Key files are 0600.
class Credentials : public pkeytest::OpensslFolder {
public:
    static Credentials& Get() {
        static Credentials credentials;
        return credentials;
    }

private:
    Credentials() : OpensslFolder("audittrail-keys") {
        if (!CanMake()) return;
        ready =
            Step("req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj '/CN=Site CA'");
        for (const char* bits : {"2048", "4096"}) {
            const std::string n = std::string("leaf") + bits;
            ready = ready &&
                    Step("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::string(bits) + " -out " +
                         n + ".key") &&
                    Step("req -new -key " + n + ".key -out " + n + ".csr -subj '/CN=Audit Desk " + bits +
                         "/O=Press Room'") &&
                    Step("x509 -req -in " + n +
                         ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -out " + n + ".pem") &&
                    Step("pkcs12 -export -inkey " + n + ".key -in " + n + ".pem -certfile ca.pem -out " + n +
                         ".p12 -passout pass:secret -name " + n);
        }
        ready =
            ready &&
            Step(
                "req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.pem -days 30 "
                "-subj '/CN=Stranger'") &&
            Step(
                "pkcs12 -export -inkey stranger.key -in stranger.pem -out stranger.p12 -passout "
                "pass:secret -name stranger") &&
            Step(
                "pkcs12 -export -inkey stranger.key -certfile leaf2048.pem -nocerts -out mismatch.p12 "
                "-passout pass:secret -name mismatch 2>&1") &&
            Step("pkcs12 -export -inkey leaf2048.key -in leaf2048.pem -out open.p12 -passout pass:secret");
        for (const char* p12 : {"leaf2048.p12", "leaf4096.p12", "stranger.p12", "mismatch.p12"})
            ::chmod(Path(p12).c_str(), 0600);
        ::chmod(Path("open.p12").c_str(), 0644);
    }
};

#define REQUIRE_CREDENTIALS() \
    PKEYTEST_REQUIRE_READY(::workflowtest::Credentials::Get(), "openssl credentials")

// Points the started core layer at a key file of the credentials' folder.
inline void UseWorkflowKey(const std::string& file, const char* password = "secret") {
    GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    layer->SetSigningKeyFolder(filetest::P(Credentials::Get().Path("")));
    layer->SetSigningKeyFileName(GpwCoreLayer::kWorkflowKey, GString(file.c_str()));
    layer->SetSigningKeyPassword(GBuffer(password));
}

}  // namespace workflowtest
