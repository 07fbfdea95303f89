// Copying pages from another document: the page dictionaries, their labels,
// the optional content they use and the interactive form.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GONativeDocumentImp.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageLabel.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GADefaultEquivStrategy.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"

using namespace GODocumentKey;

namespace {

const GName kDPartKey("DPart");
const GName kAcroForm("AcroForm");
const GName kFields("Fields");
const GName kCO("CO");
const GName kAA("AA");
const GName kFT("FT");
const GName kT("T");
const GName kXObject("XObject");
const GName kProperties("Properties");
const GName kAnnots("Annots");
const GName kOC("OC");
const GName kAP("AP");
const GName kN("N");
const GName kR("R");
const GName kOCGs("OCGs");
const GName kConfigs("Configs");
const GName kOrder("Order");
const GName kON("ON");
const GName kOFF("OFF");
const GName kBaseState("BaseState");

struct KeyHash {
    size_t operator()(const GAObjectKey& key) const noexcept { return key.Hash(); }
};
using KeySet = std::unordered_set<GAObjectKey, KeyHash>;

bool IsKind(const GAObject& object, GAObjectType type) {
    return object.IsValid() && object.GetType() == type;
}
bool IsDict(const GAObject& object) { return IsKind(object, kGADictType); }
bool IsArray(const GAObject& object) { return IsKind(object, kGAArrayType); }
bool IsStream(const GAObject& object) { return IsKind(object, kGAStreamType); }

bool IsNamed(const GAObject& object, const char* name) {
    return IsKind(object, kGANameType) && GAName(object).GetBytes() == GBuffer(name);
}

// value copied into target through strategy, recorded even when direct.
GAObject CopyInto(GAObject value, GACloneStrategy& strategy, const GADoc& target) {
    strategy.TrackNextDirectObject();
    // Clone turns the handle it is called on into the copy. value is this function's own handle,
    // so the caller's still names the source object.
    value.Clone(strategy, target);
    return value;
}

// The value of key on the page or the nearest Pages node above it.
GAObject InheritedValue(const GADict& page, const GName& key) {
    GOPageTree::VisitedSet seen;
    GADict node = page;
    // The loop has no bound of its own: it ends at the first node with the key, at a node without
    // a dictionary as Parent, or by the error Enter raises for a cycle or too deep a chain. The
    // page itself is looked at first, so its own value wins over an inherited one.
    for (int32_t depth = 0;; ++depth) {
        seen.Enter(node, depth);
        if (node.Has(key)) return node.Get(key);
        const GAObject parent = node.Get(kParent);
        if (!IsDict(parent)) return GAObject();
        node = GADict(parent);
    }
}

// A walk over nested containers of outside files: a container met again
// on its own path is a cycle (the wrong-type error); one met again beside
// it is passed over; a path deeper than the page tree's limit fails too.
class GuardedWalk {
public:
    // False when object was walked already.
    bool Enter(const GAObject& object) {
        const GAObjectKey key(object);
        // This test must come before the one on done: a container on the path is in done as well,
        // and the other order would pass a cycle over in silence. For A, B, A the second A fails;
        // for A holding B and C, where C holds B again, the second B just returns false.
        if (onPath.count(key) != 0 || static_cast<int32_t>(path.size()) >= GOPageTree::kMaxDepth)
            throw GAExWrongObjectType();
        if (!done.insert(key).second) return false;
        onPath.insert(key);
        path.push_back(key);
        return true;
    }
    // To be called once for each Enter that returned true, and not after one that returned false,
    // which put nothing on the path. The container stays in done, so it is not walked a second
    // time.
    void Leave() {
        onPath.erase(path.back());
        path.pop_back();
    }

private:
    KeySet done;
    KeySet onPath;
    std::vector<GAObjectKey> path;
};

// The group dictionaries a page uses, each once, in the order met.
class GroupCollector {
public:
    // Gathers from the page's resources and then from its annotations: each annotation's own OC
    // entry and its appearance streams. Entries of an unexpected type are passed over, while a
    // cycle among the streams ends the whole collection with an error.
    void Page(const GADict& page) {
        Resources(page.Get(kResources));
        const GAObject annots = page.Get(kAnnots);
        if (!IsArray(annots)) return;
        const GAArray list(annots);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            const GAObject annot = list.Get(i);
            if (!IsDict(annot)) continue;
            const GADict dict(annot);
            OCEntry(dict.Get(kOC));
            const GAObject ap = dict.Get(kAP);
            if (!IsDict(ap)) continue;
            // An appearance entry is either one stream or a dictionary of streams, one for each
            // state of the annotation. Both forms are followed, since a group may be used in a
            // state that is not the current one.
            for (const GName* key : {&kN, &kR, &kD}) {
                const GAObject appearance = GADict(ap).Get(*key);
                if (IsStream(appearance)) {
                    Stream(appearance);
                } else if (IsDict(appearance)) {
                    Values(GADict(appearance), [this](const GAObject& v) { Stream(v); });
                }
            }
        }
    }
    std::vector<GADict> groups;

private:
    template <class F>
    static void Values(const GADict& dict, F&& f) {
        GADictIterator it(dict);
        GName key;
        GAObject value;
        while (it.Next(key, value)) f(value);
    }
    void Resources(const GAObject& resources) {
        if (!IsDict(resources)) return;
        const GADict dict(resources);
        const GAObject properties = dict.Get(kProperties);
        if (IsDict(properties)) Values(GADict(properties), [this](const GAObject& v) { OCEntry(v); });
        const GAObject xobjects = dict.Get(kXObject);
        if (IsDict(xobjects)) Values(GADict(xobjects), [this](const GAObject& v) { Stream(v); });
    }
    // Calls Resources, which calls back here for nested forms, so the recursion is as deep as the
    // forms are nested. The walk's guard bounds it and also makes a form that is used many times
    // count once.
    void Stream(const GAObject& stream) {
        if (!IsStream(stream)) return;
        if (!walk.Enter(stream)) return;
        const GADict dict = GAStream(stream).GetDict();
        OCEntry(dict.Get(kOC));
        Resources(dict.Get(kResources));
        walk.Leave();
    }
    // A group is recorded directly, by identity, so two equal dictionaries that are separate
    // objects count as two. A membership dictionary is not recorded itself: its OCGs entry, one
    // dictionary or an array, is followed to the groups. Only that second case enters the walk, as
    // a group has nothing further to follow here.
    void OCEntry(const GAObject& entry) {
        if (!IsDict(entry)) return;
        const GADict dict(entry);
        const GAObject type = dict.Get(kType);
        if (IsNamed(type, "OCG")) {
            if (seenGroups.insert(GAObjectKey(entry)).second) groups.push_back(dict);
        } else if (IsNamed(type, "OCMD")) {
            if (!walk.Enter(entry)) return;
            const GAObject ocgs = dict.Get(kOCGs);
            if (IsDict(ocgs)) {
                OCEntry(ocgs);
            } else if (IsArray(ocgs)) {
                const GAArray list(ocgs);
                for (int32_t i = 0; i < list.GetCount(); ++i) OCEntry(list.Get(i));
            }
            walk.Leave();
        }
    }

