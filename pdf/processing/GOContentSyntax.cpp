#include "pdf/processing/GOContentSyntax.h"

#include <charconv>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAEscapeText.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAProcessingStrategy.h"
#include "pdf/objects/GAVisitor.h"

namespace GOContentSyntax {

void Append(GBuffer& out, std::string_view bytes) {
    out.Append(bytes.data(), static_cast<int>(bytes.size()));
}

void AppendReal(GBuffer& out, GBuffer& scratch, double value, bool blank) {
    scratch.FormatReal(blank, value);
    out.Append(scratch.GetData(), scratch.GetLength());
}

void AppendInteger(GBuffer& out, int64_t value, bool blank) {
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    if (blank) *end++ = ' ';
    out.Append(text, static_cast<int>(end - text));
}

void AppendString(GBuffer& out, const GBuffer& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.GetData());
    const int n = bytes.GetLength();
    char text[4] = {'\\', 0, 0, 0};
    out.Append("(", 1);
    int run = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (c >= 0x20 && c != '(' && c != ')' && c != '\\') continue;
        out.Append(reinterpret_cast<const char*>(p) + run, i - run);
        run = i + 1;
        if (c < 0x20) {
            text[1] = static_cast<char>('0' + (c >> 6));
            text[2] = static_cast<char>('0' + ((c >> 3) & 7));
            text[3] = static_cast<char>('0' + (c & 7));
            out.Append(text, 4);
        } else {
            text[1] = static_cast<char>(c);
            out.Append(text, 2);
        }
    }
    out.Append(reinterpret_cast<const char*>(p) + run, n - run);
    out.Append(")", 1);
}

void AppendName(GBuffer& out, const GBuffer& name) {
    out.Append("/", 1);
    GAAppendEscapedName(name, out);
}

void AppendInlineObject(GBuffer& out, const GAObject& object) {
    GAInlineGenerator generator(out);
    GADeepProcessingStrategy strategy;
    object.Accept(generator, strategy);
}

}  // namespace GOContentSyntax
