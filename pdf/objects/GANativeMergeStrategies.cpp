#include "pdf/objects/GANativeMergeStrategies.h"

#include <memory>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAObjectInlineImp.h"
#include "pdf/objects/GAObjectWriter.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"

GAMergeObjectAccess::~GAMergeObjectAccess() = default;

GAObject GAMergeObjectAccess::Resolve(const GAObject& value) { return value; }

bool GAMergeObjectAccess::GetIdentity(const GAObject& object, GAObjectID& id) {
    if (!object.IsValid() || !object.IsIndirect()) return false;
    id = GAObjectID(static_cast<uint32_t>(object.GetObjectNumber()),
                    static_cast<uint16_t>(object.GetGenerationNumber()));
    return true;
}

GAObjectType GAMergeObjectAccess::GetKind(const GAObject& object) { return object.GetType(); }

GAObjectStorage GAMergeObjectAccess::GetStorage(const GAObject& object) {
    return object.GetImp()->GetStorage();
}

bool GAMergeObjectAccess::SameData(const GAObject& first, const GAObject& second) {
    std::unique_ptr<GInStream> a(GAStream(first).GetInStream(false));
    std::unique_ptr<GInStream> b(GAStream(second).GetInStream(false));
    if (!a || !b) return !a && !b;
    return GStreamUtils::Equal(*a, *b);
}

std::unique_ptr<GADictIteratorImp> GAMergeObjectAccess::NewDictIterator(const GAObject& object) {
    GADict dict = object.GetType() == kGAStreamType ? GAStream(object).GetDict() : GADict(object);
    GADoc doc = dict.GetDoc();
    if (doc.IsValid()) {
        return doc.GetObjectFactory().NewDictIterator(dict.GetImp()->AsDict());
    }
    // A dictionary of no document is an in-memory one.
    return std::make_unique<GADictIteratorInlineImp>(*static_cast<GADictInlineImp*>(dict.GetImp()->AsDict()));
}

GAObject GAMergeObjectAccess::Get(const GAObject& object, const GName& key) {
    GADict dict = object.GetType() == kGAStreamType ? GAStream(object).GetDict() : GADict(object);
    if (!dict.Has(key)) return GAObject();
    return Resolve(dict.Get(key));
}

// Merge equivalence.

size_t GANativeMergeEquivStrategy::PairHash::operator()(const PairKey& key) const {
    const uint32_t a = key.first.Hash();
    const uint32_t b = key.second.Hash();
    return ((b << 6) + (b >> 2) + a);
}

GANativeMergeEquivStrategy::GANativeMergeEquivStrategy(GAMergeObjectAccess* a) : access(a ? a : &defaults) {}

GANativeMergeEquivStrategy::~GANativeMergeEquivStrategy() = default;

int32_t GANativeMergeEquivStrategy::Precheck(const GAObject& first, const GAObject& second, PairKey& key,
                                             bool& hasKey) {
    hasKey = false;
    if (!second.IsValid()) return 0;
    if (first.IsSame(second)) return 2;
    if (access->GetKind(first) != access->GetKind(second)) return 0;
    const GAObjectStorage storage = access->GetStorage(first);
    if (storage != access->GetStorage(second)) return 0;
    GAObjectID a, b;
    if (storage != kGAIndirect || !access->GetIdentity(first, a) || !access->GetIdentity(second, b)) return 1;
    if (b.GetNumber() < a.GetNumber() || (b.GetNumber() == a.GetNumber() && b.generation < a.generation))
        std::swap(a, b);
    key = PairKey(a, b);
    hasKey = true;
    auto it = results.find(key);
    return it == results.end() ? 1 : it->second;
}

void GANativeMergeEquivStrategy::SetResult(const PairKey& key, bool hasKey, int32_t verdict) {
    if (hasKey) results[key] = verdict;
}

