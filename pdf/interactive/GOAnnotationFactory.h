#pragma once

#include <memory>

class GADict;
class GADoc;
class GBuffer;
class GOAnnotation;
struct GRect;

// Makes the annotation objects, one class per Subtype. Holds no state, so
// any thread may call it.
class GOAnnotationFactory {
public:
    // The annotation object of a dictionary, of the class its Subtype names
    // (byte for byte; any other name gives a custom annotation). The
    // wrong-type error when Subtype is missing or no name. Not kept: the
    // caller owns it.
    static std::unique_ptr<GOAnnotation> CreateAnnotation(const GADict& dict);
    // A new annotation in doc of the class of subtype; a custom one, with an
    // empty Subtype, for a name no class takes.
    static std::unique_ptr<GOAnnotation> CreateNewAnnotation(const GADoc& doc, const GBuffer& subtype,
                                                             const GRect& rect);
};
