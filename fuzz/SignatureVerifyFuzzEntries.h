#pragma once

// The signature check's fuzz entry: fuzzed bytes opened as a PDF document
// whose signature fields are checked against the file. A check that answers
// valid must have found a readable value with a sound ByteRange that
// verified, inside the file; whole-file coverage needs the signed end at the
// file's end.

#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/document/GOSignatureFieldImp.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GADoc.h"

namespace vandrelfuzz {

inline bool SignatureCheckIsSound(const GOSignatureCheck& check, bool valid) {
    if (valid && !(check.readable && check.shapeSound && check.intact)) return false;
    if (check.shapeSound && (check.signedEnd > check.fileSize || check.signedEnd <= 0)) return false;
    if (check.CoversWholeFile() && check.signedEnd != check.fileSize) return false;
    return !check.trusted;  // no trust store: nobody is trusted
}

inline bool FuzzSignatureVerify(const uint8_t* data, size_t size) {
    const FuzzInputFile input("sigfuzz", data, size);
    if (input.Path().empty()) return true;
    bool sound = true;
    try {
        GADoc doc{GPathName(input.Path().c_str())};
        {
            GOInteractiveFormManager manager(doc);
            GArray<GRef<GOInteractiveFormField>> fields;
            try {
                manager.FindFields(GOSignatureField::GetTypeName(), GOInteractiveFormManager::kTerminalFields,
                                   fields);
            } catch (const GException&) {
            }
            for (int32_t i = 0; i < fields.GetCount() && i < 16; ++i) {
                GOSignatureCheck check;
                try {
                    const bool valid = GOVerifySignatureField(doc, fields[i]->GetDict(), check);
                    sound = SignatureCheckIsSound(check, valid) && sound;
                } catch (const GException&) {
                    // A file or value that cannot be read is an error, not an answer.
                }
            }
        }
        doc.Close();
    } catch (const GException&) {
    }
    return sound;
}

}  // namespace vandrelfuzz
