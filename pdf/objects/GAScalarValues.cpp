#include "pdf/objects/GAScalarValues.h"

#include "base/core/GBuffer.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectWriter.h"

uint32_t GAScalarValues::HashBool(bool value) { return value ? 1685418991u : 78634973u; }

int32_t GAScalarValues::NumberToInt(double value) { return GATruncateNumber<int32_t>(value); }

int64_t GAScalarValues::NumberToInt64(double value) { return GATruncateNumber<int64_t>(value); }

bool GAScalarValues::NumberIsInt32(double value) {
    return value == static_cast<double>(GATruncateNumber<int32_t>(value));
}

bool GAScalarValues::NumberIsNearInt64(double value) {
    constexpr double kTolerance = 1e-10;
    // [-2^63, 2^63): where the truncation does not saturate.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return false;
    return GAlmostEqual(false, value, static_cast<double>(GATruncateNumber<int64_t>(value)), kTolerance);
}

void GAScalarValues::NumberText(double value, GBuffer& out) {
    if (value > -0.1 && value < 0.1 && value != 0) {
        out.FormatReal(false, value);
        return;
    }
    out.SetLength(0);
    GAObjectWriter::AppendNumber(out, value);
}

uint32_t GAScalarValues::HashNumber(double value) {
    GBuffer text;
    if (value > -0.1 && value < 0.1 && value != 0) {
        NumberText(value, text);
        return text.Hash();
    }
    // The text NumberText writes, without a heap buffer.
    char digits[GAObjectWriter::kNumberTextSize];
    text.Attach(digits, GAObjectWriter::FormatNumber(digits, value));
    return text.Hash();
}

uint32_t GAScalarValues::HashName(const GBuffer& bytes) { return bytes.Hash(); }

uint32_t GAScalarValues::HashString(const GBuffer& bytes, bool hex) {
    return bytes.Hash() ^ (hex ? 862425349u : 0u);
}
