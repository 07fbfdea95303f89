#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"

// The version-1 certification history of a document: the catalog's
// VQTR:Orvanta / ProvenateWF dictionary with the document stamp, the
// Sessions array of session streams (each a whole small PDF file) and the
// FileMapping of earlier files. Dictionaries keep the order their keys were
// put in, so Stamp stays before StampChanges.
class GpwVersion1Data {
public:
    static constexpr int32_t kVersion = 1;

    // The catalog's key, the workflow dictionary's key in it, and its
    // array of session records.
    static const GName& OrvantaKey();
    static const GName& WorkflowKey();
    static const GName& SessionsKey();

    // ProvenateWF, made (indirect, with Version and the stamp of the
    // document's file) when missing; a VQTR:Orvanta of another type is
    // replaced.
    static GADict GetOrCreateWorkflowDict(GADoc& doc);
    // The invalid handle when the document has none.
    static GADict FindWorkflowDict(const GADoc& doc);
    // The Sessions array; made indirect when create is set, else the invalid
    // handle when missing.
    static GAArray GetSessions(GADoc& doc, bool create);
    // A session stream of the file's bytes, encoded with the filters; its
    // dictionary holds Version and the 16-byte stamp in hexadecimal form.
    // Appended to Sessions.
    static GAStream AppendSessionStream(GADoc& doc, const GBuffer& sessionFile,
                                        const GArray<GAFilter>& filters, const GBuffer& stamp);
    // Adds a StampChanges entry (made indirect, after Stamp).
    static void AddStampChange(GADoc& doc, GAStream& sessionStream, const GADict& entry);
    // A new FileMapping entry for an earlier file under the first free
    // "FID<n>"; its key.
    static GBuffer AddFileMapping(GADoc& doc, const GString& relativePath, const GString& fullPath);
    // The decoded session files, oldest first; an element that is no
    // stream gives an empty buffer. At most maxBytes per file.
    static void ReadSessionFiles(const GADoc& doc, std::vector<GBuffer>& files, int64_t maxBytes);
};
