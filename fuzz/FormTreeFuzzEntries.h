#pragma once

// The form fuzz entry: fuzzed bytes opened as a PDF document whose form is
// listed in every mode, searched by type and by each full name, asked for
// the fields of the first page's annotations, and listed again after its
// first root is removed. A field found by its full name (where the name has
// a UTF-8 form) must carry that name, and the field of a listed field's
// dictionary must be that field.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADoc.h"

namespace vandrelfuzz {

inline bool FuzzFormTreeManager(GOInteractiveFormManager& manager) {
    GArray<GRef<GOInteractiveFormField>> fields;
    for (int32_t mode = 0; mode <= 3; ++mode) {
        try {
            manager.GetFields(fields, mode);
        } catch (const GException&) {
        }
    }
    try {
        manager.FindFields(GOSignatureField::GetTypeName(), GOInteractiveFormManager::kTerminalFields,
                           fields);
    } catch (const GException&) {
    }
    try {
        manager.GetFields(fields, GOInteractiveFormManager::kAllFields);
    } catch (const GException&) {
        return true;
    }
    for (int32_t i = 0; i < fields.GetCount(); ++i) {
        const GString name = fields[i]->GetFullName();
        (void)fields[i]->IsTerminal();
        if (manager.GetField(fields[i]->GetDict()) != fields[i]) return false;
        // A name that has no faithful UTF-8 form cannot be asked for by it.
        GBuffer utf8;
        if (name.ConvertTo(utf8, GEncoding::GetUTF8()) != 1) continue;
        const GRef<GOInteractiveFormField> found = manager.FindFieldByName(utf8);
        if (!found || !(found->GetFullName() == name)) return false;
    }
    return true;
}

inline bool FuzzFormTree(const uint8_t* data, size_t size) {
    const FuzzInputFile input("formfuzz", data, size);
    if (input.Path().empty()) return true;
    try {
        GADoc doc{GPathName(input.Path().c_str())};
        bool sound = true;
        {
            GOInteractiveFormManager manager(doc);
            sound = FuzzFormTreeManager(manager);
            try {
                static const GName kPages("Pages"), kKids("Kids"), kAnnots("Annots");
                const GAArray annots =
                    doc.GetRoot().GetDict(kPages).GetArray(kKids).GetDict(0).GetArray(kAnnots);
                for (int32_t i = 0; i < annots.GetCount() && i < 64; ++i) {
                    try {
                        (void)manager.GetField(annots.GetDict(i));
                    } catch (const GException&) {
                    }
                }
            } catch (const GException&) {
            }
            try {
                GAArray roots;
                if (GOGetFormFieldsArray(doc, roots) && roots.GetCount() > 0) {
                    manager.RemoveField(roots.GetDict(0));
                    GArray<GRef<GOInteractiveFormField>> fields;
                    manager.GetFields(fields);
                }
            } catch (const GException&) {
            }
        }
        doc.Close();
        return sound;
    } catch (const GException&) {
    }
    return true;
}

}  // namespace vandrelfuzz
