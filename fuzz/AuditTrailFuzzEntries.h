#pragma once

// The audit-trail fuzz entries.
// Lookup: the fuzzed bytes are two objects, split at the first "\nendobj\n"
// (or all of it the first): a signature field merged with its widget
// (object 5) and a second field or value (object 6), in a fixed file with
// both in Fields. The audit-trail lookups and the state must answer
// without a crash, a found field must be a "Sig" field that passes the
// audit-trail test, and the placeholders found must lie in the file.
// Locator: the fuzzed bytes are a whole file; every signature field's
// placeholders, when found, must lie in the file and start and end with
// their brackets.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "PdfFuzzSupport.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/workflow/GpwAuditTrailSignature.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

inline std::string AuditTrailFile(const std::string& field, const std::string& second) {
    TestPdfWriter pdf;
    pdf.Object("<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>");
    pdf.Object("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.Object("<< /Fields [5 0 R 6 0 R] /SigFlags 3 >>");
    pdf.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
    pdf.Object(field);
    pdf.Object(second);
    return pdf.Finish();
}

// Placeholders of a field must lie in the file, brackets at both ends.
inline bool PlaceholdersSound(const GADict& field, const std::string& file) {
    int64_t at[4] = {-1, -1, -1, -1};
    GpwLocateSignaturePlaceholders(field, at[0], at[1], at[2], at[3]);
    const auto span = [&](int64_t offset, int64_t length, char open, char close) {
        if (offset == -1 && length == -1) return true;
        if (offset < 0 || length < 2 || offset + length > static_cast<int64_t>(file.size())) return false;
        return file[static_cast<size_t>(offset)] == open &&
               file[static_cast<size_t>(offset + length - 1)] == close;
    };
    return span(at[0], at[1], '<', '>') && span(at[2], at[3], '[', ']');
}

// Runs the lookups over the file's text; false on a broken promise.
inline bool AuditTrailOverFile(const std::string& text) {
    const FuzzInputFile input("auditfuzz", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (input.Path().empty()) return true;
    bool sound = true;
    try {
        GADoc doc{GPathName(input.Path().c_str())};
        try {
            int32_t status = 0;
            const GRef<GOInteractiveFormField> found = GpwFindAuditTrailSignature(doc, status);
            if (found && !GpwIsAuditTrailSignature(*found)) sound = false;
            if (!found && status != 0) sound = false;
            const GRef<GOInteractiveFormField> first = GpwFindAuditTrailSignatureField(doc);
            if (first && !GpwIsAuditTrailSignature(*first)) sound = false;
            if (GpwHasValidAuditTrailSignature(doc)) sound = false;  // nobody is trusted here
            GArray<GRef<GOInteractiveFormField>> fields;
            GOObjectFactory::GetInstance()->GetInteractiveFormManager(doc)->FindFields(
                GOSignatureField::GetTypeName(), GOInteractiveFormManager::kTerminalFields, fields);
            for (int32_t i = 0; i < fields.GetCount(); ++i)
                if (!PlaceholdersSound(fields[i]->GetDict(), text)) sound = false;
        } catch (const GException&) {
        }
        doc.Close();
    } catch (const GException&) {
    }
    return sound;
}

inline bool FuzzAuditTrailLookup(const uint8_t* data, size_t size) {
    const std::string bytes =
        size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    const size_t cut = bytes.find("\nendobj\n");
    const std::string field = cut == std::string::npos ? bytes : bytes.substr(0, cut);
    const std::string second = cut == std::string::npos ? std::string("null") : bytes.substr(cut + 8);
    return AuditTrailOverFile(AuditTrailFile(field, second));
}

inline bool FuzzPlaceholderLocator(const uint8_t* data, size_t size) {
    return AuditTrailOverFile(size > 0 ? std::string(reinterpret_cast<const char*>(data), size)
                                       : std::string());
}

}  // namespace vandrelfuzz
