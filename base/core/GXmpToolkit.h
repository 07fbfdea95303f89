#pragma once

#include <exempi/xmp.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// A thin C++ face of the XMP toolkit (exempi): owning handles for its
// objects, strings, iterators and files, and one exception for its failures.
//
// The toolkit reports through a bool and a per-thread error id that it
// stores negated and without any text (it prints the text to stderr itself).
// Here a call that the toolkit refuses throws GXmpError with the id made
// positive again, the number the toolkit's error table uses (201 for bad XML,
// 102 for a bad path); a lookup that merely finds nothing answers false.

// The toolkit's error: its id and nothing more.
class GXmpError : public std::exception {
public:
    explicit GXmpError(int id);
    // Positive, as in the toolkit's error table (0: unknown).
    int GetID() const noexcept { return id; }
    // "XMP toolkit error <id>".
    const char* what() const noexcept override { return text.c_str(); }

private:
    int id;
    std::string text;
};

// The id of the toolkit's last failure on this thread, made positive; 0 when
// the last call that resets it succeeded.
int GXmpLastErrorID() noexcept;
// Throws GXmpError with the last id on this thread.
[[noreturn]] void GXmpThrowLastError();

// A toolkit string (XmpStringPtr), owned.
class GXmpString {
public:
    GXmpString();
    ~GXmpString();
    GXmpString(GXmpString&& other) noexcept;
    GXmpString& operator=(GXmpString&& other) noexcept;
    GXmpString(const GXmpString&) = delete;
    GXmpString& operator=(const GXmpString&) = delete;

    XmpStringPtr Get() const noexcept { return text; }
    // The bytes as the toolkit holds them (UTF-8).
    std::string Str() const;

private:
    XmpStringPtr text;
};

// An XMP object (XmpPtr), owned. Move-only; Share gives a second handle on
// the same object.
class GXmpMeta {
public:
    // A new empty object.
    GXmpMeta();
    // Adopts an object of the toolkit (null holds nothing).
    explicit GXmpMeta(XmpPtr adopted) noexcept : meta(adopted) {}
    ~GXmpMeta();
    GXmpMeta(GXmpMeta&& other) noexcept;
    GXmpMeta& operator=(GXmpMeta&& other) noexcept;
    GXmpMeta(const GXmpMeta&) = delete;
    GXmpMeta& operator=(const GXmpMeta&) = delete;

    // A new object holding the packet (a whole x:xmpmeta or a bare rdf:RDF).
    // Throws GXmpError when the toolkit refuses the bytes.
    static GXmpMeta Parse(std::string_view packet);
    // Parse for outside bytes: also refuses (GXmpError 201) a packet nested
    // deeper than kGXmpMaxNesting and one using a namespace that could not
    // be written back (GXmpHasWritableNamespaces).
    static GXmpMeta ParseWritable(std::string_view packet);

    // A second handle on the same object: changes through either are seen by
    // both, and the object lives until its last handle goes (xmp_copy).
    GXmpMeta Share() const;
    // An independent object with the same properties (through a serialised
    // packet).
    GXmpMeta Clone() const;

    XmpPtr Get() const noexcept { return meta; }
    explicit operator bool() const noexcept { return meta != nullptr; }
    // Gives the object up without freeing it (xmp_free frees it) and holds
    // nothing.
    XmpPtr Release() noexcept;

    // The packet as the toolkit writes it. newline, indent and baseIndent as
    // the toolkit's SerializeToBuffer takes them: "" for its defaults.
    std::string Serialize(uint32_t options = 0, uint32_t padding = 0, const char* newline = "",
                          const char* indent = "", int32_t baseIndent = 0) const;

