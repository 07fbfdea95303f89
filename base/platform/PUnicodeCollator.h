#pragma once

class GBuffer;

// Locale-aware ordering of UTF-16 text (host byte order): the platform's
// localized string comparison, kept here so nothing above the platform layer
// calls the Unicode library itself.
//
// Canonically equivalent texts compare equal. Case-sensitive comparison tells
// case apart after letters and accents; case-insensitive comparison does not,
// but still tells accents apart.
class PUnicodeCollator {
public:
    // -1 when a sorts first, 0 when equal, 1 when b sorts first. An odd
    // trailing byte is not looked at.
    static int Compare(const GBuffer& a, const GBuffer& b, bool caseSensitive);

    // The locale whose order is used, an ICU locale name ("de_DE", "sv",
    // "" for the root order). Null returns to the default: the process's
    // locale from the environment, with the root order in place of the
    // C/POSIX locale (whose order would be that of code points).
    static void SetLocale(const char* locale);
};
