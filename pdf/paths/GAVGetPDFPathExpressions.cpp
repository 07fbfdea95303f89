#include "pdf/paths/GAVGetPDFPathExpressions.h"

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"

GAVGetPDFPathExpressions::GAVGetPDFPathExpressions(GAPDFPathObjectPaths& map) : paths(&map) {}
GAVGetPDFPathExpressions::~GAVGetPDFPathExpressions() = default;

void GAVGetPDFPathExpressions::VisitObject(const GAObject& object) {
    if (current.IsEmpty()) return;
    GAPDFPathExpression* path = paths->Find(object.GetImp());
    if (path && path->IsEmpty()) *path = current;
}

void GAVGetPDFPathExpressions::BeginArray(const GAArray& array) {
    VisitObject(array);
    current.Append(GAPDFPathComponent(int32_t{-1}));
}

void GAVGetPDFPathExpressions::BeginDict(const GADict& dict) {
    VisitObject(dict);
    current.Append(GAPDFPathComponent(GName()));
}

void GAVGetPDFPathExpressions::VisitKey(const GName& key) {
    if (!current.IsEmpty()) current.Last() = GAPDFPathComponent(key);
}

void GAVGetPDFPathExpressions::ArrayIndex(int32_t index) {
    if (!current.IsEmpty()) current.Last() = GAPDFPathComponent(index);
}

void GAVGetPDFPathExpressions::EndArray(const GAArray&) { current.RemoveLast(); }
void GAVGetPDFPathExpressions::EndDict(const GADict&) { current.RemoveLast(); }
