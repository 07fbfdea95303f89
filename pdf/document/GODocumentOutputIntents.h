#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "pdf/document/GOOutputIntent.h"

class GADoc;
class GAObject;
class GBuffer;
class GODocument;

// The output intents of a graphics document's catalog, each made once and
// kept (see GODocument::GetOutputIntentCount). The document holds it and
// delegates to it; the edits ask the document's modify or owner right, the
// removals signal 316.
class GODocumentOutputIntents {
public:
    GODocumentOutputIntents(GODocument& document, GADoc& doc);
    GODocumentOutputIntents(const GODocumentOutputIntents&) = delete;
    GODocumentOutputIntents& operator=(const GODocumentOutputIntents&) = delete;

    int32_t GetCount();
    GOOutputIntent* Get(const GAObject& element);
    void GetAll(GArray<GOOutputIntent*>& out);
    int32_t CountSubtype(const GBuffer& subtype);
    GOOutputIntent* Add();
    // Take the intent over, also when the right is refused.
    void Append(std::unique_ptr<GOOutputIntent> intent);
    void Set(int32_t index, std::unique_ptr<GOOutputIntent> intent);
    void Remove(int32_t index);
    bool RemoveAll();
    // Deletes the intents handed out.
    void Clear() { intents.Clear(); }

private:
    GODocument& document;
    GADoc& doc;
    GOOutputIntentList intents;
};
