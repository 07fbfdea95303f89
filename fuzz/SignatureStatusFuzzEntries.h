#pragma once

// The signature status fuzz entry: the fuzzed bytes are the signature value
// (object 6) of a fixed file holding one signature field merged with its
// widget; the file is opened, its terminal signature fields found and their
// status asked. Status 1 must come with sound ranges that verify and end
// inside the file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "PdfFuzzSupport.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GADoc.h"

namespace vandrelfuzz {

// The file around a signature value: objects 1 to 5 fixed (catalog,
// pages, form, page, the field merged with its widget), 6 the value.
inline std::string SignatureStatusFile(const std::string& value) {
    TestPdfWriter pdf;
    pdf.Object("<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>");
    pdf.Object("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.Object("<< /Fields [5 0 R] /SigFlags 3 >>");
    pdf.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
    pdf.Object(
        "<< /FT /Sig /T (Signature1) /V 6 0 R /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /F 132 /P 4 0 R "
        ">>");
    pdf.Object(value);
    return pdf.Finish();
}

inline bool FuzzSignatureStatus(const uint8_t* data, size_t size) {
    const std::string value =
        size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    const std::string text = SignatureStatusFile(value);
    const FuzzInputFile input("sigfuzz", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (input.Path().empty()) return true;
    try {
        GADoc doc{GPathName(input.Path().c_str())};
        bool sound = true;
        {
            GOInteractiveFormManager manager(doc);
            GArray<GRef<GOInteractiveFormField>> fields;
            try {
                manager.FindFields(GOSignatureField::GetTypeName(), GOInteractiveFormManager::kTerminalFields,
                                   fields);
            } catch (const GException&) {
            }
            for (int32_t i = 0; i < fields.GetCount(); ++i) {
                auto* field = dynamic_cast<GOSignatureField*>(fields[i].Get());
                if (!field) continue;
                GOSignatureCheck details;
                const int32_t status = field->GetStatus(details, nullptr);
                if (status < 0 || status > GOSignatureField::kDoesNotVerify) sound = false;
                if (status == GOSignatureField::kCoversRevision &&
                    (!details.shapeSound || !details.intact || details.signedEnd > details.fileSize))
                    sound = false;
            }
        }
        doc.Close();
        return sound;
    } catch (const GException&) {
    }
    return true;
}

}  // namespace vandrelfuzz
