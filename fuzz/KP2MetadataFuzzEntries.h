#pragma once

// The body of the fuzz target over the certification data of PDF job files:
// the first byte chooses a read-only or writable model and what a writable
// one does before it finishes (nothing, which signs without a key and
// fails; or removing the data, with a full or an incremental save); the
// rest is the XMP packet of a small PDF's Metadata stream. Shared with the
// test that replays its seeds. Answers false when an invariant breaks.

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "FuzzInputFile.h"
#include "QuietXmpToolkit.h"
#include "SmallStack.h"
#include "base/core/GXmpToolkit.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2User.h"
#include "core/metadata/KP2Metadata.h"
#include "pdf/engine/GOLib.h"
#include "support/ClassicPdf.h"

namespace vandrelfuzz {

// A one-page PDF whose catalog's Metadata stream holds the packet.
inline std::string PdfWithMetadata(const std::string& packet) {
    return ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
         "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) + " >>\nstream\n" +
             packet + "\nendstream"},
        "1.4");
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct KP2MetadataRun {
    std::string path;
    uint8_t flags = 0;
    bool ok = true;
};

inline void* UseKP2Metadata(void* argument) {
    auto* run = static_cast<KP2MetadataRun*>(argument);
    const std::string before = ReadAll(run->path);
    const QString path = QString::fromStdString(run->path);
    const bool writable = (run->flags & 1) != 0;
    bool finished = false;
    {
        MXCore::KP2Metadata model(path, writable);
        if (model.isValid()) {
            // The session opened here starts at the file's end, after every
            // session read.
            KP2::Session* active = model.getActiveSession();
            run->ok = active && active->GetStartByte() == static_cast<int64_t>(before.size()) &&
                      model.getPreviousSessions().size() + 1 == model.getAllSessions().size();
            model.getAllUsers();
            model.getAllCertificates();
            model.hasProofOfPreflightCertificate();
            model.hasValidSignature();
            std::unique_ptr<MXCore::PrefixMap> map(model.createDefaultMap());
            model.getArrayItemCount(QStringLiteral("KP2:sessions"), map.get());
            // The history as the workflow reads it, with a state of its four.
            for (const MXCore::KP2Metadata::SessionRecord& record : model.readSessionHistory())
                run->ok =
                    run->ok && static_cast<int>(record.state) >= 0 && static_cast<int>(record.state) <= 3;
            model.auditTrailState();
        }
        if (model.isWritable()) {
            if (KP2::User* user = model.addActiveUser()) user->SetName("fuzz");
            model.addNewCertificate(QStringLiteral("Preflight"));
            model.touchZones({QStringLiteral("/All/Pages"), QStringLiteral("/All")});
            model.recordEdit(QStringLiteral("fuzz edit"), {QStringLiteral("/All/Metadata")});
            model.stripSessionAt(0);
            model.removeSessionsIncluding(0);
            if (run->flags & 2) model.removeProvenatePDF2((run->flags & 4) != 0);
            finished = model.finishWriting(false);
            run->ok = run->ok && !model.isWritable();
        }
    }
    const std::string after = ReadAll(run->path);
    // A model that did not save leaves the file as it was; a signed save
    // cannot succeed without a key.
    if (!finished) run->ok = run->ok && after == before;
    if (finished) {
        run->ok = run->ok && (run->flags & 2) != 0;
        // What was written reads back: no session is left.
        MXCore::KP2Metadata again(path, false);
        run->ok = run->ok && again.isValid() && again.getPreviousSessions().empty();
    }
    return nullptr;
}

inline bool FuzzKP2Metadata(const uint8_t* data, size_t size) {
    SilenceXmpToolkit();
    static GXmpToolkitScope toolkit;
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    if (size == 0) return true;
    const std::string file = PdfWithMetadata(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const FuzzInputFile input("kp2metadatafuzz", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    if (input.Path().empty()) return true;
    KP2MetadataRun run;
    run.path = input.Path();
    run.flags = data[0];
    return RunOnSmallStack(UseKP2Metadata, &run) && run.ok;
}

}  // namespace vandrelfuzz
