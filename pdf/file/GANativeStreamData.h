#pragma once

#include <cstdint>
#include <memory>

#include "pdf/objects/GAObject.h"

class GADict;
struct GAObjectID;
class GAPDFFile;
class GAStdSecurityHandler;
class GBuffer;
class GInStream;
class GName;
class GPathName;
template <class T>
class GArray;

// Whether a stream's F entry (data in a file of its own) is followed. By
// default it is not (GASimpleException 1000116); when allowed, only regular
// files below the document's own folder open (no links, devices or FIFOs),
// up to maxBytes.
struct GAExternalStreamPolicy {
    bool allow = false;
    int64_t maxBytes = 64 * 1024 * 1024;
};

// Whether a string entered under the keys of keyPath (top last) stays in
// the clear: hex under Contents, or literal under Contents of UR3 (of
// Perms).
bool GAIsExemptString(const GArray<GName>& keyPath, bool hex);

// The stream has an Identity crypt filter: its data is not enciphered.
bool GAHasIdentityCryptFilter(const GADict& dict);

// The loaded object with its strings deciphered for the indirect object
// (number, generation) they belong to, exempt strings kept; containers are
// changed in place, a string itself is answered as a new one.
GAObject GADecryptObject(const GAObject& object, const GAStdSecurityHandler& handler, int32_t number,
                         int32_t generation);

// Whether the stream's data lies in a file of its own (F).
bool GAHasExternalData(const GADict& dict);

// The data of a stream kept in a file of its own, F of dict, resolved next
// to the document's file as the policy allows (1000116 otherwise; 1000117
// for a URL, 1000118 for an embedded file).
std::unique_ptr<GInStream> GAOpenExternalStreamData(const GPathName& documentPath, const GADict& dict,
                                                    const GAExternalStreamPolicy& policy);

// A new stream over the data of a stream of the file (dictionary dict,
// data at dataOffset, Length bytes; a Length that is missing or not a number
// gives none), deciphered with the handler when one is given (unless the
// stream has an Identity crypt filter) and, when decoded, run through the
// filter chain of its dictionary. External data follows the policy.
std::unique_ptr<GInStream> GAOpenStreamData(GAPDFFile& file, const GADict& dict, int64_t dataOffset,
                                            const GAObjectID& id, const GAStdSecurityHandler* handler,
                                            bool decoded, const GAExternalStreamPolicy& policy);
