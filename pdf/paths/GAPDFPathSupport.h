#pragma once

#include "base/core/GHashMap.h"
#include "pdf/objects/GAObject.h"
#include "pdf/paths/GAPDFPathExpression.h"

class GADoc;
class GAObjectImp;

// Objects (by identity) and the first path found to each; an empty path is
// still to be found.
using GAPDFPathObjectPaths = GHashMap<GAObjectImp*, GAPDFPathExpression>;

// Concrete paths and documents: follows a path from the trailer to the
// object at its end, stores an object at the place a path names, and
// records the first path at which a walk of the document meets objects.
// Paths start with a key of the trailer; Root and Info are the ones that
// resolve.
struct GAPDFPathSupport {
    // The object at the end of path, or the null object. Reads only: a
    // missing Info dictionary is not created.
    static GAObject GetObject(const GADoc& doc, const GAPDFPathExpression& path);
    // Stores value at the place path names (creating a missing Info
    // dictionary for a path below Info); false when the place is not an
    // array index or dictionary key.
    static bool SetObject(GADoc& doc, const GAPDFPathExpression& path, const GAObject& value);
    // Fills in the empty paths of the map by one walk of the document.
    static void GetPaths(const GADoc& doc, GAPDFPathObjectPaths& paths);
    // The first path to object in its document; false when none.
    static bool GetPath(const GAObject& object, GAPDFPathExpression& path);
};
