#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "pdf/document/GOOutputIntent.h"

class GADoc;
class GAObject;
class GBuffer;
class GODocument;

// The output intents of a graphics document's catalog (its OutputIntents),
// each made once and kept. The part owns the intents it hands out; they stay
// valid until their element is replaced or removed through it or the
// document's cached state is dropped. The edits ask the document's modify or
// owner right (1122100); the removals signal 316. The document holds it.
class GODocumentOutputIntents {
public:
    GODocumentOutputIntents(GODocument& document, GADoc& doc);
    GODocumentOutputIntents(const GODocumentOutputIntents&) = delete;
    GODocumentOutputIntents& operator=(const GODocumentOutputIntents&) = delete;

    int32_t GetCount();
    // The cached intent of an element; null for an element that is no
    // dictionary.
    GOOutputIntent* Get(const GAObject& element);
    // Appends one per element, null for those that are no dictionaries.
    void GetAll(GArray<GOOutputIntent*>& out);
    // The elements whose S has these bytes.
    int32_t CountSubtype(const GBuffer& subtype);
    // A new indirect intent (Type OutputIntent) appended to the list.
    GOOutputIntent* Add();
    // Take the intent over, also when the right is refused; an index past
    // the end pads with nulls.
    void Append(std::unique_ptr<GOOutputIntent> intent);
    void Set(int32_t index, std::unique_ptr<GOOutputIntent> intent);
    // Nothing for an index outside the list.
    void Remove(int32_t index);
    // True when the catalog had OutputIntents.
    bool RemoveAll();
    // Deletes the intents handed out.
    void Clear() { intents.Clear(); }

private:
    GODocument& document;
    GADoc& doc;
    GOOutputIntentList intents;
};
