#pragma once

// A new document for one fuzz input: what the object factory kept for the
// input goes with it.

#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

class FactoryDoc {
public:
    FactoryDoc() { doc.Open(); }
    ~FactoryDoc() {
        if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) factory->ReleaseDocument(doc);
        doc.Close();
    }
    FactoryDoc(const FactoryDoc&) = delete;
    FactoryDoc& operator=(const FactoryDoc&) = delete;

    GADoc doc;
};

}  // namespace vandrelfuzz
