#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GEncodingRef.h"

class GEncoding;
template <class T>
class GArray;
struct GStringPair;  // GStringUtils.h

// The engine's text value: bytes together with the encoding they are read in.
//
// Text is not decoded up front. It stays as bytes and is converted only where
// an operation needs a common form, UTF-16 units in host byte order (the form
// of GEncoding::GetUnicode). Comparison, hashing, formatting, case mapping,
// searching and editing work on that form and count in 16-bit units.
// Operations that need UTF-16 convert the string itself once and leave it so:
// even the searches change the representation (not the text) of the string
// they run on, which is why they are not const.
//
// Constructors and setters that take an encoding also take keep: clear, the
// text is converted to UTF-16 at once; set, it stays in the given encoding
// (UTF-16 text kept so is composed to NFC). Strings from char text and
// numbers are ASCII and never converted.
//
// A null encoding reads as empty text in every conversion. Each string that
// holds an encoding holds one (atomically counted) reference on it.
//
// A GString belongs to one thread at a time. It is bitwise relocatable.
class GString {
public:
    // The process-wide empty string (no bytes, null encoding), the default
    // for optional text arguments.
    static const GString kEmpty;

    constexpr GString() : text(), encoding(nullptr) {}

    // The encoding of these must not be null.
    GString(const GBuffer& text, GEncoding* encoding, bool keep);
    // Copies length bytes.
    GString(const void* bytes, int length, GEncoding* encoding, bool keep);
    // The byte length is the encoding's TextLength, so UTF-16 text ends at a
    // zero unit; null gives empty text.
    GString(const char* text, GEncoding* encoding, bool keep);
    // Zero-terminated UTF-16 units; encoding UTF-16.
    GString(const unsigned short* text, bool keep);

    // ASCII, unconverted: the bytes of a C string (without its terminator;
    // null gives empty text), or of a buffer (copy rule, or taken over).
    GString(const char* text);
    explicit GString(const GBuffer& text);
    explicit GString(GBuffer&& text);

    // Numbers as ASCII text: "%d", "%u", "%lld", "%llu".
    explicit GString(int value);
    explicit GString(unsigned value);
    explicit GString(long long value);
    explicit GString(unsigned long long value);
    // GBuffer::Format of one double.
    GString(const GBuffer& format, double value);
    // GBuffer::SetFixed.
    GString(int decimals, double value);

    GString(const GString& other);
    // Takes text and encoding; other is left empty with a null encoding.
    GString(GString&& other) noexcept;
    ~GString();

    GString& operator=(const GString& other);
    // Exchanges the texts; the encoding reference moves here and other's
    // encoding becomes null.
    GString& operator=(GString&& other) noexcept;

    // As the matching constructors.
    void Assign(const char* text, GEncoding* encoding, bool keep);
    void Assign(const GBuffer& text, GEncoding* encoding, bool keep);
    void Assign(const void* bytes, int length, GEncoding* encoding, bool keep);

    // UTF-8 text converted to UTF-16 at once (keep clear). Needs the base
    // library started (the UTF-8 and UTF-16 slots filled).
    static GString FromUTF8(const char* text);
    static GString FromUTF8(const void* bytes, int length);

    // Number setters: the encoding becomes ASCII, the text the number.
    void SetInteger(int value);
    void SetInteger(int value, int minDigits);
    void SetUnsigned(unsigned value);
    void SetNumber(double value);
    void SetFixed(int decimals, double value);
    void SetFormatted(const GBuffer& format, double value);

    // Length 0 and a null encoding.
    void Clear();
    // No bytes, whatever the encoding.
    bool IsEmpty() const { return text.GetLength() == 0; }

    // The text itself, for callers that read or fill it directly, and the
    // encoding it is read in.
    GBuffer& GetBuffer() { return text; }
    const GBuffer& GetBuffer() const { return text; }
    GEncoding* GetEncodingRef() const { return encoding.Get(); }
    // The encoding's name, or "nullptr" for a null encoding.
    const GBuffer& GetEncodingName() const;

    // The text in target into out; the status bits of GEncoding (exactly 1
    // is a faithful conversion). Conversions into UTF-16 are composed to NFC.
    int32_t ConvertTo(GBuffer& out, GEncoding* target) const;
    // The same conversion, status dropped.
    GBuffer ToBuffer(GEncoding* target) const;
    // Converts this string to UTF-16 in place (a null encoding becomes UTF-16
    // with empty text).
    void ToUnicode();

    // Replaces %1 to %9 by the numbered argument and each %s by the next
    // argument in turn; placeholders without an argument stay, and inserted
    // text is not scanned again. The result is UTF-16 composed to NFC.
    GString& Format(const GArray<const GString*>& args);
    GString& Format(const GString& arg1);
    GString& Format(const GString& arg1, const GString& arg2);
    GString& Format(const GString& arg1, const GString& arg2, const GString& arg3);
    // Arguments up to a null pointer; a null first means none.
    GString& Format(const GString* first, ...);
    // Places where '%' is followed by '1' to '9' or 's'.
    int CountPlaceholders() const;

    // Simple per-unit case mapping of the UTF-16 form; no length change.
    void ToLower();
    void ToUpper();

