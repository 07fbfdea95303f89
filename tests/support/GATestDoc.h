#pragma once

// A document implementation for the object layer's tests, until the
// file-backed document exists: everything lives in memory, every storage kind
// makes in-memory objects, streams keep their encoded bytes in a buffer.

#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "base/io/GStreamUtils.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GASelfContainedObjectImp.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GATraversalStep.h"

namespace gatest {

// A stream whose stored (encoded) bytes live in memory.
class TestStreamImp final : public GAStreamImp, public GASelfContainedObjectImp {
public:
    TestStreamImp(GAObjectImp* doc, const GADict& d) : document(doc), dict(d) {}

    GADict GetDict() override { return dict; }
    void GetData(GBuffer& out) override {
        std::unique_ptr<GInStream> in(GetInStream(true));
        out.SetLength(0);
        GStreamUtils::ReadAll(*in, out);
    }
    GAObjectImp* GetObject() override { return this; }
    std::unique_ptr<GInStream> GetInStream(bool decoded) override {
        std::unique_ptr<GInStream> in = std::make_unique<GMemoryInStream>(new GBuffer(stored));
        if (!decoded) return in;
        for (int32_t i = 0; i < filters.GetCount(); ++i) in = filters[i].CreateDecodeStream(std::move(in));
        return in;
    }
    void GetFilters(GArray<GAFilter>& out) override { out = filters; }
    void SetData(GInStream& source, const GArray<GAFilter>& list, bool alreadyEncoded) override {
        filters = list;
        GBuffer data;
        if (alreadyEncoded || list.IsEmpty()) {
            GStreamUtils::ReadAll(source, data);
        } else {
            // Encoding runs the chain from the plain data outward; the list
            // is in decoding order.
            GBuffer plain;
            GStreamUtils::ReadAll(source, plain);
            std::unique_ptr<GInStream> chain = std::make_unique<GMemoryInStream>(new GBuffer(plain));
            for (int32_t i = list.GetCount(); i-- > 0;) chain = list[i].CreateEncodeStream(std::move(chain));
            GStreamUtils::ReadAll(*chain, data);
        }
        stored = data;
    }
    const GBuffer& GetStored() const { return stored; }

    GAObjectType GetType() const override { return kGAStreamType; }
    GADoc GetDoc() const override { return GADoc(GAObject(document)); }
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override {
        return strategy.IsEquivalentStream(GAStream(static_cast<GAStreamImp*>(this)), other);
    }
    uint32_t Hash(GAObjectHasher& hasher) override {
        if (hasher.depth <= 0) return 0;
        GAHashDepthScope scope(hasher);
        return stored.Mid(0, 1024).Hash();
    }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override {
        GAAppendContainerSteps(steps, GATraversalCode::kEndStream, GATraversalCode::kChild,
                               GATraversalCode::kBeginStream, this, dict);
    }
    GAStreamImp* AsStream() override { return this; }

private:
    GRef<GAObjectImp> document;
    GADict dict;
    GBuffer stored;
    GArray<GAFilter> filters;
};

// Every storage kind makes in-memory objects.
class TestObjectFactory final : public GAObjectFactory {
public:
    using GAObjectFactory::creationCount;
    using GAObjectFactory::GAObjectFactory;

    GAArrayImp* CreateArray(GAObjectStorage) override { return CreateInlineArray(); }
    std::unique_ptr<GAArrayIteratorImp> NewArrayIterator(GAArrayImp* array, bool backward) override {
        return NewInlineArrayIterator(array, backward);
    }
    GABoolImp* CreateBool(bool value, GAObjectStorage) override { return CreateInlineBool(value); }
    GADictImp* CreateDict(GAObjectStorage) override { return CreateInlineDict(); }
    std::unique_ptr<GADictIteratorImp> NewDictIterator(GADictImp* dict) override {
        return NewInlineDictIterator(dict);
    }
    GANameImp* CreateName(const GBuffer& bytes, GAObjectStorage) override { return CreateInlineName(bytes); }
    GANullImp* GetNull() override { return GAGetSharedNull(); }
    GANumberImp* CreateNumber(GAObjectStorage, double value) override { return CreateInlineNumber(value); }
    GAStringImp* CreateString(const GBuffer& bytes, GAObjectStorage) override {
        return CreateInlineString(bytes);
    }
    GAStreamImp* CreateStream(const GAObject& dict, GInStream& source, bool alreadyEncoded,
                              const GArray<GAFilter>& filters) override {
        auto* stream = new TestStreamImp(GetDocument()->GetObjectImp(), GADict(dict));
        GRef<GAObjectImp> hold(stream);
        stream->SetData(source, filters, alreadyEncoded);
        Keep(stream);
        return stream;
    }
    GAStreamImp* CreateExternalStream(const GAObject&, const GPathName&, const GArray<GAFilter>&) override {
        throw GAExLowLevelNative(GAExceptionCode::kExternalFileOpen);
    }
    GAObject FindEquivalentObject(const GAObject&) override { return GAObject(); }
    int64_t GetByteOffset(int32_t, int32_t) override {
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    }
    void Close() override {}
    GAObject GetIndirectObject(int32_t, int32_t) override { return GANull(); }
    GAObject GetLoadedObject(int32_t, int32_t) override { return GANull(); }
    void GetRevisionXRefs(GArray<GAXRef*>& out) override { out.SetSize(0); }