    GuardedWalk walk;
    KeySet seenGroups;
};

// A source group and the copy made of it in the target. Groups matched to an existing target group
// get no pair, so their order and state in the target stay as they are.
struct GroupPair {
    GADict source;
    GADict target;
};

// Compares identity through the object key, not content: an equal group that is another object is
// not found. A value that is not an array lists nothing.
bool Lists(const GAObject& array, const GAObjectKey& key) {
    if (!IsArray(array)) return false;
    const GAArray list(array);
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (GAObjectKey(list.Get(i)) == key) return true;
    return false;
}

// Whether the configuration turns the group on.
bool IsOnIn(const GADict& config, const GADict& group) {
    const GAObjectKey key(group);
    // ON is asked before OFF, so a group listed in both counts as on. A group in neither follows
    // BaseState, and only the name OFF there turns it off; a missing BaseState means on.
    if (Lists(config.Get(kON), key)) return true;
    if (Lists(config.Get(kOFF), key)) return false;
    return !IsNamed(config.Get(kBaseState), "OFF");
}

// A value of another type under key is replaced by an empty array. The new array is put into the
// dictionary before it is returned, so that what callers append belongs to the dictionary.
GAArray EditableArray(GADict& dict, const GName& key) {
    const GAObject value = dict.Get(key);
    if (IsArray(value)) return GAArray(value);
    GAArray made(dict.GetDoc(), kGADirect);
    dict.Put(key, made);
    return made;
}

