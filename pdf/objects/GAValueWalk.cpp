#include "pdf/objects/GAValueWalk.h"

#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"

std::unique_ptr<GADictIteratorImp> GAIterateDict(const GADict& dict) {
    GADoc doc = dict.GetDoc();
    if (doc.IsValid())
        return std::unique_ptr<GADictIteratorImp>(
            doc.GetObjectFactory().NewDictIterator(dict.GetImp()->AsDict()));
    return std::make_unique<GADictIteratorInlineImp>(*static_cast<GADictInlineImp*>(dict.GetImp()->AsDict()));
}
