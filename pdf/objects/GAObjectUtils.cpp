/*
 * Helpers over the object classes: they copy and import containers, read and write typed
 * dictionary entries, convert rectangles, matrices and file specifications, and substitute objects
 * throughout a tree. The typed readers reset their output first and answer whether an entry of the
 * right type was there; the matching setters write only when the value differs and answer whether
 * they did. New values are created in the document of the container that receives them. The
 * substitution walks containers with its own stack and copies only those in which something below
 * has changed, recording the copies in the caller's registry.
 */
#include "pdf/objects/GAObjectUtils.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GMatrix.h"
#include "base/core/GName.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "base/core/GSet.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacXSystemInfo.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAStream.h"

namespace {

constexpr double kInfinity = 1000000000.0;
constexpr int32_t kMaxSubstituteDepth = 1000000;

// An object of no document (a reference read outside any) is in no
// document's.
bool SameDoc(const GAObject& a, const GADoc& doc) {
    const GADoc own = a.GetDoc();
    if (!own.IsValid() || !doc.IsValid()) return own.IsValid() == doc.IsValid();
    return own.GetDocImp() == doc.GetDocImp();
}

double StoredCoordinate(double v) {
    // Negative infinity is stored as -1e9 and read back as infinity by ReadCoordinate. A finite
    // coordinate of exactly 1e9 is stored unchanged, and so reads back as infinity too.
    if (std::isinf(v)) return v < 0 ? -kInfinity : kInfinity;
    return v;
}

// The integers -1e9 and 1e9 stand for the unbounded ends. A number is its
// value alone, so one read of it tells them.
double ReadCoordinate(const GANumber& n) {
    const double value = n.GetValue();
    if (value == -1000000000.0) return -INFINITY;
    if (value == 1000000000.0) return INFINITY;
    return value;
}

GAObject NewNumber(const GAObject& container, double v) { return GANumber(container.GetDoc(), kGADirect, v); }

}  // namespace

GAObject GAObjectFromKey(const GAObjectKey& key) {
    // A direct key leads straight to its implementation, and the empty key gives an object around
    // null.
    if (key.IsDirect() || !key.doc) return GAObject(key.object);
    // The key keeps the document as an untyped pointer without ownership, so the document must
    // still be alive here. The cast has to name the type whose pointer the key's constructor
    // stored.
    auto* doc = static_cast<GADocImp*>(const_cast<void*>(key.doc));
    return doc->GetObjectFactory()->GetLoadedObject(
        static_cast<int32_t>(key.number & GAObjectKey::kNumberMask), key.generation);
}

void GACopyDictEntries(const GADict& source, GADict& destination, GACloneStrategy& strategy) {
    if (source.IsSame(destination)) return;
    const GADoc target = destination.GetDoc();
    GArray<GName> keys;
    GArray<GAObject> copies;
    GADictIterator entries(source);
    GName key;
    GAObject value;
    while (entries.Next(key, value)) {
        // All values are cloned before the destination is touched. If a clone raises, the
        // destination keeps its old entries, and values that live inside the destination are
        // copied before RemoveAll drops them.
        value.Clone(strategy, target);
        keys.Append(key);
        copies.Append(value);
    }
    // The old entries go first, so keys that the source lacks do not survive. keys and copies run
    // in parallel, one value for each key.
    destination.RemoveAll();
    for (int32_t i = 0; i < keys.GetCount(); ++i) destination.Put(keys[i], copies[i]);
}

void GACopyArrayElements(const GAArray& source, GAArray& destination, GACloneStrategy& strategy) {
    if (source.IsSame(destination)) return;
    const GADoc target = destination.GetDoc();
    GArray<GAObject> copies;
    for (int32_t i = 0; i < source.GetCount(); ++i) {
        GAObject element = source.Get(i);
        element.Clone(strategy, target);
        copies.Append(element);
    }
    // As with dictionaries, clearing waits until every copy exists. The array is then empty, so
    // each Put at index i lands just past the last element.
    destination.RemoveAll();
    for (int32_t i = 0; i < copies.GetCount(); ++i) destination.Put(i, copies[i]);
}

