/*
 * Translates the database's entries to and from dictionaries of named texts. Each record kind
 * pairs a writer with a reader, and both lean on shared helpers for dates, file types, paths and
 * optional texts. Extra information shares the dictionary under a key prefix; WriteExtraInfo
 * empties the dictionary, so it has to run before a record's Write. Readers fill fields as they
 * go, so a false answer can leave some of them already changed.
 */
#include "presets/database/GfmInfoRecord.h"

#include <climits>

#include "base/io/GEncoding.h"
#include "base/io/GFileType.h"
#include "base/io/GFileTypeRegistry.h"

namespace GfmInfoKeys {
const GName kPathName("PathName");
const GName kInfoType("InfoType");
const GName kFileType("FileType");
const GName kName("Name");
const GName kAuthor("Author");
const GName kCompany("Company");
const GName kDescription("Description");
const GName kModificationDate("ModificationDate");
const GName kBroken("Broken");
const GName kOriginal("Original");
const GName kOriginalCheckSum("OriginalCheckSum");
const GName kVersion("Version");
}  // namespace GfmInfoKeys

namespace GfmInfoRecord {

const char* const kCollectionInfoType = "Collection";
const char* const kFileInfoType = "File";
const char* const kLinkInfoType = "Link";
const char* const kExtraPrefix = "OD_";

namespace {

using namespace GfmInfoKeys;

constexpr int32_t kActionListTypeID = 5;
constexpr int32_t kPDFProfileTypeID = 2;
// The length of kExtraPrefix; the two must change together, because ReadExtraInfo cuts keys at
// this length.
constexpr int32_t kPrefixLength = 3;

// The value of key, or the empty text.
GString ValueOr(const GfmInfoDict& dict, const GName& key) {
    const GString* value = dict.Find(key);
    return value ? *value : GString();
}

void SetWhenNotEmpty(GfmInfoDict& dict, const GName& key, const GString& value) {
    if (!value.IsEmpty()) dict.Set(key, value);
}

bool IsTrue(const GfmInfoDict& dict, const GName& key) {
    const GString* value = dict.Find(key);
    return value && *value == GString("true");
}

void ReadNames(const GfmInfoDict& dict, GString& name, GString& author, GString& company,
               GString& description) {
    name = ValueOr(dict, kName);
    author = ValueOr(dict, kAuthor);
    company = ValueOr(dict, kCompany);
    description = ValueOr(dict, kDescription);
}

}  // namespace

void WriteExtraInfo(const GfmInfoDict& extra, GfmInfoDict& dict) {
    dict.RemoveAll();
    extra.ForEach([&dict](const GName& name, const GString& value) {
        GName key;
        // An extra entry "Name" is stored as "OD_Name" and so cannot overwrite the record's own
        // "Name".
        key.Assign(GBuffer(kExtraPrefix) + name.GetText());
        dict.Set(key, value);
    });
}

void ReadExtraInfo(const GfmInfoDict& dict, GfmInfoDict& extra) {
    extra.RemoveAll();
    const GBuffer prefix(kExtraPrefix);
    dict.ForEach([&](const GName& key, const GString& value) {
        const GBuffer& text = key.GetText();
        // "OD_Pages" goes on and is stored as "Pages"; a key such as "Author" is passed over.
        if (text.GetLength() < kPrefixLength || text.Mid(0, kPrefixLength) != prefix) return;
        GName name;
        name.Assign(text.Mid(kPrefixLength, -1));
        extra.Set(name, value);
    });
}

GString DateText(const GDateValue& date) {
    GBuffer text;
    date.ToPDFString(text);
    return GString(text);
}

bool ReadDate(const GString& text, GDateValue& date) {
    // Parsed into a copy, so a text that fails part-way cannot leave the caller's date half
    // changed.
    GDateValue read(date);
    if (read.FromPDFString(text.ToBuffer(GEncoding::GetASCII())) == 0) return false;
    date = read;
    return true;
}

GString FileTypeText(const GFileType* type) { return type ? type->GetExtension() : GString(); }

GFileType* FileTypeFromText(const GString& text) {
    // These two words are tested before the general lookup, which would take them for file
    // extensions.
    if (text == GString("ActionList")) return GFileTypeRegistry::FindByID(kActionListTypeID);
    if (text == GString("PDFProfile")) return GFileTypeRegistry::FindByID(kPDFProfileTypeID);
    // An empty text is what a record without a type wrote.
    if (text.IsEmpty()) return nullptr;
    return GFileTypeRegistry::FindByExtension(text);
}

int32_t LeadingInteger(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetASCII());
    const char* p = bytes.GetData();
    const char* end = p + bytes.GetLength();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
    bool negative = false;
    // Steps over either sign, but only a minus sets negative.
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        // Digits stop counting once the value has passed INT32_MAX, which keeps it far inside 64
        // bits however long the text is. "99999999999" stays at 9999999999 after ten digits and is
        // cut to INT32_MAX below.
        if (value <= INT32_MAX) value = value * 10 + (*p - '0');
    }
    // Negated while still 64 bits wide, so "-2147483648" passes through 2147483648 and comes out
    // exactly as INT32_MIN.
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

