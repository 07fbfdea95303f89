#pragma once

#include <cstdint>

#include "base/core/GRef.h"

class GACloneStrategy;
class GODocument;
class GODocumentPages;
class GOPage;
struct GRect;

// The page edits of a graphics document: each asks the assemble or owner
// right (1122100 before anything is sent or changed), takes the caller's
// page numbers, which its signals carry, and keeps the page cache, the pins
// and the page list in step with the tree (see GODocument::RemovePage).
class GODocumentPageEdits {
public:
    GODocumentPageEdits(GODocument& document, GODocumentPages& pages);
    GODocumentPageEdits(const GODocumentPageEdits&) = delete;
    GODocumentPageEdits& operator=(const GODocumentPageEdits&) = delete;

    void RemovePage(int32_t number);
    void InsertNewPage(int32_t number, const GRect& mediaBox);
    void InsertPage(int32_t number, const GRef<GOPage>& page);
    void MovePage(int32_t to, int32_t from);
    void InsertPages(int32_t number, GODocument& source, int32_t first, int32_t count, bool forms,
                     GACloneStrategy* strategy);

private:
    // An insertion between its two signals: a failure of the object layer
    // becomes 1119003, and the page count is read again on every way out.
    template <class Step>
    void InsertBetweenSignals(int32_t number, Step&& step);

    GODocument& document;
    GODocumentPages& pages;
};