// Makes an object fit to be stored in doc with the wanted storage, and answers whether the
// reference now holds something else. A null is left alone whatever its document.
bool GAImportInto(GAObject& object, const GADoc& doc, bool inlineWanted) {
    if (object.GetType() == kGANullType) return false;
    if (object.GetImp()->IsInline() != inlineWanted) {
        object.SetStorage(inlineWanted ? kGAInline : kGADirect, doc);
        return true;
    }
    if (SameDoc(object, doc)) {
        // An indirect object of the same document can be shared by reference. A direct one belongs
        // to one container, so the caller gets a shallow copy that it can put elsewhere.
        if (!object.GetImp()->IsDirect()) return false;
        GAShallowCloneStrategy shallow;
        object.Clone(shallow, doc);
        return true;
    }
    // From another document the whole value is copied, since its references have no meaning in
    // this one.
    GADeepCloneStrategy deep;
    object.Clone(deep, doc);
    return true;
}

GAArray GAGetOrCreateArray(GADict& dict, const GName& key, GAObjectStorage storage) {
    GAObject value = dict.Get(key);
    // An empty indirect array is replaced under the key by a new one with the requested storage. A
    // direct array is kept even when empty, and an array that is kept retains its storage whatever
    // was asked for.
    if (value.GetType() == kGAArrayType && (!value.IsIndirect() || GAArray(value).GetCount() > 0)) {
        return GAArray(value);
    }
    GAArray made(dict.GetDoc(), storage);
    dict.Put(key, made);
    return made;
}

GADict GAGetOrCreateDict(GADict& dict, const GName& key, GAObjectStorage storage) {
    GAObject value = dict.Get(key);
    // The rule is the one for arrays: only an indirect dictionary without entries, or a value of
    // another type, gives way to a new one.
    if (value.GetType() == kGADictType && (!value.IsIndirect() || GADict(value).GetCount() > 0)) {
        return GADict(value);
    }
    GADict made(dict.GetDoc(), storage);
    dict.Put(key, made);
    return made;
}

bool GAGetBool(const GADict& dict, const GName& key, bool& out) {
    // A missing entry and a stored false both leave out false; only the return value tells them
    // apart.
    out = false;
    GAObject value = dict.Get(key);
    if (value.GetType() != kGABoolType) return false;
    out = GABool(value).GetValue();
    return true;
}

bool GASetBool(GADict& dict, const GName& key, bool v) {
    GAObject value = dict.Get(key);
    // The type is tested as well, so a value of another kind is always overwritten.
    if (value.GetType() == kGABoolType && GABool(value).GetValue() == v) return false;
    dict.Put(key, GABool(dict.GetDoc(), v, kGADirect));
    return true;
}

bool GAGetText(const GADict& dict, const GName& key, GString& out) {
    out.Clear();
    GAObject value = dict.Get(key);
    if (value.GetType() != kGAStringType) return false;
    GAString(value).GetText(out);
    return true;
}

bool GASetText(GADict& dict, const GName& key, const GString& text) {
    GAObject value = dict.Get(key);
    if (value.GetType() == kGAStringType) {
        GString current;
        GAString(value).GetText(current);
        // The comparison is on decoded text, so a string stored in another encoding but reading
        // the same is left as it is. GASetBytes compares the raw bytes instead.
        if (current == text) return false;
    }
    dict.Put(key, GAString(dict.GetDoc(), text, kGADirect));
    return true;
}

bool GAGetBytes(const GADict& dict, const GName& key, GBuffer& out) {
    out.SetLength(0);
    GAObject value = dict.Get(key);
    if (value.GetType() != kGAStringType) return false;
    GAString(value).GetBytes(out);
    return true;
}

bool GASetBytes(GADict& dict, const GName& key, const GBuffer& bytes) {
    GAObject value = dict.Get(key);
    if (value.GetType() == kGAStringType && GAString(value).GetBytes() == bytes) return false;
    dict.Put(key, GAString(dict.GetDoc(), bytes, kGADirect));
    return true;
}