GString PathText(const GPathName& path) { return path.GetPathString(); }

void Collection::Write(GfmInfoDict& dict) const {
    dict.Set(kPathName, PathText(path));
    dict.Set(kInfoType, GString(kCollectionInfoType));
    dict.Set(GfmInfoKeys::kFileType, FileTypeText(type));
    // Written only when set; Read takes a missing key as not broken.
    if (broken) dict.Set(kBroken, GString("true"));
}

bool Collection::Read(const GfmInfoDict& dict) {
    // Without the key the type keeps its earlier value, whereas a missing "Broken" resets broken
    // to false.
    if (const GString* text = dict.Find(GfmInfoKeys::kFileType)) type = FileTypeFromText(*text);
    broken = IsTrue(dict, kBroken);
    const GString* pathText = dict.Find(kPathName);
    if (!pathText) return false;
    path = GPathName(*pathText);
    return true;
}

void Single::Write(GfmInfoDict& dict) const {
    dict.Set(kPathName, PathText(path));
    dict.Set(kInfoType, GString(kFileInfoType));
    dict.Set(GfmInfoKeys::kFileType, FileTypeText(type));
    dict.Set(kName, name);
    // Left out when empty, which ReadNames turns back into the empty text. The description is
    // written even when empty.
    SetWhenNotEmpty(dict, kAuthor, author);
    SetWhenNotEmpty(dict, kCompany, company);
    dict.Set(kDescription, description);
    dict.Set(kModificationDate, DateText(date));
}

bool Single::Read(const GfmInfoDict& dict) {
    // The type is trusted only together with the date it was seen at.
    if (const GString* dateText = dict.Find(kModificationDate)) {
        // The answer is not used: a text that is no date leaves date as it was, and the type is
        // still taken.
        ReadDate(*dateText, date);
        if (const GString* text = dict.Find(GfmInfoKeys::kFileType)) type = FileTypeFromText(*text);
    }
    const GString* pathText = dict.Find(kPathName);
    if (!pathText) return false;
    path = GPathName(*pathText);
    // Reached only with a path, so a record without one leaves the four texts untouched.
    ReadNames(dict, name, author, company, description);
    return true;
}

void Link::Write(GfmInfoDict& dict, bool full) const {
    if (full) dict.Set(kPathName, PathText(path));
    dict.Set(kInfoType, GString(kLinkInfoType));
    if (type) dict.Set(GfmInfoKeys::kFileType, FileTypeText(type));
    dict.Set(kName, name);
    SetWhenNotEmpty(dict, kAuthor, author);
    SetWhenNotEmpty(dict, kCompany, company);
    SetWhenNotEmpty(dict, kDescription, description);
    if (full) {
        dict.Set(kModificationDate, DateText(date));
        if (broken) dict.Set(kBroken, GString("true"));
    }
    dict.Set(kOriginal, PathText(original));
    dict.Set(kOriginalCheckSum, GString(originalCheckSum));
}

bool Link::Read(const GfmInfoDict& dict, bool full) {
    if (const GString* version = dict.Find(kVersion)) {
        // Write sets no "Version", so a record without one is accepted. "1.5" counts as 1 and
        // passes; "2" is refused, and so is "abc", which gives 0.
        if (LeadingInteger(*version) != 1) return false;
    }
    if (full) {
        const GString* dateText = dict.Find(kModificationDate);
        // Stricter than Single: a missing or malformed date refuses the whole record.
        if (!dateText || !ReadDate(*dateText, date)) return false;
        const GString* pathText = dict.Find(kPathName);
        if (!pathText) return false;
        path = GPathName(*pathText);
        // The key's presence is enough here, whatever its text, while Collection asks for "true".
        // Both agree on records written above, which carry the key only with that text.
        broken = dict.Find(kBroken) != nullptr;
    }
    const GString* typeText = dict.Find(GfmInfoKeys::kFileType);
    // The key is required but its text may be empty, which gives a link without a type.
    if (!typeText) return false;
    type = FileTypeFromText(*typeText);
    const GString* originalText = dict.Find(kOriginal);
    if (!originalText) return false;
    original = GPathName(*originalText);
    const GString* sum = dict.Find(kOriginalCheckSum);
    if (!sum) return false;
    // Kept as bytes because GfmComputeFileDigest also gives its hexadecimal digits in a buffer,
    // and GfmFileLink::MatchesOriginal compares the two directly.
    originalCheckSum = sum->ToBuffer(GEncoding::GetASCII());
    ReadNames(dict, name, author, company, description);
    return true;
}

}  // namespace GfmInfoRecord
