#include <gtest/gtest.h>

#include <string>

#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"

namespace {

TEST(KP2ExceptionTest, EveryCodeHasItsText) {
    const char* const simple[] = {
        "The Adobe XMP ToolKit could not be initialized.",
        "A string could not be interpreted into a certificate state.",
        "A required property is absent or empty in the Proof of Preflight ticket.",
        "A property of the Proof of Preflight ticket contains invalid data.",
        "There is no active session.",
        "You cannot start a session when there is already an active session.",
        "The Root object was not configured to read and/or write referenced private data.",
        "You cannot read or write Certificates for which no CertificateClass was registered.",
        "Sorting can only be done on all existing Certificates.",
    };
    for (int32_t code = 0; code <= 8; ++code) {
        KP2::SimpleException error(code);
        EXPECT_EQ(error.GetCode(), code);
        EXPECT_STREQ(error.what(), simple[code]) << code;
    }
    const char* const prefixes[] = {
        "A required property is absent or empty : ",
        "A property is of the wrong type or is incomplete : ",
        "A duplicate user_id was found in a user : ",
        "An invalid user_id_ref was found in a session : ",
        "An invalid session_id was found in a session : ",
        "An invalid session_id_ref was found in a certificate : ",
    };
    const std::string path = "KP2:certificates[3]";
    for (int32_t code = 9; code <= 14; ++code) {
        KP2::PropertyException error(code, path);
        EXPECT_EQ(error.GetCode(), code);
        EXPECT_EQ(std::string(error.what()), prefixes[code - 9] + path);
        EXPECT_EQ(error.GetPropertyName(), path);
    }
    // Outside its codes a property exception has no text but keeps the name.
    KP2::PropertyException odd(3, "name");
    EXPECT_STREQ(odd.what(), "");
    EXPECT_EQ(odd.GetPropertyName(), "name");

    KP2::XMPException xmp{GXmpError(201)};
    EXPECT_EQ(xmp.GetCode(), KP2::Code::kXMP);
    EXPECT_STREQ(xmp.what(),
                 "An error occurred while reading or writing the XMP metadata (XMP toolkit error 201)");
    EXPECT_EQ(xmp.GetXMPError().GetID(), 201);
    KP2::XMPException copy = xmp;
    EXPECT_STREQ(copy.what(), xmp.what());
    // One base for all of them.
    try {
        throw KP2::SimpleException(KP2::Code::kNoActiveSession);
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "There is no active session.");
    }
}

TEST(KP2ExceptionTest, NormalizeLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"EN-us", "en-US"}, {"zh-tw-x", "zh-TW-x"},     {"x-default", "x-default"},
        {"de", "de"},       {"en-u", "en-u"},           {"", ""},
        {"FR-ca", "fr-CA"}, {"sgn-be-fr", "sgn-BE-fr"}, {"en-usa", "en-usa"},
        {"-ab", "-AB"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(KP2::NormalizeLanguage(in), out) << in;
        EXPECT_EQ(KP2::NormalizeLanguage(std::string(in)), out) << in;
    }
}

}  // namespace
