#pragma once

#include <functional>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "pdf/objects/GAObject.h"
#include "pdf/paths/GAPDFPathExpression.h"

class GACloneStrategy;
class GADoc;
class GAObjectImp;

// Objects (by identity) and the first path found to each; an empty path is
// still to be found.
using GAPDFPathObjectPaths = GHashMap<GAObjectImp*, GAPDFPathExpression>;

// Whether a row of a path table applies at one concrete path that matches
// its expression.
using GAPDFPathPredicate = std::function<bool(const GADoc&, const GAPDFPathExpression&)>;

// One row of a path table: where a value may stand, and the test of the
// document around a match.
struct GAPDFPathRule {
    GAPDFPathExpression expression;
    GAPDFPathPredicate predicate;

    // True when path matches the expression and the predicate holds.
    bool AppliesAt(const GADoc& doc, const GAPDFPathExpression& path) const {
        return expression.Matches(path) && predicate(doc, path);
    }
};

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
    // Copies source's save-time date tags into target after objects were
    // copied over: onto the copies strategy recorded, and for a tagged
    // object without a copy onto the dictionary that stands in target at
    // the object's path in source.
    static void TransferTags(GADoc& target, const GADoc& source, GACloneStrategy& strategy);

    // The tests of the path tables; each looks at the document around a
    // concrete path, and a path that leads nowhere gives false. The walks
    // along Parent and P chains stop after kMaxChain dictionaries.
    static bool AlwaysTrue(const GADoc& doc, const GAPDFPathExpression& path);
    // The dictionary steps above the value has an annotation Subtype.
    static bool IsAnnotationAt(const GADoc& doc, const GAPDFPathExpression& path, int32_t steps);
    // The dictionary 2 steps above the value has (or inherits) a field type.
    static bool IsFormFieldAt(const GADoc& doc, const GAPDFPathExpression& path);
    // The dictionary steps above the value is a structure element.
    static bool IsStructureElementAt(const GADoc& doc, const GAPDFPathExpression& path, int32_t steps);
    // The value is a string holding a PDF date.
    static bool IsPDFDateAt(const GADoc& doc, const GAPDFPathExpression& path);
    // The dictionary holding the value is a thread action.
    static bool IsThreadActionAt(const GADoc& doc, const GAPDFPathExpression& path);

    // The built-in tables of where strings of a kind stand: text strings
    // (97 rows), byte strings (11), names of files and resources (3), and
    // entries holding a text string or a stream of text (3). Built on the
    // first call, safe from several threads, read-only afterwards.
    static const GArray<GAPDFPathRule>& GetTextStringPaths();
    static const GArray<GAPDFPathRule>& GetByteStringPaths();
    static const GArray<GAPDFPathRule>& GetNameStringPaths();
    static const GArray<GAPDFPathRule>& GetTextStreamPaths();

    static constexpr int32_t kMaxChain = 64;
};
