#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/content/GOKeptObject.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectKey.h"

class GAStream;
class GBuffer;
class GFCMapCID;
class GFCMapUnicode;
class GFFont;
class GFParsedStream;
class GString;
template <class T>
class GArray;
class GOColorSpaceResource;
class GODeviceColorSpace;
class GOExtGStateResource;
class GOFontResource;
class GOFormResource;
class GOFunction;
class GOHalftone;
class GOImageResource;
class GOInteractiveFormField;
class GOInteractiveFormManager;
class GOLabSpace;
class GOOutputIntent;
class GOPropertiesResource;
class GOResource;
class GOShadingResource;
class GString;
class GOTilingPatternResource;
class GOXMPMetadata;
class GOXObjectResource;
class GString;

// The classes above the factory whose objects it keeps for them, one per
// dictionary: the outline items and the document-part nodes.
enum class GOKeptKind : int32_t { kBookmark, kDPartNode };

// The process-wide cache that turns PDF objects into graphics-layer objects.
// The engine's start makes it and its stop deletes it.
class GOObjectFactory {
public:
    GOObjectFactory();
    virtual ~GOObjectFactory();
    GOObjectFactory(const GOObjectFactory&) = delete;
    GOObjectFactory& operator=(const GOObjectFactory&) = delete;

    // Drops every cached object of doc but its form manager. Everything
    // kept for a document goes when it announces that it is about to close
    // (707).
    virtual void ReleaseDocument(const GADoc& doc);

    // The form manager of doc, made on first use and kept across saves
    // until doc announces that it is about to close (707); the cache takes a
    // lock, the manager is used by one thread at a time. The manager's
    // class stands above this layer: the cache keeps it without knowing it,
    // and the caller's instance of this template makes it.
    template <class Form = GOInteractiveFormManager>
    Form* GetInteractiveFormManager(const GADoc& doc) {
        return static_cast<Form*>(KeepForm(
            doc, [](const GADoc& of) -> std::shared_ptr<void> { return std::make_shared<Form>(of); }));
    }
    // The field of a field dictionary through its document's manager; null
    // for a dictionary that is no field.
    template <class Form = GOInteractiveFormManager>
    auto GetField(const GADict& dict) {
        return GetInteractiveFormManager<Form>(dict.GetDoc())->GetField(dict);
    }
    // A new field of doc through its manager (see its CreateField).
    template <class Form = GOInteractiveFormManager>
    auto CreateField(const GADoc& doc, const GBuffer& type, const GString& partialName,
                     GOInteractiveFormField* parent) {
        return GetInteractiveFormManager<Form>(doc)->CreateField(type, partialName, parent);
    }
    // The Properties resource of a property-list dictionary of a document,
    // made on first use and kept until its document is released.
    GRef<GOPropertiesResource> GetPropertiesResource(const GADict& dict);
    // The colour space of a PDF object (a name or an array), made on first
    // use; for a direct object of no document it is not cached. The device
    // names give device spaces.
    // By the family name, a row per family: the device names, the families
    // of arrays by their first element, Pattern as a name or an array of one
    // or two elements, and pattern dictionaries by PatternType. Throws
    // 1112030 for a family it does not know (or a Pattern array of another
    // length), 1112031 for an object of another type and 1111008 for
    // another PatternType.
    GRef<GOColorSpaceResource> GetColorSpace(const GAObject& object);
    // The device space of a family for a document, made over a direct name
    // of it on first use and kept until the document is released: spaces of
    // documents on two threads share no counts. A new one for no document.
    GRef<GODeviceColorSpace> GetDeviceSpace(const GADoc& doc, int32_t family);
    // The device spaces of the scratch document, made when the factory is
    // made and kept until it goes; for the engine's own thread.
    GODeviceColorSpace* GetDeviceGraySpace();
    GODeviceColorSpace* GetDeviceRGBSpace();
    GODeviceColorSpace* GetDeviceCMYKSpace();
    // The ExtGState of a dictionary, the form of a form XObject stream, and
    // the halftone of a halftone dictionary or stream, made on first use and
    // kept until their document is released.
    GRef<GOExtGStateResource> GetExtGState(const GADict& dict);
    GRef<GOFormResource> GetFormResource(const GAStream& stream);
    // The XObject of a stream by its Subtype (a form, an image, or the
    // plain resource of another kind), made on first use and kept like the
    // forms.
    GRef<GOXObjectResource> GetXObject(const GAStream& stream);
    // The image of a stream whatever its Subtype says (a mask's stream may
    // lack it), kept like the forms.
    GRef<GOImageResource> GetImageResource(const GAStream& stream);
    GRef<GOHalftone> GetHalftone(const GAObject& object);
    // The tiling pattern of a pattern stream, made on first use and kept
    // until its document is released; 1111008 when PatternType is not 1.
    GRef<GOTilingPatternResource> GetTilingPattern(const GAStream& stream);
    // The function of a function dictionary or stream of type 0, 2, 3 or 4
    // (kept like the resources), of the name Identity (a new one); null for
    // the name Default; GAExWrongObjectType for other function types and any
    // other object; 1122000 for a type 4 that is no stream.
    GRef<GOFunction> GetFunction(const GAObject& object);
    // The shading of a shading dictionary or stream, by its ShadingType,
    // made on first use and kept until its document is released; the
    // object layer's wrong-type error for another object or a ShadingType
    // that is missing or no number.
    GRef<GOShadingResource> GetShading(const GAObject& object);

