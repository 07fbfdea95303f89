#include "presets/actionlists/GmProfile.h"

#include <cmath>
#include <vector>

#include "base/core/GDateValue.h"
#include "base/core/GPageRangeList.h"
#include "base/crypto/GMd5.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileTypeRegistry.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "presets/actionlists/GmActionListKeys.h"
#include "presets/actionlists/GmCachedActionList.h"
#include "presets/actionlists/GmCanonicalText.h"
#include "presets/actionlists/GmLib.h"
#include "presets/database/GfmInfoRecord.h"

namespace {

using namespace GmActionListKeys;

constexpr int32_t kProfileFileType = 2;
// Added to every stored version, so that the thousandths survive a reader
// that truncates.
constexpr double kVersionOffset = 0.00004;

double StoredVersion(int32_t major, int32_t minor) { return minor / 1000.0 + major + kVersionOffset; }

GBuffer DateText(const GDateValue& date) {
    GBuffer text;
    date.ToPDFString(text);
    return text;
}

void AppendUTF8(const GString& text, GBuffer& out) { out += text.ToBuffer(GEncoding::GetUTF8()); }

// An empty password empties the check value and never matches a locked
// profile; lock modes are not negative.
constexpr GmDictMutator::LockRules kLockRules{false, true, true, false};

}  // namespace

GmProfile::GmProfile(const GADict& dict) : GmDictMutator(kLockRules, dict) { ReadDict(); }

GmProfile::GmProfile(const GADoc& doc) : GmDictMutator(kLockRules) { CreateIn(doc); }

GmProfile::GmProfile() : GmDictMutator(kLockRules) {}

GmProfile::~GmProfile() = default;

void GmProfile::Read() {
    if (GAName(root.Get(kType)) != "JobProfile") return;
    if (GAName(root.Get(kCreator)) != "Quenlor") return;
    if (!root.Has(kVersion)) return;
    info = root.GetDict(kInfo);
    GDateValue date;
    date.FromPDFString(info.GetString(kLastChanged).GetBytes());
    const GAObject existing = root.Get(kData);
    if (existing.GetType() == kGADictType) {
        data = GADict(existing);
    } else {
        data = GADict(root.GetDoc(), kGAIndirect);
        root.Put(kData, data);
    }
    if (!ReadStoredLock()) return;
    valid = true;
    if (modified) {
        SetModificationDate(date);
        modified = false;
    }
}

void GmProfile::Create(const GADoc& doc) {
    root = GADict(doc, kGAIndirect);
    int32_t major = 0;
    int32_t minor = 0;
    GmLib::GetCurrentVersion(major, minor);
    root.RemoveAll();
    root.Put(kType, GAName(doc, GBuffer("JobProfile"), kGADirect));
    root.Put(kCreator, GAName(doc, GBuffer("Quenlor"), kGADirect));
    root.Put(kVersion, GANumber(doc, kGADirect, StoredVersion(major, minor)));
    info = GADict(doc, kGAIndirect);
    root.Put(kInfo, info);
    data = GADict(doc, kGAIndirect);
    root.Put(kData, data);
    if (major <= 2) {
        root.Put(kIDWithinDatabase, GANumber(doc, kGADirect, 0));
        root.Put(kLastChanged, GAString(doc, DateText(GDateValue(true)), kGADirect));
    }
    valid = true;
    Touch();
}

GName GmProfile::FileKeyOfMajor(int32_t major) {
    static const GName kKeys[4] = {"JobProfile", "JobProfile2", "JobProfile3", "JobProfile4"};
    return major >= 1 && major <= 3 ? kKeys[major - 1] : kKeys[3];
}

// GfmFileProperties.

GFileType* GmProfile::GetFileType() const { return GFileTypeRegistry::FindByID(kProfileFileType); }

GName GmProfile::DescriptionKey() const { return GetMajorVersion() >= 3 ? kDescription : kCreator; }

void GmProfile::GetInfoText(const GName& key, GString& out) const {
    out.Clear();
    if (valid) GAGetText(info, key, out);
}

void GmProfile::SetInfoText(const GName& key, const GString& text) {
    if (valid && GASetText(info, key, text)) Touch();
}

void GmProfile::GetDescription(GString& out) const {
    out.Clear();
    if (valid) GetInfoText(DescriptionKey(), out);
}

void GmProfile::SetDescription(const GString& description) {
    if (valid) SetInfoText(DescriptionKey(), description);
}

void GmProfile::GetExtraInfo(GfmInfoDict&) const {}

// GmMutator.

double GmProfile::VersionNumber(int32_t major, int32_t minor) const { return StoredVersion(major, minor); }

void GmProfile::GetVersion(int32_t& major, int32_t& minor) const {
    major = -1;
    minor = -1;
    if (!valid) return;
    const double value = root.GetNumber(kVersion).GetValue();
    // Rounded, not truncated: the stored offset and the binary form of the
    // thousandths must not move a version to its neighbour.
    major = GATruncateNumber<int32_t>(std::floor(value + 0.0005));
    minor = GATruncateNumber<int32_t>(std::floor((value - major) * 1000 + 0.5));
}

