#include "base/core/GXmpToolkit.h"

#include <exempi/xmperrors.h>

#include <cstdio>
#include <ctime>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace {

const char* Text(const std::string& text) { return text.c_str(); }

// Throws the last error when the toolkit's false came with one; answers
// false (absent) otherwise.
bool Found(bool ok) {
    if (!ok && xmp_get_error() != 0) GXmpThrowLastError();
    return ok;
}

void Check(bool ok) {
    if (!ok) GXmpThrowLastError();
}

// The toolkit refuses an empty value for an ordered, alternative or
// alternative-text array unless every bit that the form implies is set too.
uint32_t WithImpliedBits(uint32_t options) {
    if (options & XMP_PROP_ARRAY_IS_ALTTEXT) options |= XMP_PROP_ARRAY_IS_ALT;
    if (options & XMP_PROP_ARRAY_IS_ALT) options |= XMP_PROP_ARRAY_IS_ORDERED;
    if (options & XMP_PROP_ARRAY_IS_ORDERED) options |= XMP_PROP_VALUE_IS_ARRAY;
    return options;
}

// The bits that give a node its form: struct, array and the array kinds.
constexpr uint32_t kFormBits = XMP_PROP_VALUE_IS_STRUCT | XMP_PROP_VALUE_IS_ARRAY |
                               XMP_PROP_ARRAY_IS_ORDERED | XMP_PROP_ARRAY_IS_ALT | XMP_PROP_ARRAY_IS_ALTTEXT;

bool IsWritableURI(const std::string& uri) {
    for (unsigned char c : uri)
        if (c < 0x20 || c == '"' || c == '&' || c == '<' || c == '>') return false;
    return true;
}

// Whether every namespace declaration of packet bytes reads as a writable
// URI on its face: each "xmlns" is an attribute name followed by a quoted
// value without a reference, a quote, an angle bracket or a control
// character. Every namespace of the parsed nodes comes from such a
// declaration or from the toolkit's own, so a yes spares the walk over the
// nodes; anything else (a wide encoding, a DTD, "xmlns" in text) answers no
// and leaves the question to the walk.
bool DeclaresOnlyWritableNamespaces(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos || bytes.find("<!DOCTYPE") != std::string_view::npos)
        return false;
    static constexpr std::string_view kName = "xmlns";
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (size_t at = bytes.find(kName); at != std::string_view::npos; at = bytes.find(kName, at)) {
        size_t i = at + kName.size();
        if (i < bytes.size() && bytes[i] == ':')
            while (++i < bytes.size() && !isSpace(bytes[i]) && bytes[i] != '=' && bytes[i] != '>') {
            }
        while (i < bytes.size() && isSpace(bytes[i])) ++i;
        if (i >= bytes.size() || bytes[i] != '=') return false;
        ++i;
        while (i < bytes.size() && isSpace(bytes[i])) ++i;
        if (i >= bytes.size() || (bytes[i] != '"' && bytes[i] != '\'')) return false;
        const size_t end = bytes.find(bytes[i], i + 1);
        if (end == std::string_view::npos) return false;
        for (size_t k = i + 1; k < end; ++k) {
            const auto c = static_cast<unsigned char>(bytes[k]);
            if (c < 0x20 || c == '"' || c == '\'' || c == '&' || c == '<' || c == '>') return false;
        }
        at = end + 1;
    }
    return true;
}

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Proleptic Gregorian calendar, day 0 = 1970-01-01.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

// Seconds since 1970 of the date's wall-clock fields, its zone ignored.
int64_t WallSeconds(const XmpDateTime& date) {
    return DaysFromCivil(date.year, date.month, date.day) * 86400 + int64_t(date.hour) * 3600 +
           int64_t(date.minute) * 60 + date.second;
}

void SetWallSeconds(XmpDateTime& date, int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilFromDays(days, date.year, date.month, date.day);
    date.hour = static_cast<int32_t>(rest / 3600);
    date.minute = static_cast<int32_t>(rest / 60 % 60);
    date.second = static_cast<int32_t>(rest % 60);
}

int32_t Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

GXmpError::GXmpError(int id) : id(id), text("XMP toolkit error " + std::to_string(id)) {}

int GXmpLastErrorID() noexcept { return -xmp_get_error(); }

