/*
 * Lays out and writes a PDF in linearised form, so that what the first page needs stands near the
 * front of the file. Save runs the stages: PlanObjects puts records into numbered sections,
 * PackObjects swaps compressible records for object-stream records, numbers are given out, and the
 * sections go to a temporary file. The front matter is then built repeatedly until its reserved
 * sizes hold, with BuildHintStream supplying the tables that describe the layout.
 * LinearizationPlan carries the state between the stages and names objects by their index in
 * info.Records(). The stages can't be reordered: written bytes contain the final numbers, and the
 * hint tables need the written lengths.
 */
#include "pdf/file/GALinearizedSave.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GProgressCenter.h"
#include "base/io/GBitWriter.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GOutStream.h"
#include "base/io/GPathName.h"
#include "base/io/GTempFileGuard.h"
#include "base/platform/PStagedFiles.h"
#include "pdf/file/GASaveSecurity.h"
#include "pdf/file/GASaveVisitors.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectInlineImp.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAValueWalk.h"

namespace {

const GName kType("Type");
const GName kKids("Kids");
const GName kParent("Parent");
const GName kThumb("Thumb");
const GName kLength("Length");
const GName kRoot("Root");
const GName kInfo("Info");
const GName kEncrypt("Encrypt");
const GName kPages("Pages");
const GName kEF("EF");
const GName kRF("RF");
const GName kNames("Names");
const GName kDests("Dests");

// One hook for the whole process. While it is null, Checkpoint does nothing.
LinearizedSaver::FaultHook gFaultHook = nullptr;

// An exception from the hook leaves through the caller, so the place of a Checkpoint decides what
// already exists at that moment. In TemporaryFile it runs before the file is created, in CopyTo
// before the file is opened for reading.
void Checkpoint(int32_t step) {
    if (gFaultHook) gFaultHook(step);
}

// Callers test NamesObject first, so that item has a number of its own to turn into a key.
GAObjectID IdOf(const GAObject& item) {
    return GAObjectID(static_cast<uint32_t>(item.GetObjectNumber()),
                      static_cast<uint16_t>(item.GetGenerationNumber()));
}

// The type is tested before a GAName is made from the value, so an invalid value or one of another
// type simply gives false.
bool IsNameValue(const GAObject& value, const char* text) {
    return value.IsValid() && value.GetType() == kGANameType && GAName(value) == text;
}

// A stream counts too, since it carries a dictionary. Code that must have a plain dictionary, such
// as GatherPages, compares with kGADictType itself.
bool IsDictValue(const GAObject& value) {
    return value.IsValid() && (value.GetType() == kGADictType || value.GetType() == kGAStreamType);
}

using DocumentSaver::AppendDecimal;
using DocumentSaver::AppendPadded;

// A count of zero or less adds nothing, so a piece that fills its reservation exactly needs no
// special case in Save.
void AppendSpaces(GBuffer& out, int64_t count) {
    if (count <= 0) return;
    const std::string spaces(static_cast<size_t>(count), ' ');
    out.Append(spaces.data(), static_cast<int>(spaces.size()));
}

// The bits needed to write value: 0 gives 0, 5 gives 3 and 8 gives 4. A width of 0 is meaningful
// in the hint tables: all entries equal the stated least value, and the list takes no space.
int32_t Bits(uint64_t value) {
    int32_t n = 0;
    while (value != 0) {
        ++n;
        value >>= 1;
    }
    return n;
}

// Reports the references of one object, in the order they stand; at the
// top of a page, Parent and Thumb are passed over.
struct ReferenceList {
    GAVisitor& visitor;
    // Set for a page that starts a walk. Parent would lead from the page into the page tree, and
    // thumbnail objects are placed by a later step of PlanObjects, so neither may count as the
    // page's own.
    bool pageTop = false;
    // It is 1 directly inside the outermost dictionary, which keeps a Parent key of some nested
    // dictionary from being taken for the page's.
    int depth = 0;
    // Lasts from a passed-over key to the next event, whatever that is; each of the other handlers
    // clears it.
    bool skipping = false;
    void Reference(const GAObject& item) {
        if (!skipping) visitor.VisitObject(item);
        skipping = false;
    }
    void Scalar(const GAObject&) { skipping = false; }
    void Open(bool) {
        ++depth;
        skipping = false;
    }
    // Just a reference standing directly behind the key is dropped. If the value is a direct
    // dictionary or array, Open clears the flag and the references inside are reported.
    void Key(const GName& key) { skipping = pageTop && depth == 1 && (key == kParent || key == kThumb); }
    void Close(bool, bool) {
        --depth;
        skipping = false;
    }
};

// With kPage the starting object is read as a page, without Parent and Thumb; kDefault follows all
// its references.
enum class Strategy { kDefault, kPage };

// A progress step of weight 0 around one walk: a cancel request ends the
// save at its start.
class WalkStep {
public:
    WalkStep() { GProgressCenter::BeginStep(0); }
    ~WalkStep() { GProgressCenter::EndStep(); }
    // A copy would end the same progress step a second time.
    WalkStep(const WalkStep&) = delete;
    WalkStep& operator=(const WalkStep&) = delete;
};

// The plan's access to the save's objects.
class PlanAccess {
public:
    // The flags are sized to the records present now. PackObjects appends records later, so an
    // instance serves the planning stage and must not outlive it.
    explicit PlanAccess(LinearizationPlan& p) : plan(p), pageFlags(p.info.Records().size(), false) {}

    // The record a value names (merged duplicates give their survivor); -1
    // for a direct value or an object outside the save.
    int64_t RecordOf(const GAObject& value) const {
        // One hop through mergedInto is enough here: the index found there is taken as the
        // survivor and not followed further. Because the survivor is returned, two references to
        // merged duplicates compare equal in the lists and counts.
        if (!DocumentSaver::NamesObject(value)) return -1;
        int64_t index = plan.info.IndexOf(IdOf(value));
        if (index < 0) return -1;
        const GASaveRecord& record = plan.info.Records()[static_cast<size_t>(index)];
        if (record.mergedInto >= 0) index = record.mergedInto;
        return index;
    }
    GASaveObject Load(size_t record) { return plan.source.Load(plan.info.Records()[record].id, false); }
    // A value with references followed to their object.
    GAObject Resolve(const GAObject& value) {
        // Direct values come back unchanged, so callers can resolve without asking first. The
        // lookup uses the id as written in the value, not that of a merge survivor.
        if (!DocumentSaver::NamesObject(value)) return value;
        GASaveObject object = plan.source.Load(IdOf(value), false);
        return object.value;
    }
    // Pages have to be marked before the first Gather; until then a link from one page to another
    // would pull the second page into the first one's list.
    void MarkPage(size_t record) { pageFlags[record] = true; }
    bool IsPage(size_t record) const { return pageFlags[record]; }

    // Appends the objects reachable from start (itself first, when it is an
    // object), depth first, entering no page but a starting one and no
    // boundary object.
    void Gather(const GAObject& start, Strategy strategy, std::vector<size_t>& out) {
        GatherFrom(RecordOf(start), start, strategy, out);
    }
    // From the record first, or (first < 0) from what the direct value start refers to.
    void GatherFrom(int64_t first, const GAObject& start, Strategy strategy, std::vector<size_t>& out) {
        // The walk keeps its own stack instead of recursing, so a long chain of objects, such as
        // linked outline items, doesn't deepen the call stack.
        const WalkStep step;
        std::vector<size_t> stack;
        // Holds what has been taken from the stack, including pages and boundary objects that were
        // then turned away.
        std::unordered_set<size_t> seen;
        // What one object refers to, pushed so that the first comes first.
        std::vector<size_t> met;
        GAVGatherObjects gather(plan.info, met);
        auto push = [&]() {
            // Pushed back to front: with met = {5, 8}, 8 goes down first, so 5 and what it leads
            // to are handled before 8. File order within a section follows from this.
            for (size_t k = met.size(); k-- > 0;) stack.push_back(met[k]);
            met.clear();
        };
        if (first >= 0) {
            // Here the object itself opens the list. A direct start has no record, so below only
            // what it refers to is pushed.
            stack.push_back(static_cast<size_t>(first));
        } else if (start.IsValid()) {
            ReferenceList list{gather};
            GAWalkValue(start, true, nullptr, list, true);
            push();
        }
        while (!stack.empty()) {
            const size_t index = stack.back();
            stack.pop_back();
            // Tested when taken off the stack rather than when pushed. An object pushed several
            // times is listed at its first turn, and reference loops come to an end here.
            if (!seen.insert(index).second) continue;
            const bool isStart = static_cast<int64_t>(index) == first;
            // The start is exempt, otherwise a page could not gather its own objects. Other pages
            // end the walk at this point, so a link annotation doesn't drag its target page along.
            if (!isStart && (IsPage(index) || IsBoundary(index))) continue;
            out.push_back(index);
            const GASaveRecord& record = plan.info.Records()[index];
            // This way has no filter for Parent and Thumb. GatherPages set body to -1 for the
            // pages, which sends them through the load below, where pageTop applies.
            if (record.body >= 0) {
                // A kept value lists its references: no need to read it.
                for (uint32_t m = 0; m < record.markCount; ++m)
                    gather.VisitId(plan.info.marks[record.firstMark + m].id);
                push();
                continue;
            }
            GASaveObject object = Load(index);
            // The record stays in out even if its value can't be had; it just leads nowhere.
            if (!object.value.IsValid()) continue;
            ReferenceList list{gather};
            list.pageTop = isStart && strategy == Strategy::kPage;
            // References as stored: what they name is read when its turn comes.
            GAWalkValue(object.value, true, object.isStream ? &kLength : nullptr, list, true);
            push();
        }
    }

    // The list is empty or holds the structure tree root, so a linear search costs nothing here.
    bool IsBoundary(size_t record) const {
        return std::find(plan.boundary.begin(), plan.boundary.end(), record) != plan.boundary.end();
    }