int32_t GmProfile::GetMajorVersion() const {
    int32_t major = 0;
    int32_t minor = 0;
    GetVersion(major, minor);
    return major;
}

bool GmProfile::GetModificationDate(GDateValue& out) const {
    if (!valid) return false;
    GString text;
    if (!GAGetText(info, kLastChanged, text)) return false;
    return out.FromPDFString(text.ToBuffer(GEncoding::GetASCII())) != 0;
}

void GmProfile::SetModificationDate(const GDateValue& date) {
    if (!valid) return;
    if (GASetText(info, kLastChanged, GString(DateText(date)))) modified = true;
}

// Copies and the fingerprint.

bool GmProfile::CopyFrom(const GmProfile& other) {
    if (!IsValid() || !other.IsValid()) return false;
    info.Reset();
    data.Reset();
    UnloadActionLists();
    lock.TakeFrom(other.lock);
    GADeepCloneStrategy strategy;
    GACopyDictEntries(other.root, root, strategy);
    info = root.GetDict(kInfo);
    data = root.GetDict(kData);
    Touch();
    return true;
}

void GmProfile::GetFingerprint(GBuffer& out) const {
    GBuffer text;
    GString part;
    GetName(part);
    AppendUTF8(part, text);
    GetAuthor(part);
    AppendUTF8(part, text);
    GetCompany(part);
    AppendUTF8(part, text);
    GetDescription(part);
    AppendUTF8(part, text);
    text += GBuffer(lock.GetMode());
    text += lock.GetCheck();
    int32_t major = 0;
    int32_t minor = 0;
    GetVersion(major, minor);
    text += GBuffer(major);
    text += GBuffer(minor);
    if (valid) GmAppendCanonicalText(data, text);
    Md5DigestHex(text, out);
}

// Data entries.

GName GmProfile::DataKey(int32_t id) {
    GName key;
    key.Assign(GBuffer(id));
    return key;
}

int32_t GmProfile::GetDataCount() const { return valid ? data.GetCount() : 0; }

bool GmProfile::HasData(int32_t id) const { return valid && data.Has(DataKey(id)); }

bool GmProfile::GetDataText(int32_t id, GString& out) const {
    out.Clear();
    return valid && GAGetText(data, DataKey(id), out);
}

GString GmProfile::GetDataText(int32_t id) const {
    GString out;
    GetDataText(id, out);
    return out;
}

void GmProfile::SetDataText(int32_t id, const GString& text) {
    if (valid && GASetText(data, DataKey(id), text)) Touch();
}

bool GmProfile::GetDataBytes(int32_t id, GBuffer& out) const {
    out.Assign(nullptr, 0);
    return valid && GAGetBytes(data, DataKey(id), out);
}

GBuffer GmProfile::GetDataBytes(int32_t id) const {
    GBuffer out;
    GetDataBytes(id, out);
    return out;
}

void GmProfile::SetDataBytes(int32_t id, const GBuffer& bytes) {
    if (valid && GASetBytes(data, DataKey(id), bytes)) Touch();
}

bool GmProfile::GetData(int32_t id, GAObject& out) const {
    out = GANull();
    if (!valid) return false;
    out = data.Get(DataKey(id));
    return out.GetType() != kGANullType;
}

void GmProfile::SetData(int32_t id, const GAObject& value) {
    if (!valid) return;
    if (!value.IsValid() || value.GetType() == kGANullType) {
        data.Remove(DataKey(id));
    } else {
        data.Put(DataKey(id), value);
    }
    Touch();
}

void GmProfile::GetDataIDs(GSet<GName>& out) const {
    out = GSet<GName>();
    if (!valid) return;
    GADictIterator it(data);
    GName key;
    while (it.NextKey(key)) out.Insert(key);
}

void GmProfile::RemoveData(int32_t id) {
    if (!valid || !data.Has(DataKey(id))) return;
    data.Remove(DataKey(id));
    Touch();
}

void GmProfile::KeepDataMatching(const GPageRangeList& ranges, bool keepContained) {
    if (!valid) return;
    std::vector<GName> doomed;
    GADictIterator it(data);
    GName key;
    while (it.NextKey(key)) {
        const bool contained =
            ranges.IsAll() || ranges.Contains(GfmInfoRecord::LeadingInteger(GString(key.GetText())));
        if (contained != keepContained) doomed.push_back(key);
    }
    for (const GName& k : doomed) data.Remove(k);
}

void GmProfile::RemoveDataIn(const GPageRangeList& ranges) { KeepDataMatching(ranges, false); }

void GmProfile::KeepDataIn(const GPageRangeList& ranges) { KeepDataMatching(ranges, true); }

void GmProfile::RemoveAllData() {
    if (!valid || data.GetCount() == 0) return;
    data.RemoveAll();
    Touch();
}
