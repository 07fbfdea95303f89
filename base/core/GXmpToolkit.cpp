#include "base/core/GXmpToolkit.h"

#include <exempi/xmperrors.h>

#include <new>
#include <set>
#include <utility>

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

bool IsWritableURI(const std::string& uri) {
    for (unsigned char c : uri)
        if (c < 0x20 || c == '"' || c == '&' || c == '<' || c == '>') return false;
    return true;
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
    if (!GXmpHasWritableNamespaces(parsed)) throw GXmpError(-XMPErr_BadXML);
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
    // Only the array's own items, not the qualifiers of the array or the
    // nodes below its items.
    GXmpIterator items(*this, ns, path, XMP_ITER_JUSTCHILDREN | XMP_ITER_OMITQUALIFIERS);
    int32_t count = 0;
    std::string itemPath;
    while (items.Next(nullptr, &itemPath, nullptr, nullptr)) {
        // The walk begins with the array itself.
        if (itemPath != path) ++count;
    }
    return count;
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
    Check(xmp_append_array_item(meta, Text(ns), Text(path), WithImpliedBits(arrayOptions), Text(value),
                                itemOptions));
}

void GXmpMeta::DeleteProperty(const std::string& ns, const std::string& path) {
    Check(xmp_delete_property(meta, Text(ns), Text(path)));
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
        for (size_t start = 0; start < path.size();) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            size_t at = start;
            if (at < end && path[at] == '?') ++at;
            const size_t colon = path.find(':', at);
            if (colon != std::string::npos && colon < end && path[at] != '[')
                prefixes.insert(path.substr(at, colon - at));
            start = end + 1;
        }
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