    // Section 0 stands for not placed. Because the steps of PlanObjects ask this before adding,
    // the first step that reaches an object decides its section.
    bool Placed(size_t record) const { return plan.info.Records()[record].section != 0; }

    // The record must not be placed yet: AddObject overwrites its section, group and position
    // without taking it out of an earlier section.
    void Add(size_t record, int32_t section) {
        LinearizedSection& part = plan.sections[static_cast<size_t>(section)];
        part.AddObject(record, plan.info.Records()[record]);
    }

    // Adds what is reachable and not yet placed; returns the count and the
    // first added record.
    uint32_t AddReachable(const GAObject& start, int32_t section, int64_t& firstAdded,
                          std::vector<size_t>* shared = nullptr) {
        // New objects are appended one behind the other, so the first record and the count are
        // enough for GroupRecords to find the run again. If the walk yields five objects and two
        // are already placed, the run is three long.
        std::vector<size_t> list;
        Gather(start, Strategy::kDefault, list);
        uint32_t added = 0;
        firstAdded = -1;
        for (const size_t record : list) {
            if (Placed(record)) continue;
            Add(record, section);
            if (firstAdded < 0) firstAdded = static_cast<int64_t>(record);
            ++added;
        }
        // Sections 6 and 8 are the ones whose objects get identifiers in BuildHintStream, so
        // references to other sections are not collected. The search keeps an object from being
        // listed twice.
        if (shared) {
            for (const size_t record : list) {
                const uint8_t part = plan.info.Records()[record].section;
                if ((part == 6 || part == 8) &&
                    std::find(shared->begin(), shared->end(), record) == shared->end())
                    shared->push_back(record);
            }
        }
        return added;
    }

    LinearizationPlan& plan;

private:
    std::vector<bool> pageFlags;
};

// The page tree walked from the catalog's Pages, entering Kids only, for
// the visitor that lists the pages and moves the inherited attributes. No
// pages when an object is met twice (Kids that loop, a page listed twice)
// or a kid is typed neither Pages nor Page: readers count such a tree
// otherwise (qpdf takes any leaf for a page), so the hints could not agree
// with them and the file is written plainly.
void GatherPages(PlanAccess& objects, const GAObject& root, std::vector<size_t>& pages) {
    struct Step {
        GAObject node;
        // Marks the second visit to a node, made after its kids, when EndDict takes the inherited
        // attributes away from it.
        bool leave = false;
    };
    const WalkStep walk;
    // The first callback of gather returns this variable, so it has to be set before BeginDict is
    // called; BeginDict lists a page under the record found here.
    int64_t current = -1;
    GAVGatherLinearizedSaveInfo gather(
        pages, [&](const GADict&) { return current; },
        [&](const GADict& dict) {
            const GAObject kids = objects.Resolve(dict.Get(kKids));
            return kids.IsValid() && kids.GetType() == kGAArrayType;
        });
    std::vector<Step> steps{{root, false}};
    std::unordered_set<size_t> seen;
    while (!steps.empty()) {
        Step step = steps.back();
        steps.pop_back();
        GAObject value = objects.Resolve(step.node);
        if (!value.IsValid() || value.GetType() != kGADictType) continue;
        GADict dict(value);
        // By now every kid has been handled and has its copies, so the node's own attributes can
        // go.
        if (step.leave) {
            gather.EndDict(dict);
            continue;
        }
        // A direct node gives -1 and can't be checked for repeats; the check below covers nodes
        // with a record.
        current = objects.RecordOf(step.node);
        if (current >= 0 && !seen.insert(static_cast<size_t>(current)).second) {
            // An empty list makes PlanObjects return false, and with it Save.
            pages.clear();
            return;
        }
        // The walk may change nodes and pages: they are read again when written.
        if (current >= 0) objects.plan.info.Records()[static_cast<size_t>(current)].body = -1;
        gather.BeginDict(dict);
        if (gather.MetOther()) {
            pages.clear();
            return;
        }
        // A leaf is closed at once. BeginDict pushed an entry for it, and without this matching
        // EndDict the next node to be closed would pop the leaf's entry instead of its own.
        if (!gather.IsNode()) {
            gather.EndDict(dict);
            continue;
        }
        // Pushed before the kids and therefore popped after all of them and their descendants.
        steps.push_back({step.node, true});
        const GAObject kids = objects.Resolve(dict.Get(kKids));
        if (!kids.IsValid() || kids.GetType() != kGAArrayType) continue;
        // Kids go onto the stack last to first, so the first kid is popped first and pages keeps
        // the reading order.
        GAArray array(kids);
        // The kids as stored, each read when its turn comes.
        for (int32_t i = array.GetCount(); i-- > 0;) steps.push_back({GAStoredArrayItem(array, i), false});
    }
}

// Whether a kept value may be a file specification, without reading it:
// it names Filespec, or its Type is a reference.
bool MayBeFilespec(const GASaveInfo& info, const GASaveRecord& record) {
    // Errs towards true: a wrong true costs one load in PlanObjects, where the type is checked
    // properly, while a wrong false would lose the embedded file's hint group.
    const std::string_view body = info.KeptBody(record);
    if (body.find("/Filespec") != std::string_view::npos) return true;
    for (uint32_t m = 0; m < record.markCount; ++m) {
        const uint32_t at = info.marks[record.firstMark + m].at;
        // Asks whether the reference stands directly behind the key: with "/Type" in bytes 2 to 6,
        // a mark at 7 matches. Testing at >= 5 first keeps the unsigned subtraction from wrapping.
        if (at >= 5 && body.substr(at - 5, 5) == "/Type") return true;
    }
    return false;
}

// Keeps in list the objects used by one list only; the others go to shared.
// use: by record, how many lists hold it.
void SplitShared(std::vector<size_t>& list, const std::vector<uint32_t>& use, std::vector<size_t>& shared) {
    // With lists {1, 2} and {2, 3}, object 2 has a use of 2: the first list keeps 1 and the second
    // keeps 3, while 2 is appended to shared each time. Repeats within one list are dropped here;
    // repeats across calls are left to the caller.
    std::vector<size_t> own;
    std::unordered_set<size_t> seen;
    for (const size_t record : list) {
        if (!seen.insert(record).second) continue;
        if (use[record] > 1)
            shared.push_back(record);
        else
            own.push_back(record);
    }
    list = std::move(own);
}

// use: one count per record.
void CountUse(const std::vector<std::vector<size_t>>& lists, std::vector<uint32_t>& use) {
    for (const auto& list : lists) {
        // Started anew for each list, so an object repeated within one list counts once and isn't
        // mistaken for a shared one.
        std::unordered_set<size_t> seen;
        for (const size_t record : list)
            if (seen.insert(record).second) ++use[record];
    }
}

// Hint table values, range-checked.
class HintBits {
public:
    explicit HintBits(GOutStream& out) : writer(out) {}
    void Put(int64_t value, int n) {
        // A value that doesn't fit would shift the meaning of the bits after it, so the save stops
        // instead. With n = 3 the values 0 to 7 pass, with n = 0 just 0.
        if (value < 0 || (n < 64 && value >= (int64_t(1) << n)))
            throw GSimpleException(GExceptionCode::kTooLarge);
        writer.PutBits64(static_cast<uint64_t>(value), n);
    }
    // Offsets and lengths take 32 bits here, so a value of 4 GiB or more ends the save with
    // kTooLarge.
    void Location(int64_t value) { Put(value, 32); }
    void Width(int32_t value) {
        if (value > 65534) throw GSimpleException(GExceptionCode::kTooLarge);
        Put(value, 16);
    }
    void Align() { writer.AlignToByte(); }

private:
    GBitWriter writer;
};

// The objects of a hint group in file order.
std::vector<size_t> GroupRecords(const LinearizationPlan& plan, const LinearizationPlan::HintGroup& group) {
    std::vector<size_t> list;
    // Groups that were kept for their shared references alone have no first record; they give an
    // empty list.
    if (group.first < 0 || group.count == 0) return list;
    // Works before and after packing. PackObjects leaves the members of hint groups at top level
    // and rewrites group and position when things move, so the run stays unbroken and can be found
    // from its first record.
    const GASaveRecord& place = plan.info.Records()[static_cast<size_t>(group.first)];
    const LinearizedSection& section = plan.sections[place.section];
    const size_t start = section.GlobalIndex(place.group, place.position);
    for (uint32_t k = 0; k < group.count && start + k < section.ObjectCount(); ++k)
        list.push_back(section.ObjectAt(start + k));
    return list;
}

}  // namespace

GAVGatherObjects::GAVGatherObjects(const GASaveInfo& i, std::vector<size_t>& o) : info(i), out(o) {}

GAVGatherObjects::~GAVGatherObjects() = default;

// Direct values have no record and are ignored; what they contain is reported separately by the
// walk.
void GAVGatherObjects::VisitObject(const GAObject& object) {
    if (DocumentSaver::NamesObject(object)) VisitId(IdOf(object));
}

// References to objects outside the save are dropped and duplicates are replaced by their
// survivor. Repeated ids are appended each time; GatherFrom filters them.
void GAVGatherObjects::VisitId(const GAObjectID& id) {
    int64_t index = info.IndexOf(id);
    if (index < 0) return;
    const GASaveRecord& record = info.Records()[static_cast<size_t>(index)];
    if (record.mergedInto >= 0) index = record.mergedInto;
    out.push_back(static_cast<size_t>(index));
}

GAVGatherLinearizedSaveInfo::GAVGatherLinearizedSaveInfo(std::vector<size_t>& p, RecordOf r, HasKids k)
    : pages(p), record(std::move(r)), kids(std::move(k)), frames(1) {
    // frames starts with one empty frame, so frames.back() exists even when the root of the tree
    // is itself a page.
    frames.reserve(12);
}

GAVGatherLinearizedSaveInfo::~GAVGatherLinearizedSaveInfo() = default;

