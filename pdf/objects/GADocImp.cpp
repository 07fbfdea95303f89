#include "pdf/objects/GADocImp.h"

#include <atomic>
#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/io/GInStream.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kCreationDate("CreationDate");
const GName kModDate("ModDate");
const GName kPieceInfo("PieceInfo");
const GName kVersion("Version");

// The bytes a header search looks at.
constexpr int32_t kHeaderWindow = 1056;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::atomic<uint64_t> nextSerial{1};

}  // namespace

GADocImp::GADocImp() : serial(nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

GADocImp::~GADocImp() = default;

int32_t GADocImp::GetPermissions() {
    ComputePermissions();
    return permissions;
}

int32_t GADocImp::ParseVersionText(const char* text, int32_t length, int32_t& major, int32_t& minor) {
    int32_t i = 0;
    if (i >= length || !IsDigit(text[i])) return 0;
    int32_t parsedMajor = text[i++] - '0';
    if (i < length && IsDigit(text[i])) parsedMajor = parsedMajor * 10 + (text[i++] - '0');
    if (i >= length || text[i] != '.') return 0;
    ++i;
    if (i >= length || !IsDigit(text[i])) return 0;
    int32_t parsedMinor = text[i++] - '0';
    if (i < length && IsDigit(text[i])) parsedMinor = parsedMinor * 10 + (text[i++] - '0');
    major = parsedMajor;
    minor = parsedMinor;
    return i;
}

namespace {

int32_t FindText(const char* bytes, int32_t length, const char* needle, int32_t from) {
    const int32_t n = static_cast<int32_t>(std::strlen(needle));
    for (int32_t i = from; i + n <= length; ++i) {
        if (std::memcmp(bytes + i, needle, static_cast<size_t>(n)) == 0) return i;
    }
    return -1;
}

// One or two digits, ".", a digit: the level of a PostScript comment.
bool IsPostScriptLevel(const char* text, int32_t length) {
    int32_t i = 0;
    if (i >= length || !IsDigit(text[i])) return false;
    ++i;
    if (i < length && IsDigit(text[i])) ++i;
    if (i >= length || text[i] != '.') return false;
    ++i;
    return i < length && IsDigit(text[i]);
}

}  // namespace

bool GADocImp::FindHeaderVersion(const char* bytes, int32_t length, GAHeaderVersion& out) {
    for (int32_t at = FindText(bytes, length, "%PDF-", 0); at >= 0;
         at = FindText(bytes, length, "%PDF-", at + 1)) {
        int32_t major = 0;
        int32_t minor = 0;
        const int32_t width = ParseVersionText(bytes + at + 5, length - at - 5, major, minor);
        if (width > 0) {
            out = {at + 5, width, major, minor};
            return true;
        }
    }
    for (int32_t p = FindText(bytes, length, "%!PS-Adobe-", 0); p >= 0;
         p = FindText(bytes, length, "%!PS-Adobe-", p + 1)) {
        if (!IsPostScriptLevel(bytes + p + 11, length - p - 11)) continue;
        const int32_t q = FindText(bytes, length, " PDF-", p + 14);
        if (q < 0) continue;
        int32_t major = 0;
        int32_t minor = 0;
        const int32_t width = ParseVersionText(bytes + q + 5, length - q - 5, major, minor);
        if (width > 0) {
            out = {q + 5, width, major, minor};
            return true;
        }
    }
    return false;
}

bool GADocImp::ReadHeaderVersion(GInStream& stream, GAHeaderVersion& out) {
    GBuffer bytes;
    GBuffer chunk;
    while (bytes.GetLength() < kHeaderWindow) {
        const int32_t n = stream.Read(chunk, kHeaderWindow - bytes.GetLength());
        if (n <= 0) break;
        bytes += chunk;
    }
    return FindHeaderVersion(bytes.GetData(), bytes.GetLength(), out);
}

void GADocImp::FormatHeaderVersion(int32_t major, int32_t minor, int32_t width, GBuffer& out) {
    GBuffer text(major);
    text += '.';
    text += GBuffer(minor);
    if (text.GetLength() > width) throw GASimpleException(GAExceptionCode::kHeaderVersionUpdate);
    while (text.GetLength() < width) text += ' ';
    out = text;
}

int32_t GADocImp::MapPermissions(int32_t revision, const Allowed& allowed) {
    int32_t bits = 0;
    if (revision == 0) {
        bits = allowed.modify ? -1 : ~0x024;
    } else if (revision == 2) {
        if (allowed.print) bits |= 0x003;
        if (allowed.modify) bits |= 0x024;
        if (allowed.copy) bits |= 0x0C0;
        if (allowed.annotate) bits |= 0x018;
    } else if (revision >= 3) {
        if (allowed.print) bits |= kPrint;
        if (allowed.modify) bits |= kModify | kAssemble;
        if (allowed.copy) bits |= kCopy;
        if (allowed.annotate) bits |= kAnnotate | kFill;
        if (allowed.fill) bits |= kFill;
        if (allowed.accessibility) bits |= kAccessibility;
        if (allowed.assemble) bits |= kAssemble;
        if (allowed.printHigh) bits |= kPrintHigh;
    }
    if (allowed.full) bits |= kFullAccess;
    return bits;
}

bool GADocImp::GetCatalogVersion(int32_t& major, int32_t& minor) {
    GAObject value = GetRoot().Get(kVersion);
    if (value.GetType() == kGANameType) {
        const GBuffer bytes = GAName(value).GetBytes();
        return ParseVersionText(bytes.GetData(), bytes.GetLength(), major, minor) > 0;
    }
    if (value.GetType() == kGANumberType) {
        const double v = GANumber(value).GetValue();
        if (!(v >= 0 && v < 2147483647.0)) return false;
        major = static_cast<int32_t>(v);
        minor = static_cast<int32_t>((v - major + 0.0001) * 10);
        return true;
    }
    return false;
}

void GADocImp::StoreModDate(const GDateValue& date) {
    GBuffer text;
    date.ToPDFString(text);
    GADoc self(this);
    GADict info = GetOrCreateInfo();
    info.Put(kModDate, GAString(self, text, kGADirect));
}

void GADocImp::SetModDate(const GDateValue& date) {
    StoreModDate(date);
    modDateSet = true;
}

void GADocImp::TagObject(const GAObject& dict, const GName& key) {
    tags.Set(GRef<GAObjectImp>(dict.GetImp()), key);
}

void GADocImp::UntagObject(const GAObject& dict) { tags.Remove(GRef<GAObjectImp>(dict.GetImp())); }

void GADocImp::TransferTags(GADocImp& source, GACloneStrategy& strategy, GArray<GAObject>* uncopied,
                            GArray<GName>* uncopiedKeys) {
    GArray<GAObject> copied;
    GArray<GName> keys;
    source.tags.ForEach([&](const GRef<GAObjectImp>& tagged, const GName& key) {
        GAObject copy;
        if (strategy.Lookup(GAObject(tagged), copy) && copy.IsValid()) {
            copied.Append(copy);
            keys.Append(key);
        } else if (uncopied && uncopiedKeys) {
            uncopied->Append(GAObject(tagged));
            uncopiedKeys->Append(key);
        }
    });
    for (int32_t i = 0; i < copied.GetCount(); ++i) TagObject(copied[i], keys[i]);
}

bool GADocImp::EnsureModDate() {
    if (HasInfo() && GADict(GetInfo()).Has(kModDate)) return false;
    StoreModDate(GDateValue(true));
    return true;
}

bool GADocImp::StripInfo(bool keepCreationDate) {
    if (!HasInfo()) return false;
    GADict info(GetInfo());
    GArray<GName> doomed;
    GADictIterator it(info);
    GName key;
    while (it.NextKey(key)) {
        if (key == kModDate || (keepCreationDate && key == kCreationDate)) continue;
        doomed.Append(key);
    }
    for (const GName& k : doomed) info.Remove(k);
    return !doomed.IsEmpty();
}

void GADocImp::ReloadTrailer(const GBuffer&) {}

bool GADocImp::PrepareInfoForSave() {
    int32_t policy = settings.GetInfoPolicy();
    if (policy == 3) {
        int32_t major = 1;
        int32_t minor = 0;
        GetVersion(major, minor);
        policy = major == 1 ? 0 : 1;
    }
    switch (policy) {
        case 0:
            return GetRoot().Has(kPieceInfo) && EnsureModDate();
        case 1:
            if (GetRoot().Has(kPieceInfo) && EnsureModDate()) return true;
            return StripInfo(true);
        case 2:
            if (GetRoot().Has(kPieceInfo)) {
                if (EnsureModDate()) return true;
                return StripInfo(false);
            }
            return RemoveInfo();
        default:
            return false;
    }
}

void GADocImp::StampDates() {
    const GDateValue now(true);
    if (!modDateSet) SetModDate(now);
    modDateSet = false;
    GBuffer text;
    GDateValue stamped = now;
    if (HasInfo()) {
        GAObject value = GADict(GetInfo()).Get(kModDate);
        if (value.GetType() == kGAStringType) stamped.FromPDFString(GAString(value).GetBytes());
    }
    stamped.ToPDFString(text);
    GADoc self(this);
    tags.ForEach([&](const GRef<GAObjectImp>& tagged, const GName& key) {
        GADict dict{GAObject(tagged)};
        dict.Put(key, GAString(self, text, kGADirect));
    });
    tags.RemoveAll();
}
