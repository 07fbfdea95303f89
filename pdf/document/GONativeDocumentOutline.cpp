/*
 * Edits two catalog entries, the outline root and the page labels, straight in the document's
 * object layer. The outline calls stand alone. Setting a label works on the number tree under the
 * catalog's page label entry: the tree is made if the document has none, then label ranges are
 * split or joined around the one page, so that its neighbours keep their labels.
 */
#include "base/core/GName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GONativeDocumentImp.h"
#include "pdf/document/GOPageLabel.h"
#include "pdf/objects/GANumberTree.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kOutlines("Outlines");

}  // namespace

GAObject GONativeDocumentImp::GetOutlinesDict(bool create) {
    GADoc& doc = GetDocument()->GetGADoc();
    GADict root = doc.GetRoot();
    GAObject outlines = root.Get(kOutlines);
    if (!outlines.IsValid() || outlines.GetType() != kGADictType) {
        if (!create) return GAObject();
        outlines = GADict(doc, kGAIndirect);
        root.Put(kOutlines, outlines);
    }
    return outlines;
}

void GONativeDocumentImp::RemoveOutlines() {
    GADoc& doc = GetDocument()->GetGADoc();
    GADict root = doc.GetRoot();
    if (!root.Has(kOutlines)) return;
    root.Remove(kOutlines);
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
        factory->ReleaseUnusedKept(GOKeptKind::kBookmark, doc);
}

void GONativeDocumentImp::RemovePageLabels() {
    GetDocument()->GetGADoc().GetRoot().Remove(GODocumentKey::kPageLabels);
}

void GONativeDocumentImp::SetPageLabel(int32_t index, const GOPageLabel& label) {
    GODocument& document = *GetDocument();
    GADoc& doc = document.GetGADoc();
    GADict root = doc.GetRoot();
    if (!document.Viewer().HasPageLabels()) {
        GADict labels(doc, kGAIndirect);
        root.Put(GODocumentKey::kPageLabels, labels);
        GANumberTree made(labels, doc);
        made.Insert(0, GOPageLabel(GOPageLabel::kDecimal, GString(), 1).MakeDictionary(doc));
    }
    // Read before the tree changes, since the label in force here decides how the following page
    // must go on.
    GOPageLabel current(GOPageLabel::kDecimal, GString(), index + 1);
    document.Viewer().GetPageLabel(index, current);
    if (current == label) return;
    GANumberTree tree(GADict(root.Get(GODocumentKey::kPageLabels)), doc);
    int32_t start = 0, end = 0;
    if (!GODocumentViewer::FindPageLabelRange(tree, index, start, end)) return;
    tree.Insert(index, label.MakeDictionary(doc));
    // The range runs on past this page, so its rest needs an entry of its own. With labels 1 to 10
    // on pages 0 to 9 and a new label at 3, page 4 gets an entry with number 5.
    if (index < end) {
        GOPageLabel after = current;
        after.SetNumber(current.GetNumber() == INT32_MAX ? INT32_MAX : current.GetNumber() + 1);
        tree.Insert(index + 1, after.MakeDictionary(doc));
    } else if (index < INT32_MAX) {
        GOPageLabel next(GOPageLabel::kDecimal, GString(), index + 2);
        document.Viewer().GetPageLabel(index + 1, next);
        if (next.Continues(label)) tree.Remove(index + 1);
    }
    // An entry that merely carries on the range before it is dropped.
    if (index > 0 && index == start) {
        GOPageLabel previous(GOPageLabel::kDecimal, GString(), index);
        document.Viewer().GetPageLabel(index - 1, previous);
        if (label.Continues(previous)) tree.Remove(index);
    }
}
