#pragma once

#include <cstdint>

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
