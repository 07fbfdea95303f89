// Every item of a generated 100,000-item outline of depth 6 (seven children
// an item, filled level by level), each with a title and a destination on
// one of 100 pages: our side walks the outline from the document's root and
// reads each item's title and its destination's page index; beside it
// qpdf --json=2 --json-key=outlines, which lists the same, and our engine
// start and open alone. Each run is a child process of its own. Ratios:
// bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "DocumentBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/engine/GOLib.h"
#include "pdf/interactive/bookmarks/GOBookmark.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GAArray.h"
#include "support/ClassicPdf.h"

namespace {

constexpr int kItems = 100000;
constexpr int kFanOut = 7;
constexpr int kDepth = 6;
constexpr int kOutlinePages = 100;

// Objects: 1 catalog, 2 pages, 3.. the pages, then the root and the items.
std::string OutlinePdf() {
    std::vector<std::string> objects = {"", ""};
    std::string kids;
    for (int i = 0; i < kOutlinePages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        kids += std::to_string(3 + i) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kOutlinePages) + " >>";
    const int root = static_cast<int>(objects.size()) + 1;
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /Outlines " + std::to_string(root) + " 0 R >>";
    // Items level by level; parent[i] and children lists by object number.
    std::vector<int> parent = {0};
    std::vector<int> depth = {0};
    std::vector<std::vector<int>> children(1);
    for (size_t at = 0; at < parent.size() && static_cast<int>(parent.size()) <= kItems; ++at) {
        if (depth[at] == kDepth) break;
        for (int k = 0; k < kFanOut && static_cast<int>(parent.size()) <= kItems; ++k) {
            children[at].push_back(static_cast<int>(parent.size()));
            parent.push_back(static_cast<int>(at));
            depth.push_back(depth[at] + 1);
            children.emplace_back();
        }
    }
    // Open items: every Count is the number of descendants.
    std::vector<int> below(parent.size(), 0);
    for (size_t i = parent.size() - 1; i > 0; --i) below[static_cast<size_t>(parent[i])] += 1 + below[i];
    auto ref = [&](int index) { return std::to_string(root + index) + " 0 R"; };
    for (size_t i = 0; i < parent.size(); ++i) {
        std::string body = "<<";
        if (i == 0) {
            body += " /Type /Outlines";
        } else {
            const std::vector<int>& siblings = children[static_cast<size_t>(parent[i])];
            size_t pos = 0;
            while (siblings[pos] != static_cast<int>(i)) ++pos;
            body += " /Title (Item " + std::to_string(i) + ") /Parent " + ref(parent[i]);
            if (pos > 0) body += " /Prev " + ref(siblings[pos - 1]);
            if (pos + 1 < siblings.size()) body += " /Next " + ref(siblings[pos + 1]);
            body += " /Dest [" + std::to_string(3 + static_cast<int>(i % kOutlinePages)) + " 0 R /Fit]";
        }
        if (!children[i].empty()) {
            body += " /First " + ref(children[i].front()) + " /Last " + ref(children[i].back()) + " /Count " +
                    std::to_string(below[i]);
        }
        objects.push_back(body + " >>");
    }
    return ClassicPdf(objects);
}

const std::string& OutlineFile() {
    static const std::string path =
        pdfbench::Folder().empty() ? std::string() : pdfbench::WriteText("outline.pdf", OutlinePdf());
    return path;
}

pdfbench::Usage Ours(const std::string& path, int items) {
    return pdfbench::RunChild([&] {
        if (!GOLib::Initialize()) return false;
        bool ok = true;
        {
            GODocument doc{GPathName(path.c_str())};
            // The page index of each page object, as a user's listing finds it.
            std::unordered_map<int32_t, int32_t> pageOf;
            for (int32_t i = 0; i < doc.GetPageCount(); ++i)
                pageOf[doc.Pages().GetPageDict(i).GetObjectNumber()] = i;
            int walked = 0;
            int64_t pages = 0;
            GString title;
            GOBookmarkWalk walk(GOBookmark::OutlinesOf(doc, false));
            while (GOBookmark* item = walk.Next()) {
                item->GetTitle(title);
                const GAObject dest = item->GetDest();
                if (dest.IsValid() && dest.GetType() == kGAArrayType) {
                    auto found = pageOf.find(GAArray(dest).Get(0).GetObjectNumber());
                    if (found != pageOf.end()) pages += found->second + 1;
                }
                ++walked;
            }
            ok = walked == items && pages > 0;
        }
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return ok;
    });
}

pdfbench::Usage OpenOnly(const std::string& path, int) {
    return pdfbench::RunOnDocument(
        path, [](GODocument& doc) { return GOBookmark::OutlinesOf(doc, false) != nullptr; });
}

pdfbench::Usage Qpdf(const std::string& path, int) {
    return pdfbench::RunTool({"qpdf", "--json=2", "--json-key=outlines", path});
}

const int registered = pdfbench::RegisterOnFile(
    "Outline", {{"Ours", Ours}, {"OpenOnly", OpenOnly}, {"qpdf", Qpdf}}, OutlineFile, kItems);

}  // namespace
