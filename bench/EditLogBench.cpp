// An edit log of 100,000 records written into a document, saved, and read
// back from the saved file, beside qpdf reading the same dictionaries as
// JSON.
//
//   bench/ratios.py --base Ours editlog.json
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwEditLog.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

namespace {

// Both the items count and the check after reading back use this number, so a new value needs no
// other edit here.
constexpr int kRecords = 100000;

const std::string& Folder() { return benchscratch::Folder("editlogbench"); }

// The table offsets are counted by hand: the header takes 9 bytes, so object 1 starts at 9, object
// 2 at 58 and the table at 110. Any change to the text before them must be carried into these
// numbers.
const char kBase[] =
    "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] /Count "
    "0 "
    ">>\nendobj\nxref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000058 00000 n \ntrailer\n<< /Size "
    "3 "
    "/Root 1 0 R >>\nstartxref\n110\n%%EOF\n";

// Built once, on the first call, which also starts the engine before any document is opened. The
// application is registered first because every record is added under the number that returns.
const GpwEditLog& Log() {
    static const GpwEditLog log = [] {
        GOLib::Initialize();
        GpwApplicationInfo identity;
        identity.longName = GString("Bench");
        identity.version = GString("1");
        const int32_t app = GpwApplicationRegistry::Register(identity);
        GpwEditLog made;
        for (int i = 0; i < kRecords; ++i) {
            GpwEditLogRecord record({{GString("enUS"), GString("Page content has been modified")}});
            // The first value cycles from 0 to 49: record 123 gets 23, and 2,000 records share
            // each value.
            record.AddRegion({i % 50, {{0, 0, 612, 792}}});
            made.AddRecord(app, record);
        }
        return made;
    }();
    return log;
}

// Each call writes the same two paths again, so the returned file holds the latest save.
std::string WriteAndSave(const GpwEditLog& log) {
    const std::string base = Folder() + "/base.pdf";
    const std::string saved = Folder() + "/log.pdf";
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the document opens them.
    std::ofstream(base, std::ios::binary) << kBase;
    GADoc doc(GPathName(base.c_str()), GBuffer(""), true);
    GAObject editLog, applications;
    log.Write(doc, editLog, applications);
    GADict root = doc.GetRoot();
    // RoundTrip looks the log up under these same two root keys.
    root.Put(GName("EditLog"), editLog);
    root.Put(GName("Applications"), applications);
    doc.Save(GADocSaveParams(0, GPathName(saved.c_str()), 0, 0));
    doc.Close();
    return saved;
}

void RoundTrip(benchmark::State& state, bool ours) {
    const GpwEditLog& log = Log();
    // Made before the timed loop for either contender, so qpdf has a file even when it is run
    // alone.
    static const std::string saved = WriteAndSave(log);
    for (auto _ : state) {
        bool done = true;
        if (ours) {
            const std::string path = WriteAndSave(log);
            GADoc doc(GPathName(path.c_str()), GBuffer(""), false);
            GpwEditLog back;
            back.Read(doc.GetRoot().Get(GName("EditLog")), doc.GetRoot().Get(GName("Applications")));
            // Only the number of records is compared, not their contents.
            done = back.GetRecordCount() == kRecords;
            doc.Close();
        } else {
            // A negative peak stands for a failed run.
            done = benchchild::RunTool({"qpdf", "--json=2", "--json-key=qpdf", saved}).peakKb >= 0;
        }
        if (!done) state.SkipWithError("the round trip failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

}  // namespace

BENCHMARK_CAPTURE(RoundTrip, Ours, true)
    ->Name("EditLog/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RoundTrip, qpdf, false)
    ->Name("EditLog/qpdf")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
