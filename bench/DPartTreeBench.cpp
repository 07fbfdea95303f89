// The document-part tree of a generated PDF/VT-like file of 100,000 records
// (a root over records in DParts blocks of 8192, the first 100 records with
// a page each, every record with managed metadata): our side opens the
// document, reads the tree and walks every node reading its name, page
// count and managed metadata; beside it qpdf --json=2 --json-key=qpdf, which
// reads and lists the same objects, and our engine start and open alone.
// Each run is a child process of its own. Ratios: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DocumentBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/engine/GOLib.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/native/GADocNativeFactory.h"
#include "support/ClassicPdf.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kPages = 100;
constexpr int kBlock = 8192;

// Objects: 1 catalog, 2 pages, 3.. the pages, then DPartRoot, the root node
// and the records.
std::string DPartPdf() {
    std::vector<std::string> objects = {"", ""};
    const int dpartRoot = 3 + kPages;
    const int rootNode = dpartRoot + 1;
    const int firstRecord = rootNode + 1;
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    std::string kids;
    for (int i = 0; i < kPages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /DPart " +
                          ref(firstRecord + i) + " >>");
        kids += ref(3 + i) + " ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /DPartRoot " + ref(dpartRoot) + " >>";
    objects.push_back("<< /Type /DPartRoot /DPartRootNode " + ref(rootNode) +
                      " /NodeNameList [/Job /Record] /RecordLevel 1 >>");
    std::string parts = "[";
    for (int i = 0; i < kRecords; ++i) {
        if (i % kBlock == 0) parts += i == 0 ? "[" : "] [";
        parts += ref(firstRecord + i) + " ";
    }
    parts += "]]";
    objects.push_back("<< /Type /DPart /Parent " + ref(dpartRoot) + " /DParts " + parts + " >>");
    for (int i = 0; i < kRecords; ++i) {
        std::string body = "<< /Type /DPart /Parent " + ref(rootNode);
        if (i < kPages) body += " /Start " + ref(3 + i);
        body += " /DPM << /GTS_Managed << /Id " + std::to_string(i) + " >> >> >>";
        objects.push_back(body);
    }
    return ClassicPdf(objects, "1.6");
}

const std::string& DPartFile() {
    static const std::string path =
        pdfbench::Folder().empty() ? std::string() : pdfbench::WriteText("dparts.pdf", DPartPdf());
    return path;
}

pdfbench::Usage Ours(const std::string& path, int records) {
    return pdfbench::RunChild([&] {
        if (!GOLib::Initialize()) return false;
        bool ok = true;
        {
            GODocument doc{GPathName(path.c_str())};
            const GRef<GODPartTree> tree = doc.Catalog().GetDPartTree();
            int nodes = 0;
            int pages = 0;
            int managed = 0;
            if (tree) {
                for (GODPartNode::Iterator it(tree->GetRootNode()); it != GODPartNode::Iterator(); ++it) {
                    (void)it.Get()->GetName();
                    pages += it.Get()->GetPageCount();
                    if (it.Get()->GetManagedMetadata().IsValid()) ++managed;
                    ++nodes;
                }
            }
            ok = nodes == records + 1 && pages == kPages && managed == records;
        }
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return ok;
    });
}

pdfbench::Usage OpenOnly(const std::string& path, int) {
    return pdfbench::RunOnDocument(path, [](GODocument& doc) { return doc.GetPageCount() == kPages; });
}

pdfbench::Usage Qpdf(const std::string& path, int) {
    return pdfbench::RunTool({"qpdf", "--json=2", "--json-key=qpdf", path});
}

const int registered = pdfbench::RegisterOnFile(
    "DPartTree", {{"Ours", Ours}, {"OpenOnly", OpenOnly}, {"qpdf", Qpdf}}, DPartFile, kRecords);

}  // namespace
