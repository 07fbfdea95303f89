#include "core/xml/TextEncodings.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <QStringDecoder>
#include <array>
#include <cstring>
#include <memory>

namespace {

// Plausibility of the characters 128 to 255 in ordinary text, read as
// Latin-1 (with its Windows superset) and as Mac OS Roman.
struct ByteWeights {
    std::array<signed char, 128> latin1;
    std::array<signed char, 128> macRoman;
};

const ByteWeights& Weights() {
    static const ByteWeights weights{
        {
            2, 0, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 3, 0, 3, 0,  //
            0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 4, 0, 3, 3,  //
            0, 1, 2, 2, 1, 2, 1, 1, 1, 2, 1, 1, 1, 0, 2, 1,  //
            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2,  //
            3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  //
            3, 3, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 1, 4,  //
            4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  //
            4, 4, 4, 4, 4, 4, 4, 1, 4, 4, 4, 4, 4, 4, 1, 4,  //
        },
        {
            3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4,  //
            4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  //
            1, 1, 2, 2, 1, 1, 1, 4, 2, 2, 2, 1, 1, 1, 3, 3,  //
            1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4,  //
            2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 3, 3, 3, 3, 4,  //
            1, 1, 1, 1, 1, 1, 1, 1, 4, 3, 1, 2, 1, 1, 1, 1,  //
            1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  //
            0, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
        },
    };
    return weights;
}

struct CloseConverter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// A fresh converter for the name, or null when the converters do not know
// it. "Apple Roman" is the converters' "macintosh".
Converter OpenConverter(const QByteArray& name) {
    if (name.isEmpty()) return nullptr;  // ICU would open its default
    const QByteArray icuName = name == "Apple Roman" ? QByteArray("macintosh") : name;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(icuName.constData(), &status));
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

// IBM's tables (code page 437, and the converters' Shift-JIS) map the
// bytes 1A, 1C and 7F to one another's control characters; here they stand
// for themselves, as in ASCII. Code page 437's E6 is the micro sign, as in
// Unicode's table of it.
struct Fixes {
    bool controls = false;
    bool micro = false;
};

Fixes FixesOf(UConverter* converter) {
    Fixes fixes;
    UErrorCode status = U_ZERO_ERROR;
    UChar unit[4];
    const int32_t n = ucnv_toUChars(converter, unit, 4, "\x1A", 1, &status);
    fixes.controls = U_SUCCESS(status) && n == 1 && unit[0] == 0x1C;
    status = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter, &status);
    fixes.micro = U_SUCCESS(status) && name && std::strncmp(name, "ibm-437", 7) == 0;
    ucnv_reset(converter);
    return fixes;
}

// From the converter's reading to ours (decoding), or back (encoding).
char16_t Fixed(const Fixes& fixes, char16_t u, bool decoding) {
    if (fixes.controls && decoding && (u == 0x1A || u == 0x1C || u == 0x7F))
        return u == 0x1C ? 0x1A : u == 0x7F ? 0x1C : 0x7F;
    if (fixes.controls && !decoding && (u == 0x1A || u == 0x1C || u == 0x7F))
        return u == 0x1A ? 0x1C : u == 0x1C ? 0x7F : 0x1A;
    if (fixes.micro && decoding && u == 0x3BC) return 0xB5;
    if (fixes.micro && !decoding && u == 0xB5) return 0x3BC;
    return u;
}

// An invalid or unmapped sequence becomes one U+FFFD.
void WriteReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                      UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// Decodes the bytes; false at the first invalid sequence when asked to stop
// there.
bool Decode(UConverter* converter, const char* bytes, qsizetype length, bool stopAtInvalid, QString* out) {
    UErrorCode status = U_ZERO_ERROR;
    if (stopAtInvalid)
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    else
        ucnv_setToUCallBack(converter, &WriteReplacement, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return false;
    const Fixes fixes = FixesOf(converter);
    const bool fix = fixes.controls || fixes.micro;
    const char* source = bytes;
    const char* end = bytes + length;
    std::array<UChar, 4096> chunk;
    for (;;) {
        UChar* target = chunk.data();
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, chunk.data() + chunk.size(), &source, end, nullptr, true, &status);
        if (out) {
            for (UChar* c = chunk.data(); fix && c != target; ++c) *c = Fixed(fixes, *c, true);
            out->append(QStringView(chunk.data(), target - chunk.data()));
        }
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        return U_SUCCESS(status);
    }
}

QByteArray Encode(UConverter* converter, const QString& text) {
    QString input = text;
    const Fixes fixes = FixesOf(converter);
    if (fixes.controls || fixes.micro)
        for (QChar& c : input) c = QChar(Fixed(fixes, c.unicode(), false));
    QByteArray out;
    const UChar* source = reinterpret_cast<const UChar*>(input.utf16());
    const UChar* end = source + input.size();
    std::array<char, 4096> chunk;
    for (;;) {
        char* target = chunk.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, chunk.data() + chunk.size(), &source, end, nullptr, true,
                         &status);
        out.append(chunk.data(), target - chunk.data());
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        return out;
    }
}

QString DecodeNamed(const QByteArray& encoding, const char* bytes, qsizetype length) {
    Converter converter = OpenConverter(encoding);
    if (!converter) return {};
    QString text(QLatin1String(""));  // empty, not null
    Decode(converter.get(), bytes, length > 0 && bytes ? length : 0, false, &text);
    return text;
}