    // New colour spaces over new objects of doc. A Lab space over a direct
    // array, prepared for change; for JPEG 2000 data (forJPX) with the white
    // point 0.95 1.0 1.089 and the black point 0 0 0, else with an empty
    // dictionary for the caller to fill.
    GRef<GOLabSpace> CreateLabSpace(const GADoc& doc, bool forJPX);
    // A CalGray space over a direct array for JPEG 2000 grey data (the
    // samples as the grey filters linearise them): white point 0.9505 1.0
    // 1.089, gamma 1.
    GRef<GOColorSpaceResource> CreateJPXGraySpace(const GADoc& doc);
    // [/ICCBased stream] of the profile bytes, Flate-compressed, with N and,
    // when given, Range.
    GRef<GOColorSpaceResource> CreateICCBasedSpace(const GADoc& doc, const GBuffer& profile, int32_t count,
                                                   const GArray<double>* ranges);
    // [/Indexed base hival lookup], the base's object imported into doc and
    // the lookup a string; 1112020 for a hival outside 0..255.
    GRef<GOColorSpaceResource> CreateIndexedSpace(const GADoc& doc, GOColorSpaceResource& base, int32_t hival,
                                                  const GBuffer& lookup);

    // A new exponential function over a direct dictionary of doc: Domain
    // [0 1], C0 the first and C1 the second numbers of the pairs, N 1.
    GRef<GOFunction> CreateType2Function(const GADoc& doc,
                                         const std::vector<std::pair<double, double>>& pairs);

    // The resource kept for an object, or else one made by what the object
    // is (an ExtGState, a font, a form, a colour space) and kept; null for an
    // object that makes none.
    GRef<GOResource> GetResource(const GAObject& object);
    // Keeps a resource made elsewhere (a copy) under its object.
    void RegisterResource(GOResource* resource);
    // The resource itself when its object belongs to doc; else a resource of
    // the same kind kept for doc whose object equals the resource's; null
    // when there is none (an object-layer failure on the way counts as
    // none). Equal objects are found by their structural hash; contents, when
    // given, receives it (left alone when it could not be computed).
    GOResource* FindEquivalentResource(GOResource* resource, const GADoc& doc,
                                       std::optional<uint64_t>* contents = nullptr);
    // Indexes a kept resource for the equality search under the structural
    // hash of an equal one (a copy's, from FindEquivalentResource), sparing
    // the search of its document from hashing it again.
    void IndexAs(GOResource* resource, uint64_t contents);

    // The font resource of a font dictionary, made on first use by its
    // Subtype (Type1, MMType1, TrueType, Type3, Type0) or, without a usable
    // one, by its contents (CharProcs, DescendantFonts, the descriptor's
    // font files, else a Type 1 font), and kept until its document is
    // released; null for no dictionary.
    GRef<GOFontResource> GetFontResource(const GADict& dict);