int32_t GANativeMergeEquivStrategy::GetResult(const GAObjectID& a, const GAObjectID& b) const {
    for (const PairKey& key : {PairKey(a, b), PairKey(b, a)}) {
        auto it = results.find(key);
        if (it != results.end()) return it->second;
    }
    return -1;
}

bool GANativeMergeEquivStrategy::Compare(const GAObject& first, const GAObject& second) {
    return Member(first, second);
}

bool GANativeMergeEquivStrategy::Member(const GAObject& first, const GAObject& second) {
    const GAObject a = access->Resolve(first);
    const GAObject b = access->Resolve(second);
    if (!a.IsValid() || !b.IsValid()) return !a.IsValid() && !b.IsValid();
    if (depth >= kMaxDepth) return false;
    ++depth;
    struct Leave {
        int32_t& d;
        ~Leave() { --d; }
    } leave{depth};
    return a.GetImp()->IsEquivalent(b, *this);
}

bool GANativeMergeEquivStrategy::Scalar(const GAObject& first, const GAObject& second, bool same) {
    PairKey key;
    bool hasKey = false;
    const int32_t pre = Precheck(first, second, key, hasKey);
    if (pre != 1) return pre == 2;
    SetResult(key, hasKey, same ? 2 : 0);
    return same;
}

bool GANativeMergeEquivStrategy::IsEquivalentArray(const GAArray& first, const GAObject& second) {
    PairKey key;
    bool hasKey = false;
    const int32_t pre = Precheck(first, second, key, hasKey);
    if (pre != 1) return pre == 2;
    MarkEquivalent(key, hasKey);
    GAArray other(second);
    bool same = first.GetCount() == other.GetCount();
    for (int32_t i = 0; same && i < first.GetCount(); ++i) same = Member(first.Get(i), other.Get(i));
    SetResult(key, hasKey, same ? 2 : 0);
    return same;
}

bool GANativeMergeEquivStrategy::Entries(const GAObject& first, const GAObject& second) {
    GADict a = first.GetType() == kGAStreamType ? GAStream(first).GetDict() : GADict(first);
    GADict b = second.GetType() == kGAStreamType ? GAStream(second).GetDict() : GADict(second);
    if (a.GetCount() != b.GetCount()) return false;
    std::unique_ptr<GADictIteratorImp> it(access->NewDictIterator(b));
    GName key;
    GAObject value;
    while (it->Next(key, value)) {
        if (!a.Has(key)) return false;
        if (!Member(value, a.Get(key))) return false;
    }
    return true;
}

bool GANativeMergeEquivStrategy::IsEquivalentDict(const GADict& first, const GAObject& second) {
    PairKey key;
    bool hasKey = false;
    const int32_t pre = Precheck(first, second, key, hasKey);
    if (pre != 1) return pre == 2;
    MarkEquivalent(key, hasKey);
    bool same = Entries(first, second);
    // A reader that keeps stream data beside the dictionary calls it a stream.
    if (same && access->GetKind(first) == kGAStreamType) same = access->SameData(first, second);
    SetResult(key, hasKey, same ? 2 : 0);
    return same;
}

bool GANativeMergeEquivStrategy::IsEquivalentStream(const GAStream& first, const GAObject& second) {
    PairKey key;
    bool hasKey = false;
    const int32_t pre = Precheck(first, second, key, hasKey);
    if (pre != 1) return pre == 2;
    MarkEquivalent(key, hasKey);
    const bool same = Entries(first, second) && access->SameData(first, second);
    SetResult(key, hasKey, same ? 2 : 0);
    return same;
}

bool GANativeMergeEquivStrategy::IsEquivalentDoc(const GADoc&, const GAObject&) { return false; }

bool GANativeMergeEquivStrategy::IsEquivalentNull(const GANull& first, const GAObject& second) {
    return second.IsValid() && second.GetType() == kGANullType &&
           access->GetStorage(first) == access->GetStorage(second);
}

