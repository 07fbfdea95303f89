#include "pdf/paths/GAPDFPathSupport.h"

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAProcessingStrategy.h"
#include "pdf/objects/GAStream.h"
#include "pdf/paths/GAVGetPDFPathExpressions.h"

namespace {

const GName& KeyRoot() {
    static const GName key("Root");
    return key;
}
const GName& KeyInfo() {
    static const GName key("Info");
    return key;
}

// The object at the end of the first count components.
GAObject Resolve(const GADoc& doc, const GAPDFPathExpression& path, int32_t count, bool createInfo) {
    if (count <= 0) return GANull();
    const GName& first = path.GetComponents()[0].GetKey();
    GAObject current;
    if (first == KeyRoot()) {
        current = doc.GetRoot();
    } else if (first == KeyInfo()) {
        current = createInfo ? GAObject(const_cast<GADoc&>(doc).GetOrCreateInfo()) : doc.GetInfo();
    } else {
        return GANull();
    }
    for (int32_t i = 1; i < count; ++i) {
        const GAPDFPathComponent& step = path.GetComponents()[i];
        const GAObjectType type = current.GetType();
        if (step.GetKind() == GAPDFPathComponent::Key && type == kGADictType) {
            current = GADict(current).Get(step.GetKey());
        } else if (step.GetKind() == GAPDFPathComponent::Key && type == kGAStreamType) {
            current = GAStream(current).GetDict().Get(step.GetKey());
        } else if (step.GetKind() == GAPDFPathComponent::Index && type == kGAArrayType) {
            current = GAArray(current).Get(step.GetIndex());
        } else {
            return GANull();
        }
    }
    return current;
}

}  // namespace

GAObject GAPDFPathSupport::GetObject(const GADoc& doc, const GAPDFPathExpression& path) {
    return Resolve(doc, path, path.GetCount(), false);
}

bool GAPDFPathSupport::SetObject(GADoc& doc, const GAPDFPathExpression& path, const GAObject& value) {
    const int32_t n = path.GetCount();
    if (n < 2) return false;
    const GAPDFPathComponent last = path.GetComponents()[n - 1];
    GAObject parent = Resolve(doc, path, n - 1, true);
    const GAObjectType type = parent.GetType();
    if (type == kGAArrayType && last.GetKind() == GAPDFPathComponent::Index) {
        GAArray(parent).Put(last.GetIndex(), value);
        return true;
    }
    if (last.GetKind() != GAPDFPathComponent::Key) return false;
    if (type == kGADictType) {
        GADict(parent).Put(last.GetKey(), value);
        return true;
    }
    if (type == kGAStreamType) {
        GAStream(parent).GetDict().Put(last.GetKey(), value);
        return true;
    }
    return false;
}

void GAPDFPathSupport::GetPaths(const GADoc& doc, GAPDFPathObjectPaths& paths) {
    if (paths.IsEmpty()) return;
    GAVGetPDFPathExpressions visitor(paths);
    GADeepProcessingStrategy strategy;
    doc.Accept(visitor, strategy);
}

bool GAPDFPathSupport::GetPath(const GAObject& object, GAPDFPathExpression& path) {
    GAPDFPathObjectPaths paths(5);
    paths.Set(object.GetImp(), GAPDFPathExpression());
    GetPaths(object.GetDoc(), paths);
    path = *paths.Find(object.GetImp());
    return !path.IsEmpty();
}