void GAVGatherLinearizedSaveInfo::BeginDict(const GADict& d) {
    static const GName kInherited[] = {GName("Resources"), GName("MediaBox"), GName("CropBox"),
                                       GName("Rotate")};
    GADict dict(d);
    const GAObject type = dict.Get(kType);
    // A Type that is null is treated like one that isn't there.
    const bool typeless = !type.IsValid() || type.GetType() == kGANullType;
    // Without a Type the dictionary is judged by its Kids: an array makes it a node, otherwise it
    // is taken for a page.
    lastIsNode = IsNameValue(type, "Pages") || (typeless && kids(dict));
    // Pushed ahead of the returns below, so that each BeginDict has one entry for its EndDict to
    // pop.
    nodes.push_back(lastIsNode);
    if (lastIsNode) {
        // A copy of the parent's frame with this node's own values laid over it. If the parent has
        // MediaBox and Rotate 90 and this node has Rotate 0, pages below get that MediaBox and
        // Rotate 0, while siblings still see 90.
        Frame frame = frames.back();
        for (const GName& key : kInherited) {
            if (!dict.Has(key)) continue;
            const GAObject own = dict.Get(key);
            auto it = std::find_if(frame.begin(), frame.end(),
                                   [&](const auto& entry) { return entry.first == key; });
            if (it != frame.end())
                it->second = own;
            else
                frame.emplace_back(key, own);
        }
        frames.push_back(std::move(frame));
        return;
    }
    // A dictionary of another type (a catalog met through a broken tree)
    // is no page.
    if (!typeless && !IsNameValue(type, "Page")) {
        // GatherPages asks for this straight after the call and gives up the whole tree.
        metOther = true;
        return;
    }
    const int64_t index = record(dict);
    if (index < 0) return;
    pages.push_back(static_cast<size_t>(index));
    const GADoc doc = dict.GetDoc();
    // A page recognised without a Type gets one written in, so that it is marked as a page in the
    // saved file.
    if (typeless)
        dict.Put(kType, doc.IsValid() ? GAObject(GAName(doc, GBuffer("Page"), kGADirect))
                                      : GAObject(new GANameInlineImp(nullptr, GBuffer("Page"))));
    for (const auto& [key, inherited] : frames.back()) {
        // A value of the page's own wins over the inherited one.
        if (dict.Has(key)) continue;
        // A direct value has one place: the page gets a copy.
        GAObject copy = inherited;
        if (doc.IsValid()) GAImportInto(copy, doc, dict.GetImp()->IsInline());
        dict.Put(key, copy);
    }
}

void GAVGatherLinearizedSaveInfo::EndDict(const GADict& d) {
    // An EndDict without an open BeginDict is ignored, and below, the empty frame at the bottom is
    // kept even if the calls don't pair up.
    if (nodes.empty()) return;
    const bool node = nodes.back();
    nodes.pop_back();
    if (!node || frames.size() < 2) return;
    GADict dict(d);
    // The frame also holds keys that came from nodes further up, which this dictionary may not
    // have, hence the test. The pages below received their copies in BeginDict, so nothing is lost
    // to them.
    for (const auto& [key, inherited] : frames.back())
        if (dict.Has(key)) dict.Remove(key);
    frames.pop_back();
}

LinearizedCounts& LinearizedCounts::operator+=(const LinearizedCounts& other) {
    uncompressed += other.uncompressed;
    compressed += other.compressed;
    objectStreams += other.objectStreams;
    return *this;
}

// Units must be opened under consecutive indexes, because Of finds a unit by its distance from
// first. PackObjects ensures this by appending one record to the table for each Open.
void LinearizedPacks::Open(size_t unit) {
    if (starts.empty()) first = unit;
    starts.push_back(members.size());
}

// With first = 10, starts = {0, 100} and 130 members, unit 10 has members 0 to 99 and unit 11 has
// 100 to 129. An empty span means that the record is no object stream; Recount, WriteObjects and
// Save rely on that to tell the two apart.
std::span<const size_t> LinearizedPacks::Of(size_t unit) const {
    if (unit < first || unit - first >= starts.size()) return {};
    const size_t n = unit - first;
    const size_t end = n + 1 < starts.size() ? starts[n + 1] : members.size();
    return std::span<const size_t>(members.data() + starts[n], end - starts[n]);
}

// Appends in file order and notes the place in the record, which is also what makes Placed answer
// true from then on.
void LinearizedSection::AddObject(size_t identity, GASaveRecord& record) {
    CloseGroup();
    groups.back().push_back(identity);
    PlaceRecord(record, number, groups.size() - 1, groups.back().size() - 1);
    ++(record.compressed ? counts.back().compressed : counts.back().uncompressed);
    ++count;
}

// Carries out a pending group change: settles the stream count of the group before and opens an
// empty one. Called with nothing added in between, it still creates the group, which is how a page
// without objects of its own keeps its slot in section 7.
void LinearizedSection::CloseGroup() {
    if (!pending) return;
    if (!counts.empty())
        counts.back().objectStreams = static_cast<uint32_t>(
            DocumentSaver::ObjectStreamCount(static_cast<int32_t>(counts.back().compressed)));
    groups.emplace_back();
    counts.emplace_back();
    pending = false;
}

LinearizedCounts LinearizedSection::GroupCounts(size_t g) const {
    LinearizedCounts group = counts[g];
    // The last group may still be growing, and CloseGroup has not settled its stream count, so it
    // is worked out here.
    if (g + 1 == counts.size())
        group.objectStreams =
            static_cast<uint32_t>(DocumentSaver::ObjectStreamCount(static_cast<int32_t>(group.compressed)));
    return group;
}

LinearizedCounts LinearizedSection::Totals() const {
    LinearizedCounts sum;
    for (size_t g = 0; g < counts.size(); ++g) sum += GroupCounts(g);
    return sum;
}

// Turns a place into an index over the whole section: with groups of 3 and 2 objects, group 1,
// position 1 is index 4. ObjectAt goes the other way.
size_t LinearizedSection::GlobalIndex(size_t group, size_t position) const {
    size_t index = position;
    for (size_t g = 0; g < group && g < groups.size(); ++g) index += groups[g].size();
    return index;
}

size_t LinearizedSection::ObjectAt(size_t index) const {
    for (const auto& group : groups) {
        if (index < group.size()) return group[index];
        index -= group.size();
    }
    // An index past the last object is an error, not an empty answer; GroupRecords checks against
    // ObjectCount first.
    throw GSimpleException(GExceptionCode::kTooLarge);
}

// Leaves the section without groups while counts keeps its old entries, so SetGroups has to follow
// before the section is used again.
std::vector<std::vector<size_t>> LinearizedSection::TakeGroups() {
    count = 0;
    return std::exchange(groups, {});
}

void LinearizedSection::SetGroups(std::vector<std::vector<size_t>> replaced) {
    groups = std::move(replaced);
    // Everything counts as uncompressed for now; Recount puts the figures right once the object
    // streams are known.
    counts.assign(groups.size(), LinearizedCounts());
    count = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        count += groups[g].size();
        counts[g].uncompressed = static_cast<uint32_t>(groups[g].size());
    }
}

void LinearizedSection::Recount(const LinearizedPacks& packs) {
    for (size_t g = 0; g < groups.size(); ++g) {
        // An object stream is itself a top-level object, so it counts on both sides: a group of
        // one plain object and one stream of 100 members gives 2 uncompressed, 100 compressed and
        // 1 stream.
        LinearizedCounts& group = counts[g];
        group = LinearizedCounts();
        group.uncompressed = static_cast<uint32_t>(groups[g].size());
        for (const size_t record : groups[g]) {
            const std::span<const size_t> members = packs.Of(record);
            if (members.empty()) continue;
            group.compressed += static_cast<uint32_t>(members.size());
            ++group.objectStreams;
        }
    }
}

// Numbers run in the order in which WriteObjects writes, and next carries on from one section to
// the following one.
void LinearizedSection::NumberObjects(std::vector<GASaveRecord>& records, uint32_t& next) const {
    for (const auto& group : groups)
        for (const size_t record : group) records[record].out = GAObjectID(next++, 0);
}

void LinearizedSection::NumberPacked(std::vector<GASaveRecord>& records, uint32_t& next,
                                     const LinearizedPacks& packs) const {
    // Members are numbered apart from the streams that hold them, in the order of the streams.
    // Plain objects have an empty span and are passed by.
    for (const auto& group : groups)
        for (const size_t record : group) {
            for (const size_t member : packs.Of(record)) records[member].out = GAObjectID(next++, 0);
        }
}

int64_t LinearizedSection::WriteObjects(GOutStream& out, int64_t offset, GASaveSource& source,
                                        GASaveInfo& info, const LinearizedPacks* packs) const {
    // Collects output so that small objects don't each cause a write. Offsets are added up from
    // the returned sizes and don't depend on when the buffer is flushed.
    GBuffer chunk;
    for (const auto& group : groups) {
        for (const size_t index : group) {
            const std::span<const size_t> pack = packs ? packs->Of(index) : std::span<const size_t>();
            if (!pack.empty()) {
                GAPackedStream stream;
                stream.out = info.Records()[index].out;
                for (const size_t member : pack)
                    DocumentSaver::PackObject(stream, info.Records()[member], source, info);
                // One past the point reached so far. The objects that Save builds itself show the
                // same layout: a line end comes first, and the offset names the object number
                // behind it.
                info.Records()[index].offset = offset + 1;
                offset += DocumentSaver::WritePackedStream(chunk, stream, info);
            } else {
                GASaveRecord& record = info.Records()[index];
                record.offset = offset + 1;
                offset += DocumentSaver::WriteRecord(chunk, record, source, info, &out);
            }
            // Flushed from 256 KiB on, which keeps memory bounded by about that plus one object.
            if (chunk.GetLength() >= 256 * 1024) {
                out.Write(chunk);
                chunk.SetLength(0);
            }
        }
    }
    if (chunk.GetLength() > 0) out.Write(chunk);
    return offset;
}

