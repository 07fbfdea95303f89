#pragma once

#include <memory>

#include "base/core/GBuffer.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectID.h"

class GADocSaveParams;
class GASaveSource;
class GAStdSecurityHandler;
struct GASaveObject;

// The encryption of one save: which handler enciphers the objects written
// (the file's own, a new one, or none), the Encrypt dictionary and file
// identifier of the written trailer, and what the document keeps afterwards.
class GASaveSecurity {
public:
    GASaveSecurity();
    ~GASaveSecurity();
    GASaveSecurity(const GASaveSecurity&) = delete;
    GASaveSecurity& operator=(const GASaveSecurity&) = delete;

    // Decides from the parameters and the file's handler. Removing the
    // encryption or new passwords on an encrypted file need its owner
    // access (1000126); an encrypted file without a handler cannot be
    // rewritten, and encryption settings without any password on a file
    // without encryption are refused (both 1000125). The handler's own
    // errors (1000128, 1000129) pass on.
    void Prepare(GASaveSource& source, const GADocSaveParams& params);

    // The handler the objects are enciphered with; null for none.
    const GAStdSecurityHandler* GetWriter() const;
    // The save changes the encryption (new handler or none): only full saves.
    bool IsChanged() const { return changed; }

    // The trailer as written: Encrypt from the writer as a direct
    // dictionary (removed without one), ID given when new encryption needs
    // one. A new loose dictionary sharing the other values.
    GADict TrailerFor(const GADict& trailer) const;

    // Strings (exempt ones kept) and stream data of one object enciphered
    // for its written identity; sourceId names it in the source.
    void EncryptObject(GASaveObject& object, const GAObjectID& sourceId, const GAObjectID& out) const;
    // Stream data the save made itself (object streams).
    void EncryptData(GBuffer& data, const GAObjectID& out) const;

    // After a successful save that changed the encryption: the password
    // the written file opens with (the owner's, else the user's; empty
    // without encryption); 1000126 when the handler lacks it.
    void GetOpenPassword(GBuffer& out) const;
    // The handler that wrote the file, for the document to keep.
    std::unique_ptr<GAStdSecurityHandler> TakeHandler();

private:
    const GAStdSecurityHandler* fileHandler = nullptr;
    std::unique_ptr<GAStdSecurityHandler> prepared;
    bool changed = false;
    // A new file identifier for new encryption of a trailer without one.
    GBuffer newId;
    // The catalog's Metadata stream (source numbering), kept in the clear
    // when the metadata is not encrypted.
    GAObjectID metadata;
};

// The catalog's Metadata stream of a trailer, null when it has none.
GAObjectID GAFindCatalogMetadata(GASaveSource& source);
