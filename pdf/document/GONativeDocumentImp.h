#pragma once

#include <cstdint>

#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/objects/GADict.h"

class GACloneStrategy;
class GODocument;
class GOPage;

// The document implementation that edits the PDF page tree of the
// document's object layer directly. Every walk keeps a visited set and the
// page tree's depth limit; cycles and too deep trees fail with the object
// layer's wrong-type error. Changes made before an error stay.
class GONativeDocumentImp : public GODocumentImp {
public:
    using GODocumentImp::GODocumentImp;
    ~GONativeDocumentImp() override;

    // Takes the page's dictionary out of the tree; a page not in the tree
    // changes nothing. Its own Parent stays.
    void RemovePage(const GRef<GOPage>& page) override;
    // A new page of media box made and inserted at index.
    void InsertNewPage(int32_t index, const GRect& mediaBox) override;
    // The page's dictionary becomes the page with index (the page count
    // appends).
    void InsertPage(int32_t index, const GRef<GOPage>& page) override;
    // The page at from becomes the page at to; an index outside the tree
    // changes nothing.
    void MovePage(int32_t to, int32_t from) override;
    // Page copying (GONativeDocumentPageCopy.cpp). Every walk over the
    // source (form XObjects, field arrays) keeps a visited set and the page
    // tree's depth limit; a cycle fails with the wrong-type error. What was
    // copied before an error stays in the target.
    void InsertPagesFrom(int32_t index, GODocument& source, int32_t first, int32_t count, bool forms,
                         GACloneStrategy& strategy) override;
    // The groups the source page uses, matched to equal target groups or
    // copied, and the source's configurations merged into the target's.
    void MergePageOptionalContent(GODocument& source, const GADict& page, GACloneStrategy& strategy);
    // The source's AcroForm merged into the target's.
    void MergeAcroForm(GODocument& source, GACloneStrategy& strategy);

    // Outlines and page labels (GONativeDocumentOutline.cpp).
    GAObject GetOutlinesDict(bool create) override;
    void RemoveOutlines() override;
    void RemovePageLabels() override;
    void SetPageLabel(int32_t index, const GOPageLabel& label) override;

    // The dictionary-level operations the ones above use.
    bool FindPagePath(int32_t index, GOPageTreePath& path);
    void InsertPageDict(int32_t index, GADict page);
    bool RemovePageDict(const GADict& page);

    // Nodes with more kids than this give their last kMovedKids to a new
    // node.
    static constexpr int32_t kMaxKids = 10;
    static constexpr int32_t kMovedKids = 5;

private:
    GADict GetRoot() const;
    void InsertIntoPageTree(GADict node, int64_t pos, GADict& page, int64_t index,
                            GOPageTree::VisitedSet& seen, int32_t depth);
    void RebalancePageTree(GADict node);
    GADict SplitPageTreeNode(GADict& node);
    bool RemoveFromPageTree(GADict node, const GADict& page, GOPageTree::VisitedSet& seen, int32_t depth);
    // Through the page's Parent chain; false (nothing changed) when the
    // chain does not list the page or does not reach the root.
    bool RemoveThroughParents(const GADict& page);
};
