// 1,000 generated image files (JPEG, PNG and TIFF in turn, 64 x 48 pixels,
// each with a small XMP packet) read with their image data and XMP by the
// embedded XMP model, and read and given one property each, beside one
// exiftool run over the same files in the same run. The model loads one
// file at a time, as a job does; exiftool gets the whole folder at once.
//
//   bench/ratios.py --base Ours embeddedxmp.json
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "base/core/GXmpToolkit.h"
#include "core/metadata/EmbeddedXMPMetadata.h"
#include "core/metadata/ImageFixtures.h"

namespace {

namespace fs = std::filesystem;

// The files are split by index modulo 3, which gives 334 JPEG, 333 PNG and 333 TIFF files.
constexpr int kFiles = 1000;

const std::string& Folder() { return benchscratch::Folder("embeddedxmpbench"); }

// The files, each with dc:creator and dc:title set by the model.
const std::vector<QString>& Files() {
    // The list is made once per process and shared by reading and writing. If one file fails, the
    // whole list is returned empty and stays so, since a static is not built again; both
    // benchmarks test for that before they start timing.
    static const std::vector<QString> files = [] {
        std::vector<QString> made;
        const std::string root = Folder() + "/jobs";
        fs::create_directories(root);
        for (int i = 0; i < kFiles; ++i) {
            const std::string base = root + "/job" + std::to_string(i);
            std::string path;
            bool written = false;
            // The index picks the format: file 0 is a JPEG, 1 a PNG, 2 a TIFF and 3 a JPEG again.
            // The 64 x 48 size is the same in all three because the benchmarks check for a width
            // of 64 in each file.
            switch (i % 3) {
                case 0:
                    path = base + ".jpg";
                    written =
                        imagefixtures::writeJPEG(path, 64, 48, 3, imagefixtures::iccProfile("sRGB bench"), 0);
                    break;
                case 1:
                    path = base + ".png";
                    written = imagefixtures::writePNG(path, 64, 48, PNG_COLOR_TYPE_RGB, 8);
                    break;
                default:
                    path = base + ".tif";
                    written = imagefixtures::writeBytes(
                        path, imagefixtures::tiffBytes(imagefixtures::tiffTags(64, 48, 3, 2),
                                                       imagefixtures::tiffStripBytes(64, 48, 3)));
                    break;
            }
            if (!written) return std::vector<QString>();
            const QString name = QString::fromStdString(path);
            // The second argument is true wherever the model goes on to change the file, and false
            // in Read, which only asks for values.
            MXCore::EmbeddedXMPMetadata model(name, true);
            // The order matters: the array is created before its first item is set, and XMP counts
            // array items from 1. The chain stops at the first step that fails, and finishWriting
            // comes last, after both properties are set.
            if (!model.setOrderedArray(QStringLiteral("dc:creator"), nullptr) ||
                !model.setString(QStringLiteral("dc:creator[1]"), nullptr, QStringLiteral("Bench")) ||
                !model.setLocalizedText(QStringLiteral("dc:title"), nullptr, QStringLiteral("Job %1").arg(i),
                                        QString(), QStringLiteral("x-default")) ||
                !model.finishWriting(false))
                return std::vector<QString>();
            made.push_back(name);
        }
        return made;
    }();
    return files;
}

void Read(benchmark::State& state, bool ours) {
    // Stands before the call to Files(), which already uses the model to make the files. Read and
    // Write each hold a scope of their own, so either can be run without the other.
    static GXmpToolkitScope toolkit;
    const std::vector<QString>& files = Files();
    if (files.empty()) {
        state.SkipWithError("the files were not made");
        return;
    }
    for (auto _ : state) {
        bool done = true;
        if (ours) {
            for (const QString& file : files) {
                MXCore::EmbeddedXMPMetadata model(file, false);
                // Once one check fails, the remaining files are still opened but no longer asked
                // for values, and the pass counts as failed. The creator array has a single item,
                // so the joined text is plain "Bench" with no separator.
                done = done &&
                       model.getString(QStringLiteral("exif:PixelXDimension"), nullptr).toInt() == 64 &&
                       model.getConcatArray(QStringLiteral("dc:creator"), QStringLiteral(", ")) ==
                           QLatin1String("Bench");
            }
        } else {
            // The folder is the one Files() fills, so exiftool finds the same files by itself. Its
            // output is not compared with anything; only a negative peak marks a failure.
            done = benchchild::RunTool({"exiftool", "-q", "-q", "-XMP:all", "-ImageWidth", "-ImageHeight",
                                        "-ProfileDescription", Folder() + "/jobs"})
                       .peakKb >= 0;
        }
        if (!done) state.SkipWithError("reading failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}

// The changes go into the same files that Read uses. This does not upset its checks, because only
// dc:source is set here while Read looks at the width and the creator.
void Write(benchmark::State& state, bool ours) {
    static GXmpToolkitScope toolkit;
    const std::vector<QString>& files = Files();
    if (files.empty()) {
        state.SkipWithError("the files were not made");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        // The text changes with every pass, "round 1", then "round 2", so within one run no pass
        // sets the value the pass before it left. The count starts again at 1 on each call.
        const QString value = QStringLiteral("round %1").arg(round);
        bool done = true;
        if (ours) {
            for (const QString& file : files) {
                MXCore::EmbeddedXMPMetadata model(file, true);
                // The width is read first, so a file that does not give 64 is left without the new
                // value. finishWriting is reached only when the property was set.
                done = done &&
                       model.getString(QStringLiteral("exif:PixelXDimension"), nullptr).toInt() == 64 &&
                       model.setString(QStringLiteral("dc:source"), nullptr, value) &&
                       model.finishWriting(false);
            }
        } else {
            // Without -overwrite_original, exiftool would keep a backup copy of each file in the
            // jobs folder.
            done = benchchild::RunTool({"exiftool", "-q", "-q", "-overwrite_original",
                                        "-XMP-dc:Source=" + value.toStdString(), Folder() + "/jobs"})
                       .peakKb >= 0;
        }
        if (!done) state.SkipWithError("writing failed");
    }
    // Three passes over 1,000 files count as 3,000 items, so the reported rate is in files, not
    // passes.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}

}  // namespace

BENCHMARK_CAPTURE(Read, Ours, true)
    ->Name("EmbeddedRead/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, exiftool, false)
    ->Name("EmbeddedRead/exiftool")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Ours, true)
    ->Name("EmbeddedWrite/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, exiftool, false)
    ->Name("EmbeddedWrite/exiftool")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
