/*
 * Keeps the identity, document link and modified state of file-backed objects, and writes them
 * with the tokens of the format. One key word serves both storages: an indirect object holds its
 * own number there, a direct one the number of the indirect object around it, or 0 while unbound.
 * Containers bind and release their direct elements through that number, and an edit follows it to
 * the object that has to be marked. Operations on the file go from the document link to the
 * document's store, which is asked by key.
 */
#include "pdf/objects/GAObjectNativeImp.h"

#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GOutStream.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"

namespace {

// Per thread: each thread writes or deciphers its own documents, and a path
// is always empty again when its outermost write ends.
std::vector<GName>& KeyPath() {
    thread_local std::vector<GName> path;
    return path;
}

[[noreturn]] void Raise(int32_t code) { throw GAExLowLevelNative(code); }

}  // namespace

// Key path.
void GANativeKeyPath::Push(const GName& key) { KeyPath().push_back(key); }

void GANativeKeyPath::Pop() {
    std::vector<GName>& path = KeyPath();
    if (!path.empty()) path.pop_back();
}

int32_t GANativeKeyPath::GetCount() { return static_cast<int32_t>(KeyPath().size()); }

// With two keys on the path, depth 0 gives index 1, depth 1 gives index 0, and depth 2 gives -1
// and so the empty name. The depth must not be negative.
GName GANativeKeyPath::GetFromTop(int32_t depth) {
    const std::vector<GName>& path = KeyPath();
    const int64_t index = static_cast<int64_t>(path.size()) - 1 - depth;
    return index >= 0 ? path[static_cast<size_t>(index)] : GName();
}

// Tokens.
namespace GANativeTokens {

// The table is indexed by the enum value, so its entries must stay in the order of Token. It is
// built once, on the first call, and the returned reference stays valid afterwards.
const GBuffer& Get(Token token) {
    static const GBuffer table[kTokenCount] = {
        GBuffer(" "),           GBuffer("\r"),  GBuffer(" obj"),  GBuffer(" R"),     GBuffer("\rendobj"),
        GBuffer("\r["),         GBuffer("\r]"), GBuffer(" true"), GBuffer(" false"), GBuffer("\r<<"),
        GBuffer("\r>>"),        GBuffer(" /"),  GBuffer(""),      GBuffer(" null"),  GBuffer("\rstream\n"),
        GBuffer("\rendstream"), GBuffer(" ("),  GBuffer(")"),     GBuffer(" <"),     GBuffer(">")};
    return table[token];
}

int64_t Write(GOutStream& out, const GBuffer& bytes) {
    // Empty bytes never reach the stream and count as 0, so callers can add up results without
    // testing for them.
    if (bytes.GetLength() == 0) return 0;
    return out.Write(bytes);
}

int64_t Write(GOutStream& out, Token token) { return Write(out, Get(token)); }

int64_t WriteInteger(GOutStream& out, int64_t value) {
    const std::string text = std::to_string(value);
    return Write(out, GBuffer(text.c_str()));
}

}  // namespace GANativeTokens

// The base.
GAObjectNativeImp::~GAObjectNativeImp() = default;

GRef<GAObjectImp> GAObjectNativeImp::KnownCopy(GAObjectImp* self, GACloneStrategy& strategy,
                                               const GADoc& target) {
    GAObject copy;
    // The strategy may know a copy made for another document, so a copy counts only when its
    // document is the target. A GAException raised on the way to the copy's document means the
    // same as no known copy.
    if (strategy.Lookup(GAObject(self), copy) && copy.IsValid()) {
        try {
            if (copy.GetDoc().GetImp() == target.GetImp()) return GRef<GAObjectImp>(copy.GetImp());
        } catch (const GAException&) {
        }
    }
    return GRef<GAObjectImp>();
}

GAObjectImp* GAObjectNativeImp::GetSharedNull() { return GAGetSharedNull()->GetObject(); }

GANativeDocument& GAObjectNativeImp::GetNativeDocumentChecked() const {
    GANativeDocument* doc = GetNativeDocument();
    if (!doc) Raise(GAExceptionCode::kNoDocument);
    return *doc;
}

GANativeObjectStore& GAObjectNativeImp::GetNativeFactory() const {
    return GetNativeDocumentChecked().GetNativeStore();
}

GAObjectID GAObjectNativeImp::GetObjectID() const {
    GAObjectID id;
    id.key = keyWord;
    id.generation = generation;
    return id;
}

bool GAObjectNativeImp::IsAttached() const {
    // An unbound object counts as attached, and no document is needed to say so. For a bound
    // direct object the key passed on carries the enclosing object's number.
    if (GetBoundNumber() == 0) return true;
    return GetNativeFactory().IsRegistered(GetObjectID());
}

bool GAObjectNativeImp::IsCompressed() const {
    // Without a document the answer is false, whereas SetCompressed raises for an indirect object
    // that has none.
    GANativeDocument* doc = GetNativeDocument();
    return doc && IsIndirect() && doc->GetNativeStore().IsCompressed(GetObjectID());
}

bool GAObjectNativeImp::IsCompressedInFile() const {
    GANativeDocument* doc = GetNativeDocument();
    return doc && IsIndirect() && doc->GetNativeStore().IsInXRefStream(GetObjectID());
}

