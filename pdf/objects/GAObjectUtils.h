#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GMaybeOwned.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectKey.h"

class GAArray;
class GADict;
class GADoc;
class GAStream;
class GBuffer;
class GInStream;
class GName;
class GPathName;
class GString;
struct GMatrix;
struct GPoint;
struct GRect;

// The object a key names: a direct one itself, an indirect one as its
// document's factory holds or loads it.
GAObject GAObjectFromKey(const GAObjectKey& key);

// Copies every value of source into destination's document under the
// strategy; only when all copies exist does destination take them, in
// place of what it held. Nothing when both are the same container.
void GACopyDictEntries(const GADict& source, GADict& destination, GACloneStrategy& strategy);
void GACopyArrayElements(const GAArray& source, GAArray& destination, GACloneStrategy& strategy);

// Makes object fit to be stored in a container of doc (in memory when
// inlineWanted): moved across storage, copied when direct in its own
// document (a direct object has one place), deep-copied from another
// document. True when the handle now holds another object.
bool GAImportInto(GAObject& object, const GADoc& doc, bool inlineWanted);

// The array (dictionary) under key, or a new one with storage stored there
// when the value is missing, of another kind, or an empty indirect one.
GAArray GAGetOrCreateArray(GADict& dict, const GName& key, GAObjectStorage storage);
GADict GAGetOrCreateDict(GADict& dict, const GName& key, GAObjectStorage storage);

// Typed values of a dictionary. The getters answer whether the value has
// the kind; the setters store a new direct value and answer whether the
// dictionary changed (an equal value already there stays).
bool GAGetBool(const GADict& dict, const GName& key, bool& out);
bool GASetBool(GADict& dict, const GName& key, bool value);
bool GAGetText(const GADict& dict, const GName& key, GString& out);
bool GASetText(GADict& dict, const GName& key, const GString& text);
bool GAGetBytes(const GADict& dict, const GName& key, GBuffer& out);
bool GASetBytes(GADict& dict, const GName& key, const GBuffer& bytes);
// The whole decoded data of a stream value. Data beyond maxBytes (0: no
// limit) throws GSimpleException 2451, a guard for callers that read
// streams of outside files whole.
bool GAGetStreamData(const GADict& dict, const GName& key, GBuffer& out, int64_t maxBytes = 0);
// The decoded input stream of a stream value, held by holder (whatever it
// held before is let go first).
bool GAGetStreamInput(const GADict& dict, const GName& key, GMaybeOwned<GInStream>& holder);

// A new stream in doc holding the bytes as given: a new empty direct
// dictionary, no filters.
GAStream GANewStream(const GBuffer& bytes, const GADoc& doc);
GAStream GANewStream(GInStream& input, const GADoc& doc);

// Rectangles and matrices as arrays of numbers. Infinite coordinates are
// stored as -1e9 and 1e9 and read back infinite; a rectangle reads back
// normalised.
void GASetRectangle(const GRect& rect, GAArray& array);
void GASetRectangle(const GPoint& lowerLeft, const GPoint& upperRight, GAArray& array);
void GAGetRectangle(const GAArray& array, GRect& out);
void GAGetRectanglePoints(const GAArray& array, GPoint& lowerLeft, GPoint& upperRight);
void GASetMatrix(const GMatrix& matrix, GAArray& array);
void GAGetMatrix(const GAArray& array, GMatrix& out);

// The components of a colour space, -1 when unknown.
int32_t GAGetColorComponentCount(const GAObject& colorSpace);
// Bytes of image data: whole rows of packed samples; at least 1.
int64_t GAGetImageDataSize(int32_t width, int32_t height, int32_t components, int32_t bitsPerComponent);
// Text bytes read as UTF-8 (or UTF-16 after a byte-order mark), else in the
// platform's encoding.
void GADecodeText(const GBuffer& bytes, GString& out);

// A file specification dictionary (Type, F, UF) for path.
bool GAMakeFileSpec(const GPathName& path, GADict& dict);
// The path a file specification names; a relative one is taken against
// base and must stay inside it (false otherwise), an embedded file gives
// false.
bool GAFileSpecToPath(const GAObject& spec, const GPathName& base, GPathName& out);

// The object with the registry's replacements applied: a registered object
// becomes its replacement, a container with a changed member becomes a
// shallow copy holding the changes (registered in turn), everything else
// stays. Cycles of containers end; held, when given, keeps the direct
// copies alive for as long as the registry names them.
GAObject GASubstitute(const GAObject& object, GACopiesMap& registry, GArray<GAObject>* held = nullptr);
