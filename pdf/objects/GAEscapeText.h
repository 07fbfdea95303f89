#pragma once

class GBuffer;

// Name bytes as PDF syntax writes them. out is emptied and receives in with
// every byte outside "!" to "~" written as "#" and two lower-case hex digits,
// and the white-space and delimiter bytes (tab, LF, FF, CR, space, # % ( ) /
// < > [ ] { }) as "#" and two upper-case digits.
void GAEscapeText(const GBuffer& in, GBuffer& out);
// Appends the bytes in names: "#" and two hex digits (either case) become
// that byte; any other "#" is kept as it stands, except that a "#" where a
// digit should be starts an escape of its own.
void GAUnescapeText(const GBuffer& in, GBuffer& out);
// Appends the escaped bytes of in to out, as GAEscapeText writes them.
void GAAppendEscapedName(const GBuffer& in, GBuffer& out);
