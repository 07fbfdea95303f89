#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"

class GEncoding;
class GOutStream;
template <class T>
class GArray;

// One group of preferences: key (ASCII bytes) to text.
using GPrefGroup = GHashMap<GBuffer, GString>;
// The groups of a module by name (ASCII bytes).
using GPrefGroups = GHashMap<GBuffer, GPrefGroup>;

// The preferences of one source (a file, the file shared by the product's
// applications, or memory): groups of key/value texts, a dirty flag, and
// transactions that can roll the groups back. A module is used from one
// thread at a time.
class GPrefModule {
public:
    // Holds a counted reference on encoding (may be null).
    explicit GPrefModule(GEncoding* encoding);
    virtual ~GPrefModule();
    GPrefModule(const GPrefModule&) = delete;
    GPrefModule& operator=(const GPrefModule&) = delete;

    // The stored text, or the shared empty text.
    virtual const GString& Get(const GBuffer& group, const GBuffer& key) const;
    // Makes the group when missing; replaces the value.
    virtual void Set(const GBuffer& group, const GBuffer& key, const GString& value);
    virtual bool Has(const GBuffer& group, const GBuffer& key) const;
    virtual void Flush();
    virtual void Reload();
    // Transactions nest; the outermost begin takes a snapshot of the groups
    // and the outermost end rolls back to it unless some end kept.
    virtual void BeginTransaction();
    virtual bool IsDirty() const;
    virtual void SetDirty(bool dirty);
    virtual void EndTransaction(bool keep);
    // A Set that also survives the rollback of an open transaction.
    virtual void SetPermanent(const GBuffer& group, const GBuffer& key, const GString& value);
    virtual void RemoveGroup(const GBuffer& group);
    virtual void SetEncoding(GEncoding* encoding);
    // Appends every group name (empty groups too), in slot order.
    virtual void GetGroups(GArray<GBuffer>& out) const;
    // Appends the group's keys in slot order; nothing for a missing group.
    virtual void GetKeys(const GBuffer& group, GArray<GBuffer>& out) const;
    // Empties out, then copies the group's pairs into it.
    virtual void GetGroup(const GBuffer& group, GPrefGroup& out) const;
    virtual void Remove(const GBuffer& group, const GBuffer& key);
    // Sets every group, key and value of other in this module.
    virtual void CopyFrom(const GPrefModule& other);
    // Reads the module's source; clears dirty.
    virtual void Load() = 0;
    // Writes the module's source when dirty; clears dirty.
    virtual void Save() = 0;

    // The groups as a preference document ("#BEGINPREFS" ... "#ENDPREFS") in
    // encoding; UTF-16 starts with its byte-order mark.
    void Write(GOutStream& stream, GEncoding* encoding) const;
    // The same document as bytes.
    GBuffer WriteToBuffer(GEncoding* encoding) const;

    GEncoding* GetEncoding() const { return encoding; }
    const GPrefGroups& GetGroupTable() const { return groups; }

protected:
    // Reads a preference document from a file into the groups (emptied
    // first); a missing file leaves them empty. Damaged text keeps the
    // groups read before the damage.
    void ReadGroups(const GPathName& path, GEncoding* textEncoding);

    int32_t depth;
    bool keepFlag;
    std::unique_ptr<GPrefGroups> snapshot;
    bool dirty;
    bool dirtyAtStart;
    GPrefGroups groups;

private:
    GEncoding* encoding;
};

// The preferences of one file, read when made and saved whole on Flush: the
// new text goes to a private file in the same folder that is renamed over
// the old one, so a failed or interrupted save leaves the old file whole.
class GPrefFileModule : public GPrefModule {
public:
    // Loads the file; a failure to read it leaves the module empty.
    GPrefFileModule(const GPathName& path, GEncoding* encoding);

    // Stores the path and saves the groups to it at once.
    virtual void SetPath(const GPathName& path);
    const GPathName& GetPath() const { return path; }

    void Load() override;
    void Save() override;

protected:
    GPathName path;
};

// Preferences in memory: Save copies the groups to the saved ones, Load
// copies them back.
class GPrefMemoryModule : public GPrefModule {
public:
    GPrefMemoryModule();
    // The saved groups read from a preference document in text's own
    // encoding, then loaded.
    explicit GPrefMemoryModule(const GString& text);

    // The groups (not the saved ones) as a UTF-16 preference document.
    void GetText(GString& out) const;

    void Load() override;
    void Save() override;

private:
    GPrefGroups saved;
};
