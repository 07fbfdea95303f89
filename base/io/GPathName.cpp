#include "base/io/GPathName.h"

#include <cstring>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/platform/PPathText.h"

const GPathName GPathName::kEmpty;

namespace {

using Parts = PPathText::Parts;

using GExceptionCode::kFilesOnDifferentVolumes;
using GExceptionCode::kURLsNotSupported;

std::string Bytes(const GString& text) { return PPathText::ToBytes(text); }

GString Text(const std::string& bytes) { return PPathText::FromBytes(bytes); }

// Byte index of the last component; -1 when the text is empty or ends
// with '/'.
long NameStart(const std::string& text) {
    if (text.empty() || text.back() == '/') return -1;
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? 0 : static_cast<long>(slash + 1);
}

std::string NameOf(const std::string& text) {
    const long k = NameStart(text);
    return k < 0 ? std::string() : text.substr(static_cast<size_t>(k));
}

// The normalised text into out; false when nothing was removed (out unset).
bool Normalized(const std::string& text, std::string& out) {
    if (text.empty()) return false;
    Parts parts = PPathText::Split(text, '/');
    bool removed = false;
    size_t i = 0;
    while (i < parts.size()) {
        if (i > 0 && parts[i] == ".." && parts[i - 1] != ".." && !parts[i - 1].empty()) {
            parts.erase(parts.begin() + static_cast<long>(i) - 1, parts.begin() + static_cast<long>(i) + 1);
            removed = true;
            --i;
        } else if (parts[i] == ".") {
            parts.erase(parts.begin() + static_cast<long>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    // Every trailing empty component goes, or a second pass would find one
    // more ('a//' would become 'a/' and only then 'a').
    while (parts.size() > 1 && parts.back().empty() && !(parts.size() == 2 && parts[0].empty())) {
        parts.pop_back();
        removed = true;
    }
    if (!removed) return false;
    // An absolute path whose names all cancelled out ('/a/..', '/.') is the
    // root; joining the lone empty component would make it the empty path.
    if (parts.size() == 1 && parts[0].empty() && text[0] == '/')
        out.assign(1, '/');
    else
        out = PPathText::Join(parts, '/');
    return true;
}

std::string Appended(const std::string& path, const std::string& relative) {
    return path.back() == '/' ? path + relative : path + "/" + relative;
}

// Components without the empty ones ('/a//b/' gives a, b).
Parts NonEmptyParts(const std::string& text) {
    Parts parts;
    for (std::string& part : PPathText::Split(text, '/')) {
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return parts;
}

std::string UTF8OfUnit(uint16_t unit) {
    std::string out;
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return out;
}

uint16_t UnitAt(const GBuffer& units, int index) {
    uint16_t u;
    std::memcpy(&u, units.GetData() + 2 * index, 2);
    return u;
}

}  // namespace

// Construction.

GPathName::GPathName(const GString& newText) { SetPath(newText); }

GPathName::GPathName(const char* cText) {
    if (!cText || !*cText) return;
    bool ascii = true;
    for (const char* p = cText; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) {
            ascii = false;
            break;
        }
    }
    SetPath(ascii ? GString(cText) : PPathText::FromBytes(cText, std::strlen(cText)));
}

GPathName::GPathName(const GPathName& folder, const GPathName& relative) {
    if (relative.IsAbsolute()) throw GSimpleException(GExceptionCode::kPathNotRelative);
    text = folder.text;
    AppendString(relative.text);
}

GPathName::GPathName(const GPathName& target, const GPathName& base, RelativeToBase) {
    if (!target.IsAbsolute() || !base.IsAbsolute()) throw GSimpleException(GExceptionCode::kPathNotAbsolute);
    // Drive prefixes: always empty here, so always on one volume.
    if (target.GetPrefixLength() != base.GetPrefixLength()) throw GSimpleException(kFilesOnDifferentVolumes);
    const Parts to = NonEmptyParts(Bytes(target.text));
    const Parts from = NonEmptyParts(Bytes(base.text));
    size_t common = 0;
    while (common < to.size() && common < from.size() && PPathText::EqualNoCase(to[common], from[common]))
        ++common;
    Parts result;
    for (size_t i = common; i < from.size(); ++i) result.push_back("..");
    for (size_t i = common; i < to.size(); ++i) result.push_back(to[i]);
    SetPath(Text(PPathText::Join(result, '/')));
}

GPathName::~GPathName() = default;

// Text and normalisation.

void GPathName::SetPathStringRaw(const GString& newText) { text = newText; }

void GPathName::SetPath(const GString& newText) {
    std::string normal;
    if (Normalized(Bytes(newText), normal))
        text = Text(normal);
    else
        SetPathStringRaw(newText);
}

GString GPathName::NormalizeString(const GString& in) const { return GPathName(in).text; }

void GPathName::PosixToNative(const GString& in, GString& out) const { out = in; }

void GPathName::NativeToPosix(const GString& in, GString& out) const { out = in; }

void GPathName::PosixToWindows(const GString& in, GString& out) const {
    std::string s = Bytes(in);
    PPathText::ReplaceChar(s, '/', '\\');
    out = Text(s);
}

void GPathName::WindowsToPosix(const GString& in, GString& out) const {
    std::string s = Bytes(in);
    if (s.compare(0, 4, "\\\\?\\") == 0) s.erase(0, s.compare(4, 4, "UNC\\") == 0 ? 7 : 4);
    PPathText::ReplaceChar(s, '\\', '/');
    out = Text(s);
}

void GPathName::PosixToHFS(const GString& in, GString& out) const {
    const std::string s = Bytes(in);
    if (s.empty()) {
        out = GString();
        return;
    }
    Parts parts;
    // Doubled separators name the same file as single ones, and the HFS form
    // has no empty component to spare for them: an empty one reads as "..".
    for (std::string& part : PPathText::Split(s, '/')) {
        if (!part.empty() || parts.empty()) parts.push_back(std::move(part));
    }
    size_t first = 0;  // the first component that is converted
    if (parts[0].empty()) {
        std::string mountFolder = "/";
        if (parts.size() >= 3 && parts[1] == "Volumes") {
            mountFolder = "/Volumes/" + parts[2];
            parts.erase(parts.begin() + 1, parts.begin() + 3);
        }
        parts[0] = Bytes(GetVolumeName(Text(mountFolder)));
        // '/Volumes/Disk' is the volume itself: 'Disk:'.
        if (parts.size() == 1) parts.push_back(std::string());
        first = 1;
    } else if (parts.size() > 1 || parts[0] == "..") {
        parts.insert(parts.begin(), std::string());
    }
    if (parts.back() == "..") parts.push_back(std::string());
    for (size_t i = first; i < parts.size(); ++i) {
        if (parts[i] == "..")
            parts[i].clear();
        else
            PPathText::ReplaceChar(parts[i], ':', '/');
    }
    out = Text(PPathText::Join(parts, ':'));
}

void GPathName::HFSToPosix(const GString& in, GString& out) const {
    const std::string s = Bytes(in);
    if (s.empty()) {
        out = GString();
        return;
    }
    Parts parts = PPathText::Split(s, ':');
    bool hasMountFolder = false;
    std::string mountFolder;
    if (parts[0].empty()) {
        parts.erase(parts.begin());
    } else if (parts.size() > 1) {
        mountFolder = Bytes(GetMountFolder(Text(parts[0])));
        hasMountFolder = true;
        parts.erase(parts.begin());
    }
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    for (std::string& part : parts) {
        if (part.empty())
            part = "..";
        else
            PPathText::ReplaceChar(part, '/', ':');
    }
    std::string result = PPathText::Join(parts, '/');
    if (hasMountFolder) {
        const bool endsWithSlash = !mountFolder.empty() && mountFolder.back() == '/';
        result = mountFolder + (endsWithSlash ? "" : "/") + result;
    }
    out = Text(result);
}

// Access and tests.

bool GPathName::HasName() const { return NameStart(Bytes(text)) >= 0; }

bool GPathName::HasParent() const {
    const long k = NameStart(Bytes(text));
    return k > 0 || (k < 0 && IsAbsolute());
}

int32_t GPathName::GetDepth() const {
    int32_t count = 0;
    GPathName path(*this);
    const size_t root = static_cast<size_t>(GetRootLength());
    std::string current = Bytes(path.text);
    while (current.size() > root) {
        GPathName parent = path.GetParent();
        std::string next = Bytes(parent.text);
        if (next == current) break;  // a raw text that no parent shortens
        path = parent;
        current = std::move(next);
        ++count;
    }
    if (Bytes(text).compare(0, 8, "/Volumes") == 0) return count < 3 ? 0 : count - 2;
    return count;
}

// Components.

GString GPathName::GetName() const {
    const std::string s = Bytes(text);
    if (NameStart(s) < 0) return GString();
    GString name;
    ToNative(Text(NameOf(s)), name);
    return name;
}

GString GPathName::GetNameWithoutExtension() const {
    const std::string name = NameOf(Bytes(text));
    const size_t dot = name.rfind('.');
    return Text(dot != std::string::npos && dot >= 1 ? name.substr(0, dot) : name);
}

GString GPathName::GetExtension() const {
    const std::string name = NameOf(Bytes(text));
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size()) return GString();
    return Text(name.substr(dot + 1));
}

bool GPathName::HasExtension() const {
    const std::string name = NameOf(Bytes(text));
    return !name.empty() && name.find('.', 1) != std::string::npos;
}

void GPathName::SetName(const GString& newName) {
    GString native;
    FromNative(newName, native);
    const std::string name = Bytes(native);
    const std::string s = Bytes(text);
    const long k = NameStart(s);
    std::string rest = s;
    if (k == 0)
        rest.clear();
    else if (k == 1)
        rest.assign(1, '/');
    else if (k > 1)
        rest = s.substr(0, static_cast<size_t>(k) - 1);
    if (rest.empty())
        SetPathStringRaw(native);
    else if (name.empty())
        SetPathStringRaw(k < 0 ? text : Text(rest));
    else
        SetPath(Text(Appended(rest, name)));
}

void GPathName::SetExtension(const GString& ext) {
    const std::string name = NameOf(Bytes(text));
    if (name.empty()) return;
    const std::string e = Bytes(ext);
    const size_t dot = name.rfind('.');
    const bool hasDot = dot != std::string::npos && dot > 0;
    std::string result;
    if (hasDot && dot + 1 == name.size())
        result = name + e;
    else if (hasDot)
        result = name.substr(0, dot) + "." + e;
    else
        result = name + "." + e;
    SetName(Text(result));
}

void GPathName::SetNameKeepExtension(const GString& newName) {
    const std::string ext = Bytes(GetExtension());
    if (ext.empty()) {
        SetName(newName);
        return;
    }
    GString native;
    FromNative(newName, native);
    SetName(Text(Bytes(native) + "." + ext));
}

GPathName GPathName::GetParent() const {
    const std::string s = Bytes(text);
    const long k = NameStart(s);
    GPathName parent;
    if (k == 1)
        parent.SetPathStringRaw(GString("/"));
    else if (k < 0)
        parent.SetPath(text);
    else if (k > 1)
        parent.SetPath(Text(s.substr(0, static_cast<size_t>(k) - 1)));
    return parent;
}

GPathName GPathName::GetRoot() const { return IsAbsolute() ? GPathName("/") : GPathName(); }

GPathName GPathName::StripRoot() const {
    const std::string s = Bytes(text);
    GPathName stripped;
    stripped.SetPath(Text(s.substr(static_cast<size_t>(GetRootLength()))));
    return stripped;
}

// Joining.

void GPathName::AppendString(const GString& relative) {
    const std::string r = Bytes(relative);
    if (r.empty()) return;
    const std::string s = Bytes(text);
    if (s.empty())
        SetPath(relative);
    else
        SetPath(Text(Appended(s, r)));
}

void GPathName::Append(const GPathName& relative) {
    if (relative.IsAbsolute()) throw GSimpleException(GExceptionCode::kPathNotRelative);
    AppendString(relative.text);
}

// Conversions.

GString GPathName::GetNativePath() const {
    GString native;
    ToNative(text, native);
    return native;
}

void GPathName::SetNativePath(const GString& native) {
    GString posix;
    FromNative(native, posix);
    SetPath(posix);
}

GBuffer GPathName::GetNativeBytes() const {
    const std::string s = Bytes(GetNativePath());
    return GBuffer(s.data(), static_cast<int>(s.size()));
}

void GPathName::SetNativeBytes(const GBuffer& bytes) {
    SetNativePath(PPathText::FromBytes(bytes.GetData(), static_cast<size_t>(bytes.GetLength())));
}

GString GPathName::GetHFSPath() const {
    GString hfs;
    PosixToHFS(text, hfs);
    return hfs;
}

void GPathName::SetHFSPath(const GString& hfs) {
    GString posix;
    HFSToPosix(hfs, posix);
    SetPath(posix);
}

GString GPathName::GetWindowsPath() const {
    GString windows;
    PosixToWindows(text, windows);
    return windows;
}

void GPathName::SetWindowsPath(const GString& windows) {
    GString posix;
    WindowsToPosix(windows, posix);
    SetPath(posix);
}

GString GPathName::GetFileSpecString() const {
    GString fileSpec;
    PosixToFileSpec(text, fileSpec);
    return fileSpec;
}

void GPathName::SetFileSpecString(const GString& fileSpec) {
    const std::string s = Bytes(fileSpec);
    if (s.compare(0, 7, "http://") == 0 || s.compare(0, 6, "ftp://") == 0)
        throw GSimpleException(kURLsNotSupported);
    GString posix;
    FileSpecToPosix(fileSpec, posix);
    SetPath(posix);
}

GString GPathName::GetURL() const {
    GPathName absolute(*this);
    if (IsRelative()) {
        absolute.SetNativePath(GetCurrentFolder());
        absolute.AppendString(text);
    }
    std::string s = Bytes(absolute.text);
    PPathText::Replace(s, " ", "%20");
    PPathText::Replace(s, "&", "&amp;");
    const bool rooted = !s.empty() && s[0] == '/';
    return Text("file://" + std::string(rooted ? "" : "/") + s);
}

void GPathName::ReplaceIllegalChars(GString& name, int32_t mask, uint16_t replacement) {
    // A lone surrogate half has no UTF-8 form.
    if (replacement >= 0xD800 && replacement <= 0xDFFF)
        throw GSimpleException(GExceptionCode::kInvalidParameter);
    const char* set;
    if (mask & 4)
        set = ":/\\*?\"<>|";
    else if (mask & 1)
        set = (mask & (2 | 8)) ? "/:" : ":";
    else
        set = "/";
    const std::string s = Bytes(name);
    const std::string with = UTF8OfUnit(replacement);
    std::string result;
    bool changed = false;
    for (char c : s) {
        if (c != '\0' && std::strchr(set, c)) {
            result += with;
            changed = true;
        } else {
            result += c;
        }
    }
    if (changed) name = Text(result);
}

// Comparison.

bool GPathName::IsInside(const GPathName& folder) const {
    const std::string p = Bytes(text);
    const std::string f = Bytes(folder.text);
    GBuffer pu, fu;
    if (PPathText::ToUnits(p, pu) && PPathText::ToUnits(f, fu)) {
        // Lower-casing maps unit to unit, so prefixes of the lower-cased
        // texts are the lower-cased prefixes.
        PPathText::LowerUnits(pu);
        PPathText::LowerUnits(fu);
        const int pn = pu.GetLength() / 2;
        const int fn = fu.GetLength() / 2;
        if (fn > 0 && fn < pn) {
            const int at = UnitAt(fu, fn - 1) == '/' ? fn - 1 : fn;
            if (UnitAt(pu, at) != '/') return false;
            return std::memcmp(pu.GetData(), fu.GetData(), static_cast<size_t>(2 * fn)) == 0;
        }
        return fn == pn && pu == fu;
    }
    // Bytes that are not UTF-8: the same rules on bytes.
    const std::string pl = PPathText::LowerASCII(p);
    const std::string fl = PPathText::LowerASCII(f);
    if (!fl.empty() && fl.size() < pl.size()) {
        const size_t at = fl.back() == '/' ? fl.size() - 1 : fl.size();
        if (pl[at] != '/') return false;
        return pl.compare(0, fl.size(), fl) == 0;
    }
    return fl.size() == pl.size() && pl == fl;
}