void GXmpThrowLastError() { throw GXmpError(GXmpLastErrorID()); }

GXmpString::GXmpString() : text(xmp_string_new()) {
    if (text == nullptr) throw std::bad_alloc();
}

GXmpString::~GXmpString() {
    if (text != nullptr) xmp_string_free(text);
}

GXmpString::GXmpString(GXmpString&& other) noexcept : text(std::exchange(other.text, nullptr)) {}

GXmpString& GXmpString::operator=(GXmpString&& other) noexcept {
    std::swap(text, other.text);
    return *this;
}

std::string GXmpString::Str() const {
    if (text == nullptr) return {};
    return std::string(xmp_string_cstr(text), xmp_string_len(text));
}

GXmpMeta::GXmpMeta() : meta(xmp_new_empty()) {
    if (meta == nullptr) GXmpThrowLastError();
}

GXmpMeta::~GXmpMeta() {
    if (meta != nullptr) xmp_free(meta);
}

GXmpMeta::GXmpMeta(GXmpMeta&& other) noexcept : meta(std::exchange(other.meta, nullptr)) {}

GXmpMeta& GXmpMeta::operator=(GXmpMeta&& other) noexcept {
    std::swap(meta, other.meta);
    return *this;
}

GXmpMeta GXmpMeta::Parse(std::string_view packet) {
    // xmp_new, not xmp_parse: the latter requires an x:xmpmeta element and
    // answers an empty object for a bare rdf:RDF packet.
    XmpPtr parsed = xmp_new(packet.data(), packet.size());
    if (parsed == nullptr) GXmpThrowLastError();
    return GXmpMeta(parsed);
}

GXmpMeta GXmpMeta::ParseWritable(std::string_view packet) {
    if (GXmpNesting(packet) > kGXmpMaxNesting) throw GXmpError(-XMPErr_BadXML);
    GXmpMeta parsed = Parse(packet);
    if (!DeclaresOnlyWritableNamespaces(packet) && !GXmpHasWritableNamespaces(parsed))
        throw GXmpError(-XMPErr_BadXML);
    return parsed;
}

GXmpMeta GXmpMeta::Share() const {
    if (meta == nullptr) throw GXmpError(-XMPErr_BadObject);
    XmpPtr shared = xmp_copy(meta);
    if (shared == nullptr) GXmpThrowLastError();
    return GXmpMeta(shared);
}

GXmpMeta GXmpMeta::Clone() const {
    // Every property is kept by a serialisation without the packet wrapper.
    return Parse(Serialize(XMP_SERIAL_OMITPACKETWRAPPER));
}

XmpPtr GXmpMeta::Release() noexcept { return std::exchange(meta, nullptr); }

std::string GXmpMeta::Serialize(uint32_t options, uint32_t padding, const char* newline, const char* indent,
                                int32_t baseIndent) const {
    GXmpString out;
    Check(xmp_serialize_and_format(meta, out.Get(), options, padding, newline, indent, baseIndent));
    return out.Str();
}

bool GXmpMeta::GetProperty(const std::string& ns, const std::string& path, std::string* value,
                           uint32_t* options) const {
    GXmpString out;
    uint32_t bits = 0;
    if (!Found(xmp_get_property(meta, Text(ns), Text(path), out.Get(), &bits))) return false;
    if (value) *value = out.Str();
    if (options) *options = bits;
    return true;
}

bool GXmpMeta::GetPropertyDate(const std::string& ns, const std::string& path, XmpDateTime* value,
                               uint32_t* options) const {
    XmpDateTime date{};
    uint32_t bits = 0;
    if (!Found(xmp_get_property_date(meta, Text(ns), Text(path), &date, &bits))) return false;
    if (value) *value = date;
    if (options) *options = bits;
    return true;
}

bool GXmpMeta::GetArrayItem(const std::string& ns, const std::string& path, int32_t index, std::string* value,
                            uint32_t* options) const {
    GXmpString out;
    uint32_t bits = 0;
    if (!Found(xmp_get_array_item(meta, Text(ns), Text(path), index, out.Get(), &bits))) return false;
    if (value) *value = out.Str();
    if (options) *options = bits;
    return true;
}

