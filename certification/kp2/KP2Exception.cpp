#include "certification/kp2/KP2Exception.h"

#include <cctype>

#include "certification/kp2/KP2ErrorCodes.h"

namespace KP2 {

namespace {

// Code 0 names the toolkit product the layer was first written against; the
// text is kept as stored logs and hosts know it.
const char* const kSimpleTexts[] = {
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

const char* const kPropertyPrefixes[] = {
    "A required property is absent or empty : ",
    "A property is of the wrong type or is incomplete : ",
    "A duplicate user_id was found in a user : ",
    "An invalid user_id_ref was found in a session : ",
    "An invalid session_id was found in a session : ",
    "An invalid session_id_ref was found in a certificate : ",
};

}  // namespace

const char* SimpleException::what() const noexcept {
    const int32_t code = GetCode();
    if (code < Code::kToolkitNotInitialized || code > Code::kSortNeedsAll) return "";
    return kSimpleTexts[code];
}

PropertyException::PropertyException(int32_t code, const std::string& propertyName)
    : Exception(code), propertyName(propertyName) {
    if (code >= Code::kPropertyMissing && code <= Code::kBadSessionIdRef)
        message = std::string(kPropertyPrefixes[code - Code::kPropertyMissing]) + propertyName;
}

XMPException::XMPException(const GXmpError& error)
    : Exception(Code::kXMP),
      error(error),
      message(std::string("An error occurred while reading or writing the XMP metadata (") + error.what() +
              ")") {}

std::string NormalizeLanguage(const std::string& tag) {
    std::string out = tag;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t dash = out.find('-');
    if (dash == std::string::npos) return out;
    const size_t n = out.size();
    if (n == dash + 3 || (dash + 3 < n && out[dash + 3] == '-')) {
        out[dash + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[dash + 1])));
        out[dash + 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[dash + 2])));
    }
    return out;
}

std::string NormalizeLanguage(const char* tag) { return NormalizeLanguage(std::string(tag ? tag : "")); }

}  // namespace KP2
