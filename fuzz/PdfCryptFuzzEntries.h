#pragma once

// The bodies of the fuzz targets over the standard security handler, shared
// with the test that replays their seeds. Each answers false when an
// invariant breaks; memory faults are left to the sanitizers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "PdfFuzzSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAOpenEncryption.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAString.h"

namespace vandrelfuzz {

// The input is one array: [ (password) <file id> << Encrypt dictionary >>
// (data) ]. The dictionary is read, the handler opened, and the data
// deciphered as a string and as a stream of object 1; what was enciphered
// again must decipher to itself.
inline bool FuzzEncryptDict(const uint8_t* data, size_t size) {
    GBuffer input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    try {
        GAInlineObjectBuilder builder;
        GMemoryInStream stream(input);
        GAObject parsed = GAParseInlineObject(&stream, builder);
        if (!parsed.IsValid() || parsed.GetType() != kGAArrayType) return true;
        GAArray array(parsed);
        if (array.GetCount() < 3) return true;
        GBuffer password = GAString(array.Get(0)).GetBytes();
        GBuffer id = GAString(array.Get(1)).GetBytes();
        GAEncryptValues values;
        GAStdSecurityHandler::ReadEncryptDict(GADict(array.Get(2)), values);
        GAStdSecurityHandler handler(values, id, password);
        if (!handler.HasUserAccess() && !handler.HasOwnerAccess()) return false;
        GBuffer text = array.GetCount() > 3 ? GAString(array.Get(3)).GetBytes() : GBuffer();
        GBuffer round = text;
        handler.EncryptString(round, 1, 0);
        handler.DecryptString(round, 1, 0);
        if (!(round == text)) return false;
        try {
            GBuffer copy = text;
            handler.DecryptString(copy, 1, 0);
        } catch (const GException&) {
        }
        std::unique_ptr<GInStream> plain(
            handler.DecryptStream(std::make_unique<GMemoryInStream>(text), 1, 0));
        if (plain) {
            GBuffer out;
            GFilterSupport::DecodeAll(*plain, out, 1 << 20);
        }
    } catch (const GException&) {
    }
    return true;
}

// An encrypted file opened with the password "user": every object loaded,
// every stream read through its filters within a cap.
inline bool FuzzEncryptedOpen(const uint8_t* data, size_t size) {
    MemoryPDFFile file(std::string(reinterpret_cast<const char*>(data), size));
    try {
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        std::unique_ptr<GAStdSecurityHandler> handler =
            GAOpenEncryption(opened.xref->GetTrailer(), loader, GBuffer("user"));
        GArray<GAObjectID> ids;
        opened.xref->GetInUseObjectIds(ids);
        for (const GAObjectID& id : ids) {
            try {
                loader.Load(id);
                if (loader.GetStreamDataOffset(id) < 0) continue;
                GBuffer out;
                loader.ReadStream(id, true, out, 1 << 22);
            } catch (const GException&) {
            }
        }
    } catch (const GException&) {
    }
    return true;
}

}  // namespace vandrelfuzz
