#pragma once

#include <cstdint>

// A translation between the page numbers a caller uses and a document's
// page indexes, installed on a document by its user; the library installs
// none.
class GOPageIndexMap {
public:
    virtual ~GOPageIndexMap();

    // The document's page index of a caller's page number; negative when the
    // page is not visible through the map.
    virtual int32_t ToPageIndex(int32_t number) const = 0;
    // The caller's page number of a document page index.
    virtual int32_t FromPageIndex(int32_t index) const = 0;
    // How many of the document's pages the map hides.
    virtual int32_t GetHiddenPageCount() const = 0;
};
