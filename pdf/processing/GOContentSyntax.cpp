#include "pdf/processing/GOContentSyntax.h"

#include <charconv>
#include <cmath>
#include <system_error>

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

void AppendCloseReal(GBuffer& out, GBuffer& scratch, double value, double tolerance, bool blank) {
    // Beyond these the formatter's own text is exact enough, and fixed
    // notation would run long.
    constexpr double kLargest = 1e15;
    constexpr int kMostDecimals = 20;
    scratch.FormatReal(false, std::fabs(value) <= tolerance ? 0.0 : value);
    if (std::isfinite(value) && std::fabs(value) < kLargest &&
        !(std::fabs(scratch.ToDouble() - value) <= tolerance)) {
        char text[48];
        for (int decimals = 0; decimals <= kMostDecimals; ++decimals) {
            const auto written =
                std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
            if (written.ec != std::errc()) break;
            double back = 0;
            std::from_chars(text, written.ptr, back);
            if (!(std::fabs(back - value) <= tolerance)) continue;
            const char* end = written.ptr;
            if (decimals > 0) {
                while (end[-1] == '0') --end;
                if (end[-1] == '.') --end;
            }
            const char* start = text;
            // No "-0".
            if (end - start == 2 && start[0] == '-' && start[1] == '0') ++start;
            scratch.Assign(start, static_cast<int>(end - start));
            break;
        }
    }
    out.Append(scratch.GetData(), scratch.GetLength());
    if (blank) out.Append(" ", 1);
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