qsizetype LengthOf(const char* bytes, qsizetype length) {
    if (!bytes) return 0;
    return length < 0 ? qsizetype(std::strlen(bytes)) : length;
}

void Replace(QString& text, const char16_t* characters) {
    for (QChar& c : text)
        for (const char16_t* r = characters; *r; ++r)
            if (c.unicode() == *r) {
                c = u'_';
                break;
            }
}

// Steps shared by every sanitiser before its own replacements.
QString Sanitized(const QString& text) { return ReplaceFileNameControls(text); }

}  // namespace

QByteArray EncodeText(const QString& text, bool writeByteOrderMark) {
    QByteArray bytes = text.toUtf8();
    if (writeByteOrderMark) bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

QByteArray EncodeUtf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

bool HasUtf16Bom(const QByteArray& bytes) {
    return bytes.size() >= 2 && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"));
}

bool HasUtf8Bom(const QByteArray& bytes) { return bytes.size() >= 3 && bytes.startsWith("\xEF\xBB\xBF"); }

bool IsValidEncoding(const QByteArray& encoding, const QByteArray& bytes) {
    Converter converter = OpenConverter(encoding);
    return converter && Decode(converter.get(), bytes.constData(), bytes.size(), true, nullptr);
}

bool IsValidUtf8(const QByteArray& bytes) { return IsValidEncoding("UTF-8", bytes); }

bool LooksLikeMacRoman(const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    const ByteWeights& weights = Weights();
    long long sum = 0;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 128) sum += weights.macRoman[byte - 128] - weights.latin1[byte - 128];
    }
    return sum >= 2;
}

namespace {

// Step 1 of the detection: UTF-16 in the order its mark gives, without the
// mark. False without a UTF-16 mark.
bool DecodeUtf16ByMark(const QByteArray& bytes, QString& text) {
    if (!HasUtf16Bom(bytes)) return false;
    const bool little = bytes.startsWith("\xFF\xFE");
    QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    text = decoder(QByteArrayView(bytes).sliced(2));
    return true;
}

}  // namespace

QString DecodeDetected(const QByteArray& bytes) {
    QString text;
    if (DecodeUtf16ByMark(bytes, text)) return text;
    if (HasUtf8Bom(bytes)) return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
    if (LooksLikeMacRoman(bytes)) return DecodeAppleRoman(bytes);
    return QString::fromLatin1(bytes);
}

QString DecodeDetected(const char* bytes, qsizetype length) {
    return DecodeDetected(QByteArray::fromRawData(bytes ? bytes : "", LengthOf(bytes, length)));
}

QString DecodeUtf16OrUtf8(const QByteArray& bytes) {
    QString text;
    if (DecodeUtf16ByMark(bytes, text)) return text;
    return QString::fromUtf8(HasUtf8Bom(bytes) ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes));
}

QString DecodeUtf16OrUtf8(const char* bytes, qsizetype length) {
    return DecodeUtf16OrUtf8(QByteArray::fromRawData(bytes ? bytes : "", LengthOf(bytes, length)));
}

QString DecodeAppleRoman(const QByteArray& bytes) {
    return DecodeNamed("Apple Roman", bytes.constData(), bytes.size());
}
QString DecodeAppleRoman(const char* bytes, int length) { return DecodeNamed("Apple Roman", bytes, length); }
QString DecodeShiftJis(const QByteArray& bytes) {
    return DecodeNamed("Shift-JIS", bytes.constData(), bytes.size());
}
QString DecodeShiftJis(const char* bytes, int length) { return DecodeNamed("Shift-JIS", bytes, length); }
QByteArray EncodeAppleRoman(const QString& text) { return EncodeWithEncoding("Apple Roman", text); }
QByteArray EncodeShiftJis(const QString& text) { return EncodeWithEncoding("Shift-JIS", text); }

QString DecodeWithEncoding(const QByteArray& encoding, const char* bytes, int length) {
    return DecodeNamed(encoding, bytes, length);
}

QByteArray EncodeWithEncoding(const QByteArray& encoding, const QString& text) {
    Converter converter = OpenConverter(encoding);
    return converter ? Encode(converter.get(), text) : QByteArray();
}

void ReplaceControlCharacters(QString& text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'_';
}

QByteArray ToFileSystemName(const QString& text) { return Sanitized(text).toUtf8(); }

QString SanitizePathComponent(const QString& text) {
    QString result = Sanitized(text);
    Replace(result, u":/");
    return result.normalized(QString::NormalizationForm_D);
}

QString SanitizeWindowsPath(const QString& text) {
    QString result = Sanitized(text);
    ReplaceWindowsReservedCharacters(result);
    return result.normalized(QString::NormalizationForm_D);
}

QString SanitizeWindowsPathComponent(const QString& text) {
    QString result = Sanitized(text);
    ReplaceWindowsReservedCharacters(result);
    Replace(result, u":/\\");
    return result.normalized(QString::NormalizationForm_D);
}

void ReplaceWindowsReservedCharacters(QString& text) {
    Replace(text, u"*\"<>|");
    // The "?" of an extended-length prefix stays.
    const qsizetype from = text.startsWith(QStringLiteral("\\\\?\\")) ? 4 : 0;
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i] == u'?') text[i] = u'_';
}

QString ReplaceLeadingDots(const QString& path) {
    QString result = path;
    for (qsizetype i = 0; i < result.size(); ++i)
        if (result[i] == u'.' && (i == 0 || result[i - 1] == u'/')) result[i] = u'_';
    return result;
}