void GAObjectNativeImp::SetCompressed(bool value) {
    if (IsDirect()) return;
    GANativeObjectStore& store = GetNativeFactory();
    const GAObjectID id = GetObjectID();
    // The call is skipped only when both the current state and the state in the file's
    // cross-reference data equal the value; if either differs, the store is updated and the object
    // marked.
    if (store.IsCompressed(id) == value && store.IsInXRefStream(id) == value) return;
    store.SetCompressed(id, value);
    MarkModified();
}

int32_t GAObjectNativeImp::GetObjectNumber() const {
    if (IsDirect()) Raise(GAExceptionCode::kDirectObjectHasNoID);
    return static_cast<int32_t>(keyWord & kNumberMask);
}

int32_t GAObjectNativeImp::GetGenerationNumber() const {
    if (IsDirect()) Raise(GAExceptionCode::kDirectObjectHasNoID);
    return generation;
}

GADoc GAObjectNativeImp::GetDoc() const {
    return GADoc(GAObject(GetNativeDocumentChecked().GetDocumentObject()));
}

int32_t GAObjectNativeImp::GetCreationState() const { return GetNativeFactory().GetCreationState(this); }

int64_t GAObjectNativeImp::GetByteOffset() const {
    if (IsDirect()) Raise(GAExceptionCode::kNoOffsetForDirect);
    return GetNativeFactory().GetObjectByteOffset(GetObjectID());
}

GRef<GAObjectImp> GAObjectNativeImp::PrepareForContainer(const GAObjectID& container) {
    if (IsIndirect()) {
        GRef<GAObjectNativeImp> reference(new GANativeIndirectReference(GetObjectID()));
        reference->SetLink(GetLink());
        return GRef<GAObjectImp>(reference.Get());
    }
    if (GetBoundNumber() != 0) Raise(GAExceptionCode::kAlreadyHasParent);
    // In a container that has no number yet, the object stays unbound as well.
    if ((container.key & kNumberMask) != 0) SetParentKey(container);
    return GRef<GAObjectImp>(this);
}

void GAObjectNativeImp::ReleaseFromContainer() {
    if (IsIndirect()) return;
    // Only the number goes; the direct, new and modified bits stay.
    keyWord &= ~kNumberMask;
    generation = 0;
}

void GAObjectNativeImp::SetObjectKey(const GAObjectID& id) {
    keyWord = id.key;
    generation = id.generation;
}

void GAObjectNativeImp::MarkModified() { MarkEntriesModified(true); }

void GAObjectNativeImp::MarkEntriesModified(bool treeKeys) {
    // The document is fetched first, so an object without one raises before any change is counted.
    GANativeDocument& doc = GetNativeDocumentChecked();
    if (treeKeys)
        GAChangeCount::Note();
    else
        GAChangeCount::NoteOutsideTrees();
    if (IsIndirect()) {
        keyWord |= kModifiedBit;
    } else if (GetBoundNumber() != 0) {
        // A direct object is written as part of its enclosing indirect object, so that one takes
        // the modified bit. The parent key is built without state bits, since the bits in this key
        // word describe the direct object. An unbound object marks only the document.
        GAObjectID parent;
        parent.key = keyWord & kNumberMask;
        parent.generation = generation;
        if (GAObjectNativeImp* enclosing = From(doc.GetNativeStore().Load(parent))) {
            if (enclosing != this && enclosing->IsIndirect()) enclosing->keyWord |= kModifiedBit;
        }
    }
    doc.SetModifiedFlag();
}

bool GAObjectNativeImp::IsUnreferenced() const { return GetRefCount() == 1; }

bool GAObjectNativeImp::IsSwappable() const { return IsIndirect() || GetRefCount() < 2; }

int64_t GAObjectNativeImp::WriteObject(GOutStream& out, const GANativeRenumbering* renumbering,
                                       const GANativeCipher* cipher) {
    if (IsDirect() || GetType() == kGAReferenceType) return WriteValue(out, renumbering, cipher);
    GAObjectID id = GetObjectID();
    if (renumbering) {
        // An object the map does not name keeps its number. If 12 maps to 5 with generation 0, a
        // true value is written as CR, "5 0 obj", " true", CR and "endobj".
        if (const GAObjectID* to = renumbering->Find(id)) id = *to;
    }
    using namespace GANativeTokens;
    int64_t n = Write(out, kCR);
    n += WriteInteger(out, id.GetNumber());
    n += Write(out, kSpace);
    n += WriteInteger(out, id.generation);
    n += Write(out, kObj);
    n += WriteValue(out, renumbering, cipher);
    n += Write(out, kEndObj);
    return n;
}

void GAObjectNativeImp::SetDocument(GANativeDocument* doc) { SetLink(doc ? doc->GetLink() : nullptr); }

void GAObjectNativeImp::SetParentKey(const GAObjectID& id) {
    // Binding a direct object with key word 0x80000000 to object 12 gives 0x8000000C: the number
    // changes and the three state bits are kept.
    keyWord = (keyWord & ~kNumberMask) | (id.key & kNumberMask);
    generation = id.generation;
}