    void ForceSweep() { SweepCreatedObjects(); }
};

// The document: a trailer dictionary in memory and the state the interface
// keeps.
class TestDocImp final : public GADocImp, public GASelfContainedObjectImp {
public:
    TestDocImp() : factory(std::make_unique<TestObjectFactory>(this)) {}

    void Save(const GADocSaveParams&) override {
        StampDates();
        modified = false;
    }
    GPathName GetPathName() const override { return GPathName(); }
    GAPDFFile* GetFile() override { return nullptr; }
    void Open() override { ++uses; }
    void Close() override {
        if (uses > 0 && --uses == 0) DropFactory();
    }
    void CloseFile() override { DropFactory(); }

    void GetHeaderVersion(int32_t& major, int32_t& minor) override {
        major = headerMajor;
        minor = headerMinor;
    }
    void GetVersion(int32_t& major, int32_t& minor) override {
        major = versionMajor;
        minor = versionMinor;
    }
    void SetVersion(int32_t major, int32_t minor) override {
        versionMajor = major;
        versionMinor = minor;
    }

    GADict GetRoot() override {
        GAObject root = Trailer().Get("Root");
        if (root.GetType() == kGADictType) return root;
        GADict created(GADoc(this), kGAIndirect);
        Trailer().Put("Root", created);
        return created;
    }
    GAObject GetInfo() override { return Trailer().Get("Info"); }
    bool HasInfo() override { return Trailer().Get("Info").GetType() == kGADictType; }
    GADict GetOrCreateInfo() override {
        if (HasInfo()) return Trailer().Get("Info");
        GADict info(GADoc(this), kGAIndirect);
        Trailer().Put("Info", info);
        return info;
    }
    bool RemoveInfo() override {
        const bool had = Trailer().Has("Info");
        Trailer().Remove("Info");
        return had;
    }
    GAObject GetObject(int32_t) override { return GANull(); }

    bool IsModified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    void BeginKeepModified() override {
        if (keepDepth++ == 0) keptModified = modified;
    }
    void EndKeepModified() override {
        if (keepDepth > 0 && --keepDepth == 0) modified = keptModified;
    }

    void GetID(GBuffer& first, GBuffer& second) override {
        first.SetLength(0);
        second.SetLength(0);
        GAObject id = Trailer().Get("ID");
        if (id.GetType() != kGAArrayType) return;
        GAArray(id).GetString(0).GetBytes(first);
        GAArray(id).GetString(1).GetBytes(second);
    }
    void SetID(const GBuffer& first, const GBuffer& second) override {
        GADoc self(this);
        GAString a(self, first, kGADirect);
        GAString b(self, second, kGADirect);
        a.SetHex(true);
        b.SetHex(true);
        GAObject id = Trailer().Get("ID");
        GAArray array = id.GetType() == kGAArrayType ? GAArray(id) : GAArray(self, kGADirect);
        array.Put(0, a);
        array.Put(1, b);
        Trailer().Put("ID", array);
    }

