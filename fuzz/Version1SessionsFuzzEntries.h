#pragma once

// The body of the fuzz target over the version-1 session data of PDF files:
// the input is the ProvenateWF dictionary of a small file (with whatever
// objects the input adds after it). Every session stream is decoded, opened
// as a PDF file and its session dictionary read into a chain of version-1
// parts and a legacy preflight certificate over the last one. Shared with
// the test that replays its seeds. Answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwCertificateLegacyPreflight.h"
#include "certification/sessions/GpwSessionRecord.h"
#include "certification/sessions/GpwVersion1Data.h"
#include "pdf/engine/GOLib.h"
#include "pdf/objects/GADoc.h"

namespace vandrelfuzz {

// A version-1 part over a session dictionary read from a file; writes go
// nowhere.
class FuzzSessionPart : public GpwSessionCertify1, public GpwLegacyPreflightStore {
public:
    FuzzSessionPart(GpwSessionCertify1* previous, const GADict& dict)
        : GpwSessionCertify1(nullptr, previous), dict(dict) {}
    GpwDocState GetDocState() const override { return GpwDocState::kDefault; }
    void GetComment(GString&) const override {}
    bool GetStartTime(GDateValue&) const override { return false; }
    bool GetEndTime(GDateValue&) const override { return false; }
    void GetEnvironment(GpwSessionRecord& record) const override { record.Clear(); }
    void GetOperator(GpwContactInfo& info) const override { info = GpwContactInfo(); }
    void GetApplication(GString&) const override {}
    const GpwContactInfo* GetJobInfo() const override { return nullptr; }
    const GpwEditLog* GetEditLog() const override { return nullptr; }
    GADict GetSessionDict() const override { return dict; }
    GADoc GetDocument() const override { return GADoc(); }
    void SetDocState(GpwDocState) override {}
    void SetDatabase(DatabaseKind, std::unique_ptr<GInStream>) override {}
    void SetProfile(std::unique_ptr<GInStream>) override {}
    bool GetProfileFile(GBuffer&) const override { return false; }

    GADict dict;
};

struct Version1Run {
    std::string path;
    bool ok = true;
};

inline int64_t CountBytes(GInStream& in, int64_t cap) {
    int64_t total = 0;
    GBuffer piece;
    while (total < cap) {
        piece.SetLength(0);
        if (in.Read(piece, 65536) <= 0 || piece.GetLength() <= 0) break;
        total += piece.GetLength();
    }
    return total;
}

inline void* UseVersion1(void* argument) {
    auto* run = static_cast<Version1Run*>(argument);
    try {
        GADoc doc(GPathName(run->path.c_str()), GBuffer(""), false);
        std::vector<GBuffer> files;
        try {
            GpwVersion1Data::ReadSessionFiles(doc, files, 1 << 20);
        } catch (const GException&) {
        }
        std::vector<std::unique_ptr<FuzzInputFile>> inputs;
        std::vector<GADoc> sessions;
        std::vector<std::unique_ptr<FuzzSessionPart>> parts;
        for (size_t i = 0; i < files.size() && i < 8; ++i) {
            auto input = std::make_unique<FuzzInputFile>("version1session",
                                                         reinterpret_cast<const uint8_t*>(files[i].GetData()),
                                                         static_cast<size_t>(files[i].GetLength()));
            if (input->Path().empty()) continue;
            try {
                GADoc session(GPathName(input->Path().c_str()), GBuffer(""), false);
                GAObject value = session.GetRoot().Get("ProvenateWF");
                GADict dict = value.IsValid() && value.GetType() == kGADictType ? GADict(value) : GADict();
                parts.push_back(
                    std::make_unique<FuzzSessionPart>(parts.empty() ? nullptr : parts.back().get(), dict));
                sessions.push_back(session);
                inputs.push_back(std::move(input));
            } catch (const GException&) {
            }
        }
        if (!parts.empty()) {
            FuzzSessionPart& last = *parts.back();
            try {
                const GpwSessionCertify1::DatabaseKind kind = last.GetDatabaseKind();
                run->ok = run->ok && kind >= GpwSessionCertify1::kNoDatabase &&
                          kind <= GpwSessionCertify1::kReportDatabase;
                CountBytes(*last.GetProfileDB(), 1 << 20);
                CountBytes(*last.GetReportDatabase(), 1 << 20);
                CountBytes(*last.GetSignOffDatabase(), 1 << 20);
                GString name;
                const bool named = last.GetProfileName(name);
                run->ok = run->ok && (named || name.IsEmpty());
                last.FindProfileSession();
                GpwCertificateLegacyPreflight legacy(last, last, nullptr);
                for (const char* key :
                     {"PDFProfile", "ReportDatabase1", "ReportDatabase2", "SignOffDatabase2"})
                    legacy.HasData(GName(key));
                run->ok = run->ok && legacy.GetState() == GpwCertificateState::kUnknown;
            } catch (const GException&) {
            }
        }
        for (GADoc& session : sessions) session.Close();
        doc.Close();
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzVersion1Sessions(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    const std::string file =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /VQTR:Orvanta 4 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n4 0 obj\n<< /ProvenateWF 3 0 R >>\nendobj\n"
        "3 0 obj\n" +
        std::string(reinterpret_cast<const char*>(data), size) +
        "\nendobj\ntrailer\n<< /Root 1 0 R /Size 5 >>\n%%EOF\n";
    const FuzzInputFile input("version1fuzz", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    if (input.Path().empty()) return true;
    Version1Run run;
    run.path = input.Path();
    return RunOnSmallStack(UseVersion1, &run) && run.ok;
}

}  // namespace vandrelfuzz