void SetStateIn(GADict& config, const GADict& group, bool on) {
    const GAObjectKey key(group);
    for (const GName* name : {&kON, &kOFF}) {
        const GAObject value = config.Get(*name);
        if (!IsArray(value)) continue;
        GAArray list(value);
        // Runs from the end so that a removal does not shift entries still to be looked at. Every
        // listing goes from both arrays first; the group then ends up in exactly one of them,
        // once.
        for (int32_t i = list.GetCount() - 1; i >= 0; --i)
            if (GAObjectKey(list.Get(i)) == key) list.Remove(i);
    }
    EditableArray(config, on ? kON : kOFF).Append(group);
}

// The label of an order array is its first element when that is a string. Otherwise label is left
// untouched and the result is false.
bool LabelOf(const GAArray& array, GBuffer& label) {
    if (array.GetCount() == 0 || !IsKind(array.Get(0), kGAStringType)) return false;
    label = GAString(array.Get(0)).GetBytes();
    return true;
}

// group appended under the chain of labels below the display order array,
// making the labelled arrays that are missing.
void InsertIntoOrder(GAArray order, const GADict& group, const std::vector<GBuffer>& chain) {
    // Each round goes one level down: the first array with the wanted label is taken, or a new one
    // is appended holding only its label. For the chain Plans, Walls in an empty order this makes
    // Plans, then Walls inside it, and the group goes into Walls. A second group with the same
    // chain finds both again.
    for (const GBuffer& label : chain) {
        GAArray next;
        for (int32_t i = 0; i < order.GetCount() && !next.IsValid(); ++i) {
            const GAObject item = order.Get(i);
            GBuffer found;
            if (IsArray(item) && LabelOf(GAArray(item), found) && found == label) next = GAArray(item);
        }
        if (!next.IsValid()) {
            next = GAArray(order.GetDoc(), kGADirect);
            next.Append(GAString(order.GetDoc(), label, kGADirect));
            order.Append(next);
        }
        order = next;
    }
    order.Append(group);
}

