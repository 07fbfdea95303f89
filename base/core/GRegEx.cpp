#include "base/core/GRegEx.h"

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

boost::regex Compile(const char* pattern, bool caseSensitive) {
    return boost::regex(pattern ? pattern : "",
                        caseSensitive ? boost::regex_constants::normal : boost::regex_constants::icase);
}

boost::regex Compile(const std::string& pattern) { return boost::regex(pattern); }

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
