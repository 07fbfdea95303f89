#pragma once

#include <cstdint>

#include "pdf/document/GOBookmarkImp.h"

class GName;
class GOBookmark;
class GORGBValue;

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
