#pragma once

#include <cstdint>

class GAObject;
class GBuffer;

// Writes PDF objects as syntax, appending to a caller's buffer (never
// clearing it). Every PDF object the engine saves or prints goes through
// here, so strings escape and numbers format alike everywhere; the caller
// picks only the layout:
// - kFile, as the save and the file-backed objects store them: each token
//   after a separator of its own (" 5", " /N", " (s)", " 3 0 R") and a line
//   end before each bracket of a container ("\r[", "\r]", "\r<<", "\r>>").
// - kInline, for objects printed into content: "[ " and "<< " open, "/Key "
//   names an entry, and every value but a hex string ends with a line feed.
//
// The text of each kind, in both layouts:
// - numbers read back as the same double: an integral value in the 64-bit
//   range as an integer, others as the shortest fixed-point text that does
//   (never an exponent), NaN and infinities as 0;
// - names as "/" and the bytes of GAAppendEscapedName (#xx for delimiters,
//   white space and bytes outside "!" to "~");
// - literal strings with CR written as \r and both parentheses and the
//   backslash escaped, every other byte as it is; hex strings in lower-case
//   digits.
class GAObjectWriter {
public:
    enum class Layout : uint8_t { kFile, kInline };

    explicit GAObjectWriter(GBuffer& out, Layout layout = Layout::kFile) : out(&out), layout(layout) {}

    void Null();
    void Bool(bool value);
    void Number(double value);
    void Name(const GBuffer& bytes);
    void String(const GBuffer& bytes, bool hex);
    // "number generation R".
    void Reference(uint32_t number, uint32_t generation);
    void BeginArray();
    void EndArray();
    void BeginDict();
    // The key of the entry whose value is written next.
    void Key(const GBuffer& name);
    void EndDict();
    // A boolean, number, name or string; anything else (an empty handle, a
    // null, a container) as null.
    void Scalar(const GAObject& value);

    // The number's text alone.
    static void AppendNumber(GBuffer& out, double value);
    // The same text in text; its length.
    static constexpr int kNumberTextSize = 400;
    static int FormatNumber(char (&text)[kNumberTextSize], double value);
    // The string's token alone, with its delimiters: "(...)" or "<...>".
    static void AppendString(GBuffer& out, const GBuffer& bytes, bool hex);

private:
    GBuffer* out;
    Layout layout;
};