// The new groups placed in target's Order where source's Order has them,
// under the same labels, and given source's states.
void MergeOCConfig(const GADict& source, const std::vector<GroupPair>& added, GADict target) {
    std::unordered_map<GAObjectKey, GADict, KeyHash> copies;
    // Keyed by the source group's identity, since the source's order array refers to the source
    // dictionaries. A group that is not in this map is skipped by the walk below.
    for (const GroupPair& pair : added) copies.emplace(GAObjectKey(pair.source), pair.target);
    const GAObject sourceOrder = source.Get(kOrder);
    if (IsArray(sourceOrder) && !copies.empty()) {
        GAArray targetOrder = EditableArray(target, kOrder);
        // An array still to be read, with the labels that lead to it. The chain is carried along
        // because the target's nesting is found by label and not by position.
        struct Level {
            GAArray array;
            std::vector<GBuffer> chain;
            int32_t depth;
        };
        std::deque<Level> queue{{GAArray(sourceOrder), {}, 0}};
        KeySet onWalk;
        while (!queue.empty()) {
            Level level = std::move(queue.front());
            queue.pop_front();
            // Breadth first, so a repeat of an array is a cycle or a share:
            // both end the walk of that array.
            if (level.depth >= GOPageTree::kMaxDepth) throw GAExWrongObjectType();
            if (!onWalk.insert(GAObjectKey(level.array)).second) throw GAExWrongObjectType();
            for (int32_t i = 0; i < level.array.GetCount(); ++i) {
                const GAObject item = level.array.Get(i);
                if (IsDict(item)) {
                    const auto found = copies.find(GAObjectKey(item));
                    if (found != copies.end()) InsertIntoOrder(targetOrder, found->second, level.chain);
                } else if (IsArray(item)) {
                    // An array without a label, or with an empty one, adds nothing to the chain,
                    // so its groups land in the nearest labelled level. In an order of g1 and an
                    // array Plans that holds g2 and an unlabelled array with g3, g1 goes to the
                    // top and both g2 and g3 go under Plans.
                    std::vector<GBuffer> chain = level.chain;
                    GBuffer label;
                    if (LabelOf(GAArray(item), label) && label.GetLength() > 0) chain.push_back(label);
                    queue.push_back({GAArray(item), std::move(chain), level.depth + 1});
                }
            }
        }
    }
    // Done for all new groups, also those the source's order does not show: the state is worked
    // out in the source configuration and written out in the target's ON or OFF, whatever the
    // target's BaseState is.
    for (const GroupPair& pair : added) SetStateIn(target, pair.target, IsOnIn(source, pair.source));
}

bool SameName(const GADict& a, const GBuffer& name) { return a.GetString(kT).GetBytes() == name; }

struct FieldMerges {
    // Target field (by identity) -> the new parent that replaces it.
    std::vector<std::pair<GAObjectKey, GADict>> parents;
    // The pointer leads into the vector and holds only until the next parent is added.
    GADict* Find(const GAObjectKey& key) {
        for (auto& [k, v] : parents)
            if (k == key) return &v;
        return nullptr;
    }
};

// A field with a Kids array hands over its kids and drops out itself; one without becomes a kid.
// Merging a field that has two kids with one that has none gives three kids.
void AppendKids(GAArray& kids, const GADict& field) {
    const GAObject own = field.Get(kKids);
    if (IsArray(own)) {
        const GAArray list(own);
        for (int32_t i = 0; i < list.GetCount(); ++i) kids.Append(list.Get(i));
    } else {
        kids.Append(field);
    }
}

// Only collects: the target array is not changed here, and ApplyFieldMerges does the replacing
// later. Because unmatched copies are held back too, a source field is compared with the target's
// former fields and not with fields copied in the same run.
void MergeFieldArray(GAArray target, const GAArray& source, FieldMerges& merges,
                     std::vector<GADict>& unmatched, GACloneStrategy& strategy) {
    const GADoc doc = target.GetDoc();
    for (int32_t s = 0; s < source.GetCount(); ++s) {
        const GADict field(source.Get(s));
        const GBuffer name = field.GetString(kT).GetBytes();
        GADict copy;
        for (int32_t t = 0; t < target.GetCount(); ++t) {
            const GADict existing(target.Get(t));
            if (!existing.Has(kT) || !SameName(existing, name)) continue;
            // Copied at the first match and reused for further ones, so a source field has one
            // copy however many target fields share its name.
            if (!copy.IsValid()) copy = GADict(CopyInto(field, strategy, doc));
            // A second source field of the name joins the parent made for
            // the first instead of being dropped.
            if (GADict* parent = merges.Find(GAObjectKey(existing))) {
                GAArray kids = parent->GetArray(kKids);
                AppendKids(kids, copy);
                continue;
            }
            GAArray kids(doc, kGADirect);
            AppendKids(kids, existing);
            AppendKids(kids, copy);
            GADict parent(doc, kGAIndirect);
            parent.Put(kKids, kids);
            merges.parents.emplace_back(GAObjectKey(existing), parent);
        }
        if (!copy.IsValid()) unmatched.push_back(GADict(CopyInto(field, strategy, doc)));
    }
}