bool GAGetStreamData(const GADict& dict, const GName& key, GBuffer& out, int64_t maxBytes) {
    out.SetLength(0);
    GAObject value = dict.Get(key);
    if (value.GetType() != kGAStreamType) return false;
    // A limit of zero or less means no limit, and the data is fetched in one call.
    if (maxBytes <= 0) {
        GAStream(value).GetData(out);
        return true;
    }
    std::unique_ptr<GInStream> in(GAStream(value).GetInStream(true));
    // A stream that gives no input still counts as found, with empty data.
    if (!in) return true;
    GBuffer chunk;
    for (int32_t n; (n = in->Read(chunk, 65536)) > 0;) {
        // The test comes before the append, so out never grows past the limit. With a limit of
        // 100000, a first chunk of 65536 fits; a second of the same size would make 131072, so out
        // is emptied and the exception raised. Data of exactly the limit passes.
        if (out.GetLength() + static_cast<int64_t>(n) > maxBytes) {
            out.SetLength(0);
            throw GSimpleException(GExceptionCode::kOutOfMemory);
        }
        out.Append(chunk.GetData(), n);
    }
    return true;
}

bool GAGetStreamInput(const GADict& dict, const GName& key, GMaybeOwned<GInStream>& holder) {
    // The holder lets go of its earlier stream even when the call then fails. True means that the
    // entry is a stream; the holder can still be empty if no input could be had.
    holder = GMaybeOwned<GInStream>();
    GAObject value = dict.Get(key);
    if (value.GetType() != kGAStreamType) return false;
    holder = GMaybeOwned<GInStream>(GAStream(value).GetInStream(true));
    return true;
}

GAStream GANewStream(const GBuffer& bytes, const GADoc& doc) {
    return GAStream(doc, GADict(doc, kGADirect), bytes, GArray<GAFilter>(), true);
}

GAStream GANewStream(GInStream& input, const GADoc& doc) {
    return GAStream(doc, GADict(doc, kGADirect), input, GArray<GAFilter>(), true);
}

void GASetRectangle(const GRect& rect, GAArray& array) {
    GASetRectangle(GPoint{rect.x0, rect.y0}, GPoint{rect.x1, rect.y1}, array);
}

// The array ends with exactly four numbers: surplus elements are cut from the end, and the four
// positions are then overwritten. A left edge of negative infinity with 0, 612 and 792 is stored
// as -1000000000, 0, 612 and 792.
void GASetRectangle(const GPoint& lowerLeft, const GPoint& upperRight, GAArray& array) {
    while (array.GetCount() > 4) array.Remove(array.GetCount() - 1);
    const double values[4] = {lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y};
    for (int32_t i = 0; i < 4; ++i) array.Put(i, NewNumber(array, StoredCoordinate(values[i])));
}

// The corners come back in stored order, so the first may lie above or to the right of the second;
// GAGetRectangle puts them in order.
void GAGetRectanglePoints(const GAArray& array, GPoint& lowerLeft, GPoint& upperRight) {
    lowerLeft.x = ReadCoordinate(array.GetNumber(0));
    lowerLeft.y = ReadCoordinate(array.GetNumber(1));
    upperRight.x = ReadCoordinate(array.GetNumber(2));
    upperRight.y = ReadCoordinate(array.GetNumber(3));
}

void GAGetRectangle(const GAArray& array, GRect& out) {
    GPoint a, b;
    GAGetRectanglePoints(array, a, b);
    // An array of 612, 792, 0, 0 gives x0 = 0, x1 = 612, y0 = 0 and y1 = 792. Unbounded ends sort
    // correctly, being real infinities by now.
    out.x0 = std::fmin(a.x, b.x);
    out.x1 = std::fmax(a.x, b.x);
    out.y0 = std::fmin(a.y, b.y);
    out.y1 = std::fmax(a.y, b.y);
}

void GASetMatrix(const GMatrix& m, GAArray& array) {
    array.RemoveAll();
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) array.Append(NewNumber(array, v));
}

void GAGetMatrix(const GAArray& array, GMatrix& out) {
    out.a = array.GetNumber(0).GetValue();
    out.b = array.GetNumber(1).GetValue();
    out.c = array.GetNumber(2).GetValue();
    out.d = array.GetNumber(3).GetValue();
    out.e = array.GetNumber(4).GetValue();
    out.f = array.GetNumber(5).GetValue();
}

