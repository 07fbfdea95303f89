#include "base/core/GRegEx.h"

#include <array>
#include <boost/regex.hpp>
#include <iterator>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"

namespace {

std::string CStringOf(const GBuffer& buffer) { return std::string(buffer.GetCString()); }

std::string WholeOf(const GBuffer& buffer) { return std::string(buffer.GetData(), buffer.GetLength()); }

std::string UTF8Of(const GString& text) {
    GBuffer utf8;
    text.ConvertTo(utf8, GEncoding::GetUTF8());
    return WholeOf(utf8);
}

// The last few patterns of this thread, compiled: callers ask again and again
// for the same few patterns, and compiling costs far more than matching.
// A compiled regex shares its program between copies.
boost::regex Compile(const std::string& pattern, boost::regex_constants::syntax_option_type flags) {
    struct Entry {
        std::string pattern;
        boost::regex_constants::syntax_option_type flags;
        boost::regex re;
    };
    constexpr size_t kKept = 16;
    constexpr size_t kLongest = 1024;
    thread_local std::array<Entry, kKept> kept;
    thread_local size_t count = 0;
    thread_local size_t next = 0;
    for (size_t i = 0; i < count; ++i) {
        if (kept[i].flags == flags && kept[i].pattern == pattern) return kept[i].re;
    }
    boost::regex re(pattern, flags);
    if (pattern.size() > kLongest) return re;
    kept[next] = Entry{pattern, flags, re};
    next = (next + 1) % kKept;
    if (count < kKept) ++count;
    return re;
}

boost::regex Compile(const char* pattern, bool caseSensitive) {
    return Compile(std::string(pattern ? pattern : ""),
                   caseSensitive ? boost::regex_constants::normal : boost::regex_constants::icase);
}

boost::regex Compile(const std::string& pattern) { return Compile(pattern, boost::regex_constants::normal); }

void CollectGroups(const boost::smatch& m, GArray<GString>& groups) {
    for (size_t i = 0; i < m.size(); ++i) {
        std::string s = m[i].matched ? m[i].str() : std::string();
        // Kept as UTF-8, not converted.
        groups.InsertAt(groups.GetCount(),
                        GString(s.data(), static_cast<int>(s.size()), GEncoding::GetUTF8(), true));
    }
}

void CollectGroups(const boost::smatch& m, GArray<GBuffer>& groups) {
    for (size_t i = 0; i < m.size(); ++i) {
        std::string s = m[i].matched ? m[i].str() : std::string();
        groups.InsertAt(groups.GetCount(), GBuffer(s.data(), static_cast<int>(s.size())));
    }
}

template <class T>
bool RunGroups(const std::string& text, const char* pattern, bool caseSensitive, bool whole,
               GArray<T>& groups) {
    groups.SetSize(0);
    boost::regex re = Compile(pattern, caseSensitive);
    boost::smatch m;
    bool found = whole ? boost::regex_match(text, m, re) : boost::regex_search(text, m, re);
    if (found) CollectGroups(m, groups);
    return found;
}

}  // namespace

namespace GRegEx {

bool Match(const GBuffer& text, const GBuffer& pattern) {
    std::string s = CStringOf(text);
    boost::regex re = Compile(CStringOf(pattern));
    boost::smatch m;
    return boost::regex_match(s, m, re);
}

bool MatchPartial(const GBuffer& text, const GBuffer& pattern) {
    std::string s = CStringOf(text);
    boost::regex re = Compile(CStringOf(pattern));
    boost::smatch m;
    return boost::regex_match(s, m, re, boost::match_partial);
}

bool Search(const GBuffer& text, const GBuffer& pattern) {
    std::string s = CStringOf(text);
    boost::regex re = Compile(CStringOf(pattern));
    boost::smatch m;
    return boost::regex_search(s, m, re);
}

GBuffer Replace(const GBuffer& text, const GBuffer& pattern, const GBuffer& format) {
    std::string s = CStringOf(text);
    std::string f = CStringOf(format);
    boost::regex re = Compile(CStringOf(pattern));
    std::string out;
    boost::regex_replace(std::back_inserter(out), s.begin(), s.end(), re, f, boost::match_not_null);
    return GBuffer(out.data(), static_cast<int>(out.size()));
}

bool MatchGroups(const GString& text, const char* pattern, bool caseSensitive, GArray<GString>& groups) {
    return RunGroups(UTF8Of(text), pattern, caseSensitive, true, groups);
}

bool MatchGroups(const GString& text, const char* pattern, GArray<GString>& groups) {
    return MatchGroups(text, pattern, true, groups);
}

bool SearchGroups(const GString& text, const char* pattern, bool caseSensitive, GArray<GString>& groups) {
    return RunGroups(UTF8Of(text), pattern, caseSensitive, false, groups);
}

bool SearchGroups(const GString& text, const char* pattern, GArray<GString>& groups) {
    return SearchGroups(text, pattern, true, groups);
}

bool SearchGroups(const GBuffer& text, const char* pattern, bool caseSensitive, GArray<GBuffer>& groups) {
    return RunGroups(WholeOf(text), pattern, caseSensitive, false, groups);
}

bool SearchGroups(const GBuffer& text, const char* pattern, GArray<GBuffer>& groups) {
    return SearchGroups(text, pattern, true, groups);
}

bool IsValid(const GBuffer& pattern) {
    try {
        Compile(WholeOf(pattern));
        return true;
    } catch (const boost::regex_error&) {
        return false;
    }
}

}  // namespace GRegEx