// Puts each new parent at the index of the field it replaces, so the order of the array is kept,
// and then appends the unmatched copies. It may run on several arrays with the same merges.
void ApplyFieldMerges(GAArray array, FieldMerges& merges, const std::vector<GADict>& unmatched) {
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const GAObject element = array.Get(i);
        if (!IsDict(element)) continue;
        GADict old(element);
        GADict* found = merges.Find(GAObjectKey(element));
        if (found == nullptr) continue;
        GADict parent = *found;
        for (const GName* key : {&kAA, &kFT, &kT}) {
            const GAObject value = old.Get(*key);
            // When an earlier array already moved the entries to the parent, the old field has
            // none left; skipping them keeps the parent's values.
            if (!value.IsValid() || value.GetType() == kGANullType) continue;
            // A direct value has one place: it leaves the old field first.
            old.Remove(*key);
            parent.Put(*key, value);
        }
        GAArray kids = parent.GetArray(kKids);
        for (int32_t k = 0; k < kids.GetCount(); ++k) {
            const GAObject kid = kids.Get(k);
            if (!IsDict(kid)) continue;
            GADict dict(kid);
            // The former top-level fields become the parent's widgets;
            // kids they had keep their own partial names.
            if (dict.Has(kT) && SameName(dict, parent.GetString(kT).GetBytes())) {
                dict.Remove(kAA);
                dict.Remove(kFT);
                dict.Remove(kT);
            }
            // Needed for every kid, since those taken over from a former field still name that
            // field as their parent. It comes after the name test, which reads the T moved to the
            // parent above.
            dict.Put(kParent, parent);
        }
        array.Put(i, parent);
    }
    for (const GADict& field : unmatched) array.Append(field);
}

}  // namespace

// Works in two passes. The first inserts all pages with just a media box, registers each source
// page with its new one, and merges labels and groups; the second copies the page entries. A
// reference from one copied page to another, such as a link, thus meets a registered page even
// when that page comes later.
void GONativeDocumentImp::InsertPagesFrom(int32_t index, GODocument& source, int32_t first, int32_t count,
                                          bool forms, GACloneStrategy& strategy) {
    if (count <= 0 || first < 0) return;
    const int32_t available = source.GetPageCount();
    if (first >= available) return;
    // The sum is made in 64 bits because first + count can pass the 32-bit range. With 10 source
    // pages, first 8 and count 5, last is 10 and pages 8 and 9 are copied.
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t{first} + count, available));
    GODocument& target = *GetDocument();
    const GADoc doc = target.GetGADoc();
    const bool labels = source.Viewer().HasPageLabels() || target.Viewer().HasPageLabels();

    // One walk over the source's tree; a tree whose counts disagree with
    // its leaves is asked page by page.
    std::vector<GADict> sourcePages;
    const bool listed = GOPageTree::CollectPages(source.GetGADoc().GetRoot().GetDict(kPages), sourcePages) &&
                        static_cast<int64_t>(sourcePages.size()) >= last;
    std::vector<std::pair<GADict, GADict>> pairs;
    for (int32_t i = first; i < last; ++i) {
        const int32_t t = index + (i - first);
        const GADict from = listed ? sourcePages[static_cast<size_t>(i)] : source.Pages().FindPageDict(i);
        if (!from.IsValid()) throw GAExWrongObjectType();
        // A page object of its own, so that the source's cache stays as it is.
        const GRef<GOPage> page(new GOPage(&source, from, i));
        const GRect media = page->GetPageBox(GOPage::kMediaBox);
        const GRef<GOPage> made(new GOPage(&target, media));
        InsertPage(t, made);
        const GADict to = made->GetDict();
        strategy.Register(from, to);
        // One labelled document is enough: the label is then set on each new page, which would
        // otherwise fall into whatever label range the target has at that place.
        if (labels) {
            GOPageLabel label;
            source.Viewer().GetPageLabel(i, label);
            target.Viewer().SetPageLabel(t, label);
        }
        MergePageOptionalContent(source, from, strategy);
        pairs.emplace_back(from, to);
    }
    for (auto& [from, to] : pairs) {
        GADictIterator it(from);
        GName key;
        GAObject value;
        while (it.Next(key, value)) {
            // Parent was set when the page was inserted, and the source's value would tie the page
            // to the other document's tree. DPart is left behind likewise.
            if (key == kParent || key == kDPartKey) continue;
            to.Put(key, CopyInto(value, strategy, doc));
        }
        // What the source page inherits from its tree it carries itself
        // here: the target's tree above it is another.
        for (const GName* inherited : {&kResources, &kMediaBox, &kCropBox, &kRotate}) {
            // Entries the page has itself were copied above. A page without Rotate below a Pages
            // node with Rotate 90 gets its own Rotate 90.
            if (from.Has(*inherited)) continue;
            const GAObject value = InheritedValue(from, *inherited);
            if (value.IsValid()) to.Put(*inherited, CopyInto(value, strategy, doc));
        }
    }
    // Runs after the page entries, so that annotations copied with the pages are already recorded
    // in the strategy when the form's fields refer to them.
    if (forms) MergeAcroForm(source, strategy);
}

