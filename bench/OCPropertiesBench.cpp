// A generated document with 5,000 optional-content groups and 20,000
// membership dictionaries (policies over three groups, every fourth a
// visibility expression), D turning every third group off and ordering them
// all: our side binds the properties, reads the default states and
// evaluates every membership dictionary; beside it qpdf --json=2
// --json-key=qpdf, which reads the same objects, and our engine start and
// open alone. Each run is a child process of its own. Ratios:
// bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DocumentBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/engine/GOLib.h"
#include "pdf/interactive/GOOCConfigDict.h"
#include "pdf/interactive/GOOCMemberDict.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/native/GADocNativeFactory.h"
#include "support/ClassicPdf.h"

namespace {

constexpr int kGroups = 5000;
constexpr int kMembers = 20000;
// Objects: 1 catalog, 2 pages, 3 the page, then the groups, then the
// membership dictionaries.
constexpr int kFirstGroup = 4;
constexpr int kFirstMember = kFirstGroup + kGroups;

std::string OCPdf() {
    std::vector<std::string> objects = {"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
    auto ref = [](int number) { return std::to_string(number) + " 0 R"; };
    std::string ocgs, off, order;
    for (int i = 0; i < kGroups; ++i) {
        objects.push_back("<< /Type /OCG /Name (Layer " + std::to_string(i) + ") >>");
        ocgs += ref(kFirstGroup + i) + " ";
        if (i % 3 == 0) off += ref(kFirstGroup + i) + " ";
        order += ref(kFirstGroup + i) + " ";
    }
    const char* policies[] = {"AllOn", "AnyOn", "AnyOff", "AllOff"};
    for (int i = 0; i < kMembers; ++i) {
        const std::string a = ref(kFirstGroup + i % kGroups);
        const std::string b = ref(kFirstGroup + (i * 7 + 1) % kGroups);
        const std::string c = ref(kFirstGroup + (i * 13 + 2) % kGroups);
        if (i % 4 == 3)
            objects.push_back("<< /Type /OCMD /VE [/Or [/And " + a + " " + b + "] [/Not " + c + "]] >>");
        else
            objects.push_back("<< /Type /OCMD /OCGs [" + a + " " + b + " " + c + "] /P /" + policies[i % 4] +
                              " >>");
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [" + ocgs +
                 "] /D << /Name (Default) /OFF [" + off + "] /Order [(Layers) " + order + "] >> >> >>";
    return ClassicPdf(objects);
}

const std::string& OCFile() {
    static const std::string path =
        pdfbench::Folder().empty() ? std::string() : pdfbench::WriteText("ocproperties.pdf", OCPdf());
    return path;
}

pdfbench::Usage Ours(const std::string& path, int members) {
    return pdfbench::RunChild([&] {
        if (!GOLib::Initialize()) return false;
        bool ok = true;
        {
            GODocument doc{GPathName(path.c_str())};
            GOOCProperties* properties = doc.Catalog().GetOCProperties(false);
            GOOCGroupStates states;
            properties->GetDefaultGroupStates(states);
            int visible = 0;
            for (int i = 0; i < members; ++i) {
                GOOCGroupBase* member = properties->GetGroupBase(doc.GetGADoc().GetObject(kFirstMember + i));
                if (member != nullptr && member->IsVisible(states)) ++visible;
            }
            ok = properties->GetGroupCount() == kGroups && states.GetCount() == kGroups && visible > 0 &&
                 visible < members;
        }
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return ok;
    });
}

pdfbench::Usage OpenOnly(const std::string& path, int) {
    return pdfbench::RunOnDocument(path, [](GODocument& doc) { return doc.GetPageCount() == 1; });
}

pdfbench::Usage Qpdf(const std::string& path, int) {
    return pdfbench::RunTool({"qpdf", "--json=2", "--json-key=qpdf", path});
}

const int registered = pdfbench::RegisterOnFile(
    "OCProperties", {{"Ours", Ours}, {"OpenOnly", OpenOnly}, {"qpdf", Qpdf}}, OCFile, kMembers);

}  // namespace
