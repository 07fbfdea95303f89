// Every typed field of 10,000 sessions with 5 certificates each read from one
// packet into the version-2 container, beside exiftool reading the same
// packet file with its structures, and the XML read alone that the
// container's read stands on (libxml2's streaming pass through the bounded
// read, every event taken and dropped).
//
//   bench/ratios.py --base Ours kp2packet.json
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "KP2BenchSupport.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Toolkit.h"
#include "core/xml/BoundedXml.h"

namespace {

constexpr int kSessions = 10000;
constexpr int kCertificates = 5;

const std::string& Packet() {
    static const std::string packet = kp2bench::Packet(kSessions, kCertificates);
    return packet;
}

const std::string& File() {
    static const std::string path = [] {
        const std::string file = benchscratch::Folder("kp2packetbench") + "/packet.xmp";
        std::ofstream(file, std::ios::binary) << Packet();
        return file;
    }();
    return path;
}

// Takes every event and keeps nothing.
class Dropped : public XmlEvents {
public:
    bool StartElement(const char*, const char*, int, const char**) override { return true; }
    bool EndElement() override { return true; }
    bool Text(const char*, int) override { return true; }
    bool Instruction(const char*) override { return true; }
    bool Other() override { return true; }
};

void XmlPass(benchmark::State& state) {
    const std::string& packet = Packet();
    const QByteArray bytes = QByteArray::fromRawData(packet.data(), static_cast<qsizetype>(packet.size()));
    for (auto _ : state) {
        Dropped events;
        if (!BoundedXml::ReadEvents(bytes, events)) state.SkipWithError("reading failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSessions);
}

void Read(benchmark::State& state, bool ours) {
    static KP2::ToolkitScope toolkit;
    const std::string& packet = Packet();
    const std::string& file = File();
    for (auto _ : state) {
        bool done = true;
        if (ours) {
            KP2::Root root;
            root.ReadXMP(packet);
            done = root.GetSessions().size() == size_t(kSessions) &&
                   root.GetCertificates().size() == size_t(kSessions * kCertificates);
        } else {
            done = benchchild::RunTool({"exiftool", "-j", "-struct", file}).peakKb >= 0;
        }
        if (!done) state.SkipWithError("reading failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSessions);
}

}  // namespace

BENCHMARK_CAPTURE(Read, Ours, true)
    ->Name("KP2Read/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, exiftool, false)
    ->Name("KP2Read/exiftool")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(XmlPass)->Name("KP2Read/libxml2")->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
