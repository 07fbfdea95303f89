#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/document/GOSignatureFieldImp.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GADoc.h"

class GACloneStrategy;
class GAObject;
class GOBookmark;
class GOBookmarkImp;
class GODocument;
class GOInteractiveFormField;
class GOPage;
class GOPageImp;
class GOPageLabel;
class GOXMPMetadata;
class GString;

// The part of a document that depends on its storage format.
class GODocumentImp {
public:
    explicit GODocumentImp(GODocument* document) : document(document) {}
    virtual ~GODocumentImp();
    GODocumentImp(const GODocumentImp&) = delete;
    GODocumentImp& operator=(const GODocumentImp&) = delete;

    GODocument* GetDocument() const { return document; }

    // The page-tree edits; the document checks permissions, normalises the
    // tree, keeps its cache and count and sends the messages.
    virtual void RemovePage(const GRef<GOPage>& page) = 0;
    virtual void InsertNewPage(int32_t index, const GRect& mediaBox) = 0;
    virtual void InsertPage(int32_t index, const GRef<GOPage>& page) = 0;
    virtual void MovePage(int32_t to, int32_t from) = 0;
    // Copies the source pages first .. first + count - 1 (cut at the
    // source's page count) to index, index + 1, ... through strategy, with
    // their labels, the optional content they use and, with forms, the
    // interactive form. The source is read only.
    virtual void InsertPagesFrom(int32_t index, GODocument& source, int32_t first, int32_t count, bool forms,
                                 GACloneStrategy& strategy) = 0;

    // The catalog's Outlines dictionary; with create a new empty indirect
    // dictionary becomes Outlines first when there is none. An invalid
    // object without Outlines (or when it is no dictionary).
    virtual GAObject GetOutlinesDict(bool create) = 0;
    // Outlines leaves the catalog; the object factory drops the outline
    // items of the document that nobody holds.
    virtual void RemoveOutlines() = 0;
    virtual void RemovePageLabels() = 0;
    // The label of page index in PageLabels, the number tree kept minimal:
    // an entry only where the numbering does not continue.
    virtual void SetPageLabel(int32_t index, const GOPageLabel& label) = 0;

    // Raised by every change the implementation makes to the page tree, so
    // that a list of the pages kept beside it can tell it is out of date.
    int64_t GetTreeGeneration() const { return treeGeneration; }

protected:
    void TreeChanged() { ++treeGeneration; }

private:
    GODocument* document;
    int64_t treeGeneration = 0;
};

// How a document's XMP packet is stored.
class GOXMPMetadataImp {
public:
    GOXMPMetadataImp() = default;
    virtual ~GOXMPMetadataImp();
    GOXMPMetadataImp(const GOXMPMetadataImp&) = delete;
    GOXMPMetadataImp& operator=(const GOXMPMetadataImp&) = delete;

    // The catalog's Metadata := an unfiltered stream of packet with Type
    // Metadata and Subtype XML.
    virtual void WriteDocumentXMP(GADoc& doc, const GBuffer& packet) = 0;
    // The decoded Metadata stream; false with packet emptied when the catalog
    // has no Metadata stream.
    virtual bool ReadDocumentXMP(const GADoc& doc, GBuffer& packet) = 0;
};

// The digital-signature support shared by the factory's users.
class GODigitalSignatureSupportImp {
public:
    virtual ~GODigitalSignatureSupportImp();

    // A signature field named name with one widget annotation of rect (x0,
    // y0, x1, y1) and appearance (none when empty) on the page of pageIndex;
    // 1119000 when the document has no such page.
    virtual void AddSignatureField(const GADoc& doc, const GString& name, uint32_t pageIndex,
                                   const std::array<int32_t, 4>& rect, const GAObject& appearance) = 0;
    // Takes the signature field named name and its widgets out of doc.
    virtual void RemoveSignatureField(const GADoc& doc, const GString& name) = 0;

    // A non-empty Perms dictionary in the catalog, or a widget annotation of
    // field type Sig on a page. Unreadable annotations are passed over; an
    // unreadable page tree answers false.
    static bool HasSignatures(GODocument& document);
};

// Makes the implementation objects behind the model objects. One
// process-wide factory, made on first use and released by the engine's stop;
// the process-wide slot takes a lock, the factory's makers need none.
class GOObjectImpFactory : public GOOCPropertiesImpMaker {
public:
    GOObjectImpFactory() = default;
    virtual ~GOObjectImpFactory();
    GOObjectImpFactory(const GOObjectImpFactory&) = delete;
    GOObjectImpFactory& operator=(const GOObjectImpFactory&) = delete;

    virtual std::unique_ptr<GOPageImp> CreatePageImp(GOPage* page) = 0;
    virtual std::unique_ptr<GODocumentImp> CreateDocumentImp(GODocument* document) = 0;
    // Null, as the native factory answers, where the item edits its outline
    // dictionaries itself (GONativeBookmarkImp).
    virtual std::unique_ptr<GOBookmarkImp> CreateBookmarkImp(GOBookmark* item);
    virtual std::unique_ptr<GOXMPMetadataImp> CreateXMPMetadataImp(GOXMPMetadata* metadata) = 0;
    // The check of a signature field's saved value; the field outlives it.
    virtual std::unique_ptr<GOSignatureFieldImp> CreateSignatureFieldImp(GOInteractiveFormField* field) = 0;
    // The factory's one support object, the same on every call.
    virtual GODigitalSignatureSupportImp* GetDigitalSignatureSupport() = 0;

    // The installed factory; a native one is made when there is none.
    static GOObjectImpFactory* GetInstance();
    // Installs factory (may be empty). An owned previous factory other than
    // the new one goes; given the same factory, only the ownership moves.
    static void SetInstance(GMaybeOwned<GOObjectImpFactory> factory);
    // True while a factory is installed.
    static bool HasInstance();
};

// The factory of documents in this engine's own file format.
class GONativeObjectImpFactory : public GOObjectImpFactory {
public:
    GONativeObjectImpFactory();
    ~GONativeObjectImpFactory() override;

    std::unique_ptr<GOPageImp> CreatePageImp(GOPage* page) override;
    std::unique_ptr<GODocumentImp> CreateDocumentImp(GODocument* document) override;
    std::unique_ptr<GOXMPMetadataImp> CreateXMPMetadataImp(GOXMPMetadata* metadata) override;
    std::unique_ptr<GOOCPropertiesImp> CreateOCPropertiesImp(GOOCProperties* properties) override;
    std::unique_ptr<GOOCGroupImp> CreateOCGroupImp() override;
    std::unique_ptr<GOOCConfigDictImp> CreateOCConfigDictImp(GOOCConfigDict* config) override;
    std::unique_ptr<GOSignatureFieldImp> CreateSignatureFieldImp(GOInteractiveFormField* field) override;
    GODigitalSignatureSupportImp* GetDigitalSignatureSupport() override;

private:
    std::unique_ptr<GODigitalSignatureSupportImp> support;
};
