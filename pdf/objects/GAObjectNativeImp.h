#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "pdf/objects/GANativeInterfaces.h"
#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAObjectImp.h"

class GBuffer;
class GOutStream;

// New object numbers under which a save writes objects.
using GANativeRenumbering = GHashMap<GAObjectID, GAObjectID>;

// What AccumulateHash folds into: a running seed, and the keys of the
// indirect objects that references met.
struct GAHashContext {
    uint32_t seed = 0;
    GArray<GAObjectID> pending;

    // seed ^= h + golden ratio + (seed << 6) + (seed >> 2).
    void Combine(uint32_t h) { seed ^= h + 0x9E3779B9u + (seed << 6) + (seed >> 2); }
};

// The keys of the dictionaries being written or deciphered, outermost first,
// one path per thread.
class GANativeKeyPath {
public:
    static void Push(const GName& key);
    static void Pop();
    static int32_t GetCount();
    // Counting from the top: 0 is the innermost key; the empty name past
    // the bottom.
    static GName GetFromTop(int32_t depth);

    // Pushes for a scope; pops however the scope ends.
    class Scope {
    public:
        explicit Scope(const GName& key) { Push(key); }
        ~Scope() { Pop(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

// The byte strings the file-backed kinds write: lone CR line ends, CR LF
// only after the stream keyword.
namespace GANativeTokens {
enum Token : int32_t {
    kSpace,
    kCR,
    kObj,
    kR,
    kEndObj,
    kArrayStart,
    kArrayEnd,
    kTrue,
    kFalse,
    kDictStart,
    kDictEnd,
    kNameStart,
    kNameEnd,
    kNull,
    kStreamStart,
    kStreamEnd,
    kLiteralStart,
    kLiteralEnd,
    kHexStart,
    kHexEnd,
    kTokenCount
};
const GBuffer& Get(Token token);
// Writes the token; answers the bytes written.
int64_t Write(GOutStream& out, Token token);
// Writes the bytes; answers the count written.
int64_t Write(GOutStream& out, const GBuffer& bytes);
// The decimal text of the value.
int64_t WriteInteger(GOutStream& out, int64_t value);
}  // namespace GANativeTokens

// The base of every file-backed object: its key word (bits 0-28 the number,
// or for a direct object the enclosing indirect object's number; bit 29
// modified, bit 30 new, bit 31 direct), its generation and its document.
// Every operation that needs the document raises 1000102 without one
// (never set, or the document is gone).
class GAObjectNativeImp : public GAObjectImp {
public:
    static constexpr uint32_t kNumberMask = 0x1FFFFFFF;
    static constexpr uint32_t kModifiedBit = 0x20000000;
    static constexpr uint32_t kNewBit = 0x40000000;
    static constexpr uint32_t kDirectBit = 0x80000000;

    // Direct, unbound, not modified.
    GAObjectNativeImp() = default;
    // Key word and generation as they are.
    explicit GAObjectNativeImp(const GAObjectID& id) : keyWord(id.key), generation(id.generation) {}
    ~GAObjectNativeImp() override;

    bool IsAttached() const override;
    GAObjectStorage GetStorage() const override { return IsIndirect() ? kGAIndirect : kGADirect; }
    bool IsIndirect() const override { return (keyWord & kDirectBit) == 0; }
    bool IsDirect() const override { return (keyWord & kDirectBit) != 0; }
    bool IsInline() const override { return false; }
    bool IsCompressed() const override;
    bool IsCompressedInFile() const override;
    void SetCompressed(bool compressed) override;
    // 1000101 on a direct object.
    int32_t GetObjectNumber() const override;
    int32_t GetGenerationNumber() const override;
    GADoc GetDoc() const override;
    int32_t GetCreationState() const override;

    // 1000106 direct, 1000107 for an object the file does not hold.
    virtual int64_t GetByteOffset() const;
    // What a container with the key stores for this object: a bound direct
    // object itself (1000103 when it is bound already), a new reference for
    // an indirect one.
    virtual GRef<GAObjectImp> PrepareForContainer(const GAObjectID& container);
    // A direct object leaves its container: unbound again.
    virtual void ReleaseFromContainer();
    // Containers release their elements without marks.
    virtual void DropContents() {}
    // The whole key; containers bind their direct elements to it.
    virtual void SetObjectKey(const GAObjectID& id);
    // Marks the enclosing indirect object and the document.
    virtual void MarkModified();
    // MarkModified for an edit of a dictionary's entries, none of which a
    // page-tree walk reads unless treeKeys (see GAChangeCount).
    void MarkEntriesModified(bool treeKeys);
    // Only one holder (containers: also of every direct element).
    virtual bool IsUnreferenced() const;
    // Containers: also every element.
    virtual bool IsSwappable() const;
    // "\r" n " " g " obj", the value, "\rendobj" for an indirect object (not
    // a reference), else the value; answers the bytes written.
    virtual int64_t WriteObject(GOutStream& out, const GANativeRenumbering* renumbering,
                                const GANativeCipher* cipher);
    // Containers pass it to every element.
    virtual void SetDocument(GANativeDocument* document);
    // Number and generation of the key; the state bits stay.
    virtual void SetParentKey(const GAObjectID& id);
    // Strings decipher themselves, containers pass it on.
    virtual void Decrypt(const GANativeCipher&) {}
    // After the document's objects were numbered anew: containers point
    // their references at the new numbers (a target that was not written
    // becomes null, as the file has it) and pass it on to their direct
    // elements; a stream passes it to its dictionary.
    virtual void Renumber(const GANativeRenumbering&) {}
    virtual void AccumulateHash(GAHashContext& context) = 0;
    // The value with its leading separator; answers the bytes written.
    virtual int64_t WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                               const GANativeCipher* cipher) = 0;

    // The document's object factory; 1000102 without document.
    GANativeObjectStore& GetNativeFactory() const;
    // Null without document.
    GANativeDocument* GetNativeDocument() const { return document ? document->Get() : nullptr; }
    // 1000102 without document.
    GANativeDocument& GetNativeDocumentChecked() const;
    // The key word and generation, state bits included.
    GAObjectID GetObjectID() const;
    uint32_t GetKeyWord() const { return keyWord; }
    bool IsModifiedMarked() const { return (keyWord & kModifiedBit) != 0; }
    void ClearModified() { keyWord &= ~kModifiedBit; }
    // The object's number, or the enclosing one's; 0 when unbound.
    uint32_t GetBoundNumber() const { return keyWord & kNumberMask; }

    // The shared null of the file-backed kind.
    static GAObjectImp* GetSharedNull();
    // A copy of self the strategy holds in target, else an empty reference.
    static GRef<GAObjectImp> KnownCopy(GAObjectImp* self, GACloneStrategy& strategy, const GADoc& target);
    // The native part of an implementation, or null.
    static GAObjectNativeImp* From(GAObjectImp* imp) { return imp ? imp->AsNative() : nullptr; }
    static const GAObjectNativeImp* From(const GAObjectImp* imp) {
        return imp ? const_cast<GAObjectImp*>(imp)->AsNative() : nullptr;
    }
    GAObjectNativeImp* AsNative() override { return this; }

protected:
    // The document's link, kept across containers.
    GANativeDocLink* GetLink() const { return document.Get(); }
    void SetLink(GANativeDocLink* link) { document = GRef<GANativeDocLink>(link); }

    uint32_t keyWord = kDirectBit;
    uint16_t generation = 0;

private:
    GRef<GANativeDocLink> document;
};