// The objects of all groups in file order; Save and BuildHintStream depend on this being the order
// of writing.
std::vector<size_t> LinearizedSection::Objects() const {
    std::vector<size_t> all;
    all.reserve(count);
    for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
}

// Section, group and position describe the record's place in LinearizedSection and must be set
// again whenever the groups are rearranged, as PackObjects does.
void PlaceRecord(GASaveRecord& record, int32_t section, size_t group, size_t position) {
    record.section = static_cast<uint8_t>(section);
    record.group = static_cast<uint32_t>(group);
    record.position = static_cast<uint32_t>(position);
}

LinearizationPlan::LinearizationPlan(GASaveSource& s, GASaveInfo& i) : source(s), info(i) {
    // Twelve sections, 0 to 11, so that a part number of the layout serves directly as the index.
    sections.reserve(12);
    for (int32_t n = 0; n < 12; ++n) sections.emplace_back(n);
}

namespace LinearizedSaver {

void SetFaultHook(FaultHook hook) { gFaultHook = hook; }

// Decides where each object goes. The steps run by precedence, since an object stays in the first
// section that takes it. False means that the document has no usable catalog or page list; Save
// then returns false before it has written anything.
bool PlanObjects(LinearizationPlan& plan, int32_t firstPage) {
    PlanAccess objects(plan);
    GADict trailer = plan.source.GetTrailer();
    const GAObject rootRef = trailer.Get(kRoot);
    // It is -1 for a catalog without a record, and step 5 is then left out.
    const int64_t catalogRecord = objects.RecordOf(rootRef);
    const GAObject catalogValue = objects.Resolve(rootRef);
    if (!IsDictValue(catalogValue)) return false;
    GADict catalog(catalogValue);

    // 1. Pages.
    GatherPages(objects, catalog.Get(kPages), plan.pages);
    if (plan.pages.empty()) return false;
    // Brings the chosen page to the front and keeps the others in order: with pages A B C D and
    // firstPage 2 the result is C A B D. Zero, a negative value or one past the last page changes
    // nothing.
    if (firstPage > 0 && static_cast<size_t>(firstPage) < plan.pages.size())
        std::rotate(plan.pages.begin(), plan.pages.begin() + firstPage, plan.pages.begin() + firstPage + 1);
    // Has to come before the first Gather, which stops at marked pages.
    for (const size_t page : plan.pages) objects.MarkPage(page);

    // 2, 3. What each page uses, and by how many pages.
    plan.pageObjects.resize(plan.pages.size());
    plan.pageShared.resize(plan.pages.size());
    for (size_t p = 0; p < plan.pages.size(); ++p)
        objects.GatherFrom(static_cast<int64_t>(plan.pages[p]), GAObject(), Strategy::kPage,
                           plan.pageObjects[p]);
    // Counts pages, not references: an object used five times by one page still has a use of 1 and
    // belongs to that page.
    std::vector<uint32_t> use(plan.info.Records().size(), 0);
    CountUse(plan.pageObjects, use);

    // 4. Embedded files.
    const size_t total = plan.info.Records().size();
    // Runs ahead of the page steps so that file data reached from a page, for instance through an
    // attachment annotation, lands in section 9 and doesn't delay the first page.
    for (size_t r = 0; r < total; ++r) {
        const GASaveRecord& record = plan.info.Records()[r];
        if (record.mergedInto >= 0 || record.excluded || objects.Placed(r) || record.stream) continue;
        // Saves loading objects whose kept bytes already rule them out.
        if (record.body >= 0 && !MayBeFilespec(plan.info, record)) continue;
        GASaveObject object = objects.Load(r);
        if (object.isStream || !object.value.IsValid() || object.value.GetType() != kGADictType) continue;
        GADict spec(object.value);
        if (!IsNameValue(spec.Get(kType), "Filespec")) continue;
        std::vector<GAObject> starts;
        GAObject ef = objects.Resolve(spec.Get(kEF));
        // Each entry of EF starts a group of its own, so one file specification can yield several.
        if (IsDictValue(ef)) {
            auto it = DocumentSaver::IterateDict(GADict(ef));
            GName key;
            GAObject value;
            while (it->Next(key, value)) starts.push_back(value);
        }
        GAObject rf = objects.Resolve(spec.Get(kRF));
        if (IsDictValue(rf)) {
            auto it = DocumentSaver::IterateDict(GADict(rf));
            GName key;
            GAObject value;
            while (it->Next(key, value)) {
                GAObject array = objects.Resolve(value);
                if (!array.IsValid() || array.GetType() != kGAArrayType) continue;
                GAArray items(array);
                // The arrays hold pairs and the second of each pair is the file, so indexes 1, 3,
                // 5 and so on are taken.
                for (int32_t i = 1; i < items.GetCount(); i += 2) starts.push_back(items.Get(i));
            }
        }
        for (const GAObject& start : starts) {
            LinearizationPlan::HintGroup group;
            group.count = objects.AddReachable(start, 9, group.first, &group.shared);
            if (group.count > 0 || !group.shared.empty()) plan.embedded.push_back(std::move(group));
        }
    }

    // 5. Document-level objects: the catalog and everything reachable from
    // the keys a reader needs to open the document (pages apart), also what
    // the first page shares with them, such as the widgets of a form.
    if (catalogRecord >= 0) {
        // The catalog is added first and therefore opens part 4.
        objects.Add(static_cast<size_t>(catalogRecord), 4);
        for (const char* name : {"ViewerPreferences", "PageMode", "Threads", "OpenAction", "AcroForm"}) {
            const GName key(name);
            const GAObject value = catalog.Get(key);
            if (!value.IsValid() || value.GetType() == kGANullType) continue;
            int64_t first = -1;
            // Pages named here, such as the target of an OpenAction, are not entered, so this
            // stays limited to the document-level objects.
            objects.AddReachable(value, 4, first);
            // If the viewer is to open with the outline shown, the outline is needed along with
            // the first page; step 8 then puts it into section 6 instead of 9.
            if (key == GName("PageMode") && IsNameValue(objects.Resolve(value), "UseOutlines"))
                plan.useOutlines = true;
        }
        // A reader needs the encryption dictionary before it can decode other objects, so it goes
        // near the front too.
        const GAObject encrypt = trailer.Get(kEncrypt);
        if (encrypt.IsValid() && encrypt.GetType() != kGANullType) {
            int64_t first = -1;
            objects.AddReachable(encrypt, 4, first);
        }
    }

    // 6. The first page.
    for (const size_t record : plan.pageObjects[0])
        if (!objects.Placed(record)) objects.Add(record, 6);

    // 7. The other pages: their own objects, one group each, then shared ones.
    for (size_t p = 1; p < plan.pages.size(); ++p) {
        // Moved out, so that each list is released as soon as its page is done.
        std::vector<size_t> own = std::move(plan.pageObjects[p]);
        // use also counts the first page. An object that pages 0 and 3 have in common ends up in
        // pageShared[3], although it lies in section 6.
        SplitShared(own, use, plan.pageShared[p]);
        // Opens this page's group even if nothing will be added to it. BuildHintStream takes group
        // p - 1 for page p, so a group left out would shift the figures of all later pages.
        plan.sections[7].CloseGroup();
        for (const size_t record : own)
            if (!objects.Placed(record)) objects.Add(record, 7);
        // Skips what the first page already holds in section 6 and what an earlier page has put
        // into 8.
        for (const size_t record : plan.pageShared[p])
            if (!objects.Placed(record)) objects.Add(record, 8);
        plan.sections[7].StartNewGroup();
    }
    // The swap with an empty vector gives the memory back, which clear() need not do.
    std::vector<std::vector<size_t>>().swap(plan.pageObjects);

    // 8. The rest by catalog key, with the generic hint groups.
    auto present = [](const GAObject& value) { return value.IsValid() && value.GetType() != kGANullType; };
    const GAObject structRoot = catalog.Get(GName("StructTreeRoot"));
    if (present(structRoot)) {
        const int64_t record = objects.RecordOf(structRoot);
        // While the generic groups are gathered, the structure tree root stops the walk. Otherwise
        // an outline item that points into the structure would bring the whole tree into the
        // outline's group.
        if (record >= 0) plan.boundary.push_back(static_cast<size_t>(record));
    }
    auto generic = [&](const GAObject& value, const char* key, int32_t section) {
        if (!present(value)) return;
        LinearizationPlan::HintGroup group;
        group.key = key;
        group.count = objects.AddReachable(value, section, group.first);
        // Objects placed by earlier steps don't count. If nothing new was added there is no run to
        // describe, and no group is made.
        if (group.count > 0) plan.generic.push_back(std::move(group));
    };
    auto extended = [&](const GAObject& value, const char* key) {
        if (!present(value)) return;
        LinearizationPlan::HintGroup group;
        group.key = key;
        group.count = objects.AddReachable(value, 9, group.first, &group.shared);
        // Kept even without new objects if it uses objects of sections 6 or 8, because this kind
        // of table also lists shared identifiers.
        if (group.count > 0 || !group.shared.empty()) plan.extended.push_back(std::move(group));
    };
    generic(catalog.Get(GName("Outlines")), "O", plan.useOutlines ? 6 : 9);
    generic(catalog.Get(GName("Threads")), "A", 9);
    const GAObject names = objects.Resolve(catalog.Get(kNames));
    // Destinations in the name tree take precedence over a Dests dictionary directly in the
    // catalog; one "E" group is made at most.
    const bool namesDict = names.IsValid() && names.GetType() == kGADictType;
    if (namesDict && present(GADict(names).Get(kDests)))
        generic(GADict(names).Get(kDests), "E", 9);
    else
        generic(catalog.Get(kDests), "E", 9);
    generic(catalog.Get(GName("PageLabels")), "L", 9);
    extended(catalog.Get(GName("AcroForm")), "V");
    if (present(structRoot)) {
        // Lifted now, so that the root's own group can be gathered.
        plan.boundary.clear();
        extended(structRoot, "C");
    }
    if (namesDict) extended(GADict(names).Get(GName("Renditions")), "R");
    {
        int64_t first = -1;
        const GAObject pages = catalog.Get(kPages);
        // Brings in the nodes of the page tree. The pages themselves are placed already and end
        // the walk.
        if (present(pages)) objects.AddReachable(pages, 9, first);
    }
    generic(trailer.Get(kInfo), "I", 9);

    // 9. Thumbnails.
    plan.thumbnails.resize(plan.pages.size());
    bool anyThumb = false;
    for (size_t p = 0; p < plan.pages.size(); ++p) {
        // The page is read again because the lists gathered earlier passed over Thumb.
        GASaveObject page = objects.Load(plan.pages[p]);
        if (!IsDictValue(page.value)) continue;
        const GAObject thumb = GADict(page.value).Get(kThumb);
        if (!present(thumb)) continue;
        // Gathered without placing anything yet: which thumbnail objects are shared is known only
        // after all pages have been seen.
        objects.Gather(thumb, Strategy::kDefault, plan.thumbnails[p]);
        anyThumb = anyThumb || !plan.thumbnails[p].empty();
    }
    if (anyThumb) {
        std::vector<uint32_t> thumbUse(plan.info.Records().size(), 0);
        CountUse(plan.thumbnails, thumbUse);
        std::vector<size_t> shared;
        for (auto& list : plan.thumbnails) {
            std::vector<size_t> mine;
            SplitShared(list, thumbUse, mine);
            // An object shared by several thumbnails arrives once from each list and is kept once.
            for (const size_t record : mine)
                if (std::find(shared.begin(), shared.end(), record) == shared.end()) shared.push_back(record);
        }
        for (auto& list : plan.thumbnails) {
            // Each page's own thumbnail objects go in together, page after page, because the hint
            // table describes them as consecutive runs.
            std::vector<size_t> added;
            for (const size_t record : list)
                if (!objects.Placed(record)) {
                    objects.Add(record, 9);
                    added.push_back(record);
                }
            // Reduced to what was placed here. The hint table takes its counts and sizes from this
            // list, and objects placed elsewhere would make them wrong.
            list = std::move(added);
        }
        // Shared ones follow the last page's own, forming a single run that needs just a start, a
        // count and a length.
        for (const size_t record : shared)
            if (!objects.Placed(record)) {
                objects.Add(record, 9);
                plan.sharedThumbnails.push_back(record);
            }
    }

    // 10. Everything else.
    for (size_t r = 0; r < total; ++r) {
        const GASaveRecord& record = plan.info.Records()[r];
        // Merged and excluded records get no section and are therefore not written. After this
        // loop the others all have one.
        if (record.mergedInto >= 0 || record.excluded || objects.Placed(r)) continue;
        objects.Add(r, 9);
    }
    return true;
}

// Gathers compressible records into object streams of up to 100 members. The streams become
// records of their own, so that numbering and writing treat them like other objects. Section 8 is
// left as it is, so each shared object keeps its own location and length there.
void PackObjects(LinearizationPlan& plan) {
    std::vector<GASaveRecord>& records = plan.info.Records();
    const size_t total = records.size();
    // Members of hint groups and thumbnails are kept out of streams: their tables give an object
    // number, a byte location and a length, which a packed object doesn't have by itself.
    std::vector<bool> apart(total, false);
    auto keepApart = [&](const std::vector<size_t>& list) {
        for (const size_t record : list) apart[record] = true;
    };
    for (const auto* groups : {&plan.generic, &plan.extended, &plan.embedded})
        for (const auto& group : *groups) keepApart(GroupRecords(plan, group));
    for (const auto& list : plan.thumbnails) keepApart(list);
    keepApart(plan.sharedThumbnails);
    // For each record the stream that holds it, -1 for none. BuildHintStream uses this to go from
    // a member to the object that stands in the file.
    plan.unitOf.assign(total, -1);
    auto packable = [&](size_t record) {
        const GASaveRecord& r = records[record];
        return r.compressed && !r.excluded && r.mergedInto < 0 && !apart[record];
    };
    // The streams' records are added at the end: room for them at once.
    size_t units = 0;
    for (const int32_t part : {4, 6, 7, 9}) {
        const LinearizedSection& section = plan.sections[static_cast<size_t>(part)];
        for (size_t g = 0; g < section.GroupCount(); ++g) {
            const std::vector<size_t>& group = section.Group(g);
            // Rounds up to streams of 100: 250 packable records need 3, none need 0.
            units += (static_cast<size_t>(std::count_if(group.begin(), group.end(), packable)) + 99) / 100;
        }
    }
    records.reserve(records.size() + units);
    for (const int32_t part : {4, 6, 7, 9}) {
        LinearizedSection& section = plan.sections[static_cast<size_t>(part)];
        // Each group in place: a stream takes the place of its first member.
        std::vector<std::vector<size_t>> groups = section.TakeGroups();
        bool any = false;
        for (std::vector<size_t>& group : groups) {
            // The group is compacted while it is read; kept can't overtake the reading position.
            // With U for a new stream, {a, P1, b, P2, P3} becomes {a, U, b}.
            size_t kept = 0;
            // Reset for each group, so a stream doesn't mix the objects of two pages.
            int64_t unit = -1;
            for (const size_t record : group) {
                if (!packable(record)) {
                    group[kept++] = record;
                    continue;
                }
                if (unit < 0 || plan.packs.NewestCount() == 100) {
                    unit = static_cast<int64_t>(records.size());
                    // The new record's index is the old size of the table, which is the value unit
                    // has just taken. The append may move the table, so no reference to a record
                    // is held across it.
                    records.emplace_back();
                    plan.packs.Open(static_cast<size_t>(unit));
                    group[kept++] = static_cast<size_t>(unit);
                }
                plan.packs.Add(record);
                plan.unitOf[record] = unit;
                any = true;
            }
            group.resize(kept);
        }
        section.SetGroups(std::move(groups));
        // With nothing packed the groups went back unchanged, and the places noted in the records
        // still hold.
        if (!any) continue;
        for (size_t g = 0; g < section.GroupCount(); ++g) {
            for (size_t k = 0; k < section.Group(g).size(); ++k) {
                const size_t record = section.Group(g)[k];
                // Everything behind a packed member has moved up, and the new stream records have
                // no place yet. GroupRecords needs the position, and Save needs the section to
                // tell part 4 from the rest.
                PlaceRecord(records[record], part, g, k);
                // The members of a stream lie where it lies.
                for (const size_t member : plan.packs.Of(record)) PlaceRecord(records[member], part, g, k);
            }
        }
    }
    // What was not packed is written at top level.
    for (LinearizedSection& section : plan.sections) section.Recount(plan.packs);
}

// Builds the uncompressed hint tables in data and lists in keys where each table after the first
// begins. It needs numbered records and their written lengths. Save calls it once per layout pass,
// since locations move with the reserved sizes. The page list must not be empty, which PlanObjects
// ensures.
void BuildHintStream(const LinearizationPlan& plan, const HintInputs& in, GBuffer& data,
                     std::vector<std::pair<std::string, int64_t>>& keys) {
    Checkpoint(kHintTables);
    data.SetLength(0);
    keys.clear();
    const auto& records = plan.info.Records();
    auto number = [&](size_t record) { return static_cast<int64_t>(records[record].out.GetNumber()); };
    const std::vector<size_t> part6 = plan.sections[6].Objects();
    const std::vector<size_t> part8 = plan.sections[8].Objects();
    // Identifiers count through part 6 and on through part 8: with 20 objects in part 6, the first
    // of part 8 has identifier 20. The entries of the shared object table below are written in the
    // same order, which gives the identifiers their meaning.
    std::unordered_map<size_t, int64_t> identifier;
    for (size_t i = 0; i < part6.size(); ++i) identifier[part6[i]] = static_cast<int64_t>(i);
    for (size_t i = 0; i < part8.size(); ++i) identifier[part8[i]] = static_cast<int64_t>(part6.size() + i);
    // The byte length of n objects in file order from the first one.
    auto run = [&](const std::vector<size_t>& objects) {
        int64_t length = 0;
        for (const size_t record : objects) length += in.length[record];
        return length;
    };
    // An object stream stands for its members, once.
    auto identifiers = [&](const std::vector<size_t>& list) {
        std::vector<int64_t> ids;
        for (const size_t record : list) {
            // Members of the same stream map to one identifier, listed once. Objects outside parts
            // 6 and 8 have none and drop out.
            auto it = identifier.find(plan.UnitOf(record));
            if (it != identifier.end() && std::find(ids.begin(), ids.end(), it->second) == ids.end())
                ids.push_back(it->second);
        }
        return ids;
    };
    // Writes into data, so between two tables data.GetLength() is the offset of the next one. That
    // holds because each table ends on a whole byte.
    GMemoryOutStream stream(data);

    // Page offsets.
    const size_t pages = plan.pages.size();
    std::vector<int64_t> objectCounts(pages), lengths(pages);
    std::vector<std::vector<int64_t>> shared(pages);
    for (size_t p = 0; p < pages; ++p) {
        // The first page owns the whole of part 6; page p after it owns group p - 1 of section 7.
        std::vector<size_t> own;
        if (p == 0)
            own = part6;
        else if (p - 1 < plan.sections[7].GroupCount())
            own = plan.sections[7].Group(p - 1);
        objectCounts[p] = static_cast<int64_t>(own.size());
        lengths[p] = run(own);
        // The first page's list stays empty: what it shares with other pages lies in part 6 and is
        // already counted as its own.
        if (p > 0) shared[p] = identifiers(plan.pageShared[p]);
    }
    // The tables store a least value and differences from it. Object counts 5, 9 and 6 give a
    // least of 5, a width of Bits(4) = 3 and the entries 0, 4 and 1.
    const int64_t leastObjects = *std::min_element(objectCounts.begin(), objectCounts.end());
    const int64_t mostObjects = *std::max_element(objectCounts.begin(), objectCounts.end());
    const int64_t leastLength = *std::min_element(lengths.begin(), lengths.end());
    const int64_t mostLength = *std::max_element(lengths.begin(), lengths.end());
    int64_t mostShared = 0, greatestId = 0;
    for (const auto& ids : shared) {
        mostShared = std::max<int64_t>(mostShared, static_cast<int64_t>(ids.size()));
        for (const int64_t id : ids) greatestId = std::max(greatestId, id);
    }
    const int32_t objectWidth = Bits(static_cast<uint64_t>(mostObjects - leastObjects));
    const int32_t lengthWidth = Bits(static_cast<uint64_t>(mostLength - leastLength));
    const int32_t countWidth = Bits(static_cast<uint64_t>(mostShared));
    const int32_t idWidth = Bits(static_cast<uint64_t>(greatestId));
    {
        HintBits bits(stream);
        // A reader finds the widths of the lists below in this header, so order and size of its
        // fields are fixed, and each width must be the one used when its list is written.
        bits.Put(leastObjects, 32);
        bits.Location(in.location[plan.pages[0]]);
        bits.Width(objectWidth);
        bits.Location(leastLength);
        bits.Width(lengthWidth);
        // The contents are described as the whole page: offset 0 with no bits per page, and
        // further down the page lengths serve again as the content lengths.
        bits.Put(0, 32);
        bits.Width(0);
        bits.Location(leastLength);
        bits.Width(lengthWidth);
        bits.Width(countWidth);
        bits.Width(idWidth);
        // A numerator width of 0 means that no position list has to be written for the shared
        // references.
        bits.Width(0);
        bits.Width(1);
        // Every item's list starts on a byte.
        for (size_t p = 0; p < pages; ++p) bits.Put(objectCounts[p] - leastObjects, objectWidth);
        bits.Align();
        for (size_t p = 0; p < pages; ++p) bits.Put(lengths[p] - leastLength, lengthWidth);
        bits.Align();
        for (size_t p = 0; p < pages; ++p) bits.Put(static_cast<int64_t>(shared[p].size()), countWidth);
        bits.Align();
        // The lists of all pages run on without a break; a reader splits them by the counts
        // written just before.
        for (size_t p = 0; p < pages; ++p)
            for (const int64_t id : shared[p]) bits.Put(id, idWidth);
        bits.Align();
        for (size_t p = 0; p < pages; ++p) bits.Put(lengths[p] - leastLength, lengthWidth);
        bits.Align();
    }

    // Shared objects.
    keys.emplace_back("S", data.GetLength());
    {
        std::vector<int64_t> entryLengths;
        for (const size_t record : part6) entryLengths.push_back(in.length[record]);
        for (const size_t record : part8) entryLengths.push_back(in.length[record]);
        const int64_t least =
            entryLengths.empty() ? 0 : *std::min_element(entryLengths.begin(), entryLengths.end());
        const int64_t most =
            entryLengths.empty() ? 0 : *std::max_element(entryLengths.begin(), entryLengths.end());
        const int32_t width = Bits(static_cast<uint64_t>(most - least));
        HintBits bits(stream);
        // Number and location refer to the first object of part 8; both are 0 when that part is
        // empty.
        bits.Put(part8.empty() ? 0 : number(part8[0]), 32);
        bits.Location(part8.empty() ? 0 : in.location[part8[0]]);
        // First the entries that belong to part 6, then the total of both parts.
        bits.Put(static_cast<int64_t>(part6.size()), 32);
        bits.Put(static_cast<int64_t>(entryLengths.size()), 32);
        // With width 0 for the number of objects, each entry stands for exactly one object.
        bits.Width(0);
        bits.Location(least);
        bits.Width(width);
        for (const int64_t length : entryLengths) bits.Put(length - least, width);
        bits.Align();
        // One bit per entry says that no signature follows for it.
        for (size_t i = 0; i < entryLengths.size(); ++i) bits.Put(0, 1);
        bits.Align();
    }

    // Thumbnails.
    size_t firstThumb = pages;
    for (size_t p = 0; p < pages && p < plan.thumbnails.size(); ++p)
        if (!plan.thumbnails[p].empty()) {
            firstThumb = p;
            break;
        }
    // Without a thumbnail on some page there is no table and no "T" key.
    if (firstThumb < pages) {
        keys.emplace_back("T", data.GetLength());
        std::vector<int64_t> gaps, counts, sizes;
        // Counts the pages without a thumbnail before each one that has it. With thumbnails on
        // pages 1 and 4, the gaps are 1 and 2; pages after the last thumbnail leave no trace.
        int64_t gap = 0;
        for (size_t p = 0; p < pages; ++p) {
            if (plan.thumbnails[p].empty()) {
                ++gap;
                continue;
            }
            gaps.push_back(gap);
            gap = 0;
            counts.push_back(static_cast<int64_t>(plan.thumbnails[p].size()));
            sizes.push_back(run(plan.thumbnails[p]));
        }
        const int64_t leastCount = *std::min_element(counts.begin(), counts.end());
        const int64_t mostCount = *std::max_element(counts.begin(), counts.end());
        const int64_t leastSize = *std::min_element(sizes.begin(), sizes.end());
        const int64_t mostSize = *std::max_element(sizes.begin(), sizes.end());
        const int64_t mostGap = *std::max_element(gaps.begin(), gaps.end());
        const int32_t gapWidth = Bits(static_cast<uint64_t>(mostGap));
        const int32_t sizeWidth = Bits(static_cast<uint64_t>(mostSize - leastSize));
        const int32_t countWidthT = Bits(static_cast<uint64_t>(mostCount - leastCount));
        const size_t first = plan.thumbnails[firstThumb][0];
        HintBits bits(stream);
        bits.Put(number(first), 32);
        bits.Location(in.location[first]);
        bits.Put(static_cast<int64_t>(counts.size()), 32);
        bits.Width(gapWidth);
        bits.Location(leastSize);
        bits.Width(sizeWidth);
        bits.Put(leastCount, 32);
        bits.Width(countWidthT);
        // Shared thumbnail objects were placed as one run, so its first object, count and total
        // length describe them; without any, four zeros are written.
        const bool anyShared = !plan.sharedThumbnails.empty();
        bits.Put(anyShared ? number(plan.sharedThumbnails[0]) : 0, 32);
        bits.Location(anyShared ? in.location[plan.sharedThumbnails[0]] : 0);
        bits.Put(static_cast<int64_t>(plan.sharedThumbnails.size()), 32);
        bits.Location(anyShared ? run(plan.sharedThumbnails) : 0);
        for (const int64_t g : gaps) bits.Put(g, gapWidth);
        bits.Align();
        for (const int64_t c : counts) bits.Put(c - leastCount, countWidthT);
        bits.Align();
        for (const int64_t s : sizes) bits.Put(s - leastSize, sizeWidth);
        bits.Align();
    }

    auto groupObjects = [&](const LinearizationPlan::HintGroup& group) { return GroupRecords(plan, group); };
    auto genericTable = [&](HintBits& bits, const LinearizationPlan::HintGroup& group) {
        // A group that was kept for its shared references alone still needs its four fields,
        // because the reference list follows at a fixed distance.
        if (group.count == 0 || group.first < 0) {
            bits.Put(0, 32);
            bits.Put(0, 32);
            bits.Put(0, 32);
            bits.Put(0, 32);
            return;
        }
        const size_t first = static_cast<size_t>(group.first);
        bits.Put(number(first), 32);
        bits.Location(in.location[first]);
        bits.Put(group.count, 32);
        bits.Location(run(groupObjects(group)));
    };
    for (const auto& group : plan.generic) {
        keys.emplace_back(group.key, data.GetLength());
        // Four fields of 32 bits end on a byte by themselves, so no Align is needed before the
        // next table starts.
        HintBits bits(stream);
        genericTable(bits, group);
    }
    for (const auto& group : plan.extended) {
        keys.emplace_back(group.key, data.GetLength());
        HintBits bits(stream);
        genericTable(bits, group);
        const std::vector<int64_t> ids = identifiers(group.shared);
        bits.Put(static_cast<int64_t>(ids.size()), 32);
        // Zero for an empty list, which gives width 0 and no identifier bits.
        const int64_t greatest = ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end());
        const int32_t width = Bits(static_cast<uint64_t>(greatest));
        bits.Width(width);
        for (const int64_t id : ids) bits.Put(id, width);
        bits.Align();
    }

