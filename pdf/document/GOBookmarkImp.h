#pragma once

#include <cstdint>

class GName;
class GOBookmark;
class GORGBValue;

// How an outline item edits the outline tree and its own display entries.
// The item owns its implementation; the implementation serves that item.
class GOBookmarkImp {
public:
    explicit GOBookmarkImp(GOBookmark* item) : item(item) {}
    virtual ~GOBookmarkImp();
    GOBookmarkImp(const GOBookmarkImp&) = delete;
    GOBookmarkImp& operator=(const GOBookmarkImp&) = delete;

    // child becomes the last child of this item.
    virtual void AppendChild(GOBookmark* child) = 0;
    // sibling becomes the previous or the next sibling of this item.
    virtual void InsertBefore(GOBookmark* sibling) = 0;
    virtual void InsertAfter(GOBookmark* sibling) = 0;
    // Unlink a neighbour of this item; the unlinked item keeps its own
    // children. Each answers the unlinked item, null when there was none.
    virtual GOBookmark* RemoveNext() = 0;
    virtual GOBookmark* RemovePrevious() = 0;
    virtual GOBookmark* RemoveFirstChild() = 0;
    virtual GOBookmark* RemoveLastChild() = 0;
    virtual void SetOpen(bool open) = 0;
    // F := flags, a direct number.
    virtual void SetFlags(int32_t flags) = 0;
    // C := a new indirect array of red, green and blue.
    virtual void SetColor(const GORGBValue& color) = 0;

    GOBookmark* GetItem() const { return item; }

private:
    GOBookmark* item;
};

// Edits the PDF outline dictionaries in place. After every change of
// membership or open state the Counts of the ancestors are recounted in one
// pass up the Parent chain; a Parent chain that comes back on itself fails
// with the object layer's wrong-type error. Sibling chains are followed to
// their first repeat, never further.
class GONativeBookmarkImp : public GOBookmarkImp {
public:
    using GOBookmarkImp::GOBookmarkImp;
    ~GONativeBookmarkImp() override;

    void AppendChild(GOBookmark* child) override;
    void InsertBefore(GOBookmark* sibling) override;
    void InsertAfter(GOBookmark* sibling) override;
    GOBookmark* RemoveNext() override;
    GOBookmark* RemovePrevious() override;
    GOBookmark* RemoveFirstChild() override;
    GOBookmark* RemoveLastChild() override;
    void SetOpen(bool open) override;
    void SetFlags(int32_t flags) override;
    void SetColor(const GORGBValue& color) override;

    // The Counts of from's ancestors made right again: each open ancestor
    // holds the number of its visible descendants, the first closed one the
    // negative of its own, and the walk ends there.
    static void Recount(GOBookmark* from);

private:
    void Insert(GOBookmark* sibling, const GName& toward, const GName& back, const GName& end);
    GOBookmark* Remove(const GName& toward, const GName& back, const GName& end);
    GOBookmark* RemoveEndChild(const GName& end, const GName& inward, const GName& back);
};
