#include "pdf/interactive/GOAnnotLink.h"

#include "base/core/GName.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GOAnnotHighlight.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"

namespace {

const GName kS("S");
const GName kD("D");
const GName kPages("Pages");

// The page of an index of doc; 1119000 when there is none.
GADict PageOf(const GADoc& doc, int32_t index) {
    const GAObject pages = doc.GetRoot().Get(kPages);
    if (index >= 0 && pages.GetType() == kGADictType) {
        const GADict root(pages);
        const GADict page = GOPageTree::FindPage(root, GOPageTree::LeafCount(root), index, nullptr);
        if (page.IsValid()) return page;
    }
    throw GOSimpleException(GOExceptionCode::kCouldNotAcquirePage);
}

}  // namespace

GOAnnotLink::GOAnnotLink(const GADoc& doc, const GRect& rect) : GOAnnotation(GBuffer("Link"), rect, doc) {}

GOAnnotLink::~GOAnnotLink() = default;

bool GOAnnotLink::GetHighlightMode(GBuffer& mode) const { return GOAnnotHighlight::Get(*this, mode); }

void GOAnnotLink::SetHighlightMode(const GBuffer& mode) { GOAnnotHighlight::Set(*this, mode); }

int32_t GOAnnotLink::GetActionKind() const {
    GADict action;
    if (!GetAction(action)) return GOLinkActionKind::kNone;
    const GAObject type = action.Get(kS);
    if (type.GetType() == kGANullType) return GOLinkActionKind::kNone;
    const GAName name(type);
    if (name == "GoToR") return GOLinkActionKind::kGoToRemote;
    if (name == "Launch") return GOLinkActionKind::kLaunch;
    if (name == "URI") return GOLinkActionKind::kURI;
    return GOLinkActionKind::kNone;
}

void GOAnnotLink::SetGoToAction(int32_t page, const GPoint& position) {
    const GADoc doc = GetDict().GetDoc();
    // A local destination names its page by the page object; a number
    // names a page only in another file.
    const GADict target = PageOf(doc, page);
    GADict action(doc, kGADirect);
    action.Put(kS, GAName(doc, GBuffer("GoTo"), kGADirect));
    GAArray destination(doc, kGADirect);
    destination.Append(target);
    destination.Append(GAName(doc, GBuffer("XYZ"), kGADirect));
    destination.Append(GANumber(doc, kGADirect, position.x));
    destination.Append(GANumber(doc, kGADirect, position.y));
    destination.Append(GANumber(doc, kGADirect, 0));
    action.Put(kD, destination);
    SetAction(action);
}
