// The version-2 data of a PDF with 1,000 sessions and 5,000 certificates
// read from its XMP, and read and written back into a saved copy, beside
// exiftool reading the file's XMP and copying the same packet into a file;
// and the document's XMP object read alone (the toolkit's parse of the
// packet), which both of ours stand on.
//
//   bench/ratios.py --base Ours kp2document.json
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "KP2BenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADoc.h"

namespace {

constexpr int kSessions = 1000;
constexpr int kCertificates = 5;

const std::string& Folder() { return benchscratch::Folder("kp2documentbench"); }

const char kBase[] =
    "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] /Count "
    "0 "
    ">>\nendobj\nxref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000058 00000 n \ntrailer\n<< /Size "
    "3 "
    "/Root 1 0 R >>\nstartxref\n110\n%%EOF\n";

struct Files {
    std::string base;
    std::string source;
    bool made = false;
};

const Files& Made() {
    static const Files files = [] {
        Files out;
        out.base = Folder() + "/base.pdf";
        out.source = Folder() + "/certified.pdf";
        std::ofstream(out.base, std::ios::binary) << kBase;
        try {
            GADoc doc(GPathName(out.base.c_str()), GBuffer(""), true);
            const std::string packet = kp2bench::Packet(kSessions, kCertificates);
            GOXMPMetadata metadata;
            metadata.SetPacket(GBuffer(packet.data(), static_cast<int>(packet.size())));
            metadata.WriteToDocument(doc);
            doc.Save(GADocSaveParams(0, GPathName(out.source.c_str()), 0, 0));
            doc.Close();
            out.made = true;
        } catch (...) {
        }
        return out;
    }();
    return files;
}

struct Engine {
    Engine() {
        GOLib::Initialize();
        KP2::Toolkit::Initialize();
    }
};

void Read(benchmark::State& state, bool ours) {
    static Engine engine;
    const Files& files = Made();
    if (!files.made) {
        state.SkipWithError("the file was not made");
        return;
    }
    for (auto _ : state) {
        bool done = true;
        if (ours) {
            GADoc doc(GPathName(files.source.c_str()), GBuffer(""), false);
            GOXMPMetadata metadata;
            done = metadata.ReadFromDocument(doc);
            KP2::Root root(std::make_unique<GpwPrivateDataReaderWriter>(doc));
            root.ReadXMP(metadata.GetMeta());
            done = done && root.GetCertificates().size() == size_t(kSessions * kCertificates);
            doc.Close();
        } else {
            done = benchchild::RunTool({"exiftool", "-XMP:all", "-j", files.source}).peakKb >= 0;
        }
        if (!done) state.SkipWithError("reading failed");
    }
}

void ReadMetadata(benchmark::State& state) {
    static Engine engine;
    const Files& files = Made();
    if (!files.made) {
        state.SkipWithError("the file was not made");
        return;
    }
    for (auto _ : state) {
        GADoc doc(GPathName(files.source.c_str()), GBuffer(""), false);
        GOXMPMetadata metadata;
        if (!metadata.ReadFromDocument(doc)) state.SkipWithError("reading failed");
        doc.Close();
    }
}

void Write(benchmark::State& state, bool ours) {
    static Engine engine;
    const Files& files = Made();
    if (!files.made) {
        state.SkipWithError("the file was not made");
        return;
    }
    const std::string target = Folder() + "/out.pdf";
    for (auto _ : state) {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        bool done = true;
        if (ours) {
            GADoc doc(GPathName(files.source.c_str()), GBuffer(""), true);
            GOXMPMetadata metadata;
            done = metadata.ReadFromDocument(doc);
            KP2::Root root(std::make_unique<GpwPrivateDataReaderWriter>(doc));
            root.ReadXMP(metadata.GetMeta());
            root.WriteXMP(metadata.GetMeta());
            metadata.WriteToDocument(doc);
            doc.Save(GADocSaveParams(0, GPathName(target.c_str()), 0, 0));
            doc.Close();
        } else {
            done = benchchild::RunTool({"exiftool", "-q", "-tagsfromfile", files.source, "-XMP:all", "-o",
                                        target, files.base})
                       .peakKb >= 0;
        }
        if (!done) state.SkipWithError("writing failed");
    }
}

}  // namespace

BENCHMARK_CAPTURE(Read, Ours, true)
    ->Name("KP2DocRead/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, exiftool, false)
    ->Name("KP2DocRead/exiftool")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMetadata)
    ->Name("KP2DocRead/metadata")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Ours, true)
    ->Name("KP2DocWrite/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, exiftool, false)
    ->Name("KP2DocWrite/exiftool")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
