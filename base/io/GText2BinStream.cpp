#include "base/io/GText2BinStream.h"

#include <bit>
#include <cstring>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/platform/PMacPlatform.h"

namespace {

GBuffer Encoded(const char* ascii, GEncoding* target) {
    GBuffer out;
    GString(ascii).ConvertTo(out, target);
    return out;
}

// The quoted form of host-order UTF-16 units.
GBuffer QuoteUnits(const GBuffer& units) {
    GBuffer quoted;
    int32_t n = units.GetLength() / 2;
    const auto* p = reinterpret_cast<const unsigned char*>(units.GetData());
    auto unitAt = [p](int32_t i) {
        uint16_t u;
        std::memcpy(&u, p + 2 * i, 2);
        return u;
    };
    quoted.Reserve(units.GetLength() + 8);
    quoted.AppendUInt16('"');
    for (int32_t i = 0; i < n; ++i) {
        uint16_t u = unitAt(i);
        if (u == '\t') {
            quoted.AppendUInt16('\\');
            quoted.AppendUInt16('t');
        } else if (u == '\r' || u == '\n') {
            // A CR LF or LF CR pair is one line end.
            if (i + 1 < n) {
                uint16_t next = unitAt(i + 1);
                if ((next == '\r' || next == '\n') && next != u) {
                    ++i;
                }
            }
            quoted.AppendUInt16('\\');
            quoted.AppendUInt16('n');
        } else if (u == '"' || u == '\\') {
            quoted.AppendUInt16('\\');
            quoted.AppendUInt16(u);
        } else {
            quoted.AppendUInt16(u);
        }
    }
    quoted.AppendUInt16('"');
    return quoted;
}

}  // namespace

GText2BinStream::GText2BinStream(GOutStream& t, GEncoding* enc)
    : encoding(nullptr),
      target(t),
      writeCR(PMacPlatform::LineEndHasCR()),
      writeLF(PMacPlatform::LineEndHasLF()) {
    SetEncoding(enc, true);
}

GText2BinStream::GText2BinStream(std::unique_ptr<GOutStream> adopted, GEncoding* enc)
    : encoding(nullptr),
      target(std::move(adopted)),
      writeCR(PMacPlatform::LineEndHasCR()),
      writeLF(PMacPlatform::LineEndHasLF()) {
    SetEncoding(enc, true);
}

GText2BinStream::~GText2BinStream() = default;

int32_t GText2BinStream::Write(const GBuffer& data) { return target->Write(data); }

void GText2BinStream::Flush() { target->Flush(); }

void GText2BinStream::SetEncoding(GEncoding* enc, bool writeMark) {
    if (!enc) {
        throw GSimpleException(GExceptionCode::kGeneral);
    }
    encoding = enc;
    GEncoding* unicode = GEncoding::GetUnicode();
    if (writeMark && unicode && encoding->GetName() == unicode->GetName()) {
        static const char kLittle[] = "\xFF\xFE";
        static const char kBig[] = "\xFE\xFF";
        GBuffer mark(std::endian::native == std::endian::little ? kLittle : kBig, 2);
        target->Write(mark);
    }
    crBytes = Encoded("\r", encoding);
    lfBytes = Encoded("\n", encoding);
    quoteBytes = Encoded("\"", encoding);
}

void GText2BinStream::WriteText(const GString& text) {
    GBuffer bytes;
    text.ConvertTo(bytes, encoding);
    target->Write(bytes);
}

void GText2BinStream::WriteCString(const char* text) { WriteText(GString(text)); }

void GText2BinStream::WriteQuoted(const GString& text) {
    GBuffer units;
    text.ConvertTo(units, GEncoding::GetUnicode());
    GString quoted(QuoteUnits(units), GEncoding::GetUnicode(), false);
    WriteText(quoted);
}

void GText2BinStream::WriteNewLine() {
    if (writeCR) {
        target->Write(crBytes);
    }
    if (writeLF) {
        target->Write(lfBytes);
    }
}
