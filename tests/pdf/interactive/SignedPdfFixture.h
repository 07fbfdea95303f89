#pragma once

// Signed files for the signature tests, made the way a signer writes them:
// a hand-written file with a signature field whose value holds a ByteRange
// and a zero-filled Contents, the signed bytes signed by
// openssl cms -sign -binary -noattr -outform DER with a self-signed key made
// for the test, the signature patched into Contents, then any number of
// incremental updates appended.

#include <cstdio>
#include <string>

#include "../../../fuzz/SignatureStatusFuzzEntries.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace signedpdf {

// Width of each ByteRange number as written, and hex digits of Contents.
constexpr int kRangeWidth = 10;
constexpr int kContentsDigits = 8192;

struct Layout {
    std::string text;
    // Offsets of the Contents string (from its "<" to after its ">").
    size_t contentsBegin = 0;
    size_t contentsEnd = 0;
    size_t rangeBegin = 0;
};

inline std::string Padded(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", kRangeWidth, value);
    return text;
}

// The unsigned file: the signature value of the signature status fuzz
// target's file, with a placeholder ByteRange and zeros in Contents.
inline Layout Unsigned() {
    const std::string zeros(kContentsDigits, '0');
    Layout layout;
    layout.text = vandrelfuzz::SignatureStatusFile(
        "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [" + Padded(0) +
        " " + Padded(0) + " " + Padded(0) + " " + Padded(0) + "] /Contents <" + zeros +
        "> /M (D:20240101000000Z) >>");
    layout.rangeBegin = layout.text.find("/ByteRange [") + 12;
    layout.contentsBegin = layout.text.find("/Contents <") + 10;
    layout.contentsEnd = layout.contentsBegin + kContentsDigits + 2;
    return layout;
}

// Writes the four numbers over the ByteRange placeholder.
inline void PutRange(Layout& layout, long long a, long long b, long long c, long long d) {
    const std::string range = Padded(a) + " " + Padded(b) + " " + Padded(c) + " " + Padded(d);
    layout.text.replace(layout.rangeBegin, range.size(), range);
}

// The usual ranges: everything but the Contents string.
inline void PutWholeRange(Layout& layout) {
    const long long size = static_cast<long long>(layout.text.size());
    PutRange(layout, 0, static_cast<long long>(layout.contentsBegin),
             static_cast<long long>(layout.contentsEnd), size - static_cast<long long>(layout.contentsEnd));
}

// A self-signed key and certificate in folder (key.pem, cert.pem); false
// when openssl fails.
inline bool MakeSigner(const std::string& folder) {
    std::string out;
    return tooltest::RunTool(
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=FormTest -keyout '" + folder +
            "/key.pem' -out '" + folder + "/cert.pem' 2>&1",
        out);
}

// Signs the bytes the ByteRange names (as written in layout) and patches
// the DER signature into Contents; false when openssl fails or the
// signature does not fit.
inline bool Sign(Layout& layout, const std::string& folder, long long a, long long b, long long c,
                 long long d) {
    const std::string data = layout.text.substr(static_cast<size_t>(a), static_cast<size_t>(b)) +
                             layout.text.substr(static_cast<size_t>(c), static_cast<size_t>(d));
    filetest::WriteFile(folder + "/data.bin", data);
    std::string out;
    if (!tooltest::RunTool("openssl cms -sign -binary -noattr -outform DER -in '" + folder +
                               "/data.bin' -signer '" + folder + "/cert.pem' -inkey '" + folder +
                               "/key.pem' -out '" + folder + "/sig.der' 2>&1",
                           out))
        return false;
    const std::string der = filetest::ReadFile(folder + "/sig.der");
    if (der.empty() || der.size() * 2 > static_cast<size_t>(kContentsDigits)) return false;
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : der) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    layout.text.replace(layout.contentsBegin + 1, hex.size(), hex);
    return true;
}

// An incremental update that changes the page's MediaBox: a new page object
// 4 and a cross-reference section for it after the file's end.
inline void AppendUpdate(std::string& text, int index) {
    const size_t previous = text.rfind("startxref\n") + 10;
    const std::string prev = text.substr(previous, text.find('\n', previous) - previous);
    const size_t offset = text.size();
    text += "4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(600 - index) +
            " 792] /Annots [5 0 R] >>\nendobj\n";
    const size_t xref = text.size();
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    text += std::string("xref\n0 1\n0000000000 65535 f \n4 1\n") + line +
            "trailer\n<< /Size 7 /Root 1 0 R /Prev " + prev + " >>\nstartxref\n" + std::to_string(xref) +
            "\n%%EOF\n";
}

}  // namespace signedpdf
