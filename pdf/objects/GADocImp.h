#pragma once

#include <cstdint>

#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/objects/GADocWritePolicies.h"
#include "pdf/objects/GAObjectImp.h"

class GACloneStrategy;
class GADict;
class GADocSaveParams;
class GAEncryptionSettings;
class GAObject;
class GAObjectFactory;
class GAPDFFile;
class GAReadLog;
class GBuffer;
class GDateValue;
class GFileType;
class GInStream;
class GPathName;
template <class T>
class GArray;

// Tables keyed by counted implementations hash the identity.
template <>
struct GHashTraits<GRef<GAObjectImp>> {
    static uint32_t Hash(const GRef<GAObjectImp>& key) noexcept {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.Get()));
    }
    static bool Equal(const GRef<GAObjectImp>& a, const GRef<GAObjectImp>& b) { return a == b; }
};

// A version found in a file header.
struct GAHeaderVersion {
    // Offset of the version text from the start of the stream.
    int32_t offset = 0;
    // Characters of the version text (3 to 5).
    int32_t width = 0;
    int32_t major = 0;
    int32_t minor = 0;
};

// The implementation behind a document handle. The operations here work only
// through the document's own virtual operations and the object handles; the
// file-backed document implements the rest.
class GADocImp {
public:
    GADocImp();
    virtual ~GADocImp();
    GADocImp(const GADocImp&) = delete;
    GADocImp& operator=(const GADocImp&) = delete;

    virtual void Save(const GADocSaveParams& params) = 0;
    virtual GPathName GetPathName() const = 0;
    // Null while the file is closed.
    virtual GAPDFFile* GetFile() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void CloseFile() = 0;

    virtual void GetHeaderVersion(int32_t& major, int32_t& minor) = 0;
    virtual void GetVersion(int32_t& major, int32_t& minor) = 0;
    virtual void SetVersion(int32_t major, int32_t minor) = 0;

    virtual GADict GetRoot() = 0;
    // The shared null when the trailer holds no Info dictionary.
    virtual GAObject GetInfo() = 0;
    virtual bool HasInfo() = 0;
    virtual GADict GetOrCreateInfo() = 0;
    virtual bool RemoveInfo() = 0;
    virtual GAObject GetObject(int32_t number) = 0;

    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void BeginKeepModified() = 0;
    virtual void EndKeepModified() = 0;

    virtual void GetID(GBuffer& first, GBuffer& second) = 0;
    virtual void SetID(const GBuffer& first, const GBuffer& second) = 0;

    GADocImp* AsDocImp() { return this; }
    // A number no other document of the process has had or will have.
    // Caches keyed by document use it: a later document may take the
    // address of one that is gone.
    uint64_t GetSerial() const { return serial; }
    // The object part of the same document (type 256).
    virtual GAObjectImp* GetObjectImp() = 0;

    virtual const GFileType* GetMacFileInfo() = 0;
    virtual bool SetMacFileInfo(const GFileType* type) = 0;
    virtual bool WasRebuilt() const = 0;
    // The trailer had no Root when the file was opened, and the catalog was
    // found by scanning the file.
    virtual bool IsCatalogRecovered() const { return false; }
    // What reading the document's file let pass: objects read as null,
    // values skipped in dictionaries. A document without a file has none.
    virtual const GAReadLog* GetReadLog() const { return nullptr; }
    // Reads the trailer again from the file and sets up decryption again
    // with the password when it holds Encrypt; edits of the trailer go. A
    // document without a file has nothing to read.
    virtual void ReloadTrailer(const GBuffer& password);
    virtual bool IsLinearized() = 0;

    virtual bool IsEncrypted() = 0;
    virtual int32_t GetEncryptionMethod() = 0;
    virtual void GetSecurityHandlerName(GBuffer& out) = 0;
    virtual void SetPassword(const GBuffer& password) = 0;
    virtual void DecryptString(GBuffer& bytes, int32_t number, int32_t generation) = 0;
    virtual void EncryptString(GBuffer& bytes, int32_t number, int32_t generation) = 0;

    virtual int64_t GetObjectOffset(int32_t number, int32_t generation) = 0;
    virtual void GetXRefOffsets(GArray<int64_t>& out) = 0;
    virtual int64_t GetObjectOffsetInRevision(int32_t number, int32_t generation, int32_t revision) = 0;

    virtual int32_t GetClientValue() const = 0;
    virtual void SetClientValue(int32_t value) = 0;