// Answers -1 for every color space it does not cover, including a malformed one, since object
// errors on the way are caught here. Callers must test for it before using the count in a size.
int32_t GAGetColorComponentCount(const GAObject& colorSpace) {
    try {
        if (colorSpace.GetType() == kGANameType) {
            const GAName name(colorSpace);
            if (name == "DeviceRGB") return 3;
            if (name == "DeviceCMYK") return 4;
            if (name == "DeviceGray") return 1;
            return -1;
        }
        if (colorSpace.GetType() != kGAArrayType) return -1;
        const GAArray array(colorSpace);
        // The families handled below are a name followed by one parameter. An Indexed space, for
        // instance, has more elements and ends here.
        if (array.GetCount() != 2 || array.Get(0).GetType() != kGANameType) return -1;
        const GAName family = array.GetName(0);
        if (family == "CalRGB" || family == "Lab") return 3;
        if (family == "CalGray") return 1;
        if (family == "ICCBased") {
            static const GName kN("N");
            // An ICC profile stream states its component count in its own dictionary; the number
            // is passed on without a range check.
            return array.GetStream(1).GetDict().GetNumber(kN).GetInt();
        }
        return -1;
    } catch (const GAException&) {
        return -1;
    }
}

int64_t GAGetImageDataSize(int32_t width, int32_t height, int32_t components, int32_t bits) {
    // Each row is rounded up to whole bytes by itself. For width 10, 3 components and 1 bit, 30
    // bits take 4 bytes, and 5 rows make 20, where rounding the total would give 19. The cast
    // makes the products 64 bits wide from the first factor on.
    const int64_t row = (static_cast<int64_t>(width) * components * bits + 7) / 8;
    const int64_t size = row * height;
    // An empty or negative size becomes 1, so the result is never zero.
    return size <= 0 ? 1 : size;
}

void GADecodeText(const GBuffer& bytes, GString& out) {
    GArray<GEncoding*> candidates;
    candidates.Append(GEncoding::GetUTF8());
    if (GString::FromTextBytes(bytes, out, candidates)) return;
    // The platform's default encoding is used only when the bytes were not accepted as text with
    // UTF-8 as the candidate.
    out = GString(bytes, GPlatformEncoding::GetDefault(), true);
}

bool GAMakeFileSpec(const GPathName& path, GADict& dict) {
    static const GName kType("Type"), kF("F"), kUF("UF");
    const GADoc doc = dict.GetDoc();
    dict.Put(kType, GAName(doc, GBuffer("Filespec"), kGADirect));
    // F and UF get the same text, so a reader that knows only the older F entry finds the same
    // file. Entries other than these three stay in the dictionary.
    const GString text = path.GetFileSpecString();
    dict.Put(kF, GAString(doc, text, kGADirect));
    dict.Put(kUF, GAString(doc, text, kGADirect));
    return true;
}

// Accepts a plain string or a file specification dictionary. out is cleared first, so it is empty
// after every false return.
bool GAFileSpecToPath(const GAObject& spec, const GPathName& base, GPathName& out) {
    static const GName kEF("EF"), kF("F"), kUF("UF"), kMac("Mac"), kUnix("Unix"), kDOS("DOS");
    out.Clear();
    GString text;
    bool native = false;
    if (spec.GetType() == kGAStringType) {
        GAString(spec).GetText(text);
    } else if (spec.GetType() == kGADictType) {
        const GADict dict(spec);
        // A specification with an embedded file names no file on disk and is refused.
        if (dict.Has(kEF)) return false;
        if (dict.Has(kUF) || dict.Has(kF)) {
            // UF wins over F. If UF is present but is not a string, the call fails without trying
            // F.
            GAObject value = dict.Get(dict.Has(kUF) ? kUF : kF);
            if (value.GetType() != kGAStringType) return false;
            GAString(value).GetText(text);
        } else {
            const int32_t platform = PMacXSystemInfo::GetPlatformID();
            // Only without UF and F is the entry for the running platform read, and its text is
            // then parsed by SetHFSPath instead of SetFileSpecString.
            GAObject value = dict.Get(platform == 0 ? kMac : platform == 2 ? kDOS : kUnix);
            if (value.GetType() != kGAStringType) return false;
            GAString(value).GetText(text);
            native = true;
        }
    } else {
        return false;
    }
    GPathName path;
    if (native) {
        path.SetHFSPath(text);
    } else {
        path.SetFileSpecString(text);
    }
    if (path.IsRelative()) {
        // A file named by a document stays below the document's folder.
        GPathName joined(base);
        // The check is made on the joined path, because only there does it show where the relative
        // part leads.
        joined.Append(path);
        if (!joined.IsInside(base)) return false;
        out = joined;
    } else {
        out = path;
    }
    return true;
}