    // The parsed font program (kFontProgram) or CMap (kCMap) of a stream,
    // parsed from its decoded data on first use and kept with the stream's
    // document: the font resources over one font file share one parse. A
    // stream of no document is parsed each time. Failures to parse give an
    // "Unknown" stream, as GFParsedStream does; object-layer errors pass.
    enum class FontStreamKind { kFontProgram, kCMap };
    GFParsedStream GetFontStream(FontStreamKind kind, const GAStream& stream);
    // Puts a font resource whose font data was loaded at the front of its
    // document's list of recent fonts; the font that falls out releases its
    // data.
    void TouchLoadedFont(GOFontResource& font);
    // The font program of an embedded font-file stream into out, parsed once
    // per stream; out is emptied when the stream holds no font (fontName
    // would choose among the members of a collection).
    // Object-layer errors pass.
    bool LoadEmbeddedFont(const GAStream& stream, GFFont& out, const GString& fontName);
    // Keeps font as the parsed program of stream.
    void CacheFontStream(const GAStream& stream, const GFFont& font);
    // The predefined CID CMap of a name (as ASCII), found through the
    // font-file manager's top parsed-stream manager; false (out emptied)
    // when there is none.
    bool GetCMapByName(const GString& name, GFCMapCID& out);
    // The CID CMap of a Type 0 font's Encoding: a name is a predefined CMap,
    // a stream an embedded one (parsed once per stream) whose parent comes
    // from its UseCMap (a name or a stream) or from the usecmap its text
    // names, at most GFCMapImp::kMaxParents levels and each CMap once. Any
    // error leaves out empty; whether out holds a CMap.
    bool GetEncodingCMap(const GAObject& encoding, GFCMapCID& out);
    // The Unicode CMap of a ToUnicode stream, parsed once per stream; false
    // (out empty) when it holds none.
    bool GetToUnicodeCMap(const GAStream& stream, GFCMapUnicode& out);
    // The installed-font kinds of FindInstalledFontProgram.
    enum InstalledKind : int32_t {
        kInstalledMultipleMaster = 1,
        // An OpenType CFF font, else a Type 1 font.
        kInstalledType1 = 3,
        kInstalledTrueType = 4,
        kInstalledCFF = 5,
        kInstalledTrueTypeCID = 6,
    };
    // An installed font program of a name and kind, found through the
    // font-file manager's top parsed-stream manager (CID-keyed fonts
    // excluded), with the stand-ins of a standard name tried in turn when
    // alternatives is set. The program must allow the embedding use (0
    // always does); out is emptied otherwise. A multiple-master master is
    // found by its name; making its instance is the caller's. After the
    // stand-ins, a standard name tries the font that fontconfig names as
    // metric-compatible with it (asked once per factory).
    bool FindInstalledFontProgram(const GString& name, int32_t kind, GFFont& out, int32_t use,
                                  bool alternatives);

    // Objects of the classes above the factory (GOKeptKind), kept one per
    // dictionary and kind until their document is released, as at every
    // save; those that somebody else still holds then are told
    // (GOKeptObject::OnReleasedByFactory). Their class makes them and casts
    // what it gets back. The object kept for dict and kind; null when none
    // is, and for an object that is no dictionary or belongs to no document.
    GOKeptObject* FindKept(GOKeptKind kind, const GAObject& dict);
    // Keeps object under dict and kind unless one is kept there already,
    // and answers the one kept; null, keeping nothing, for a dict of no
    // document. The caller gets no reference of its own.
    GOKeptObject* Keep(GOKeptKind kind, const GAObject& dict, GOKeptObject* object);
    // Drops the objects of kind kept for doc that nobody else holds.
    void ReleaseUnusedKept(GOKeptKind kind, const GADoc& doc);

    // A new intent over a dictionary; null when the object layer fails.
    std::unique_ptr<GOOutputIntent> CreateOutputIntent(const GAObject& dict);

    // The XMP object of doc. When none is cached and load is set, one is
    // read from the catalog's Metadata stream and kept when there is one;
    // otherwise, with create, a new empty one is kept. Null when nothing is
    // kept. The object stays until doc is released or it is removed; one
    // that a host still holds then is released (GOXMPMetadata::IsReleased).
    GOXMPMetadata* GetXMPMetadata(const GADoc& doc, bool create, bool load);
    // Lets the cached XMP object of doc go.
    void RemoveXMPMetadata(const GADoc& doc);

    // Null while the engine is stopped.
    static GOObjectFactory* GetInstance();
    // Deletes the factory held before.
    static void SetInstance(GOObjectFactory* factory);

private:
    // The form kept for doc, made by make under the lock when there is none.
    void* KeepForm(const GADoc& doc, std::shared_ptr<void> (*make)(const GADoc&));
    // Drops the form of doc: at 707, through closeWatch.
    void DropForm(const GADoc& doc);
    class CloseWatch;
    std::unique_ptr<CloseWatch> closeWatch;

    // The tables are keyed by document serial (GADocImp::GetSerial), never
    // by address: a later document may take a closed one's place.
    std::mutex lock;
    std::unordered_map<uint64_t, std::shared_ptr<void>> forms;
    // Each with the document it belongs to.
    std::unordered_map<uint64_t, std::pair<GADoc, GRef<GOXMPMetadata>>> xmp;
    // The kept objects of one document.
    struct Kept;

    // The kept resource of object and kind, made by make when there is none
    // (under the lock). A direct object of no document is not kept.
    template <class R, class Make>
    GRef<R> Keep(const GAObject& object, int32_t kind, Make&& make);
    // Under the lock; the kept objects of doc, made when missing.
    Kept& KeptOf(uint64_t doc);

    std::unordered_map<uint64_t, std::unique_ptr<Kept>> kept;
    // By standard font (GOFontResource::GetStandardFontIndex): the
    // PostScript name of its metric-compatible font, empty for none;
    // nullopt until asked.
    std::array<std::optional<GBuffer>, 14> metricSubstitutes;
    GRef<GODeviceColorSpace> deviceGray;
    GRef<GODeviceColorSpace> deviceRGB;
    GRef<GODeviceColorSpace> deviceCMYK;
};