// Called once for each copied page. First each group the page uses is tied to a target group, an
// equal one or a new copy; then the configurations are merged for the new copies. A group copied
// for an earlier page is in the target's OCGs by then and can be matched like the others.
void GONativeDocumentImp::MergePageOptionalContent(GODocument& source, const GADict& page,
                                                   GACloneStrategy& strategy) {
    // The source's dictionaries are read as they stand: binding properties
    // objects to them could repair, and so change, the source.
    const GAObject sourceFound = source.GetGADoc().GetRoot().Get(kOCProperties);
    if (!IsDict(sourceFound)) return;
    const GADict sourceProps(sourceFound);
    GroupCollector collector;
    collector.Page(page);
    if (collector.groups.empty()) return;

    GODocument& target = *GetDocument();
    const GADoc doc = target.GetGADoc();
    GADict targetRoot = doc.GetRoot();
    std::vector<GADict> candidates;
    if (IsDict(targetRoot.Get(kOCProperties))) {
        const GAObject ocgs = GADict(targetRoot.Get(kOCProperties)).Get(kOCGs);
        if (IsArray(ocgs)) {
            const GAArray list(ocgs);
            for (int32_t i = 0; i < list.GetCount(); ++i)
                if (IsDict(list.Get(i))) candidates.push_back(GADict(list.Get(i)));
        }
    }
    const GAObject sourceGroups = sourceProps.Get(kOCGs);
    std::vector<GroupPair> added;
    for (const GADict& group : collector.groups) {
        // A group the source's own OCGs does not list is neither matched nor added to the target.
        if (!Lists(sourceGroups, GAObjectKey(group))) continue;
        const auto equal = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const GADict& c) { return group.IsEqual(c); });
        if (equal != candidates.end()) {
            strategy.Register(group, *equal);
            // A target group is matched at most once in a call. With two equal source groups and
            // one such group in the target, the first takes it and the second is copied, so the
            // two stay separate. The erase comes after Register, as it ends the iterator.
            candidates.erase(equal);
            continue;
        }
        const GADict copy(CopyInto(group, strategy, doc));
        GOOCProperties* properties = target.Catalog().GetOCProperties(true);
        if (!IsDict(targetRoot.Get(kOCProperties))) targetRoot.Put(kOCProperties, properties->GetDict());
        // Not added to the order here: MergeOCConfig gives the group its place, under the labels
        // it has in the source.
        properties->AddGroup(copy, false);
        added.push_back({group, copy});
    }
    if (!IsDict(targetRoot.Get(kOCProperties))) return;
    GADict targetProps(targetRoot.Get(kOCProperties));

    const GAObject sourceDefault = sourceProps.Get(kD);
    if (IsDict(sourceDefault)) {
        const GAObject targetDefault = targetProps.Get(kD);
        // An absent or empty default configuration has nothing to keep, so the source's is copied
        // whole. Otherwise the target's stays and only takes in the new groups.
        if (IsDict(targetDefault) && GADict(targetDefault).GetCount() > 0)
            MergeOCConfig(GADict(sourceDefault), added, GADict(targetDefault));
        else
            targetProps.Put(kD, CopyInto(sourceDefault, strategy, doc));
    }
    const GAObject sourceConfigs = sourceProps.Get(kConfigs);
    if (!IsArray(sourceConfigs)) return;
    const GAArray configs(sourceConfigs);
    for (int32_t i = 0; i < configs.GetCount(); ++i) {
        const GAObject config = configs.Get(i);
        if (!IsDict(config)) continue;
        GAArray targetConfigs = EditableArray(targetProps, kConfigs);
        GADict match;
        for (int32_t j = 0; j < targetConfigs.GetCount() && !match.IsValid(); ++j) {
            const GAObject candidate = targetConfigs.Get(j);
            if (!IsDict(candidate)) continue;
            GAPartialEquivalenceStrategy equivalence(false);
            // These three lists name groups and are what the merge itself changes, so they must
            // not keep two otherwise equivalent configurations apart. The first equivalent one is
            // used; without one the source's is appended as a copy.
            for (const GName* key : {&kOrder, &kON, &kOFF}) equivalence.IgnoreKey(*key);
            if (config.GetImp()->IsEquivalent(candidate, equivalence)) match = GADict(candidate);
        }
        if (match.IsValid())
            MergeOCConfig(GADict(config), added, match);
        else
            targetConfigs.Append(CopyInto(config, strategy, doc));
    }
}