namespace {

// A shallow copy with some members replaced.
class ChangeStrategy : public GAShallowCloneStrategy {
public:
    // Replacements are looked up by the member's implementation, so the decision does not depend
    // on its index or key. A member without a replacement is taken over under the shallow rule.
    int32_t DecideElement(const GAObject& element) override {
        return replacements.Find(element.GetImp()) ? GACloneDecision::kReplace
                                                   : GACloneDecision::kShareIndirect;
    }
    int32_t DecideEntry(const GName&, const GAObject& value) override { return DecideElement(value); }
    // Find is dereferenced untested: this may be called only for a member that DecideElement
    // answered with kReplace.
    GAObject ReplaceElement(const GAObject& element) override { return *replacements.Find(element.GetImp()); }
    GAObject ReplaceEntry(const GName&, const GAObject& value) override { return ReplaceElement(value); }
    GAReplacementMap replacements;
};

// One container whose members are being substituted.
struct SubstituteFrame {
    GAObject source;
    // The dictionary whose entries are walked (a stream's own).
    GADict dict;
    // Null for an array, which is walked by index; the main loop tells the two kinds of walk apart
    // by this pointer.
    std::unique_ptr<GADictIterator> entries;
    int32_t index = 0;
    // The three lists grow together, one place per changed member. In an array's frame the keys
    // are empty names, and in a dictionary's frame the indexes are -1.
    GArray<int32_t> changedIndexes;
    GArray<GName> changedKeys;
    GArray<GAObject> changedValues;
    // The member under substitution that opened the frame above.
    int32_t pendingIndex = -1;
    GName pendingKey;
};

}  // namespace

