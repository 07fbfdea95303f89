#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmDictMutator.h"

class GPageRangeList;
class GPathName;
class GmActionList;
class GmActionListFile;
class GmCachedActionList;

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
// change nothing, not even the date. Lock modes are not negative; an
// empty password gives an empty check value and never matches a locked
// profile.
class GmProfile : public GmDictMutator {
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
    void GetDescription(GString& out) const override;
    void SetDescription(const GString& description) override;
    void GetExtraInfo(GfmInfoDict& out) const override;

    // GmMutator.
    int32_t GetMutatorKind() const override { return kProfile; }
    // Minors 0 to 999 read back as written.
    void GetVersion(int32_t& major, int32_t& minor) const override;
    // Info's LastChanged.
    bool GetModificationDate(GDateValue& out) const override;
    // When valid: Info's LastChanged; the profile becomes modified when the
    // text changed.
    void SetModificationDate(const GDateValue& date) override;

    int32_t GetMajorVersion() const;
    // Replaces the content by the locked form (the file's save calls it);
    // false, writing nothing, when it cannot.
    bool Lock();
    bool Unlock() override;

    // Both valid; this one becomes a deep copy of the other (no object
    // shared) with its lock, and is touched.
    bool CopyFrom(const GmProfile& other);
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

    // Check entries: the dictionaries of Data. A check is turned on and
    // off through "On" ("1"/"0") under major version 3, through the
    // "Enabled" flags of its restrictions under any other; it reads "On"
    // when present and else is on when it has no restriction or an
    // enabled one. While not valid the readers answer false, -1 or null
    // and the editors do nothing. The operations on one restriction by id
    // throw GAExWrongObjectType for an id the check does not hold, as for
    // values of the wrong kind.
    GADict GetCheck(int32_t id, bool create);
    bool IsCheckOn(int32_t id) const;
    void SetCheckOn(int32_t id, bool on);
    void RemoveCheckOn(int32_t id);
    GAArray GetCheckItems(int32_t id, bool create);
    // An array is stored (imported into the document); anything else
    // removes "Items".
    void SetCheckItems(int32_t id, const GAObject& items);
    GAArray GetRestrictions(int32_t id, bool create);
    void GetRestrictionIDs(int32_t id, GArray<int32_t>& out) const;
    GADict GetRestriction(int32_t id, int32_t index) const;
    // The first restriction with that id, or -1.
    int32_t IndexOfRestriction(int32_t id, int32_t restrictionID) const;
    // A new restriction, enabled as the check is now; "On" goes.
    void AddRestriction(int32_t id, int32_t restrictionID);
    // Removing the last one leaves "On" as that restriction was enabled.
    void RemoveRestriction(int32_t id, int32_t restrictionID);
    void SetRestrictionID(int32_t id, int32_t restrictionID, int32_t newID);
    bool IsRestrictionEnabled(int32_t id, int32_t restrictionID) const;
    void SetRestrictionEnabled(int32_t id, int32_t restrictionID, bool enabled);
    GAObject GetRestrictionValue(int32_t id, int32_t restrictionID, const GName& key) const;
    void SetRestrictionValue(int32_t id, int32_t restrictionID, const GName& key, const GAObject& value);
    // The data in the version-3 layout: the third action-list group and
    // entry 116 go, restrictions become "On". The version stays.
    void ConvertToVersion3();

    // Embedded action lists: whole action-list files as streams in groups 0
    // to 2 (entry 113, keys "0" to "2", from major version 3 on; Data
    // entries 0 and 1 below). A group or index out of range answers empty,
    // false, -1 or true (the enabled flag) and edits nothing. Lists open
    // through temporary files that go when the list is removed, its group
    // unloaded or replaced, or the profile copied into or destroyed.
    // Reading a group whose array another group shares gives it its own
    // copy, without marking anything changed.
    GAArray GetActionListArray(int32_t group, bool create);
    int32_t GetActionListCount(int32_t group);
    bool GetActionListStream(int32_t group, int32_t index, GAStream& out);
    void GetActionListNames(int32_t group, GArray<GString>& out);
    void GetActionListEnabledFlags(int32_t group, GArray<bool>& out);
    bool IsActionListEnabled(int32_t group, int32_t index);
    int32_t GetActionListRestrictionID(int32_t group, int32_t index);
    // Opened on first use; null when the element is no stream. A stream
    // that holds no action-list file gives a file that is not valid.
    GmActionListFile* GetActionListFile(int32_t group, int32_t index);
    void GetActionListPath(int32_t group, int32_t index, GPathName& out);
    GmActionList* GetActionList(int32_t group, int32_t index);
    // The file at path embedded with its list's name (and the restriction
    // id unless -1); false, adding nothing, when the profile is not valid,
    // the group or index is out of range or the file holds no action list.
    bool AppendActionList(int32_t group, int32_t restrictionID, const GPathName& path);
    bool InsertActionList(int32_t group, int32_t index, int32_t restrictionID, const GPathName& path);
    void RemoveActionList(int32_t group, int32_t index);
    void SwapActionLists(int32_t group, int32_t a, int32_t b);
    // From major version 3 on only; neither touches.
    void SetActionListEnabled(int32_t group, int32_t index, bool enabled);
    void SetActionListRestrictionID(int32_t group, int32_t index, int32_t restrictionID);
    // The null object or an empty array removes the group; another kind
    // throws GAExWrongObjectType before anything changes.
    void SetActionLists(int32_t group, const GAObject& lists);
    GAArray DetachActionLists(int32_t group);
    void UnloadActionLists(int32_t group);
    void UnloadActionLists();

    // The key of a profile of a major version in its file.
    static GName FileKeyOfMajor(int32_t major);

private:
    void Read() override;
    void Create(const GADoc& doc) override;
    static GName DataKey(int32_t id);
    GName DescriptionKey() const;
    // Nothing while not valid; a setter that finds the text unchanged
    // changes nothing.
    void GetInfoText(const GName& key, GString& out) const override;
    void SetInfoText(const GName& key, const GString& text) override;
    double VersionNumber(int32_t major, int32_t minor) const override;
    void KeepDataMatching(const GPageRangeList& ranges, bool keepContained);
    // Check entries.
    GADict FindCheck(int32_t id) const;
    GAArray FindRestrictions(int32_t id) const;
    GADict RestrictionByID(int32_t id, int32_t restrictionID) const;
    bool UsesOnText() const { return GetMajorVersion() == 3; }
    // Embedded lists.
    bool GroupInRange(int32_t group) const;
    bool UsesGroupEntry() const { return GetMajorVersion() >= 3; }
    GAArray GroupArray(int32_t group) const;
    GAObject GroupElement(int32_t group, int32_t index);
    void SeparateSharedGroup(int32_t group, GAArray& array);
    bool EmbedActionList(int32_t group, int32_t index, int32_t restrictionID, const GPathName& path);
    void CloseCachedList(int32_t group, const GAObject& stream);

    // One open embedded list, found again by its stream, wherever the
    // stream moves within its group: indirect streams by number, others by
    // identity (the handle keeps the object, and so its address).
    using StreamKey = std::pair<int64_t, const void*>;
    struct CachedList {
        GAObject stream;
        std::unique_ptr<GmCachedActionList> list;
    };
    static StreamKey KeyOf(const GAObject& stream);

    GADict info;
    GADict data;
    std::unordered_map<int32_t, std::map<StreamKey, CachedList>> actionListCache;
};
