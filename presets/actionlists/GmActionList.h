#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "presets/actionlists/GmDictMutator.h"

class GmContentRepository;
class GOObjectList;
class TypedDictAccessors;

// A preflight action list of the sibling product, read and edited in place
// in its PDF dictionary: Type /ActionList, Creator /Quenlor, a Version
// (major + minor / 1000, at most 3.999), an Info dictionary with the
// descriptive texts and dates, and the actions in Data, each a dictionary
// of parameters under decimal ids.
//
// A list that is not recognised is "not valid": nothing throws for it, its
// getters answer empty, false or -1 and its setters do nothing (the Info
// operations still work when the reading got as far as Info). It is not
// valid either when Info's LastChanged2 differs from LastChanged, when its
// actions use ids beyond its version (100008 needs 2, 100009 needs 3), when
// an action is no dictionary, or when a locked list does not unlock.
//
// Reading never leaves the list modified; every setter of Info touches
// (all three dates become now and the list counts as modified), whether or
// not the value changed. The operations said not to touch change the
// dictionary only; a caller that wants that saved calls Touch.
//
// Graphic content of the actions lives in the content repository of the
// list's file (page index 1), which the list uses without owning; a list
// without one has no content. Clearing the actions empties the repository
// page, copying a list brings the other's page over.
//
// The lock: an empty password keeps the check value held, and against a
// stored check value that is empty the empty password matches.
class GmActionList : public GmDictMutator {
public:
    // Reads an existing dictionary.
    explicit GmActionList(const GADict& dict, GmContentRepository* repository = nullptr);
    // A new list: an indirect dictionary of doc with Type, Creator, Version
    // 1, IDWithinDatabase 0 and Info holding LastChanged (now).
    explicit GmActionList(const GADoc& doc, GmContentRepository* repository = nullptr);
    // A list that is no list at all: not valid, without a dictionary.
    GmActionList();
    ~GmActionList() override;

    // GfmFileProperties: file type 5, the Info texts, and the summary flags
    // as extra information ("HasAdd" ... "HasSettings" as "true" or
    // "false", "SelectionLevelDelta" in decimal).
    GFileType* GetFileType() const override;
    void GetDescription(GString& out) const override;
    void SetDescription(const GString& description) override;
    void GetExtraInfo(GfmInfoDict& out) const override;

    // GmMutator.
    int32_t GetMutatorKind() const override { return kActionList; }
    // A Version that is no number throws GAExWrongObjectType.
    void GetVersion(int32_t& major, int32_t& minor) const override;
    // Info's LastChanged.
    bool GetModificationDate(GDateValue& out) const override;
    // Info's LastChanged, LastChanged2 and LastChanged3, and the LastChanged
    // of Info's GlobalChangeInfo when there is one; the list becomes
    // modified. Nothing without Info.
    void SetModificationDate(const GDateValue& date) override;

    // Writes the locked form into the dictionary (the file's save calls it
    // just before writing); false, writing nothing, when it cannot.
    bool Lock();
    // Reads the locked form back into the plain dictionary; false when the
    // enciphered copy is missing, changed or no action list.
    bool Unlock() override;

    // Both lists valid; this one becomes a deep copy of the other (no object
    // shared, whatever their documents) with its lock, and is touched.
    bool CopyFrom(const GmActionList& other);
    // Major version 1 to 3.
    bool IsVersionSupported() const;
    // The file's save calls it first: drops a GlobalChangeInfo that was not
    // set or removed since reading, and lowers the major version to the one
    // the actions need (the minor stays: 3.5 becomes 1.005).
    void UpdateVersion();

    // Info's GlobalChangeInfo; one whose LastChanged is not the list's is
    // stale and is removed (touching, unless touch is off). Null when there
    // is none.
    TypedDictAccessors* GetGlobalChangeInfo(bool touch = true);
    void SetGlobalChangeInfo(const GAObject& info);
    void RemoveGlobalChangeInfo();
    bool LastChanged3Differs() const { return lastChanged3Differs; }
    void SetSummary(bool hasAdd, bool hasChange, bool hasCheck, bool hasCMMChange, bool hasInform,
                    bool hasRemove, bool hasRemoveProvenateInfo, bool hasSelect, bool hasSettings,
                    int32_t selectionLevelDelta);

    // Data, made as a new array when it is none (without touching).
    GAArray GetActions();
    // 0 when not valid or without Data.
    int32_t GetActionCount() const;
    void AddAction();
    // Attaches the accessor to the action at index; out of range (or not
    // valid) leaves it. An action that is no dictionary throws
    // GAExWrongObjectType.
    void GetAction(int32_t index, TypedDictAccessors& accessor) const;
    // Also empties the repository page.
    void ClearActions();
    // Empties the repository page only.
    void ClearContent();
    // Appends clones of the repository group that the parameter id of the
    // action at index names (a string), made for the scratch document;
    // without such an action or parameter out stays as it was.
    void GetActionContent(int32_t index, int32_t id, GOObjectList& out) const;
    GmContentRepository* GetRepository() const { return repository; }
    GAObject GetCosmetics(bool create);
    int32_t GetCosmeticCount() const;
    void AddCosmetic();
    void GetCosmetic(int32_t index, TypedDictAccessors& accessor) const;
    void RemoveCosmetics();
    void RemoveLockData();

private:
    void Read() override;
    void Create(const GADoc& doc) override;
    // Every setter touches, whether or not the value changed.
    void GetInfoText(const GName& key, GString& out) const override;
    void SetInfoText(const GName& key, const GString& text) override;
    double VersionNumber(int32_t major, int32_t minor) const override;
    // Whether any action holds the id (as its decimal key).
    bool AnyActionHas(const GName& key) const;
    GAArray ExistingActions() const;
    bool FindGlobalChangeInfo(bool touch);
    // The older form (Info LockState true, Password in plain) becomes the
    // lock in memory.
    void ConvertOldLockForm();

    std::unique_ptr<TypedDictAccessors> info;
    std::unique_ptr<TypedDictAccessors> globalChangeInfo;
    bool dropGlobalChangeInfo = true;
    bool lastChanged3Differs = false;
    GAArray actions;
    GmContentRepository* repository = nullptr;
    bool summary[9] = {};
    int32_t selectionLevelDelta = 0;
};
