/*
 * Chooses the annotation class for a Subtype name and makes the object. One table pairs each name
 * with two functions, one that wraps an existing dictionary and one that creates a new annotation;
 * both public methods look the name up through FindMaker and call the matching function. A name
 * without a row gets GOAnnotCustom, so an unknown Subtype is no error.
 */
#include "pdf/interactive/GOAnnotationFactory.h"

#include <cstring>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/core/GRect.h"
#include "pdf/interactive/GOAnnotGeometry.h"
#include "pdf/interactive/GOAnnotLink.h"
#include "pdf/interactive/GOAnnotSubtypes.h"
#include "pdf/interactive/GOAnnotWidget.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

namespace {

// The wrapping and the creating maker of each class, by Subtype.
struct Maker {
    const char* subtype;
    std::unique_ptr<GOAnnotation> (*wrap)(const GADict& dict);
    std::unique_ptr<GOAnnotation> (*create)(const GADoc& doc, const GRect& rect, const GBuffer& subtype);
};

template <class T>
std::unique_ptr<GOAnnotation> Wrap(const GADict& dict) {
    return std::make_unique<T>(dict);
}

// The subtype argument is ignored, as the class stands for one name; it is there so that the
// signature fits Maker::create.
template <class T>
std::unique_ptr<GOAnnotation> Create(const GADoc& doc, const GRect& rect, const GBuffer&) {
    return std::make_unique<T>(doc, rect);
}

// The classes that serve several subtypes take the name.
template <class T>
std::unique_ptr<GOAnnotation> CreateNamed(const GADoc& doc, const GRect& rect, const GBuffer& subtype) {
    // Square and Circle share a class, as do the four text markups, so the constructor is told
    // which one to make.
    return std::make_unique<T>(doc, rect, subtype);
}

// The names must differ, since the first matching row wins. A new annotation class needs a row
// here with both functions, or its Subtype goes on giving custom annotations.
const Maker kMakers[] = {
    {"Text", Wrap<GOAnnotText>, Create<GOAnnotText>},
    {"Link", Wrap<GOAnnotLink>, Create<GOAnnotLink>},
    {"FreeText", Wrap<GOAnnotFreeText>, Create<GOAnnotFreeText>},
    {"Line", Wrap<GOAnnotLine>, Create<GOAnnotLine>},
    {"Square", Wrap<GOAnnotSquareCircle>, CreateNamed<GOAnnotSquareCircle>},
    {"Circle", Wrap<GOAnnotSquareCircle>, CreateNamed<GOAnnotSquareCircle>},
    {"Stamp", Wrap<GOAnnotStamp>, Create<GOAnnotStamp>},
    {"Highlight", Wrap<GOAnnotMarkup>, CreateNamed<GOAnnotMarkup>},
    {"Underline", Wrap<GOAnnotMarkup>, CreateNamed<GOAnnotMarkup>},
    {"StrikeOut", Wrap<GOAnnotMarkup>, CreateNamed<GOAnnotMarkup>},
    {"Squiggly", Wrap<GOAnnotMarkup>, CreateNamed<GOAnnotMarkup>},
    {"Ink", Wrap<GOAnnotInk>, Create<GOAnnotInk>},
    {"Popup", Wrap<GOAnnotPopup>, Create<GOAnnotPopup>},
    {"FileAttachment", Wrap<GOAnnotFileAttachment>, Create<GOAnnotFileAttachment>},
    {"Sound", Wrap<GOAnnotSound>, Create<GOAnnotSound>},
    {"Movie", Wrap<GOAnnotMovie>, Create<GOAnnotMovie>},
    {"Widget", Wrap<GOAnnotWidget>, Create<GOAnnotWidget>},
    {"PrinterMark", Wrap<GOAnnotPrinterMark>, Create<GOAnnotPrinterMark>},
    {"TrapNet", Wrap<GOAnnotTrapNet>, Create<GOAnnotTrapNet>},
    {"Polygon", Wrap<GOAnnotPolygon>, Create<GOAnnotPolygon>},
    {"PolyLine", Wrap<GOAnnotPolyLine>, Create<GOAnnotPolyLine>},
    {"Caret", Wrap<GOAnnotCaret>, Create<GOAnnotCaret>},
    {"Screen", Wrap<GOAnnotScreen>, Create<GOAnnotScreen>},
    {"Watermark", Wrap<GOAnnotWatermark>, Create<GOAnnotWatermark>},
    {"3D", Wrap<GOAnnot3D>, Create<GOAnnot3D>},
    {"Redact", Wrap<GOAnnotRedact>, Create<GOAnnotRedact>},
    {"Projection", Wrap<GOAnnotProjection>, Create<GOAnnotProjection>},
    {"RichMedia", Wrap<GOAnnotRichMedia>, Create<GOAnnotRichMedia>},
};

const Maker* FindMaker(const GBuffer& subtype) {
    // Lengths are compared first, so a prefix does not match: "Poly" is neither Polygon nor
    // PolyLine. Line and Link are both four bytes long and are told apart by memcmp. Case counts,
    // so "link" is not found, and an empty name fits no row and gives null.
    const size_t length = static_cast<size_t>(subtype.GetLength());
    for (const Maker& maker : kMakers)
        if (std::strlen(maker.subtype) == length &&
            std::memcmp(maker.subtype, subtype.GetData(), length) == 0)
            return &maker;
    return nullptr;
}

const GName kSubtype("Subtype");

}  // namespace

std::unique_ptr<GOAnnotation> GOAnnotationFactory::CreateAnnotation(const GADict& dict) {
    GBuffer subtype;
    dict.GetName(kSubtype).GetBytes(subtype);
    const Maker* maker = FindMaker(subtype);
    return maker != nullptr ? maker->wrap(dict) : std::make_unique<GOAnnotCustom>(dict);
}

std::unique_ptr<GOAnnotation> GOAnnotationFactory::CreateNewAnnotation(const GADoc& doc,
                                                                       const GBuffer& subtype,
                                                                       const GRect& rect) {
    const Maker* maker = FindMaker(subtype);
    return maker != nullptr ? maker->create(doc, rect, subtype) : std::make_unique<GOAnnotCustom>(doc, rect);
}
