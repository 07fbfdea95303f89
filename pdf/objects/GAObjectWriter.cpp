#include "pdf/objects/GAObjectWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/core/GBuffer.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAEscapeText.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"

namespace {

void AppendUnsigned(GBuffer& out, uint32_t value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.Append(text, static_cast<int>(result.ptr - text));
}

}  // namespace

void GAObjectWriter::AppendNumber(GBuffer& out, double value) {
    char text[kNumberTextSize];
    out.Append(text, FormatNumber(text, value));
}

int GAObjectWriter::FormatNumber(char (&text)[kNumberTextSize], double value) {
    int n;
    if (GAIsIntegralNumber(value)) {
        n = static_cast<int>(std::to_chars(text, text + sizeof text, GATruncateNumber<int64_t>(value)).ptr -
                             text);
    } else if (!std::isfinite(value)) {
        // PDF has no text for these; a reader takes 0 for them as well.
        text[0] = '0';
        n = 1;
    } else {
        // The shortest fixed-point text that reads back as the same double,
        // whatever the locale (at most 309 digits before the point, 327 after
        // it). A point keeps an integral value beyond 64 bits a real.
        n = static_cast<int>(
            std::to_chars(text, text + sizeof text - 2, value, std::chars_format::fixed).ptr - text);
        if (!std::memchr(text, '.', static_cast<size_t>(n))) {
            text[n++] = '.';
            text[n++] = '0';
        }
    }
    return n;
}

void GAObjectWriter::AppendString(GBuffer& out, const GBuffer& bytes, bool hex) {
    static const char kHex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.GetData());
    const int n = bytes.GetLength();
    if (hex) {
        out += '<';
        for (int i = 0; i < n; ++i) {
            const char pair[2] = {kHex[p[i] >> 4], kHex[p[i] & 15]};
            out.Append(pair, 2);
        }
        out += '>';
        return;
    }
    // A raw CR would read back as a line feed; a raw line feed reads as
    // itself. Parentheses are escaped balanced or not.
    out += '(';
    int run = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (c != '(' && c != ')' && c != '\\' && c != '\r') continue;
        if (i > run) out.Append(p + run, i - run);
        const char pair[2] = {'\\', c == '\r' ? 'r' : static_cast<char>(c)};
        out.Append(pair, 2);
        run = i + 1;
    }
    if (n > run) out.Append(p + run, n - run);
    out += ')';
}

void GAObjectWriter::Null() { *out += layout == Layout::kFile ? " null" : "null\n"; }

void GAObjectWriter::Bool(bool value) {
    if (layout == Layout::kFile)
        *out += value ? " true" : " false";
    else
        *out += value ? "true\n" : "false\n";
}

void GAObjectWriter::Number(double value) {
    if (layout == Layout::kFile) *out += ' ';
    AppendNumber(*out, value);
    if (layout == Layout::kInline) *out += '\n';
}

void GAObjectWriter::Name(const GBuffer& bytes) {
    *out += layout == Layout::kFile ? " /" : "/";
    GAAppendEscapedName(bytes, *out);
    if (layout == Layout::kInline) *out += '\n';
}

void GAObjectWriter::String(const GBuffer& bytes, bool hex) {
    if (layout == Layout::kFile) *out += ' ';
    AppendString(*out, bytes, hex);
    // A hex string ends in a delimiter of its own.
    if (layout == Layout::kInline && !hex) *out += '\n';
}

void GAObjectWriter::Reference(uint32_t number, uint32_t generation) {
    if (layout == Layout::kFile) *out += ' ';
    AppendUnsigned(*out, number);
    *out += ' ';
    AppendUnsigned(*out, generation);
    *out += layout == Layout::kFile ? " R" : " R\n";
}

void GAObjectWriter::BeginArray() { *out += layout == Layout::kFile ? "\r[" : "[ "; }

void GAObjectWriter::EndArray() { *out += layout == Layout::kFile ? "\r]" : "]\n"; }

void GAObjectWriter::BeginDict() { *out += layout == Layout::kFile ? "\r<<" : "<< "; }

void GAObjectWriter::Key(const GBuffer& name) {
    *out += layout == Layout::kFile ? " /" : "/";
    GAAppendEscapedName(name, *out);
    if (layout == Layout::kInline) *out += ' ';
}

void GAObjectWriter::EndDict() { *out += layout == Layout::kFile ? "\r>>" : ">>\n"; }

void GAObjectWriter::Scalar(const GAObject& value) {
    switch (value.IsValid() ? value.GetType() : kGANullType) {
        case kGABoolType:
            Bool(GABool(value).GetValue());
            return;
        case kGANumberType:
            Number(value.GetImp()->AsNumber()->GetValue());
            return;
        case kGANameType:
            Name(GAName(value).GetBytes());
            return;
        case kGAStringType: {
            const GAString string(value);
            String(string.GetBytes(), string.IsHex());
            return;
        }
        default:
            Null();
            return;
    }
}