    virtual void SetPendingUserPassword(const GBuffer& password) = 0;
    virtual void SetPendingOwnerPassword(const GBuffer& password) = 0;
    virtual const GBuffer* GetPendingOwnerPassword() const = 0;
    virtual const GBuffer* GetPendingUserPassword() const = 0;
    virtual void SetPendingEncryption(const GAEncryptionSettings& settings) = 0;
    virtual const GAEncryptionSettings* GetPendingEncryption() const = 0;
    virtual void SetPendingRemoveEncryption(bool remove) = 0;
    virtual bool GetPendingRemoveEncryption() const = 0;

    virtual GAObjectFactory* GetObjectFactory() = 0;

    // Fills the permission cache when it is empty (SetPermissions).
    virtual void ComputePermissions() = 0;

    // Permission bits: print, print at full quality, modify, annotate, fill
    // forms, assemble, accessibility, copy, full access.
    static constexpr int32_t kPrint = 0x001;
    static constexpr int32_t kPrintHigh = 0x002;
    static constexpr int32_t kModify = 0x004;
    static constexpr int32_t kAnnotate = 0x008;
    static constexpr int32_t kFill = 0x010;
    static constexpr int32_t kAssemble = 0x020;
    static constexpr int32_t kAccessibility = 0x040;
    static constexpr int32_t kCopy = 0x080;
    static constexpr int32_t kFullAccess = 0x100;

    int32_t GetPermissions();
    void InvalidatePermissions() { permissionsKnown = false; }

    void GetOpenedVersion(int32_t& major, int32_t& minor) const {
        major = openedMajor;
        minor = openedMinor;
    }
    GADocWritePolicies& GetSettings() { return settings; }
    const GADocWritePolicies& GetSettings() const { return settings; }

    // The catalog's Version as a name ("1.7") or a number (1.7); false for
    // anything else.
    bool GetCatalogVersion(int32_t& major, int32_t& minor);
    // Stores the date under Info's ModDate and marks it set by the caller.
    void SetModDate(const GDateValue& date);
    bool IsModDateSet() const { return modDateSet; }

    // Save-time date tags: at the next save the dictionary's key receives
    // the modification date.
    void TagObject(const GAObject& dict, const GName& key);
    void UntagObject(const GAObject& dict);
    int32_t GetTagCount() const { return tags.GetCount(); }
    // Tags the copies, under strategy's record of copies, of the
    // dictionaries source tagged. The tagged objects without a copy, and
    // their keys, are added to uncopied when given (the path layer finds
    // their places by path: GAPDFPathSupport::TransferTags).
    void TransferTags(GADocImp& source, GACloneStrategy& strategy, GArray<GAObject>* uncopied = nullptr,
                      GArray<GName>* uncopiedKeys = nullptr);

    // The Info policy of the write policies; true when Info changed.
    bool PrepareInfoForSave();
    // Run by every save before it announces itself.
    void StampDates();
    // Adds ModDate (the current time) when Info lacks it; true when added.
    bool EnsureModDate();
    // Removes every Info key but ModDate (and CreationDate when kept);
    // true when any went.
    bool StripInfo(bool keepCreationDate);

    // Finds the version of a file header in the first 1056 bytes of the
    // stream; false when there is none.
    static bool ReadHeaderVersion(GInStream& stream, GAHeaderVersion& out);
    // The same over bytes already read.
    static bool FindHeaderVersion(const char* bytes, int32_t length, GAHeaderVersion& out);
    // "major.minor" padded with spaces to width; GASimpleException 1000200
    // when wider.
    static void FormatHeaderVersion(int32_t major, int32_t minor, int32_t width, GBuffer& out);
    // The document's permission bits from the Encrypt revision (0 when not
    // encrypted) and what it allows.
    struct Allowed {
        bool print = false;
        bool modify = false;
        bool copy = false;
        bool annotate = false;
        bool fill = false;
        bool accessibility = false;
        bool assemble = false;
        bool printHigh = false;
        bool full = false;
    };
    static int32_t MapPermissions(int32_t revision, const Allowed& allowed);
    // Reads a version text ("1.7", "10.12"); its width, or 0 when not one.
    static int32_t ParseVersionText(const char* text, int32_t length, int32_t& major, int32_t& minor);

protected:
    void SetPermissions(int32_t bits) {
        permissions = bits;
        permissionsKnown = true;
    }
    bool ArePermissionsKnown() const { return permissionsKnown; }
    void SetOpenedVersion(int32_t major, int32_t minor) {
        openedMajor = major;
        openedMinor = minor;
    }
    void ClearModDateSet() { modDateSet = false; }

private:
    void StoreModDate(const GDateValue& date);

    const uint64_t serial;
    // Each tagged dictionary holds one reference.
    GHashMap<GRef<GAObjectImp>, GName> tags;
    int32_t openedMajor = 1;
    int32_t openedMinor = 0;
    int32_t permissions = 0;
    bool permissionsKnown = false;
    GADocWritePolicies settings;
    bool modDateSet = false;
};
