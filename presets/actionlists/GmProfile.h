#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "presets/actionlists/GmLockState.h"
#include "presets/actionlists/GmMutator.h"

class GPageRangeList;

// A preflight profile of the sibling product, read and edited in place in
// its PDF dictionary: Type /JobProfile, Creator /Quenlor, a Version
// (major + minor / 1000 + 0.00004), an Info dictionary with the descriptive
// texts and the date, and a Data dictionary of entries under decimal ids.
// The major version decides the layout: the description stands under
// "Description" from major 3 on, under "Creator" below.
//
// A profile that is not recognised is "not valid": nothing throws for it,
// its getters answer empty, false or -1 and its setters do nothing. Reading
// never marks a profile modified; setters that find the value unchanged
// change nothing, not even the date. Lock modes are not negative.
class GmProfile : public GmMutator {
public:
    // Reads an existing dictionary; a locked one is unlocked on the way.
    explicit GmProfile(const GADict& dict);
    // A new profile in doc, of the current version (3.0): valid and
    // modified.
    explicit GmProfile(const GADoc& doc);
    // A profile that is no profile at all: not valid, without a dictionary.
    GmProfile();
    ~GmProfile() override;

    // GfmFileProperties: file type 2 and the Info texts; no extra
    // information.
    GFileType* GetFileType() const override;
    bool IsValid() const override { return valid; }
    bool IsModified() const override { return valid && modified; }
    void GetName(GString& out) const override;
    void SetName(const GString& name) override;
    void GetAuthor(GString& out) const override;
    void GetCompany(GString& out) const override;
    void GetDescription(GString& out) const override;
    void SetDescription(const GString& description) override;
    void GetExtraInfo(GfmInfoDict& out) const override;

    // GmMutator.
    int32_t GetMutatorKind() const override { return kProfile; }
    void SetAuthor(const GString& author) override;
    void SetCompany(const GString& company) override;
    void SetVersion(int32_t major, int32_t minor) override;
    // Minors 0 to 999 read back as written.
    void GetVersion(int32_t& major, int32_t& minor) const override;
    int32_t GetLockMode() const override { return lock.GetMode(); }
    // A negative mode is refused; touches, also when the mode stays.
    bool SetLockMode(int32_t mode) override;
    // The check value of the password (empty for an empty one); touches.
    bool SetPassword(const GBuffer& password) override;
    // An empty password never matches a locked profile.
    bool CheckPassword(const GBuffer& password) override;
    // Info's LastChanged.
    bool GetModificationDate(GDateValue& out) const override;
    // When valid: Info's LastChanged; the profile becomes modified when the
    // text changed.
    void SetModificationDate(const GDateValue& date) override;

    int32_t GetMajorVersion() const;
    bool HasLockData() const;
    // Replaces the content by the locked form (the file's save calls it);
    // false, writing nothing, when it cannot.
    bool Lock();
    bool Unlock();

    const GADict& GetDict() const { return root; }
    // Both valid; this one becomes a deep copy of the other (no object
    // shared) with its lock, and is touched.
    bool CopyFrom(const GmProfile& other);
    void Touch();
    void ClearModified() { modified = false; }
    bool HasChanges() const { return modified; }
    // 32 lower-case hexadecimal digits of the MD5 of the names, the lock,
    // the version and the canonical text of Data, kept as the sibling
    // product computes it. It is no change test: different profiles can
    // share it.
    void GetFingerprint(GBuffer& out) const;

    // Data entries under decimal ids; nothing (empty, false) while not
    // valid. The setters touch on a change (SetData always).
    int32_t GetDataCount() const;
    const GADict& GetDataDict() const { return data; }
    bool HasData(int32_t id) const;
    bool GetDataText(int32_t id, GString& out) const;
    GString GetDataText(int32_t id) const;
    void SetDataText(int32_t id, const GString& text);
    bool GetDataBytes(int32_t id, GBuffer& out) const;
    GBuffer GetDataBytes(int32_t id) const;
    void SetDataBytes(int32_t id, const GBuffer& bytes);
    bool GetData(int32_t id, GAObject& out) const;
    // The null object removes the entry.
    void SetData(int32_t id, const GAObject& value);
    void GetDataIDs(GSet<GName>& out) const;
    void RemoveData(int32_t id);
    // Entries whose leading decimal number the ranges hold (or do not
    // hold); neither touches.
    void RemoveDataIn(const GPageRangeList& ranges);
    void KeepDataIn(const GPageRangeList& ranges);
    void RemoveAllData();

    // The key of a profile of a major version in its file.
    static GName FileKeyOfMajor(int32_t major);

private:
    // The file checks the lock's state before it writes, and keeps the
    // holder's right to change it across its reopening.
    friend class GmProfileFile;

    void Read();
    void Create(const GADoc& doc);
    static GName DataKey(int32_t id);
    GName DescriptionKey() const;
    void GetInfoText(const GName& key, GString& out) const;
    void SetInfoText(const GName& key, const GString& text);
    void KeepDataMatching(const GPageRangeList& ranges, bool keepContained);

    GADict root;
    GADict info;
    GADict data;
    bool valid = false;
    bool modified = false;
    GmLockState lock;
};
