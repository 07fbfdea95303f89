// Verifying the history of a 1 GB file with 50 revisions, each with its
// version-1 session record and the stamp patched in after its save, beside
// openssl's MD4 over each of the 50 stamped prefixes (head -c N | openssl
// dgst -md4), what one would run to check the stamps by hand.
//
//   bench/ratios.py --base Ours historyverify.json
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../fuzz/HistoryFuzzEntries.h"
#include "BenchChild.h"
#include "BenchScratch.h"
#include "base/core/GMD4.h"
#include "certification/sessions/GpwHistoryCheckSumVerifier.h"
#include "pdf/engine/GOLib.h"

namespace {

constexpr int kRevisions = 50;
constexpr int64_t kFillerBytes = 20 * 1024 * 1024;

struct History {
    std::string path;
    std::vector<int64_t> lengths;
};

std::string SessionFile() {
    const std::string body =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /ProvenateWF 3 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
        "3 0 obj\n<< /Version 1 /DocState 1 /Comment (bench) >>\nendobj\n";
    return body + "trailer\n<< /Size 4 /Root 1 0 R >>\n%%EOF\n";
}

// Revision k: a filler stream, the session stream, the workflow dictionary,
// the catalog and a cross-reference section. Each session's stamp covers the
// file up to its revision's end without its own stamp text, as the workflow
// patches it in after the save; one running digest gives all of them.
const History& MakeHistory() {
    static const History history = [] {
        History made;
        const std::string path = benchscratch::Folder("historyverifybench") + "/history.pdf";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) return made;
        GMD4 running;
        int64_t size = 0;
        auto emit = [&](const std::string& bytes) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            running.Update(bytes.data(), bytes.size());
            size += static_cast<int64_t>(bytes.size());
        };
        std::string base = "%PDF-1.4\n";
        std::vector<int64_t> offsets(5, 0);
        offsets[1] = static_cast<int64_t>(base.size());
        base += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
        offsets[2] = static_cast<int64_t>(base.size());
        base += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
        char line[64];
        std::string xref = "xref\n0 3\n0000000000 65535 f \n";
        for (int i = 1; i <= 2; ++i) {
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offsets[i]));
            xref += line;
        }
        int64_t prev = static_cast<int64_t>(base.size());
        base += xref + "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(prev) + "\n%%EOF\n";
        emit(base);
        const std::string filler(static_cast<size_t>(kFillerBytes), 'x');
        const std::string session = SessionFile();
        std::string sessions;
        // Object 3 is the workflow dictionary, rewritten by every revision.
        const int workflow = 3;
        int next = 4;
        for (int k = 0; k < kRevisions; ++k) {
            const int fill = next++;
            const int stream = next++;
            sessions += std::to_string(stream) + " 0 R ";
            std::string rev;
            std::vector<std::pair<int, int64_t>> objects;
            objects.push_back({fill, size + static_cast<int64_t>(rev.size())});
            rev += std::to_string(fill) + " 0 obj\n<< /Length " + std::to_string(filler.size()) +
                   " >>\nstream\n" + filler + "\nendstream\nendobj\n";
            objects.push_back({stream, size + static_cast<int64_t>(rev.size())});
            rev += std::to_string(stream) + " 0 obj\n<< /Version 1 /Stamp ";
            const size_t stampAt = rev.size();
            rev += "<" + std::string(32, '0') + "> /Length " + std::to_string(session.size()) +
                   " >>\nstream\n" + session + "\nendstream\nendobj\n";
            objects.push_back({workflow, size + static_cast<int64_t>(rev.size())});
            rev +=
                std::to_string(workflow) + " 0 obj\n<< /Version 1 /Sessions [" + sessions + "] >>\nendobj\n";
            objects.push_back({1, size + static_cast<int64_t>(rev.size())});
            rev += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /VQTR:Orvanta << /ProvenateWF " +
                   std::to_string(workflow) + " 0 R >> >>\nendobj\n";
            const int64_t xrefAt = size + static_cast<int64_t>(rev.size());
            rev += "xref\n";
            for (const auto& [number, offset] : objects) {
                std::snprintf(line, sizeof line, "%d 1\n%010lld 00000 n \n", number,
                              static_cast<long long>(offset));
                rev += line;
            }
            rev += "trailer\n<< /Size " + std::to_string(next) + " /Root 1 0 R /Prev " +
                   std::to_string(prev) + " >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
            prev = xrefAt;
            const int64_t length = size + static_cast<int64_t>(rev.size());
            GMD4 stamp = running;
            stamp.Update(rev.data(), stampAt);
            stamp.Update(rev.data() + stampAt + 34, rev.size() - stampAt - 34);
            uint8_t digest[16];
            stamp.Final(digest);
            GpwHistoryCheckSumGenerator::PutLength(digest, length);
            static const char kHex[] = "0123456789abcdef";
            for (int i = 0; i < 16; ++i) {
                rev[stampAt + 1 + 2 * i] = kHex[digest[i] >> 4];
                rev[stampAt + 2 + 2 * i] = kHex[digest[i] & 15];
            }
            emit(rev);
            made.lengths.push_back(length);
        }
        if (std::fclose(out) != 0) return made;
        made.path = path;
        return made;
    }();
    return history;
}

void Verify(benchmark::State& state, bool ours) {
    static const bool started = GOLib::Initialize();
    const History& history = MakeHistory();
    if (!started || history.path.empty()) {
        state.SkipWithError("the file was not made");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        bool done = true;
        if (ours) {
            GADoc doc(GPathName(history.path.c_str()), GBuffer(""), false);
            {
                auto parts = vandrelfuzz::HistoryElement::ReadParts(doc);
                GpwHistoryCheckSumVerifier verifier(doc, nullptr);
                done = parts.size() == static_cast<size_t>(kRevisions);
                for (size_t i = 0; i < parts.size() && done; ++i)
                    done = verifier.VerifySession(*parts[i], static_cast<int32_t>(i));
            }
            doc.Close();
            bytes += history.lengths.back();
        } else {
            for (int64_t length : history.lengths) {
                done = done &&
                       benchchild::RunTool({"sh", "-c",
                                            "head -c " + std::to_string(length) + " '" + history.path +
                                                "' | openssl dgst -md4 -provider legacy -provider default"})
                               .peakKb >= 0;
                bytes += length;
            }
        }
        if (!done) state.SkipWithError("the history did not verify");
    }
    state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK_CAPTURE(Verify, Ours, true)
    ->Name("HistoryVerify/Ours")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Verify, openssl, false)
    ->Name("HistoryVerify/openssl")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
