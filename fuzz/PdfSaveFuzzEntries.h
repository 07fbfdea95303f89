#pragma once

// The body of the save fuzz target, shared with the test that replays its
// seeds: a fuzzed file is opened and saved whole, for some inputs encrypted
// with a new password; what the save wrote must open again through its own
// table (with that password), every object loading.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "PdfFuzzSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GAFileSaveSource.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAOpenEncryption.h"
#include "pdf/file/GASaveSecurity.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRefOriginal.h"

namespace vandrelfuzz {

inline bool FuzzPdfSave(const uint8_t* data, size_t size) {
    GBuffer saved;
    try {
        GAFileSaveSource source(
            std::make_unique<MemoryPDFFile>(std::string(reinterpret_cast<const char*>(data), size)));
        // The last byte picks object streams, merging and, with 128-bit RC4
        // or AES (cheap to open again), new encryption.
        const uint8_t mode = size ? data[size - 1] : 0;
        GADocSaveParams params(0);
        if (mode & 4) {
            params.SetUserPassword(GBuffer("u"));
            params.SetEncryptionSettings(GASecuritySettings((mode & 8) ? 3 : 2, 0, 0, 0, 0));
        }
        GASaveSecurity security;
        security.Prepare(source, params);
        DocumentSaver::SaveToBuffer(source, false, saved, (mode & 1) ? 3 : 0, (mode & 2) != 0, &security);
    } catch (const GException&) {
        return true;
    }
    try {
        MemoryPDFFile file(std::string(saved.GetData(), static_cast<size_t>(saved.GetLength())));
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        if (opened.IsRebuilt()) return false;
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        std::unique_ptr<GAStdSecurityHandler> handler =
            GAOpenEncryption(opened.xref->GetTrailer(), loader, GBuffer("u"));
        GArray<GAObjectID> failed;
        loader.LoadAll(failed);
        return failed.GetCount() == 0;
    } catch (const GException&) {
        return false;
    }
}

}  // namespace vandrelfuzz
