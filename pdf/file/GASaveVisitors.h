#pragma once

// The visitors a save's walks of the object graph report to: the save set
// made from everything reachable from the trailer, the objects reachable
// from one start, and the pages of the page tree with their inherited
// attributes moved down to them.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "base/core/GName.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAVisitor.h"

class GASaveInfo;
class GASaveSource;

// Makes a record of the save set for every indirect object the walk enters.
// An object that is the direct value of a Fields or Annots entry, and an
// empty dictionary, are kept apart (never merged away); with merge set each
// record also gets its content hash and the references still to fold in.
class GAVGatherSaveInfo : public GAVisitor {
public:
    GAVGatherSaveInfo(GASaveSource& source, GASaveInfo& info, bool merge);
    ~GAVGatherSaveInfo() override;

    // The walk is about to enter the object id whose value is value: false,
    // with nothing done, when the save set holds it already.
    bool Enter(const GAObjectID& id, const GAObject& value, bool stream);

    void BeginArray(const GAArray& array) override;
    void BeginDict(const GADict& dict) override;
    void VisitKey(const GName& key) override;
    void EndArray(const GAArray& array) override;
    void EndDict(const GADict& dict) override;

private:
    GASaveSource& source;
    GASaveInfo& info;
    bool merge;
    // The key whose value comes next, one entry per open container; an
    // empty name for none.
    std::vector<GName> keys{GName()};
};

// Lists, in the order they are reported, the records of the save set that
// the reported references and indirect objects name (a merged duplicate
// gives its survivor); what is not in the save set is passed over. The
// walk decides where it goes.
class GAVGatherObjects : public GAVisitor {
public:
    GAVGatherObjects(const GASaveInfo& info, std::vector<size_t>& out);
    ~GAVGatherObjects() override;

    void VisitObject(const GAObject& object) override;
    // As VisitObject for a reference to id.
    void VisitId(const GAObjectID& id);

private:
    const GASaveInfo& info;
    std::vector<size_t>& out;
};

// Walked over the page tree (entering Kids only): lists the pages in order
// and gives each the Resources, MediaBox, CropBox and Rotate it inherits,
// which the tree's nodes then lose. A kid without Type is a page unless it
// has Kids of its own. record gives the save record of a dictionary the
// walk met (-1 for none); kids whether it holds a Kids array.
class GAVGatherLinearizedSaveInfo : public GAVisitor {
public:
    using RecordOf = std::function<int64_t(const GADict&)>;
    using HasKids = std::function<bool(const GADict&)>;
    GAVGatherLinearizedSaveInfo(std::vector<size_t>& pages, RecordOf record, HasKids kids);
    ~GAVGatherLinearizedSaveInfo() override;

    void BeginDict(const GADict& dict) override;
    void EndDict(const GADict& dict) override;
    // Whether the last dictionary begun is a node of the tree, whose Kids
    // the walk enters.
    bool IsNode() const { return lastIsNode; }
    // Whether a dictionary of another Type than Pages or Page was begun: it
    // is neither listed nor entered.
    bool MetOther() const { return metOther; }

private:
    using Frame = std::vector<std::pair<GName, GAObject>>;
    std::vector<size_t>& pages;
    RecordOf record;
    HasKids kids;
    std::vector<Frame> frames;
    // For every dictionary begun and not yet ended: whether it is a node.
    std::vector<bool> nodes;
    bool lastIsNode = false;
    bool metOther = false;
};
