#pragma once

#include <cstdint>

class GBuffer;
class GString;
template <class T>
class GArray;

// Small conversions on buffer content shared by the text formats, the PDF
// writer and the page labels: escapes of quoted values, line ends, the
// number syntax, escaped lists and Roman numerals. The Unicode forms work on
// 16-bit units in host order, the others on bytes; each replaces the
// buffer's content.

// TAB becomes \t, a line end (CR, LF, CR LF or LF CR) \n, '"' \" and '\' \\.
void GEscapeUnicodeText(GBuffer& buffer);
void GEscapeText(GBuffer& buffer);
// The reverse; \n becomes the platform line end, an unknown escape is kept
// with its introducer, an introducer as the last unit is copied.
void GUnescapeUnicodeText(GBuffer& buffer);
void GUnescapeText(GBuffer& buffer);
// Backslash, 0x80 and 0xA5 introduce escapes (the hex-coded string tables
// write the latter two).
bool GIsEscapeIntroducer(uint8_t byte);

// The platform line end as flags; both false until the platform starts.
void GSetLineEndFlags(bool cr, bool lf);
bool GLineEndHasCR();
bool GLineEndHasLF();
// The platform line end as ASCII text: a single CR on this platform.
GString GLineEnding();
// Every line end (CR, LF or CR LF) becomes the platform line end; with
// neither flag set line ends are removed. LF CR is two line ends.
void GConvertUnicodeLineEnds(GBuffer& buffer);
void GConvertLineEnds(GBuffer& buffer);
// CR, LF, CR LF and LF CR each become one replacement character of the
// encodings.
void GFlattenUnicodeLineEnds(GBuffer& buffer);

// Writes "%1.<decimals>f" into out (room for 7 bytes). decimals is 0 to 99;
// anything else throws GSimpleException 40017.
void GRealFormatText(int decimals, char* out);
// The whole text (read as a C string) is a number: an optional sign, then an
// integer, a decimal with digits on at least one side of the point and an
// optional exponent, or an integer with an exponent.
bool GIsNumberSyntax(const GBuffer& text);

// A list of byte strings in one text: "#|" then the parts separated by '|',
// with '#' escaping a '#' or '|' inside a part. An empty list is an empty
// text. Split reads any escape and separator from the first two bytes.
void GJoinEscaped(const GArray<GBuffer>& parts, GBuffer& out);
void GSplitEscaped(const GBuffer& text, GArray<GBuffer>& out);

// Roman numerals of the page-label styles r and R; empty for n <= 0, and no
// upper limit (4000 is mmmm).
GBuffer GRomanLowercase(int n);
GBuffer GRomanUppercase(int n);