    GAObjectImp* GetObjectImp() override { return this; }
    const GFileType* GetMacFileInfo() override { return nullptr; }
    bool SetMacFileInfo(const GFileType*) override { return true; }
    bool WasRebuilt() const override { return false; }
    bool IsLinearized() override { return false; }
    bool IsEncrypted() override { return false; }
    int32_t GetEncryptionMethod() override { return 1; }
    void GetSecurityHandlerName(GBuffer& out) override { out.SetLength(0); }
    void SetPassword(const GBuffer&) override { InvalidatePermissions(); }
    void DecryptString(GBuffer&, int32_t, int32_t) override {}
    void EncryptString(GBuffer&, int32_t, int32_t) override {}
    int64_t GetObjectOffset(int32_t, int32_t) override {
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    }
    void GetXRefOffsets(GArray<int64_t>& out) override { out = revisionEnds; }
    int64_t GetObjectOffsetInRevision(int32_t, int32_t, int32_t) override {
        throw GAExLowLevelNative(GAExceptionCode::kNoOffsetForNew);
    }
    int32_t GetClientValue() const override { return clientValue; }
    void SetClientValue(int32_t value) override { clientValue = value; }
    void SetPendingUserPassword(const GBuffer& p) override {
        userPassword = std::make_unique<GBuffer>(p);
        InvalidatePermissions();
    }
    void SetPendingOwnerPassword(const GBuffer& p) override { ownerPassword = std::make_unique<GBuffer>(p); }
    const GBuffer* GetPendingOwnerPassword() const override { return ownerPassword.get(); }
    const GBuffer* GetPendingUserPassword() const override { return userPassword.get(); }
    void SetPendingEncryption(const GAEncryptionSettings&) override {}
    const GAEncryptionSettings* GetPendingEncryption() const override { return nullptr; }
    void SetPendingRemoveEncryption(bool remove) override { removeEncryption = remove; }
    bool GetPendingRemoveEncryption() const override { return removeEncryption; }
    GAObjectFactory* GetObjectFactory() override { return factory.get(); }
    void ComputePermissions() override {
        if (!ArePermissionsKnown()) SetPermissions(MapPermissions(0, Allowed{.modify = true}));
    }

    GAObjectType GetType() const override { return kGADocType; }
    GADoc GetDoc() const override { return GADoc(GAObject(const_cast<TestDocImp*>(this))); }
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override {
        return strategy.IsEquivalentDoc(GADoc(static_cast<GADocImp*>(this)), other);
    }
    uint32_t Hash(GAObjectHasher&) override { return GADoc::Hash(); }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override {
        GAAppendContainerSteps(steps, GATraversalCode::kEndDoc, GATraversalCode::kChild,
                               GATraversalCode::kBeginDoc, this, Trailer());
    }
    GADocImp* AsDoc() override { return this; }

    TestObjectFactory& Factory() { return *factory; }
    GADict Trailer() {
        if (!trailer.IsValid()) trailer = GADict(GADoc(this), kGADirect);
        return trailer;
    }
    void SetHeaderVersion(int32_t major, int32_t minor) {
        headerMajor = major;
        headerMinor = minor;
    }
    GArray<int64_t> revisionEnds;

private:
    // Ends the cycle of document, factory and the objects it made.
    void DropFactory() {
        GRef<GAObjectImp> keep(this);
        trailer.Reset();
        factory.reset();
    }

    std::unique_ptr<TestObjectFactory> factory;
    GADict trailer;
    int32_t uses = 1;
    int32_t headerMajor = 1;
    int32_t headerMinor = 4;
    int32_t versionMajor = 1;
    int32_t versionMinor = 4;
    bool modified = false;
    bool keptModified = false;
    int32_t keepDepth = 0;
    int32_t clientValue = 0;
    bool removeEncryption = false;
    std::unique_ptr<GBuffer> userPassword;
    std::unique_ptr<GBuffer> ownerPassword;
};

// Installs itself as the document maker while it lives and closes every
// document it made when it goes.
class TestDocMaker final : public GADocMaker {
public:
    TestDocMaker() { GASetDocMaker(this); }
    ~TestDocMaker() override {
        GASetDocMaker(nullptr);
        for (auto& doc : made) static_cast<TestDocImp*>(doc->AsDoc())->CloseFile();
    }
    GADocImp* NewDocument() override {
        auto* doc = new TestDocImp;
        made.emplace_back(doc);
        return doc;
    }
    GADocImp* OpenDocument(const GPathName&, const GBuffer&, bool) override {
        throw GAExLowLevelNative(GAExceptionCode::kCannotOpenDocument);
    }

private:
    std::vector<GRef<GAObjectImp>> made;
};

// A new test document; call CloseFile (or let a TestDocMaker close it) to
// free what it made.
inline GADoc MakeDoc() { return GADoc(static_cast<GADocImp*>(new TestDocImp)); }

// Holds a test document and closes it at the end of the scope.
class ScopedDoc {
public:
    ScopedDoc() : doc(MakeDoc()) {}
    ~ScopedDoc() {
        if (doc.IsValid()) doc.CloseFile();
    }
    ScopedDoc(const ScopedDoc&) = delete;
    ScopedDoc& operator=(const ScopedDoc&) = delete;

    GADoc& operator*() { return doc; }
    GADoc* operator->() { return &doc; }
    TestDocImp& Imp() { return *static_cast<TestDocImp*>(doc.GetDocImp()); }

private:
    GADoc doc;
};

}  // namespace gatest