    // Lookups: false when the property is absent; value and options may be null.
    bool GetProperty(const std::string& ns, const std::string& path, std::string* value,
                     uint32_t* options = nullptr) const;
    bool GetPropertyDate(const std::string& ns, const std::string& path, XmpDateTime* value,
                         uint32_t* options = nullptr) const;
    // Item index 1-based, as in the toolkit.
    bool GetArrayItem(const std::string& ns, const std::string& path, int32_t index, std::string* value,
                      uint32_t* options = nullptr) const;
    bool GetLocalizedText(const std::string& ns, const std::string& path, const std::string& genericLang,
                          const std::string& specificLang, std::string* actualLang, std::string* value,
                          uint32_t* options = nullptr) const;
    bool HasProperty(const std::string& ns, const std::string& path) const;
    // Items of the array at path (the toolkit has no count: found by
    // looking items up); 0 when it is absent or no array.
    int32_t CountArrayItems(const std::string& ns, const std::string& path) const;

    // Changes. A struct or array node (XMP_PROP_VALUE_IS_STRUCT or _ARRAY)
    // is made with an empty value, never null, which the toolkit reads.
    void SetProperty(const std::string& ns, const std::string& path, const std::string& value,
                     uint32_t options = 0);
    void SetPropertyDate(const std::string& ns, const std::string& path, const XmpDateTime& value,
                         uint32_t options = 0);
    void SetLocalizedText(const std::string& ns, const std::string& path, const std::string& genericLang,
                          const std::string& specificLang, const std::string& value, uint32_t options = 0);
    // A new last item; the array is made with arrayOptions when absent. A
    // struct or array item (the form bits of itemOptions) is made empty; one
    // given a value as well is error 103.
    void AppendArrayItem(const std::string& ns, const std::string& path, uint32_t arrayOptions,
                         const std::string& value, uint32_t itemOptions = 0);
    // Removing an absent property is no error.
    void DeleteProperty(const std::string& ns, const std::string& path);

    // Integers as the toolkit reads and writes them: a text that is no
    // integer is error 4, a struct or array error 102.
    bool GetPropertyInt32(const std::string& ns, const std::string& path, int32_t* value,
                          uint32_t* options = nullptr) const;
    bool GetPropertyInt64(const std::string& ns, const std::string& path, int64_t* value,
                          uint32_t* options = nullptr) const;
    void SetPropertyInt32(const std::string& ns, const std::string& path, int32_t value,
                          uint32_t options = 0);
    void SetPropertyInt64(const std::string& ns, const std::string& path, int64_t value,
                          uint32_t options = 0);
    // Sets the item at a 1-based index; with XMP_PROP_ARRAY_INSERT_BEFORE a
    // new item goes before it, where count + 1 appends. A struct or array
    // item (the value bits of options) is made empty.
    void SetArrayItem(const std::string& ns, const std::string& path, int32_t index, const std::string& value,
                      uint32_t options = 0);
    // Removes the item; an absent one is no error.
    void DeleteArrayItem(const std::string& ns, const std::string& path, int32_t index);

private:
    XmpPtr meta = nullptr;
};

// A walk over an object's nodes (XmpIteratorPtr), owned. The object must
// outlive the walk.
class GXmpIterator {
public:
    // ns and path may be empty: the whole object or the whole schema.
    GXmpIterator(const GXmpMeta& meta, const std::string& ns, const std::string& path, uint32_t options);
    ~GXmpIterator();
    GXmpIterator(const GXmpIterator&) = delete;
    GXmpIterator& operator=(const GXmpIterator&) = delete;

    // The next node; false at the end. Any out-argument may be null.
    bool Next(std::string* ns, std::string* path, std::string* value, uint32_t* options);
    // Skips the rest of the current subtree or of its siblings
    // (XMP_ITER_SKIPSUBTREE, XMP_ITER_SKIPSIBLINGS).
    void Skip(XmpIterSkipOptions options);

    XmpIteratorPtr Get() const noexcept { return iterator; }

private:
    XmpIteratorPtr iterator;
};

