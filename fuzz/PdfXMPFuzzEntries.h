#pragma once

// The bodies of the fuzz targets over the XMP of PDF job files, through the
// PDF engine: fuzzed bytes as a PDF file, loaded read-only (every reading
// accessor and the side file) or writable (changes, finishWriting with the
// Info dictionary and a full or incremental save, chosen by the first byte,
// then the saved file read back). Shared with the tests that replay their
// seeds. They answer false when an invariant breaks; the engine must run.

#include <QDir>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "FuzzScratch.h"
#include "QuietXmpToolkit.h"
#include "SmallStack.h"
#include "base/core/GXmpToolkit.h"
#include "core/metadata/EmbeddedXMPMetadata.h"
#include "core/metadata/StaticMetadataManager.h"

namespace vandrelfuzz {

// The model with its road and save mode in view.
class PdfXMPFuzzModel : public MXCore::EmbeddedXMPMetadata {
public:
    PdfXMPFuzzModel(const QString& path, bool writable, int32_t saveMode)
        : MXCore::EmbeddedXMPMetadata(path, writable) {
        mSaveMode = saveMode;
    }
    bool pdfRoad() const { return mPDFMode; }
};

struct PdfXMPRun {
    QString path;
    QString out;
    bool incremental = false;
    bool ok = true;
};

inline void ReadEverything(MXCore::EmbeddedXMPMetadata& model) {
    std::unique_ptr<MXCore::PrefixMap> map(model.createDefaultMap());
    QString error;
    model.getDatasetAsByteArray(error);
    model.getLocalizedText(QStringLiteral("dc:title"), nullptr, QString(), QStringLiteral("x-default"));
    model.getConcatArray(QStringLiteral("dc:creator"), QStringLiteral(", "));
    model.getConcatArray(QStringLiteral("dc:subject"), QStringLiteral("; "));
    model.getDate(QStringLiteral("xmp:ModifyDate"), nullptr);
    model.getString(QStringLiteral("pdf:Producer"), nullptr);
    model.getNumber(QStringLiteral("xmpTPg:NPages"), nullptr);
}

inline void* LoadPdfXMP(void* argument) {
    auto* run = static_cast<PdfXMPRun*>(argument);
    {
        PdfXMPFuzzModel model(run->path, false, 0);
        // A file that exists always gives a dataset, if an empty one.
        run->ok = model.isValid() && !model.isWritable();
        ReadEverything(model);
        run->ok = model.finishWriting(true) && run->ok;
    }
    MXCore::StaticMetadataManager::extractXMPPacket(run->path, run->out, false);
    return nullptr;
}

inline void* WritePdfXMP(void* argument) {
    auto* run = static_cast<PdfXMPRun*>(argument);
    bool pdfSaved = false;
    {
        PdfXMPFuzzModel model(run->path, true, run->incremental ? 2 : 0);
        run->ok = model.isValid();
        ReadEverything(model);
        if (model.isWritable()) {
            model.setLocalizedText(QStringLiteral("dc:title"), nullptr, QStringLiteral("fuzz"), QString(),
                                   QStringLiteral("x-default"));
            model.setOrderedArray(QStringLiteral("dc:creator"), nullptr);
            model.setString(QStringLiteral("dc:creator[2]"), nullptr, QStringLiteral("Doe"));
            model.setUnorderedArray(QStringLiteral("dc:subject"), nullptr);
            model.setString(QStringLiteral("dc:subject[1]"), nullptr, QStringLiteral("one"));
            model.removeProperty(QStringLiteral("xmp:Label"), nullptr);
            const bool road = model.pdfRoad();
            pdfSaved = model.finishWriting(true) && road;
            run->ok = run->ok && !model.isWritable();
            ReadEverything(model);
        }
    }
    if (pdfSaved) {
        // What the engine saved reads back with the change.
        PdfXMPFuzzModel again(run->path, false, 0);
        run->ok = run->ok && again.isValid() &&
                  again.getLocalizedText(QStringLiteral("dc:title"), nullptr, QString(),
                                         QStringLiteral("x-default"))
                          .toString() == QStringLiteral("fuzz");
    }
    return nullptr;
}

inline bool RunPdfXMP(void* (*body)(void*), bool incremental, const uint8_t* data, size_t size) {
    SilenceXmpToolkit();
    static GXmpToolkitScope toolkit;
    std::filesystem::path input;
    std::filesystem::path out;
    if (!WriteScratchInput("input.pdf", data, size, input, out)) return true;
    std::error_code ignored;
    std::filesystem::create_directories(out, ignored);
    PdfXMPRun run;
    run.path = QString::fromStdString(input.string());
    run.out = QString::fromStdString(out.string());
    run.incremental = incremental;
    const bool finished = RunOnSmallStack(body, &run);
    std::filesystem::remove(input, ignored);
    std::filesystem::remove_all(out, ignored);
    return finished && run.ok;
}

inline bool FuzzPdfXMPLoad(const uint8_t* data, size_t size) {
    return RunPdfXMP(LoadPdfXMP, false, data, size);
}

// The first byte's low bit asks for an incremental save; the rest is the
// file.
inline bool FuzzPdfXMPWrite(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    return RunPdfXMP(WritePdfXMP, (data[0] & 1) != 0, data + 1, size - 1);
}

}  // namespace vandrelfuzz