// Walks depth first, and result and changed carry the outcome of the last finished object to its
// parent. Take a dictionary whose entry K is the array [x y], with x registered to become z. Both
// containers get a frame; x delivers z for index 0, and y delivers nothing. The array finishes as
// the copy [z y], which is delivered for K, and the dictionary is then copied too. An object with
// nothing replaced below it is returned itself, not as a copy.
GAObject GASubstitute(const GAObject& object, GACopiesMap& registry, GArray<GAObject>* held) {
    if (registry.IsEmpty()) return object;
    std::vector<SubstituteFrame> stack;
    // The containers that have a frame on the stack. A member that leads back to one of them, such
    // as a child's link to its parent, is kept as it is, which ends the cycle.
    GSet<GAObjectImp*> open;
    GAObject result;
    bool changed = false;

    // The first step for one object: its registered replacement, or a new
    // frame for a container (changed stays false until the frame ends).
    auto start = [&](const GAObject& member) -> bool {
        // The registry is asked before the type, so a registered container is replaced whole and
        // its members are never walked.
        if (const GAObjectKey* found = registry.Find(GAObjectKey(member))) {
            result = GAObjectFromKey(*found);
            if (result.GetImp()->IsDirect()) {
                // A direct object can sit in one container only, so each place that takes the
                // replacement gets its own shallow copy. An indirect replacement is shared.
                GAShallowCloneStrategy shallow;
                result.Clone(shallow, result.GetDoc());
            }
            changed = true;
            return true;
        }
        const GAObjectType type = member.GetType();
        if ((type & (kGAArrayType | kGADictType | kGAStreamType)) == 0 || open.Find(member.GetImp())) {
            result = member;
            changed = false;
            return true;
        }
        if (static_cast<int32_t>(stack.size()) >= kMaxSubstituteDepth)
            throw GAException(GAExceptionCode::kGeneral);
        SubstituteFrame frame;
        frame.source = member;
        if (type == kGADictType) frame.dict = GADict(member);
        // For a stream only the dictionary is walked; its data takes no part in the substitution.
        if (type == kGAStreamType) frame.dict = GAStream(member).GetDict();
        if (frame.dict.IsValid()) frame.entries = std::make_unique<GADictIterator>(frame.dict);
        open.Insert(member.GetImp());
        stack.push_back(std::move(frame));
        return false;
    };

    // The end of a frame: the source itself, or its copy with the changes.
    auto finish = [&](SubstituteFrame& frame) {
        open.Remove(frame.source.GetImp());
        // Without changes the source itself goes up, so its parent sees no change from this member
        // either.
        if (frame.changedValues.IsEmpty()) {
            result = frame.source;
            changed = false;
            return;
        }
        GAObject copy(frame.source);
        const GAObjectKey sourceKey(frame.source);
        if (copy.GetType() == kGAStreamType) {
            GAShallowCloneStrategy shallow;
            // A stream is copied first and its changes are then put into the dictionary of the
            // copy, which leaves the source's dictionary untouched.
            copy.Clone(shallow, frame.source.GetDoc());
            GADict dict = GAStream(copy).GetDict();
            for (int32_t i = 0; i < frame.changedValues.GetCount(); ++i)
                dict.Put(frame.changedKeys[i], frame.changedValues[i]);
        } else {
            // One pass that puts the changes in place of their members, so
            // a changed member's old subtree is never copied.
            ChangeStrategy changes;
            for (int32_t i = 0; i < frame.changedValues.GetCount(); ++i) {
                // copy still refers to the source at this point, so this finds the old members;
                // the clone after the loop needs the complete map.
                GAObject old = copy.GetType() == kGAArrayType ? GAArray(copy).Get(frame.changedIndexes[i])
                                                              : GADict(copy).Get(frame.changedKeys[i]);
                changes.replacements.Set(old.GetImp(), frame.changedValues[i]);
            }
            copy.Clone(changes, frame.source.GetDoc());
        }
        // Registering the copy lets a container reached from several parents be copied once: the
        // next meeting finds it in start. An entry already there is not overwritten.
        if (!registry.Find(sourceKey)) {
            registry.Set(sourceKey, GAObjectKey(copy));
            if (held) {
                // Registry keys hold bare pointers. Keeping source and copy alive in held prevents
                // a freed implementation's address from being reused by another object, which
                // would then match the wrong entry.
                held->Append(frame.source);
                held->Append(copy);
            }
        }
        result = copy;
        changed = true;
    };

    // Must directly follow the start or finish whose outcome it passes on, because the next step
    // overwrites result and changed. The parent's pending position still names the member
    // concerned.
    auto deliver = [&](SubstituteFrame& parent) {
        if (!changed) return;
        parent.changedIndexes.Append(parent.pendingIndex);
        parent.changedKeys.Append(parent.pendingKey);
        parent.changedValues.Append(result);
    };

    // A registered object or one without members is settled here, and no frame is opened.
    if (start(object)) return result;
    while (!stack.empty()) {
        SubstituteFrame& frame = stack.back();
        GAObject member;
        bool more;
        if (frame.entries) {
            GName key;
            more = frame.entries->Next(key, member);
            frame.pendingKey = key;
        } else {
            GAArray array(frame.source);
            more = frame.index < array.GetCount();
            if (more) {
                frame.pendingIndex = frame.index;
                // The index moves on before the member is processed, so the walk resumes at the
                // next element once a frame opened for this one has ended.
                member = array.Get(frame.index++);
            }
        }
        if (!more) {
            // finish reads the frame through a reference into the stack, so it has to run before
            // the pop. After the pop the top is the parent that receives the outcome; when none is
            // left, result belongs to the outermost object.
            finish(frame);
            stack.pop_back();
            if (!stack.empty()) deliver(stack.back());
            continue;
        }
        // start may grow the stack: frame is not used after it.
        if (start(member)) deliver(stack.back());
    }
    return result;
}