    // Equal bytes in one encoding are equal; otherwise the NFC UTF-16 forms
    // compare, so canonically equivalent texts are equal however they were
    // built (different ASCII bytes, and texts without an encoding, compare
    // as bytes).
    bool operator==(const GString& other) const;
    bool operator!=(const GString& other) const { return !(*this == other); }
    // Byte-wise order of the host-order NFC UTF-16 bytes (low byte of each
    // unit first), a proper prefix first; not code-unit order.
    bool operator<(const GString& other) const;
    bool operator>(const GString& other) const;
    bool operator<=(const GString& other) const { return !(*this > other); }
    bool operator>=(const GString& other) const { return !(*this < other); }
    // operator< of lower-cased copies.
    bool LessNoCase(const GString& other) const;
    // This text against pattern. With ignoreCase both are lower-cased
    // first. With regex the pattern is a regular expression over the UTF-8
    // forms, searched anywhere with contains and matched against the whole
    // text without; an invalid expression matches nothing. Otherwise contains
    // asks for the pattern anywhere, else for equal texts. negate inverts the
    // answer at the end.
    bool Matches(const GString& pattern, bool ignoreCase, bool contains, bool negate, bool regex) const;

    // MurmurHash2 of the NFC UTF-16 form, so that equal texts hash alike.
    uint32_t Hash() const;

    // Numbers read from the ASCII conversion by the GBuffer readers; 0 for
    // text that is not a number.
    int32_t ToLong() const;
    int64_t ToInteger() const;
    int32_t ToInt32() const;
    double ToDouble() const;

    // Searches and edits in UTF-16 units; each converts this string to
    // UTF-16 first. -1 when nothing is found.
    int Find(const GString& needle, int start = 0);
    int FindChar(uint16_t unit, int start = 0);
    // Last occurrence at an index <= limit.
    int ReverseFindChar(uint16_t unit, int limit);
    int FindAnyOf(const uint16_t* units, int n, int start = 0);
    int FindFirstNotChar(uint16_t unit, int start = 0);
    int FindFirstNotOf(const uint16_t* units, int n, int start = 0);

    // count units at pos; -1, or a count past the end, means to the end; a
    // pos beyond the end gives empty text.
    GString Mid(int pos, int count = -1);
    void MidInto(GString& out, int pos, int count = -1);
    void Remove(int pos, int count);
    void Insert(int pos, const GString& other);
    // Nothing happens when pos is beyond the end.
    void InsertChar(int pos, uint16_t unit);
    // Replaces every occurrence of find at or behind start; find and
    // replacement are converted to UTF-16 too. False when find is empty or
    // absent.
    bool ReplaceAll(int start, GString& find, GString& replacement);
    bool ReplaceChar(int start, uint16_t from, uint16_t to);

    GString& operator+=(const GString& other);

    // ---- String utilities (defined in GStringUtils.cpp; see GStringUtils.h) ----
    // They work on the UTF-16 form and count in units; the texts they build
    // are UTF-16 kept as built (composed to NFC).
    // Splits at every occurrence of the whole separator text; an empty
    // separator gives the text as one piece.
    static void Split(const GString& text, const GString& separator, GArray<GString>& out, bool keepEmpty);
    static void Join(const GArray<GString>& parts, const GString& separator, GString& out);
    static GString& TrimLeft(GString& s);
    static GString& TrimRight(GString& s);
    // Pairs with an empty find text are skipped.
    static void ReplacePairs(GString& text, const GArray<GStringPair>& pairs);
    // Decodes bytes of an undeclared encoding (byte-order marks, then the
    // candidates, or the default list when empty); false and out cleared when
    // none fits.
    static bool FromTextBytes(const GBuffer& bytes, GString& out, const GArray<GEncoding*>& candidates);
    static bool FromTextBytes(const GBuffer& bytes, GString& out);
    // The bytes of text in the first candidate that holds it without loss.
    static bool FindEncoding(const GString& text, GBuffer& out, const GArray<GEncoding*>& candidates);
    static bool FindEncoding(const GString& text, GBuffer& out);
    static void Escape(GString& s);
    static void Quote(GString& s);
    static void Unescape(GString& s);
    static void ReplaceLineEnds(GString& s);
    static GString EncipherToHex(const GString& text);
    static GString DecipherFromHex(const GString& hex);
    static bool EqualsNoCase(const GString& a, const GString& b);
    // -1, 0 or 1 in the order of the current collation.
    static int CompareLocalized(const GString& a, const GString& b, bool caseSensitive);
    static bool Match(const GString& pattern, const GString& text, bool ignoreCase, bool contains,
                      bool negate, bool regex);
    static bool NaturalLess(const GString& a, const GString& b);
    static void IncrementCopySuffix(GString& name, unsigned maxLength);
    static bool LooksLikeEmail(GString& text);
    // ---- end of string utilities ----

private:
    void ApplyEncoding(bool keep);
    void SetEncoding(GEncoding* newEncoding);
    void SetASCII();

    GBuffer text;
    GRef<GEncoding> encoding;
};

GString operator+(const GString& left, const GString& right);
