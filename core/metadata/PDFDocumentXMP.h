#pragma once

#include <string>

#include "core/runtime/VandrelExport.h"

class GBuffer;
class GODocument;
class GXmpMeta;

namespace MXCore {

// XMP between the job metadata and an open PDF document of the engine. The
// document keeps its XMP in its XMP metadata object, whose toolkit object is
// the same kind of handle the datasets hold, so the borrowed object is read
// and edited like any of theirs. No state and no lock of their own: callers
// hold PDFLayerSynchronizer::mutex() for the whole call, and engine
// exceptions pass to them.

// The document's own XMP object, made empty when the document has none;
// null when none can be had. It stays the document's: valid until the
// document's XMP metadata object is replaced or released, which a save does.
VANDREL_EXPORT GXmpMeta* getXMPfromGODocument(GODocument* document);

// Writes the document's packet into packet (its content replaced) and
// answers true; false, with packet untouched, when the document has no XMP.
// Never makes an XMP object. A null document is reported and answers false.
VANDREL_EXPORT bool extractXMPfromGODocument(GODocument* document, GBuffer& packet);

// Replaces the document's XMP by the packet (up to its first NUL), making
// the XMP object when the document has none; an empty packet gives an empty
// object. A null document is reported and changes nothing.
VANDREL_EXPORT void putXMPintoGODocument(const std::string& packet, GODocument* document);

}  // namespace MXCore