    // Embedded files: the identifiers get a width that fits the greatest one
    // this table writes.
    if (!plan.embedded.empty()) {
        keys.emplace_back("B", data.GetLength());
        std::vector<int64_t> numbers, counts, sizes, refs;
        std::vector<std::vector<int64_t>> ids;
        int64_t greatestEmbeddedId = 0;
        for (const auto& group : plan.embedded) {
            // Zero marks a group without objects of its own.
            numbers.push_back(group.first >= 0 ? number(static_cast<size_t>(group.first)) : 0);
            counts.push_back(group.count);
            sizes.push_back(run(groupObjects(group)));
            ids.push_back(identifiers(group.shared));
            refs.push_back(static_cast<int64_t>(ids.back().size()));
            for (const int64_t id : ids.back()) greatestEmbeddedId = std::max(greatestEmbeddedId, id);
        }
        // Unlike the page table, no least value is taken off here, so the width must hold the
        // greatest value itself. The vectors have one element per group and can't be empty inside
        // this branch.
        auto widest = [](const std::vector<int64_t>& values) {
            return Bits(static_cast<uint64_t>(*std::max_element(values.begin(), values.end())));
        };
        const int32_t numberWidth = widest(numbers), countWidthB = widest(counts), sizeWidth = widest(sizes),
                      refWidth = widest(refs), idWidthB = Bits(static_cast<uint64_t>(greatestEmbeddedId));
        const LinearizationPlan::HintGroup& first = plan.embedded[0];
        HintBits bits(stream);
        bits.Put(numbers[0], 32);
        bits.Location(first.first >= 0 ? in.location[static_cast<size_t>(first.first)] : 0);
        bits.Put(static_cast<int64_t>(plan.embedded.size()), 32);
        bits.Width(numberWidth);
        bits.Width(countWidthB);
        bits.Width(sizeWidth);
        bits.Width(refWidth);
        bits.Width(idWidthB);
        // Written column by column: the numbers of all groups, then their counts, sizes and
        // reference counts.
        for (const int64_t v : numbers) bits.Put(v, numberWidth);
        bits.Align();
        for (const int64_t v : counts) bits.Put(v, countWidthB);
        bits.Align();
        for (const int64_t v : sizes) bits.Put(v, sizeWidth);
        bits.Align();
        for (const int64_t v : refs) bits.Put(v, refWidth);
        bits.Align();
        // The identifiers come last and unseparated; the reference counts above tell where each
        // group's part ends.
        for (const auto& list : ids)
            for (const int64_t id : list) bits.Put(id, idWidthB);
        bits.Align();
    }
}

