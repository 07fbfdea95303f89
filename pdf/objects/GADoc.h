#pragma once

#include <cstdint>

#include "base/core/GName.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADocImp.h"
#include "pdf/objects/GAObject.h"

class GACloneStrategy;
class GADocSaveParams;
class GAEncryptionSettings;
class GAObjectFactory;
class GAPDFFile;
class GBuffer;
class GDateValue;
class GFileType;
class GPathName;

// The handle of a PDF document: one counted pointer to the object part of
// its implementation. Every operation but Open needs a filled handle.
class GADoc : public GAObject {
public:
    GADoc() noexcept = default;
    // Opens the file through the document maker (empty password, writable).
    explicit GADoc(const GPathName& path);
    GADoc(const GPathName& path, const GBuffer& password, bool writable);
    explicit GADoc(GADocImp* imp);
    // GAExWrongObjectType when the object is not a document.
    GADoc(const GAObject& other);

    // One more open use; on an empty handle a new empty document whose Info
    // holds the CreationDate.
    void Open();
    void Close() { Imp()->Close(); }
    // Closes file, factory and cross-reference at once and empties the handle.
    void CloseFile();
    GAObjectFactory& GetObjectFactory() const { return *Imp()->GetObjectFactory(); }
    GADocImp* GetDocImp() const { return Imp(); }

    GPathName GetPathName() const;
    GAPDFFile* GetFile() const { return Imp()->GetFile(); }
    // The Info policy, then the implementation's save.
    void Save(const GADocSaveParams& params);
    bool PrepareInfoForSave() { return Imp()->PrepareInfoForSave(); }
    // The Info policy step run before an Info write; true when Info changed.
    bool ApplyInfoPolicy() { return Imp()->PrepareInfoForSave(); }
    const GFileType* GetMacFileInfo() const { return Imp()->GetMacFileInfo(); }
    bool SetMacFileInfo(const GFileType* type) { return Imp()->SetMacFileInfo(type); }

    void GetVersion(int32_t& major, int32_t& minor) const { Imp()->GetVersion(major, minor); }
    void SetVersion(int32_t major, int32_t minor) { Imp()->SetVersion(major, minor); }
    void GetHeaderVersion(int32_t& major, int32_t& minor) const { Imp()->GetHeaderVersion(major, minor); }
    bool GetCatalogVersion(int32_t& major, int32_t& minor) const {
        return Imp()->GetCatalogVersion(major, minor);
    }
    void GetOpenedVersion(int32_t& major, int32_t& minor) const { Imp()->GetOpenedVersion(major, minor); }

    GADict GetRoot() const { return Imp()->GetRoot(); }
    // The Info dictionary, or the null object when the trailer has none
    // (ask HasInfo first, or use GetOrCreateInfo).
    GAObject GetInfo() const { return Imp()->GetInfo(); }
    bool HasInfo() const { return Imp()->HasInfo(); }
    GADict GetOrCreateInfo() { return Imp()->GetOrCreateInfo(); }
    bool RemoveInfo() { return Imp()->RemoveInfo(); }
    void GetID(GBuffer& first, GBuffer& second) const { Imp()->GetID(first, second); }
    void SetID(const GBuffer& first, const GBuffer& second) { Imp()->SetID(first, second); }
    GAObject GetObject(int32_t number) const { return Imp()->GetObject(number); }

    // True only when Info holds the date as a string that parses as a PDF
    // date; otherwise date is left as it was.
    bool GetCreationDate(GDateValue& date) const;
    bool GetModDate(GDateValue& date) const;
    void SetCreationDate(const GDateValue& date);
    void SetModDate(const GDateValue& date) { Imp()->SetModDate(date); }

    bool IsModified() const { return Imp()->IsModified(); }
    void SetModified(bool modified) { Imp()->SetModified(modified); }
    void BeginKeepModified() { Imp()->BeginKeepModified(); }
    void EndKeepModified() { Imp()->EndKeepModified(); }

    void TagObject(const GAObject& dict, const GName& key) { Imp()->TagObject(dict, key); }
    void UntagObject(const GAObject& dict) { Imp()->UntagObject(dict); }
    void TransferTags(const GADoc& source, GACloneStrategy& strategy) {
        Imp()->TransferTags(*source.Imp(), strategy);
    }

