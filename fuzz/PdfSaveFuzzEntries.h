#pragma once

// The body of the save fuzz target, shared with the test that replays its
// seeds: a fuzzed file is opened and saved whole, for some inputs encrypted
// with a new password; what the save wrote must open again through its own
// table (with that password), every object loading.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The objects of a file that do not load through its table alone (an
// update does not mend what the recovery scan found for its file).
inline bool LoadFailures(const std::string& bytes, GArray<GAObjectID>& failed, bool& rebuilt) {
    MemoryPDFFile file(bytes);
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    rebuilt = opened.IsRebuilt();
    GAObjectLoader loader(*opened.xref, nullptr);
    loader.LoadAll(failed);
    return true;
}

// Whether some "/L n" of the input gives the length stated (written as the
// input wrote it: "0808" or "+808" is 808).
inline bool StatesLength(const std::string& original, long long stated) {
    for (size_t at = original.find("/L "); at != std::string::npos; at = original.find("/L ", at + 1)) {
        char* end = nullptr;
        const long long value = std::strtoll(original.c_str() + at + 3, &end, 10);
        if (end != original.c_str() + at + 3 && value == stated) return true;
    }
    return false;
}

inline bool FuzzPdfSave(const uint8_t* data, size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    // The last byte picks object streams, merging, an incremental update,
    // new encryption and (bit 32, a full save) linearisation.
    const uint8_t mode = size ? data[size - 1] : 0;
    bool incremental = (mode & 4) != 0;
    GBuffer saved;
    bool rebuilt = false;
    GArray<GAObjectID> failedBefore;
    try {
        GAFileSaveSource source(std::make_unique<MemoryPDFFile>(original));
        rebuilt = source.IsRebuilt();
        // With bit 8, new encryption: 128-bit RC4 or, with bit 16, AES (both
        // cheap to open again); such a save is always full.
        GADocSaveParams params(0);
        if (mode & 8) {
            params.SetUserPassword(GBuffer("u"));
            params.SetEncryptionSettings(GASecuritySettings((mode & 16) ? 3 : 2, 0, 0, 0, 0));
        }
        GASaveSecurity security;
        security.Prepare(source, params);
        incremental = incremental && !rebuilt && !security.IsChanged();
        if (incremental) LoadFailures(original, failedBefore, rebuilt);
        DocumentSaver::SaveToBuffer(source, incremental && !rebuilt, saved, (mode & 1) ? 3 : 0,
                                    (mode & 2) != 0, &security, (mode & 32) != 0);
    } catch (const GException&) {
        return true;
    }
    try {
        if (incremental && !rebuilt) {
            // The update behind the file: it opens through its own table and
            // every object that loaded before still loads.
            GArray<GAObjectID> failed;
            bool after = false;
            LoadFailures(original + std::string(saved.GetData(), static_cast<size_t>(saved.GetLength())),
                         failed, after);
            if (after) return false;
            for (const GAObjectID& id : failed)
                if (!failedBefore.Contains(id)) return false;
            return true;
        }
        const std::string bytes(saved.GetData(), static_cast<size_t>(saved.GetLength()));
        // A linearised file (its first object the linearisation dictionary)
        // states its own length at the front; a save that could not
        // linearise may have copied the input's own such dictionary, which
        // keeps the input's length.
        const char* const kFront = " 0 obj\r<< /Linearized 1 /L ";
        const size_t lin = bytes.find(kFront);
        if ((mode & 32) != 0 && lin != std::string::npos && lin < 1024 && bytes.find(" 0 obj") == lin) {
            const long long stated = std::strtoll(bytes.c_str() + lin + std::strlen(kFront), nullptr, 10);
            const bool copied = StatesLength(original, stated);
            if (stated != static_cast<long long>(bytes.size()) && !copied) return false;
        }
        MemoryPDFFile file(bytes);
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