// A toolkit file handle (XmpFilePtr), owned; freed without saving.
class GXmpFile {
public:
    GXmpFile();
    ~GXmpFile();
    GXmpFile(GXmpFile&& other) noexcept;
    GXmpFile& operator=(GXmpFile&& other) noexcept;
    GXmpFile(const GXmpFile&) = delete;
    GXmpFile& operator=(const GXmpFile&) = delete;

    XmpFilePtr Get() const noexcept { return file; }

private:
    XmpFilePtr file;
};

// Path texts as the toolkit's own composers build them, with the prefix
// registered for each namespace: "struct/ns:field" and "array[i]", where
// kGXmpLastItem gives "array[last()]". An unregistered namespace is error 101,
// an index below 1 (other than the last item) error 104.
inline constexpr int32_t kGXmpLastItem = -1;
std::string GXmpComposeStructFieldPath(const std::string& schemaNs, const std::string& structPath,
                                       const std::string& fieldNs, const std::string& fieldName);
std::string GXmpComposeArrayItemPath(const std::string& schemaNs, const std::string& arrayPath,
                                     int32_t index);

// Copies the node at sourcePath with everything below it (qualifiers
// included) into dest at destPath, replacing what was there; the two may be
// one object when the paths do not nest. An absent source is error 102.
void GXmpDuplicateSubtree(const GXmpMeta& source, GXmpMeta& dest, const std::string& sourceNs,
                          const std::string& sourcePath, const std::string& destNs,
                          const std::string& destPath);

// Base64 (RFC 4648) with one rule for lines: the encoder writes none, the
// decoder skips white space. Other bytes, or a bad length or padding, are
// error 4.
std::string GXmpEncodeBase64(std::string_view bytes);
std::string GXmpDecodeBase64(std::string_view text);

// A date moved to UTC (a date without zone stays as it is) or to the zone of
// the process at that moment. Calendar arithmetic, never the local clock's
// mktime.
void GXmpConvertToUTCTime(XmpDateTime& date);
void GXmpConvertToLocalTime(XmpDateTime& date);
// An ISO 8601 date and time with seconds and the zone ("Z" for UTC and for
// a date without zone): the form every reader takes as a fixed instant.
std::string GXmpFormatDate(const XmpDateTime& date);

// The process-wide namespace registry. Registering keeps the namespace for
// the whole process; an already registered one keeps its prefix.
//
// The prefix under which the toolkit keeps ns, with its ":" (which may differ
// from the suggested one: "xap" gives "xmp:"). Throws GXmpError when the
// toolkit refuses the pair.
std::string GXmpRegisterNamespace(const std::string& ns, const std::string& suggestedPrefix);
// The registered prefix of ns (with ":"), false when ns is not registered.
bool GXmpNamespacePrefix(const std::string& ns, std::string* prefix);
// The namespace of a registered prefix (given with or without ":"), false
// when it is unknown.
bool GXmpPrefixNamespace(const std::string& prefix, std::string* ns);

// The toolkit reads nested elements recursively: deeper packets are not read.
inline constexpr int kGXmpMaxNesting = 512;
// The deepest element nesting of packet bytes, counted on their tags (quoted
// attribute values skipped); never below the true depth.
int GXmpNesting(std::string_view bytes);
// Whether every namespace the object's nodes use (their schemas and the
// prefixes of each step of their paths) can be written: the toolkit writes
// URIs unescaped, so one holding a quote, an ampersand, an angle bracket or
// a control character would give a packet that is no XML or reads back as
// another URI.
bool GXmpHasWritableNamespaces(const GXmpMeta& meta);

// Starts the toolkit for its lifetime (the toolkit counts starts and stops).
// Throws GXmpError when it does not start.
class GXmpToolkitScope {
public:
    GXmpToolkitScope();
    ~GXmpToolkitScope();
    GXmpToolkitScope(const GXmpToolkitScope&) = delete;
    GXmpToolkitScope& operator=(const GXmpToolkitScope&) = delete;
};