// Without a form dictionary of its own the target takes the source's whole form. Otherwise the
// target's value wins for each key both have, and only the arrays CO and Fields are combined. A
// key the target lacks is copied.
void GONativeDocumentImp::MergeAcroForm(GODocument& source, GACloneStrategy& strategy) {
    const GAObject found = source.GetGADoc().GetRoot().Get(kAcroForm);
    if (!found.IsValid() || found.GetType() == kGANullType) return;
    GADoc doc = GetDocument()->GetGADoc();
    GADict root = doc.GetRoot();
    const GAObject own = root.Get(kAcroForm);
    if (!IsDict(own)) {
        root.Put(kAcroForm, CopyInto(found, strategy, doc));
        doc.InvalidatePermissions();
        return;
    }
    GADict form(own);
    const GADict sourceForm(found);
    // Shared by both arrays, so that a target field listed in CO and in Fields is replaced by the
    // same parent in each.
    FieldMerges merges;
    std::vector<GADict> unmatchedCO;
    std::vector<GADict> unmatchedFields;
    bool mergedCO = false;
    bool mergedFields = false;
    GADictIterator it(sourceForm);
    GName key;
    GAObject value;
    while (it.Next(key, value)) {
        if (!form.Has(key)) {
            form.Put(key, CopyInto(value, strategy, doc));
        } else if (key == kCO || key == kFields) {
            const bool co = key == kCO;
            MergeFieldArray(form.GetArray(key), GAArray(value), merges, co ? unmatchedCO : unmatchedFields,
                            strategy);
            (co ? mergedCO : mergedFields) = true;
        }
    }
    // Waits until both arrays have been compared. Applying the merges takes T away from the old
    // fields, and an array compared after that would no longer find them by name.
    if (mergedCO) ApplyFieldMerges(form.GetArray(kCO), merges, unmatchedCO);
    if (mergedFields) ApplyFieldMerges(form.GetArray(kFields), merges, unmatchedFields);
    doc.InvalidatePermissions();
}