namespace {

// The temporary file of the placed objects, removed on every way out.
class TemporaryFile {
public:
    // The guard is created here and owns the file from then on, so an exception in a later stage
    // of Save still removes it.
    TemporaryFile() {
        Checkpoint(kTemporaryFile);
        const GPathName folder = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
        file = GTempFileGuard::CreateStaged(folder, PStagedFiles::kLinearizedSave);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    GFileOutStream& Output() {
        // The stream is opened on first use and then reused until Close.
        if (!out) out = std::make_unique<GFileOutStream>(file.GetPath(), true);
        return *out;
    }
    // To be called before CopyTo, which opens the file anew for reading and must find all bytes in
    // it. Without an open stream it does nothing.
    void Close() {
        if (out) out->Close();
        out.reset();
    }
    // Appends bytes [from, to) of the file to target in 100 KiB reads; with
    // a sink, what target holds goes first and the bytes straight after.
    void CopyTo(GBuffer& target, int64_t from, int64_t to, const GASaveInfo& info) {
        Checkpoint(kCopy);
        GFileInStream in(file.GetPath());
        // A skip that falls short means that the file is smaller than the recorded offsets say, so
        // the save fails instead of copying the wrong bytes.
        if (from > 0 && in.Skip(from) != from) throw GSimpleException(GExceptionCode::kTooLarge);
        DocumentSaver::Drain(target, info, true);
        GBuffer chunk;
        int64_t left = to - from;
        while (left > 0) {
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, 100 * 1024));
            const int32_t got = in.Read(chunk, want);
            // An early end of the file is an error too; otherwise the output would be shorter than
            // the offsets already written in front of it.
            if (got <= 0) throw GSimpleException(GExceptionCode::kTooLarge);
            if (info.sink)
                info.sink->Write(chunk);
            else
                target += chunk;
            // Counts what was read, which may be less than was asked for.
            left -= got;
        }
    }

private:
    // Goes after the stream is closed.
    GTempFileGuard file;
    std::unique_ptr<GFileOutStream> out;
};

}  // namespace