bool GANativeMergeEquivStrategy::IsEquivalentBool(const GABool& first, const GAObject& second) {
    return Scalar(first, second,
                  second.GetType() == kGABoolType && first.GetValue() == GABool(second).GetValue());
}

bool GANativeMergeEquivStrategy::IsEquivalentName(const GAName& first, const GAObject& second) {
    return Scalar(first, second,
                  second.GetType() == kGANameType && first.GetBytes() == GAName(second).GetBytes());
}

bool GANativeMergeEquivStrategy::IsEquivalentString(const GAString& first, const GAObject& second) {
    return Scalar(first, second,
                  second.GetType() == kGAStringType && first.GetBytes() == GAString(second).GetBytes());
}

bool GANativeMergeEquivStrategy::IsEquivalentNumber(const GANumber& first, const GAObject& second) {
    bool same = false;
    if (second.GetType() == kGANumberType) {
        // The forms the numbers are written in: no tolerance.
        GBuffer a, b;
        GAObjectWriter::AppendNumber(a, first.GetValue());
        GAObjectWriter::AppendNumber(b, GANumber(second).GetValue());
        same = a == b;
    }
    return Scalar(first, second, same);
}

// Merge candidates.

namespace {

GANativeOptiMergeStrategy*& Instance() {
    static GANativeOptiMergeStrategy* instance = nullptr;
    return instance;
}

GAObject MakeName(const GADoc& doc, const char* text, GAObjectStorage storage) {
    const GBuffer bytes(text);
    if (doc.IsValid()) return GAName(doc, bytes, storage);
    return GAObject(new GANameInlineImp(nullptr, bytes));
}

}  // namespace

GANativeOptiMergeStrategy::GANativeOptiMergeStrategy() {
    static const char* const kTypes[] = {"Page", "Pages", "Annot"};
    static const char* const kSubtypes[] = {
        "Text",      "Link",     "FreeText",  "Line",        "Square",  "Circle",     "Highlight",
        "Underline", "Squiggly", "StrikeOut", "Stamp",       "Ink",     "Popup",      "FileAttachment",
        "Sound",     "Movie",    "Widget",    "PrinterMark", "TrapNet", "Polygon",    "PolyLine",
        "Caret",     "Screen",   "Watermark", "3D",          "Redact",  "Projection", "RichMedia"};
    const GADoc doc = GAGetScratchDoc();
    const GName type("Type"), subtype("Subtype");
    auto add = [&](const GName& key, const char* name) {
        AddPattern(key, MakeName(doc, name, kGADirect));
        AddPattern(key, MakeName(doc, name, kGAIndirect));
    };
    for (const char* name : kTypes) add(type, name);
    for (const char* name : kSubtypes) add(subtype, name);
    add(type, "OCG");
}

GANativeOptiMergeStrategy::~GANativeOptiMergeStrategy() = default;

void GANativeOptiMergeStrategy::AddPattern(const GName& key, const GAObject& value) {
    patterns.emplace_back(key, value);
}

bool GANativeOptiMergeStrategy::IsMergeable(const GAObject& object) {
    GAMergeObjectAccess defaults;
    return IsMergeable(object, defaults);
}

void GANativeOptiMergeStrategy::Refresh() {}

bool GANativeOptiMergeStrategy::IsMergeable(const GAObject& object, GAMergeObjectAccess& access) {
    if (!object.IsValid() || access.GetKind(object) != kGADictType) return true;
    for (const auto& [key, value] : patterns) {
        const GAObject entry = access.Get(object, key);
        if (entry.IsValid() && value.IsEqual(entry)) return false;
    }
    return true;
}

GANativeOptiMergeStrategy* GANativeOptiMergeStrategy::GetInstance() { return Instance(); }

void GANativeOptiMergeStrategy::SetInstance(GANativeOptiMergeStrategy* instance) {
    GANativeOptiMergeStrategy* old = Instance();
    Instance() = instance;
    if (old != instance) delete old;
}
