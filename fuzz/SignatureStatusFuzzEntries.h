#pragma once

// The signature status fuzz entry: the fuzzed bytes are the signature value
// (object 6) of a fixed file holding one signature field merged with its
// widget; the file is opened, its terminal signature fields found and their
// status asked. Status 1 must come with sound ranges that verify and end
// inside the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GADoc.h"

namespace vandrelfuzz {

// The file around a signature value: objects 1 to 5 fixed, 6 the value, a
// classic cross-reference table.
inline std::string SignatureStatusFile(const std::string& value) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        "<< /Fields [5 0 R] /SigFlags 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>",
        "<< /FT /Sig /T (Signature1) /V 6 0 R /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /F 132 /P 4 0 R "
        ">>",
        value,
    };
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 7\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    return pdf + "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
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
