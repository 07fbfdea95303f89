#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"
#include "pdf/content/GOKeptObject.h"
#include "pdf/content/GOObject.h"
#include "pdf/content/GOReleasable.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GAObject;
class GOBookmarkImp;
class GODocument;
class GORGBValue;
class GString;

// One outline item (bookmark) of a document, or the outline root, over its
// dictionary. The object factory keeps one per dictionary (Of) and every
// navigation step answers those shared objects (never a reference of the
// caller's own). Reads look at the dictionary; edits of the tree, the open
// state, F and C go through the implementation, which keeps the ancestors'
// Counts right.
//
// Outlines read from files may be crafted: a Next, Prev, First or Last that
// points back into the tree ends a sibling walk at its first repeat, and
// nothing here recurses on the outline's depth. A bookmark belongs to the
// thread of its document. The factory releases a document's items with its
// other cached objects, as at every save: the items are then found again
// from the outline root. A host that keeps an item across that holds it in a
// GRef; the item it keeps is then released: every operation on it but
// GetDict fails with the object layer's 1000102, and a released item given
// to a tree edit fails the edit the same way, before anything is written.
class GOBookmark : public GOObject, public GOKeptObject, public GOReleasable {
public:
    // Over an outline dictionary.
    explicit GOBookmark(const GADict& dict);
    // A new item: an indirect dictionary with Title.
    GOBookmark(const GADoc& doc, const GString& title);
    // A new outline root: an indirect dictionary with Type Outlines.
    explicit GOBookmark(const GADoc& doc);
    // A copy of other's dictionary through the strategy (forced: into its
    // target document, or shallow in the same one), registered with the
    // object factory.
    GOBookmark(const GOBookmark& other, GOCloneStrategy* strategy);
    ~GOBookmark() override;
    GOBookmark& operator=(const GOBookmark&) = delete;

    // The item of an outline dictionary, one per dictionary: made on first
    // use and kept by the object factory until its document is released, as
    // at every save (the document's handles of before a save are stale after
    // it). The caller gets no reference of its own. Null for an object that
    // is no dictionary or belongs to no document, without a factory, and
    // when the object layer fails.
    static GOBookmark* Of(const GAObject& dict);
    // A new item with the title, kept like the others.
    static GOBookmark* Create(const GADoc& doc, const GString& title);
    // The outline root of document, the item of GODocumentViewer::GetOutlinesDict;
    // null without Outlines unless create.
    static GOBookmark* OutlinesOf(GODocument& document, bool create);

    // {object, bookmark}.
    const GOObjectKindSet& GetKindSet() const override;
    // A new bookmark over the copy when the strategy copies the dictionary
    // into another document, else this object itself.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's bookmark operation; a GException it throws goes to the
    // visitor's exception handler. Children are not walked.
    void Accept(GOVisitor* visitor) override;

    const GADict& GetDict() const { return dict; }
    GADict& GetDict() { return dict; }
    GOBookmarkImp* GetImp() const { return imp.get(); }

    // The shared item under First, Last, Next, Prev or Parent; null when the
    // entry is absent or no dictionary.
    GOBookmark* GetFirst() const;
    GOBookmark* GetLast() const;
    GOBookmark* GetNext() const;
    GOBookmark* GetPrev() const;
    GOBookmark* GetParent() const;
    // The child at index (from First along Next); null past the end, for a
    // negative index, and where the chain repeats an item.
    GOBookmark* GetChild(int32_t index) const;

    // Count, 0 when absent (the wrong-type error when it is no number).
    int32_t GetCount() const;
    // Count absent or not negative.
    bool IsOpen() const;
    // Flips the sign of a Count that hides or shows children; the
    // ancestors' Counts follow.
    void SetOpen(bool open);

    // Title as text; emptied when Title is no string.
    void GetTitle(GString& title) const;
    // Dest and A exclude each other: setting one removes the other.
    GAObject GetDest() const;
    void SetDest(const GAObject& dest);
    void RemoveDest();
    GAObject GetAction() const;
    void SetAction(const GAObject& action);
    void RemoveAction();

    // A bookmark's flags are its F entry (italic 1, bold 2): F when it is a
    // number, else 0. SetFlags writes F as a direct number; ClearFlags
    // writes F without the bits of mask.
    int32_t GetFlags() const override;
    void SetFlags(int32_t flags) override;
    void ClearFlags(int32_t mask) override;
    // C as red, green and blue when it is an array of exactly three
    // numbers; black otherwise.
    void GetColor(GORGBValue& color) const;
    // C := a new indirect array of the three components.
    void SetColor(const GORGBValue& color);

    // Tree edits; item must be detached (new, or taken out before).
    void AppendChild(GOBookmark* item);
    void PrependChild(GOBookmark* item);
    // As this item's previous or next sibling; this item needs a Parent
    // dictionary (the wrong-type error otherwise).
    void InsertBefore(GOBookmark* item);
    void InsertAfter(GOBookmark* item);
    // Take a neighbour out of the tree; null when there is none. The item
    // taken out keeps its children and stays in the factory's cache.
    GOBookmark* DetachNext();
    GOBookmark* DetachPrev();
    GOBookmark* DetachFirstChild();
    GOBookmark* DetachLastChild();
    // Moves every child, in order, to the end of target's children; false
    // when a child could not be taken out (a crafted chain).
    bool MoveChildrenTo(GOBookmark* target);
    // Takes every child out of the tree.
    void RemoveAllChildren();

    // The factory let the item go while somebody held it.
    void OnReleasedByFactory() override { MarkReleased(); }

private:
    std::unique_ptr<GOBookmarkImp> imp;
    GADict dict;
};

// Walks the items below a root depth first, each item before its children,
// every item at most once: a First, Next or Last that leads back to an item
// already given ends that chain. The walk keeps its own path (no
// recursion) and reads nothing before it is asked for the next item.
class GOBookmarkWalk {
public:
    explicit GOBookmarkWalk(GOBookmark* root);
    ~GOBookmarkWalk();
    GOBookmarkWalk(const GOBookmarkWalk&) = delete;
    GOBookmarkWalk& operator=(const GOBookmarkWalk&) = delete;

    // The next item, null at the end.
    GOBookmark* Next();
    // The depth of the item Next gave last: 1 for a child of the root.
    int32_t GetDepth() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
