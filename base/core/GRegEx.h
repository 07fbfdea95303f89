#pragma once

class GBuffer;
class GString;
template <class T>
class GArray;

// Regular expressions over the library's buffers and strings, Perl syntax on
// bytes. Patterns are compiled afresh on every call; nothing is shared, so
// any number of threads may call at once.
//
// Texts come in three kinds: a GBuffer read as a C string (up to its first
// NUL byte), a whole GBuffer (NUL bytes included), or a GString converted to
// UTF-8 (so a character outside ASCII is several bytes to the matcher).
//
// A pattern that does not compile, or a match beyond the matcher's limits,
// throws the matcher's error, a std::runtime_error; only IsValid catches it.
//
// Group functions empty the array first; on success entry 0 is the whole
// match and entry n group n, empty for a group that took no part. String
// groups come back as UTF-8 strings.
namespace GRegEx {

// C-string text and pattern; the whole text must match.
bool Match(const GBuffer& text, const GBuffer& pattern);
// As Match, but also true when the text could still be extended to a match.
bool MatchPartial(const GBuffer& text, const GBuffer& pattern);
// C-string text and pattern; some part of the text must match.
bool Search(const GBuffer& text, const GBuffer& pattern);
// Every non-empty match replaced by format (Perl format syntax); the text
// between matches is copied. All three are read as C strings.
GBuffer Replace(const GBuffer& text, const GBuffer& pattern, const GBuffer& format);

bool MatchGroups(const GString& text, const char* pattern, bool caseSensitive, GArray<GString>& groups);
bool MatchGroups(const GString& text, const char* pattern, GArray<GString>& groups);
// Groups of the first match.
bool SearchGroups(const GString& text, const char* pattern, bool caseSensitive, GArray<GString>& groups);
bool SearchGroups(const GString& text, const char* pattern, GArray<GString>& groups);
// The whole buffer, NUL bytes included.
bool SearchGroups(const GBuffer& text, const char* pattern, bool caseSensitive, GArray<GBuffer>& groups);
bool SearchGroups(const GBuffer& text, const char* pattern, GArray<GBuffer>& groups);

// True when the whole buffer compiles as a pattern.
bool IsValid(const GBuffer& pattern);

}  // namespace GRegEx
