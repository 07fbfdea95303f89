#pragma once

#include "pdf/objects/GAVisitor.h"
#include "pdf/paths/GAPDFPathSupport.h"

// Records, during a walk from a document, the path at which each object of
// a map is first met: the walk's current path is kept as Key and Index
// steps, and an object of the map whose path is still empty takes it.
class GAVGetPDFPathExpressions : public GAVisitor {
public:
    explicit GAVGetPDFPathExpressions(GAPDFPathObjectPaths& paths);
    ~GAVGetPDFPathExpressions() override;

    void VisitObject(const GAObject& object) override;
    void BeginArray(const GAArray& array) override;
    void BeginDict(const GADict& dict) override;
    void VisitKey(const GName& key) override;
    void ArrayIndex(int32_t index) override;
    void EndArray(const GAArray& array) override;
    void EndDict(const GADict& dict) override;

private:
    GAPDFPathObjectPaths* paths;
    GAPDFPathExpression current;
};
