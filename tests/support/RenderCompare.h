#pragma once

// Pages rendered by two independent renderers (MuPDF's mutool draw and
// poppler's pdftoppm) at 72 dpi, and the regeneration a host makes of a
// page: parsed into the content model, marked changed and written back.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/core/GException.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace rendertest {

// The raster of page (from 1) of file by renderer ("mutool" or "pdftoppm")
// as binary PNM bytes; empty when the renderer failed. Work files go beside
// file.
inline std::string Render(const std::string& renderer, const std::string& file, int page) {
    const std::string out = file + "." + renderer + "." + std::to_string(page);
    std::string log;
    const std::string n = std::to_string(page);
    if (renderer == "mutool") {
        tooltest::RunTool("mutool draw -q -r 72 -F pnm -o '" + out + ".pnm' '" + file + "' " + n + " 2>&1",
                          log);
        const std::string bytes = filetest::Exists(out + ".pnm") ? filetest::ReadFile(out + ".pnm") : "";
        std::remove((out + ".pnm").c_str());
        return bytes;
    }
    tooltest::RunTool(
        "pdftoppm -q -r 72 -f " + n + " -l " + n + " -singlefile '" + file + "' '" + out + "' 2>&1", log);
    const std::string bytes = filetest::Exists(out + ".ppm") ? filetest::ReadFile(out + ".ppm") : "";
    std::remove((out + ".ppm").c_str());
    return bytes;
}

// Empty when both renderers draw page of original and copy alike, pixel for
// pixel; else what differs. Missing renderers fail under CI (see
// tooltest::RequireTool) and are passed over elsewhere.
inline std::string RenderDifference(const std::string& original, const std::string& copy, int page = 1) {
    std::string why;
    for (const char* renderer : {"mutool", "pdftoppm"}) {
        if (!tooltest::RequireTool(renderer)) continue;
        const std::string a = Render(renderer, original, page);
        const std::string b = Render(renderer, copy, page);
        if (a.empty() || b.empty()) {
            why += std::string(renderer) + " rendered nothing; ";
        } else if (a != b) {
            size_t differ = 0;
            for (size_t i = 0; i < a.size() && i < b.size(); ++i) differ += a[i] != b[i];
            why += std::string(renderer) + ": " + std::to_string(differ) + " bytes differ" +
                   (a.size() != b.size() ? " (sizes differ)" : "") + "; ";
        }
    }
    return why;
}

// Every page of source parsed, marked changed and written back, and the
// document saved whole to target: what a host does to regenerate pages.
// Empty when it went through; else what failed.
inline std::string Regenerate(const std::string& source, const std::string& target) {
    try {
        GODocument doc{filetest::P(source)};
        for (int32_t i = 0; i < doc.GetPageCount(); ++i) {
            GRef<GOPage> page = doc.GetPage(i);
            GOContent* content = page->GetContent();
            if (content == nullptr) return "no content on page " + std::to_string(i + 1);
            content->SetModified();
            page->UpdateContent();
        }
        doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
    } catch (GException& e) {
        return "engine exception " + std::to_string(e.GetCode());
    }
    return "";
}

}  // namespace rendertest
