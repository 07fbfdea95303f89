#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "pdf/objects/GADoc.h"

// The kinds by which a client listener tells the messages apart.
enum GpwClientMessageKind : int32_t {
    kGpwCertificateAdded = 0,
    kGpwCertificateModified = 1,
    kGpwCertificateRemoved = 2,
    // The document is about to be saved with certification data.
    kGpwDocumentWillSave = 3,
    // The document's certification state changed.
    kGpwDocumentChanged = 5,
};

// What the workflow tells a host's listeners about a document under
// certification. A message is made for one delivery and does not change; it
// holds its own counted reference to the document. A listener copies what it
// wants to keep and never keeps or deletes the message.
class GpwClientMessage {
public:
    GpwClientMessage() = default;
    virtual ~GpwClientMessage();
    GpwClientMessage(const GpwClientMessage&) = delete;
    GpwClientMessage& operator=(const GpwClientMessage&) = delete;

    virtual int32_t GetKind() const = 0;
};

// A message about the document as a whole (kinds 3 and 5).
class GpwClientMessageCertDoc : public GpwClientMessage {
public:
    GpwClientMessageCertDoc(const GADoc& doc, int32_t kind) : document(doc), kind(kind) {}

    const GADoc& GetDocument() const { return document; }
    int32_t GetKind() const override { return kind; }

private:
    GADoc document;
    int32_t kind;
};

// A message about one certificate of a document, named by its instance id.
class GpwClientMessageAboutSingleCertificate : public GpwClientMessage {
public:
    const GADoc& GetDocument() const { return document; }
    const GBuffer& GetCertificateID() const { return certificateId; }

protected:
    GpwClientMessageAboutSingleCertificate(const GADoc& doc, const GBuffer& id)
        : document(doc), certificateId(id) {}

private:
    GADoc document;
    GBuffer certificateId;
};

class GpwClientMessageAddedCertificate : public GpwClientMessageAboutSingleCertificate {
public:
    GpwClientMessageAddedCertificate(const GADoc& doc, const GBuffer& id)
        : GpwClientMessageAboutSingleCertificate(doc, id) {}
    int32_t GetKind() const override { return kGpwCertificateAdded; }
};

class GpwClientMessageModifiedCertificate : public GpwClientMessageAboutSingleCertificate {
public:
    GpwClientMessageModifiedCertificate(const GADoc& doc, const GBuffer& id)
        : GpwClientMessageAboutSingleCertificate(doc, id) {}
    int32_t GetKind() const override { return kGpwCertificateModified; }
};

class GpwClientMessageRemovedCertificate : public GpwClientMessageAboutSingleCertificate {
public:
    GpwClientMessageRemovedCertificate(const GADoc& doc, const GBuffer& id)
        : GpwClientMessageAboutSingleCertificate(doc, id) {}
    int32_t GetKind() const override { return kGpwCertificateRemoved; }
};

// A host's object that receives client messages. The workflow facade keeps
// the listeners by key (a certificate's type id, or any key a host picks)
// and does not own them.
class GpwClientListener {
public:
    virtual ~GpwClientListener();
    // The message lives for the call only.
    virtual void ReceiveClientMessage(const GpwClientMessage& message) = 0;
};
