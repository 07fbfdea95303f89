#include <gtest/gtest.h>

#include <cstdlib>

#include "base/pki/GEncryptionLayer.h"
#include "base/pki/GPrivateKey.h"
#include "base/pki/GX509Certificate.h"
#include "base/pki/GX509Name.h"
#include "certification/workflow/GpwHostSigningSettings.h"

namespace {

// The settings' slot may be built before libcrypto's context of the library
// (a host reads the trust first) and hold certificates of that context when
// the process exits: the context must still be there when they go.
TEST(GpwHostSigningSettingsTest, TrustHeldAtExitGoesBeforeTheLibraryContext) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GpwHostSigningSettings::GetTrust();
            if (!GEncryptionLayer::Initialize()) std::exit(2);
            const GPrivateKey key(GPrivateKey::kRSA, 2048);
            GpwHostSigningSettings::Values values;
            values.trust.AddAnchor(
                GX509Certificate(GX509Name(GString("host"), GString(), GString(), GBuffer("DE")), key, 1));
            GpwHostSigningSettings::Set(values);
            GEncryptionLayer::Terminate();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