// The caller has already produced headerLength bytes, and offsets count on from there. False means
// that nothing was added to out and the document can't be written this way; a layout that doesn't
// settle or values too large for the tables throw. On success the offsets of the written records
// are final ones.
bool Save(GASaveSource& source, GASaveInfo& info, const GADict& trailer, GBuffer& out, int64_t headerLength,
          int32_t firstPage) {
    // Every object stream becomes a record: room for as many as there are
    // objects to pack, before the plan's tables take their share.
    info.Records().reserve(info.Records().size() + static_cast<size_t>(std::count_if(
                                                       info.Records().begin(), info.Records().end(),
                                                       [](const GASaveRecord& r) { return r.compressed; })));
    LinearizationPlan plan(source, info);
    if (!PlanObjects(plan, firstPage)) return false;
    PackObjects(plan);
    // Object streams need cross-reference streams: one for the first page
    // in front, the main one at the end.
    uint32_t packed = 0;
    // PackObjects has recounted the sections, so this is the number of objects that really lie in
    // streams.
    for (const LinearizedSection& section : plan.sections) packed += section.Totals().compressed;
    const bool streams = packed > 0;
    const int64_t headerEnd = DocumentSaver::GetOffsetBase() + headerLength;
    std::vector<GASaveRecord>& records = info.Records();

    // Numbers: parts 7 to 9 from 1, the main cross-reference stream, the
    // objects packed there; the linearisation dictionary, the first-page
    // cross-reference stream, parts 4 and 6, the hint stream, the objects
    // packed there. Each cross-reference stream lists the packed objects
    // after all others.
    uint32_t next = 1;
    // Without object streams, 30 objects in parts 7 to 9 get 1 to 30, the linearisation dictionary
    // 31, 12 objects in parts 4 and 6 get 32 to 43 and the hint stream 44, so size is 45. The main
    // section can then cover 0 to 30 and the front one 31 to 44, each as one unbroken range.
    for (const int32_t part : {7, 8, 9})
        plan.sections[static_cast<size_t>(part)].NumberObjects(records, next);
    const uint32_t mainXRefNumber = streams ? next++ : 0;
    for (const int32_t part : {7, 8, 9})
        plan.sections[static_cast<size_t>(part)].NumberPacked(records, next, plan.packs);
    const uint32_t linNumber = next++;
    const uint32_t firstXRefNumber = streams ? next++ : 0;
    for (const int32_t part : {4, 6}) plan.sections[static_cast<size_t>(part)].NumberObjects(records, next);
    const uint32_t hintNumber = next++;
    for (const int32_t part : {4, 6})
        plan.sections[static_cast<size_t>(part)].NumberPacked(records, next, plan.packs);
    const int64_t size = static_cast<int64_t>(next);
    // A merged duplicate takes its survivor's number, so references to either come out the same.
    // This has to happen before anything is written.
    for (GASaveRecord& record : records)
        if (record.mergedInto >= 0) record.out = records[static_cast<size_t>(record.mergedInto)].out;

    // Parts 4 to 9 into the temporary file, offsets from its start.
    TemporaryFile temporary;
    int64_t position = 0;
    int64_t endOfPart[12] = {};
    // The objects in the order of the file, which the lengths below are worked out from.
    std::vector<size_t> order;
    {
        GFileOutStream& file = temporary.Output();
        for (int32_t part = 4; part <= 11; ++part) {
            position = plan.sections[static_cast<size_t>(part)].WriteObjects(file, position, source, info,
                                                                             &plan.packs);
            const std::vector<size_t> objects = plan.sections[static_cast<size_t>(part)].Objects();
            order.insert(order.end(), objects.begin(), objects.end());
            // Ends are kept per part because the hint stream is put in behind part 4 and the end
            // of the first page is needed later.
            endOfPart[part] = position;
        }
        file.Flush();
        temporary.Close();
    }
    const int64_t fileSize = position;
    const int64_t endOf4 = endOfPart[4];

    // Lengths in file order: up to the next object, the last one up to the
    // main section after the tail's space (its "xref", or the number of its
    // stream after the stream's line end).
    const int64_t mainSection = fileSize + (streams ? 2 : 1);
    HintInputs inputs;
    inputs.location.assign(records.size(), 0);
    inputs.length.assign(records.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        // Lengths are distances between neighbouring offsets. Offsets 1, 101 and 251 with a
        // fileSize of 400 and no streams give 100, 150 and 401 - 251 = 150. The hint stream isn't
        // in the temporary file, so it doesn't add to the last object of part 4.
        const int64_t end = i + 1 < order.size() ? records[order[i + 1]].offset : mainSection;
        inputs.length[order[i]] = end - records[order[i]].offset;
    }

    // Until the reservations fit, the records' offsets count from the
    // temporary file's start.
    auto isPart4 = [&](size_t index) { return records[index].section == 4; };

    GBuffer linBytes, firstBytes, hintBytes, tail;
    // A dictionary without its other entries, measured to get a first estimate for the real one.
    GBuffer linStart;
    {
        linStart += '\r';
        AppendDecimal(linStart, linNumber);
        linStart += " 0 obj\r<< /Linearized 1\r>>\rendobj";
    }
    int64_t linReserve = linStart.GetLength() + 80;
    const size_t firstCount = plan.sections[4].ObjectCount() + plan.sections[6].ObjectCount();
    int64_t firstReserve = 0;
    {
        GBuffer scratch;
        DocumentSaver::WriteTrailer(scratch, trailer, info, 1, 0, size);
        // An entry takes 20 bytes: 10 digits and the 10 bytes of " 00000 n\r\n". The 40 cover two
        // entries beyond firstCount, for the linearisation dictionary and the hint stream. If the
        // estimate is too small, the loop enlarges it.
        firstReserve = scratch.GetLength() + 20 * static_cast<int64_t>(firstCount) + 40 + 37;
    }
    // Less than any real length, so the first pass is certain to measure the hint stream and start
    // again.
    int64_t hintReserve = -1;
    const size_t firstPageRecord = plan.pages[0];
    bool fits = false;
    // Sizes and offsets depend on each other, since a larger offset can need more digits. A piece
    // that outgrows its reservation enlarges it and starts the next pass; reservations don't
    // shrink within the loop, which lets it settle.
    for (int pass = 0; pass < 16 && !fits; ++pass) {
        const int64_t front = headerEnd + linReserve;  // the first-page section
        const int64_t partsStart = front + firstReserve;
        // Locations in the hint tables are counted as if the hint stream weren't there, so
        // hintReserve is left out here, unlike in finalOffset.
        for (const size_t index : order) inputs.location[index] = partsStart + records[index].offset;

        // The hint stream, behind part 4.
        GBuffer data;
        std::vector<std::pair<std::string, int64_t>> keys;
        BuildHintStream(plan, inputs, data, keys);
        // Deflate comes before encryption, as encrypted bytes hardly compress, and both come
        // before Length is written, which has to give the stored size.
        GBuffer encoded = DocumentSaver::Deflate(data);
        if (info.security) info.security->EncryptData(encoded, GAObjectID(hintNumber, 0));
        hintBytes.SetLength(0);
        hintBytes += '\r';
        AppendDecimal(hintBytes, hintNumber);
        hintBytes += " 0 obj\r<<";
        for (const auto& [key, offset] : keys) {
            hintBytes += " /";
            hintBytes += key.c_str();
            hintBytes += ' ';
            AppendDecimal(hintBytes, offset);
        }
        hintBytes += " /Filter /FlateDecode /Length ";
        AppendDecimal(hintBytes, encoded.GetLength());
        hintBytes += "\r>>\rstream\n";
        hintBytes += encoded;
        hintBytes += "\rendstream\rendobj";
        if (hintBytes.GetLength() > hintReserve) {
            // From the second pass on, 16 spare bytes take up small changes in the compressed size
            // that shifted locations bring about.
            hintReserve = hintBytes.GetLength() + (pass > 0 ? 16 : 0);
            continue;
        }
        const int64_t hintStart = partsStart + endOf4;
        // Parts behind part 4 move back by the hint stream's space. With partsStart 1000 and
        // hintReserve 300, offset 50 in part 4 becomes 1050 and offset 500 in part 6 becomes 1800.
        auto finalOffset = [&](size_t index) {
            return partsStart + records[index].offset + (isPart4(index) ? 0 : hintReserve);
        };
        const int64_t tailStart = partsStart + hintReserve + fileSize;
        int64_t xrefZero = 0;

        // The first-page section: its objects, then the trailer whose Prev
        // names the main section.
        firstBytes.SetLength(0);
        if (streams) {
            // One table by object number for both cross-reference streams; each writes its own
            // range of it.
            std::vector<GAXRefEntry> all(static_cast<size_t>(size));
            auto inUse = [&](uint32_t number, int64_t offset) {
                all[number].flags = GAXRefEntry::kInUse | GAXRefEntry::kPresent;
                all[number].generation = 0;
                all[number].offset = offset;
            };
            auto place = [&](const std::vector<size_t>& objects) {
                for (const size_t index : objects) {
                    inUse(records[index].out.GetNumber(), finalOffset(index));
                    for (const size_t member : plan.packs.Of(index)) {
                        GAXRefEntry& entry = all[records[member].out.GetNumber()];
                        // For a packed object the fields change meaning: generation holds its
                        // index within the stream and offset the value of container, not a byte
                        // position.
                        entry.flags = GAXRefEntry::kInUse | GAXRefEntry::kPresent | GAXRefEntry::kCompressed;
                        entry.generation = static_cast<uint16_t>(records[member].index);
                        entry.offset = records[member].container;
                    }
                }
            };
            // Object 0 is the customary head of the free list: present, not in use, generation
            // 65535.
            all[0].flags = GAXRefEntry::kPresent;
            all[0].generation = 65535;
            // The object begins with a line end, and the offset must name the number behind it;
            // the same holds for the other + 1 offsets here.
            inUse(linNumber, headerEnd + 1);
            inUse(firstXRefNumber, front + 1);
            for (const int32_t part : {4, 6}) place(plan.sections[static_cast<size_t>(part)].Objects());
            inUse(hintNumber, hintStart + 1);
            firstBytes += '\r';
            DocumentSaver::XRefStreamPart first;
            first.first = linNumber;
            first.size = size;
            first.previousOffset = tailStart + 2;
            DocumentSaver::WriteXRefStreamPart(firstBytes, all, trailer, GAObjectID(firstXRefNumber, 0), info,
                                               first);
            if (firstBytes.GetLength() > firstReserve) {
                firstReserve = firstBytes.GetLength() + 16;
                // Back to the start before the tail is built, because a larger front section moves
                // every offset behind it.
                continue;
            }
            // These numbers lie below linNumber, outside the range of the front stream, so they
            // can be filled in after it.
            for (const int32_t part : {7, 8, 9}) place(plan.sections[static_cast<size_t>(part)].Objects());
            // The tail opens with a space, as without object streams; T
            // names it.
            inUse(mainXRefNumber, tailStart + 2);
            tail.SetLength(0);
            tail += " \r";
            DocumentSaver::XRefStreamPart main;
            // Ends where the front stream's range begins, so the two together cover all numbers
            // without overlap.
            main.end = linNumber;
            main.size = linNumber;
            main.startxref = front + 1;
            main.trailerKeys = false;
            DocumentSaver::WriteXRefStreamPart(tail, all, trailer, GAObjectID(mainXRefNumber, 0), info, main);
            xrefZero = tailStart;
        } else {
            firstBytes += "xref\r";
            AppendDecimal(firstBytes, linNumber);
            firstBytes += ' ';
            AppendDecimal(firstBytes, size - linNumber);
            firstBytes += '\r';
            // Indexed by number minus linNumber. The first entry is the linearisation dictionary
            // and the last the hint stream, which had the highest number, since without object
            // streams no packed objects follow it.
            std::vector<int64_t> entries(static_cast<size_t>(size - linNumber), 0);
            entries[0] = headerEnd + 1;
            for (const int32_t part : {4, 6})
                for (const size_t index : plan.sections[static_cast<size_t>(part)].Objects())
                    entries[records[index].out.GetNumber() - linNumber] = finalOffset(index);
            entries.back() = hintStart + 1;
            for (const int64_t offset : entries) {
                // Offsets are padded to ten digits so that each entry has the same length, as a
                // cross-reference table requires.
                AppendPadded(firstBytes, offset, 10);
                firstBytes += " 00000 n\r\n";
            }
            DocumentSaver::WriteTrailer(firstBytes, trailer, info, tailStart + 1, 0, size);
            if (firstBytes.GetLength() > firstReserve) {
                firstReserve = firstBytes.GetLength() + 16;
                continue;
            }

            // The tail: the main section of parts 7 to 9.
            tail.SetLength(0);
            tail += " xref\r0 ";
            AppendDecimal(tail, linNumber);
            tail += '\r';
            // Points at the line end just before entry 0. With linNumber 31 the tail so far is "
            // xref\r0 31\r", 11 bytes, so this is tailStart + 10.
            xrefZero = tailStart + tail.GetLength() - 1;
            // Slot 0 isn't used; the free entry for object 0 is written as fixed text.
            std::vector<int64_t> mainEntries(linNumber, 0);
            for (const int32_t part : {7, 8, 9})
                for (const size_t index : plan.sections[static_cast<size_t>(part)].Objects())
                    mainEntries[records[index].out.GetNumber()] = finalOffset(index);
            tail += "0000000000 65535 f\r\n";
            for (uint32_t k = 1; k < linNumber; ++k) {
                AppendPadded(tail, mainEntries[k], 10);
                tail += " 00000 n\r\n";
            }
            tail += "trailer\r\r<< /Size ";
            AppendDecimal(tail, linNumber);
            tail += "\r>>\rstartxref\r";
            // Names the front section, which in turn leads to this one through Prev, so a reader
            // starting from the end of the file also finds both.
            AppendDecimal(tail, front);
            tail += "\r%%EOF\r\n";
        }

        // The linearisation dictionary.
        const size_t part6Count = plan.sections[6].ObjectCount();
        const std::vector<size_t> part6 = plan.sections[6].Objects();
        // Counts the hint stream's space, because part 6 stands behind it.
        const int64_t endOfFirstPage = partsStart + hintReserve + (part6Count > 0 ? endOfPart[6] : endOf4);
        linBytes.SetLength(0);
        linBytes += '\r';
        AppendDecimal(linBytes, linNumber);
        linBytes += " 0 obj\r<< /Linearized 1 /L ";
        // The length of the whole file: everything up to the tail, and the tail itself.
        AppendDecimal(linBytes, tailStart + tail.GetLength());
        linBytes += " /H [ ";
        AppendDecimal(linBytes, hintStart + 1);
        linBytes += ' ';
        // The reserved length, padding included, so the value doesn't depend on how far the stream
        // fills its space.
        AppendDecimal(linBytes, hintReserve);
        linBytes += " ] /O ";
        AppendDecimal(linBytes, records[firstPageRecord].out.GetNumber());
        linBytes += " /E ";
        AppendDecimal(linBytes, endOfFirstPage);
        linBytes += " /N ";
        AppendDecimal(linBytes, static_cast<int64_t>(plan.pages.size()));
        linBytes += " /T ";
        AppendDecimal(linBytes, xrefZero);
        linBytes += "\r>>\rendobj";
        if (linBytes.GetLength() > linReserve) {
            linReserve = linBytes.GetLength() + 16;
            continue;
        }
        // Final offsets into the records, for the caller.
        for (const size_t index : order) records[index].offset = finalOffset(index);
        // The records now hold final offsets. Another pass would add partsStart to them a second
        // time, so the loop has to end with this one.
        fits = true;
    }
    if (!fits) throw GSimpleException(GExceptionCode::kTooLarge);

    // Assemble.
    AppendSpaces(linBytes, linReserve - linBytes.GetLength());
    AppendSpaces(firstBytes, firstReserve - firstBytes.GetLength());
    AppendSpaces(hintBytes, hintReserve - hintBytes.GetLength());
    out += linBytes;
    out += firstBytes;
    // Part 4 ends at endOf4; the hint stream goes in between it and the rest, which matches
    // hintStart and finalOffset.
    temporary.CopyTo(out, 0, endOf4, info);
    out += hintBytes;
    temporary.CopyTo(out, endOf4, fileSize, info);
    // The main section goes to the sink as it is, not copied into out.
    DocumentSaver::Drain(out, info, true);
    if (info.sink)
        info.sink->Write(tail);
    else
        out += tail;
    return true;
}

}  // namespace LinearizedSaver