    // 0 for a direct object.
    int64_t GetObjectOffset(const GAObject& object) const;
    int64_t GetObjectOffset(int32_t number, int32_t generation) const {
        return Imp()->GetObjectOffset(number, generation);
    }
    int64_t GetObjectOffsetInRevision(int32_t number, int32_t generation, int32_t revision) const {
        return Imp()->GetObjectOffsetInRevision(number, generation, revision);
    }
    // Empty when listing fails.
    void GetXRefOffsets(GArray<int64_t>& out) const;
    // The first revision ending less than 7 bytes from offset, or -1.
    int32_t FindRevision(int64_t offset) const;
    // The index, in GetXRefOffsets, of the first cross-reference section
    // that starts at most 6 bytes from offset; -1 when none.
    int32_t FindXRefSectionAt(int64_t offset) const { return FindRevision(offset); }
    bool WasRebuilt() const { return Imp()->WasRebuilt(); }
    bool IsCatalogRecovered() const { return Imp()->IsCatalogRecovered(); }
    // Null when the document has no log.
    const GAReadLog* GetReadLog() const { return Imp()->GetReadLog(); }
    void ReloadTrailer(const GBuffer& password) { Imp()->ReloadTrailer(password); }
    bool IsLinearized() const;

    bool IsEncrypted() const { return Imp()->IsEncrypted(); }
    int32_t GetEncryptionMethod() const { return Imp()->GetEncryptionMethod(); }
    void GetSecurityHandlerName(GBuffer& out) const { Imp()->GetSecurityHandlerName(out); }
    int32_t GetPermissions() const { return Imp()->GetPermissions(); }
    void InvalidatePermissions() { Imp()->InvalidatePermissions(); }
    void SetPassword(const GBuffer& password) { Imp()->SetPassword(password); }
    void DecryptString(GBuffer& bytes, int32_t number, int32_t generation) {
        Imp()->DecryptString(bytes, number, generation);
    }
    void EncryptString(GBuffer& bytes, int32_t number, int32_t generation) {
        Imp()->EncryptString(bytes, number, generation);
    }
    void SetPendingUserPassword(const GBuffer& password) { Imp()->SetPendingUserPassword(password); }
    const GBuffer* GetPendingUserPassword() const { return Imp()->GetPendingUserPassword(); }
    void SetPendingOwnerPassword(const GBuffer& password) { Imp()->SetPendingOwnerPassword(password); }
    const GBuffer* GetPendingOwnerPassword() const { return Imp()->GetPendingOwnerPassword(); }
    void SetPendingEncryption(const GAEncryptionSettings& settings) { Imp()->SetPendingEncryption(settings); }
    const GAEncryptionSettings* GetPendingEncryption() const { return Imp()->GetPendingEncryption(); }
    void SetPendingRemoveEncryption(bool remove) { Imp()->SetPendingRemoveEncryption(remove); }
    bool GetPendingRemoveEncryption() const { return Imp()->GetPendingRemoveEncryption(); }

    GADocWritePolicies& GetSettings() { return Imp()->GetSettings(); }
    const GADocWritePolicies& GetSettings() const { return Imp()->GetSettings(); }
    int32_t GetClientValue() const { return Imp()->GetClientValue(); }
    void SetClientValue(int32_t value) { Imp()->SetClientValue(value); }
    // A document's structural hash.
    static uint32_t Hash() { return 0; }

private:
    GADocImp* Imp() const { return object->AsDoc(); }
};

// Makes the documents the handles open: the process-wide document factory
// installs itself here. Each answer carries the references and the open use
// the maker keeps; the handle adds its own reference.
class GADocMaker {
public:
    virtual ~GADocMaker();
    virtual GADocImp* NewDocument() = 0;
    virtual GADocImp* OpenDocument(const GPathName& path, const GBuffer& password, bool writable) = 0;
};

// The installed maker, or null. A maker stays its installer's and must
// outlive its installation.
GADocMaker* GAGetDocMaker();
void GASetDocMaker(GADocMaker* maker);
