// Opening a generated 10,000-page file (each page with its own content
// stream and resources) and saving it whole into a new file, beside
// qpdf in out and mutool clean in out on the same file. Each run is a child
// process of its own; its peak resident memory is the counter peak_rss_kb.
// Two forms of the file: a classic table, and object streams with a
// cross-reference stream. Our full save keeps the objects as read (no new
// object streams), as mutool clean does; qpdf keeps the object streams.
// Ratios: bench/ratios.py --base Ours (real time; --counter cpu_ms or
// --counter peak_rss_kb for the children's processor time or peak memory).

#include <benchmark/benchmark.h>

#include <string>

#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADoc.h"

namespace {

// Saves through the document handle, opened as a user opens it.
bool SaveDocument(const std::string& path, const std::string& target) {
    if (!GOLib::Initialize()) return false;
    GADocSaveParams params(0, GPathName(target.c_str()), 0, 0);
    {
        GADoc doc{GPathName(path.c_str())};
        doc.Save(params);
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
    return true;
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] { return SaveDocument(path, pdfbench::InFolder("ours.pdf")); });
}

// The arguments: 0 classic table, 1 object streams; the page count.
const int registered = pdfbench::Register(
    "DocSave", {{"Ours", Ours}, {"qpdf", pdfbench::QpdfCopy}, {"mutool", pdfbench::MutoolClean}});

}  // namespace