bool GXmpMeta::GetLocalizedText(const std::string& ns, const std::string& path,
                                const std::string& genericLang, const std::string& specificLang,
                                std::string* actualLang, std::string* value, uint32_t* options) const {
    GXmpString lang, out;
    uint32_t bits = 0;
    if (!Found(xmp_get_localized_text(meta, Text(ns), Text(path), Text(genericLang), Text(specificLang),
                                      lang.Get(), out.Get(), &bits)))
        return false;
    if (actualLang) *actualLang = lang.Str();
    if (value) *value = out.Str();
    if (options) *options = bits;
    return true;
}

bool GXmpMeta::HasProperty(const std::string& ns, const std::string& path) const {
    return Found(xmp_has_property(meta, Text(ns), Text(path)));
}

int32_t GXmpMeta::CountArrayItems(const std::string& ns, const std::string& path) const {
    uint32_t bits = 0;
    if (!GetProperty(ns, path, nullptr, &bits) || !(bits & XMP_PROP_VALUE_IS_ARRAY)) return 0;
    // Items are looked up by index: the count is found by doubling and
    // halving, a few lookups for any size.
    auto has = [&](int64_t index) { return HasProperty(ns, path + "[" + std::to_string(index) + "]"); };
    if (!has(1)) return 0;
    int64_t low = 1;
    int64_t high = 2;
    while (high <= INT32_MAX && has(high)) {
        low = high;
        high *= 2;
    }
    // Item low exists, item high does not.
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        if (has(middle)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return static_cast<int32_t>(low);
}

void GXmpMeta::SetProperty(const std::string& ns, const std::string& path, const std::string& value,
                           uint32_t options) {
    // A null value would be read by the toolkit for struct and array nodes.
    Check(xmp_set_property(meta, Text(ns), Text(path), Text(value), WithImpliedBits(options)));
}

void GXmpMeta::SetPropertyDate(const std::string& ns, const std::string& path, const XmpDateTime& value,
                               uint32_t options) {
    Check(xmp_set_property_date(meta, Text(ns), Text(path), &value, options));
}

void GXmpMeta::SetLocalizedText(const std::string& ns, const std::string& path,
                                const std::string& genericLang, const std::string& specificLang,
                                const std::string& value, uint32_t options) {
    Check(xmp_set_localized_text(meta, Text(ns), Text(path), Text(genericLang), Text(specificLang),
                                 Text(value), options));
}

void GXmpMeta::AppendArrayItem(const std::string& ns, const std::string& path, uint32_t arrayOptions,
                               const std::string& value, uint32_t itemOptions) {
    // A struct or array item is handed no value at all: the toolkit refuses
    // an empty one for them (bad options), and this call, unlike setting a
    // property, does not take "" for none.
    const uint32_t item = WithImpliedBits(itemOptions);
    const bool composite = (item & kFormBits) != 0 && value.empty();
    Check(xmp_append_array_item(meta, Text(ns), Text(path), WithImpliedBits(arrayOptions),
                                composite ? nullptr : Text(value), item));
}

void GXmpMeta::DeleteProperty(const std::string& ns, const std::string& path) {
    Check(xmp_delete_property(meta, Text(ns), Text(path)));
}

bool GXmpMeta::GetPropertyInt32(const std::string& ns, const std::string& path, int32_t* value,
                                uint32_t* options) const {
    int32_t number = 0;
    uint32_t bits = 0;
    if (!Found(xmp_get_property_int32(meta, Text(ns), Text(path), &number, &bits))) return false;
    if (value) *value = number;
    if (options) *options = bits;
    return true;
}

bool GXmpMeta::GetPropertyInt64(const std::string& ns, const std::string& path, int64_t* value,
                                uint32_t* options) const {
    int64_t number = 0;
    uint32_t bits = 0;
    if (!Found(xmp_get_property_int64(meta, Text(ns), Text(path), &number, &bits))) return false;
    if (value) *value = number;
    if (options) *options = bits;
    return true;
}

void GXmpMeta::SetPropertyInt32(const std::string& ns, const std::string& path, int32_t value,
                                uint32_t options) {
    Check(xmp_set_property_int32(meta, Text(ns), Text(path), value, options));
}

void GXmpMeta::SetPropertyInt64(const std::string& ns, const std::string& path, int64_t value,
                                uint32_t options) {
    Check(xmp_set_property_int64(meta, Text(ns), Text(path), value, options));
}

void GXmpMeta::SetArrayItem(const std::string& ns, const std::string& path, int32_t index,
                            const std::string& value, uint32_t options) {
    // The toolkit takes no struct or array item here (it is handed a value,
    // never null): the item is made plain and given its form afterwards.
    const uint32_t form = options & kFormBits;
    const uint32_t placement = options & (XMP_PROP_ARRAY_INSERT_BEFORE | XMP_PROP_ARRAY_INSERT_AFTER);
    int32_t at = index;
    // Before the item after the last one: an append (looked up by index, not
    // by counting the items).
    if ((placement & XMP_PROP_ARRAY_INSERT_BEFORE) && index >= 1 &&
        !HasProperty(ns, GXmpComposeArrayItemPath(ns, path, index)) &&
        (index == 1 || HasProperty(ns, GXmpComposeArrayItemPath(ns, path, index - 1)))) {
        Check(xmp_append_array_item(meta, Text(ns), Text(path), 0, Text(form ? std::string() : value), 0));
    } else {
        Check(xmp_set_array_item(meta, Text(ns), Text(path), index, Text(form ? std::string() : value),
                                 placement));
        if (placement & XMP_PROP_ARRAY_INSERT_AFTER) ++at;
    }
    if (form) SetProperty(ns, GXmpComposeArrayItemPath(ns, path, at), std::string(), form);
}

void GXmpMeta::DeleteArrayItem(const std::string& ns, const std::string& path, int32_t index) {
    DeleteProperty(ns, GXmpComposeArrayItemPath(ns, path, index));
}

GXmpIterator::GXmpIterator(const GXmpMeta& meta, const std::string& ns, const std::string& path,
                           uint32_t options)
    : iterator(xmp_iterator_new(meta.Get(), ns.empty() ? nullptr : Text(ns),
                                path.empty() ? nullptr : Text(path), static_cast<XmpIterOptions>(options))) {
    if (iterator == nullptr) GXmpThrowLastError();
}

GXmpIterator::~GXmpIterator() { xmp_iterator_free(iterator); }

bool GXmpIterator::Next(std::string* ns, std::string* path, std::string* value, uint32_t* options) {
    GXmpString nodeNs, nodePath, nodeValue;
    uint32_t bits = 0;
    if (!Found(xmp_iterator_next(iterator, nodeNs.Get(), nodePath.Get(), nodeValue.Get(), &bits)))
        return false;
    if (ns) *ns = nodeNs.Str();
    if (path) *path = nodePath.Str();
    if (value) *value = nodeValue.Str();
    if (options) *options = bits;
    return true;
}

void GXmpIterator::Skip(XmpIterSkipOptions options) { Check(xmp_iterator_skip(iterator, options)); }

GXmpFile::GXmpFile() : file(xmp_files_new()) {
    if (file == nullptr) GXmpThrowLastError();
}

GXmpFile::~GXmpFile() {
    if (file != nullptr) xmp_files_free(file);
}

GXmpFile::GXmpFile(GXmpFile&& other) noexcept : file(std::exchange(other.file, nullptr)) {}

GXmpFile& GXmpFile::operator=(GXmpFile&& other) noexcept {
    std::swap(file, other.file);
    return *this;
}

std::string GXmpComposeStructFieldPath(const std::string& schemaNs, const std::string& structPath,
                                       const std::string& fieldNs, const std::string& fieldName) {
    std::string prefix;
    if (!GXmpNamespacePrefix(fieldNs, &prefix)) throw GXmpError(-XMPErr_BadSchema);
    if (fieldName.empty() || structPath.empty()) throw GXmpError(-XMPErr_BadXPath);
    std::string path;
    path.reserve(structPath.size() + 1 + prefix.size() + fieldName.size());
    path.append(structPath).append(1, '/').append(prefix).append(fieldName);
    return path;
}

std::string GXmpComposeArrayItemPath(const std::string& schemaNs, const std::string& arrayPath,
                                     int32_t index) {
    if (arrayPath.empty()) throw GXmpError(-XMPErr_BadXPath);
    if (index == kGXmpLastItem) return arrayPath + "[last()]";
    if (index < 1) throw GXmpError(-XMPErr_BadIndex);
    return arrayPath + "[" + std::to_string(index) + "]";
}

void GXmpDuplicateSubtree(const GXmpMeta& source, GXmpMeta& dest, const std::string& sourceNs,
                          const std::string& sourcePath, const std::string& destNs,
                          const std::string& destPath) {
    uint32_t rootOptions = 0;
    std::string rootValue;
    if (!source.GetProperty(sourceNs, sourcePath, &rootValue, &rootOptions))
        throw GXmpError(-XMPErr_BadXPath);
    // The nodes are gathered first: the source may be the destination.
    struct Node {
        std::string path;
        std::string value;
        uint32_t options;
    };
    std::vector<Node> nodes;
    {
        GXmpIterator walk(source, sourceNs, sourcePath, 0);
        std::string path;
        std::string value;
        uint32_t options = 0;
        while (walk.Next(nullptr, &path, &value, &options)) {
            if (path.size() < sourcePath.size() || path.compare(0, sourcePath.size(), sourcePath) != 0)
                continue;
            nodes.push_back({destPath + path.substr(sourcePath.size()), value, options});
        }
    }
    // An array item cannot be made again by its index: one that is there is
    // emptied and kept, anything else is replaced.
    const bool keepRoot = !destPath.empty() && destPath.back() == ']' && dest.HasProperty(destNs, destPath);
    if (keepRoot) {
        std::vector<std::string> children;
        {
            GXmpIterator walk(dest, destNs, destPath, XMP_ITER_JUSTCHILDREN | XMP_ITER_OMITQUALIFIERS);
            std::string path;
            while (walk.Next(nullptr, &path, nullptr, nullptr))
                if (path != destPath) children.push_back(path);
        }
        for (const std::string& child : children) dest.DeleteProperty(destNs, child);
    } else {
        dest.DeleteProperty(destNs, destPath);
    }
    for (const Node& node : nodes) {
        const uint32_t form = node.options & kFormBits;
        const size_t slash = node.path.rfind('/');
        const size_t bracket = node.path.rfind('[');
        const bool item = !node.path.empty() && node.path.back() == ']' && bracket != std::string::npos &&
                          (slash == std::string::npos || bracket > slash);
        if (item && !(keepRoot && node.path == destPath)) {
            // Items come in order: each one is the next of its array.
            const std::string array = node.path.substr(0, bracket);
            dest.AppendArrayItem(destNs, array, 0, form ? std::string() : node.value, 0);
            if (form) dest.SetProperty(destNs, array + "[last()]", std::string(), form);
            continue;
        }
        dest.SetProperty(destNs, node.path, form ? std::string() : node.value, form);
    }
}

std::string GXmpEncodeBase64(std::string_view bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += kDigits[group >> 18];
        out += kDigits[(group >> 12) & 63];
        out += kDigits[(group >> 6) & 63];
        out += kDigits[group & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kDigits[group >> 18];
        out += kDigits[(group >> 12) & 63];
        out += rest == 2 ? kDigits[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string GXmpDecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int32_t digits = 0;
    int32_t padding = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int32_t value = Base64Value(c);
        if (value < 0 || padding > 0) throw GXmpError(-XMPErr_BadParam);
        group = group << 6 | uint32_t(value);
        if (++digits == 4) {
            out += char(group >> 16);
            out += char((group >> 8) & 0xFF);
            out += char(group & 0xFF);
            group = 0;
            digits = 0;
        }
    }
    if (digits == 1 || (digits == 0 && padding > 0) || (digits > 0 && padding > 0 && digits + padding != 4))
        throw GXmpError(-XMPErr_BadParam);
    if (digits == 2) {
        out += char(group >> 4);
    } else if (digits == 3) {
        out += char(group >> 10);
        out += char((group >> 2) & 0xFF);
    }
    return out;
}

void GXmpConvertToUTCTime(XmpDateTime& date) {
    if (date.tzSign == 0) return;
    const int64_t offset = int64_t(date.tzSign) * (int64_t(date.tzHour) * 3600 + int64_t(date.tzMinute) * 60);
    SetWallSeconds(date, WallSeconds(date) - offset);
    date.tzSign = 0;
    date.tzHour = 0;
    date.tzMinute = 0;
}

void GXmpConvertToLocalTime(XmpDateTime& date) {
    GXmpConvertToUTCTime(date);
    const int64_t utc = WallSeconds(date);
    const time_t instant = static_cast<time_t>(utc);
    struct tm local {};
    if (static_cast<int64_t>(instant) != utc || localtime_r(&instant, &local) == nullptr) return;
    const int64_t offset = local.tm_gmtoff;
    SetWallSeconds(date, utc + offset);
    const int64_t magnitude = offset < 0 ? -offset : offset;
    date.tzSign = offset == 0 ? 0 : (offset < 0 ? -1 : 1);
    date.tzHour = static_cast<int32_t>(magnitude / 3600);
    date.tzMinute = static_cast<int32_t>(magnitude / 60 % 60);
}

std::string GXmpFormatDate(const XmpDateTime& date) {
    char text[96];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month,
                               date.day, date.hour, date.minute, date.second);
    std::string out(text, static_cast<size_t>(length));
    if (date.nanoSecond > 0) {
        length = std::snprintf(text, sizeof text, ".%09d", date.nanoSecond);
        std::string fraction(text, static_cast<size_t>(length));
        while (fraction.back() == '0') fraction.pop_back();
        out += fraction;
    }
    if (date.tzSign == 0) {
        out += 'Z';
    } else {
        length = std::snprintf(text, sizeof text, "%c%02d:%02d", date.tzSign < 0 ? '-' : '+', date.tzHour,
                               date.tzMinute);
        out.append(text, static_cast<size_t>(length));
    }
    return out;
}

std::string GXmpRegisterNamespace(const std::string& ns, const std::string& suggestedPrefix) {
    GXmpString registered;
    // The bool is false whenever the toolkit keeps another prefix than the
    // suggested one; only the error id tells a refusal.
    if (!xmp_register_namespace(Text(ns), Text(suggestedPrefix), registered.Get()) && xmp_get_error() != 0)
        GXmpThrowLastError();
    return registered.Str();
}

bool GXmpNamespacePrefix(const std::string& ns, std::string* prefix) {
    // This lookup does not reset the error id: only its bool counts.
    GXmpString out;
    if (!xmp_namespace_prefix(Text(ns), out.Get())) return false;
    if (prefix) *prefix = out.Str();
    return true;
}

bool GXmpPrefixNamespace(const std::string& prefix, std::string* ns) {
    GXmpString out;
    if (!xmp_prefix_namespace_uri(Text(prefix), out.Get())) return false;
    if (ns) *ns = out.Str();
    return true;
}

bool GXmpHasWritableNamespaces(const GXmpMeta& meta) {
    std::set<std::string> prefixes;
    std::set<std::string> uris;
    GXmpIterator walk(meta, "", "", 0);
    std::string ns;
    std::string path;
    while (walk.Next(&ns, &path, nullptr, nullptr)) {
        uris.insert(ns);
        // Each step of a path is the last step of a node the walk visits
        // too: the last step alone names every prefix once.
        const size_t slash = path.rfind('/');
        size_t at = slash == std::string::npos ? 0 : slash + 1;
        if (at < path.size() && path[at] == '?') ++at;
        if (at >= path.size() || path[at] == '[') continue;
        const size_t colon = path.find(':', at);
        if (colon != std::string::npos) prefixes.emplace(path, at, colon - at);
    }
    for (const std::string& prefix : prefixes) {
        std::string uri;
        if (GXmpPrefixNamespace(prefix, &uri)) uris.insert(uri);
    }
    for (const std::string& uri : uris)
        if (!IsWritableURI(uri)) return false;
    return true;
}

int GXmpNesting(std::string_view bytes) {
    int depth = 0;
    int deepest = 0;
    bool inTag = false;
    char quote = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
            continue;
        }
        if (!inTag) {
            if (c != '<' || i + 1 >= bytes.size()) continue;
            const char next = bytes[i + 1];
            if (next == '/') {
                --depth;
            } else if (next != '?' && next != '!') {
                inTag = true;
                if (++depth > deepest) deepest = depth;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            inTag = false;
            if (i > 0 && bytes[i - 1] == '/') --depth;
        }
    }
    return deepest;
}

GXmpToolkitScope::GXmpToolkitScope() {
    if (!xmp_init()) GXmpThrowLastError();
}

GXmpToolkitScope::~GXmpToolkitScope() { xmp_terminate(); }
