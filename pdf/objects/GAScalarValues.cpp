#include "pdf/objects/GAScalarValues.h"

#include "base/core/GBuffer.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectWriter.h"

uint32_t GAScalarValues::HashBool(bool value) { return value ? 1685418991u : 78634973u; }

int32_t GAScalarValues::NumberToInt(double value) { return GATruncateNumber<int32_t>(value); }

int64_t GAScalarValues::NumberToInt64(double value) { return GATruncateNumber<int64_t>(value); }

bool GAScalarValues::NumberIsInteger(double value) { return GAIsIntegralNumber(value); }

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
    NumberText(value, text);
    return text.Hash();
}

uint32_t GAScalarValues::HashName(const GBuffer& bytes) { return bytes.Hash(); }

uint32_t GAScalarValues::HashString(const GBuffer& bytes, bool hex) {
    return bytes.Hash() ^ (hex ? 862425349u : 0u);
}
