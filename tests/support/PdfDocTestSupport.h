#pragma once

// The fixture of the PDF engine's document tests: the engine started, its
// temporary folder pointed at a private one that must end empty, whatever
// the test did.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/io/GFileSystem.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/objects/GADoc.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

// A hand-written file of n pages, each with its own content stream holding
// content(i) for page i (from 0); the table is left for qpdf to write.
inline std::string RawPagesPdf(int n, const std::function<std::string(int)>& content) {
    std::string kids;
    std::string objects;
    for (int i = 0; i < n; ++i) {
        const int page = 3 + 2 * i;
        kids += std::to_string(page) + " 0 R ";
        const std::string text = content(i);
        objects += std::to_string(page) +
                   " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                   std::to_string(page + 1) + " 0 R >>\nendobj\n";
        objects += std::to_string(page + 1) + " 0 obj\n<< /Length " + std::to_string(text.size()) +
                   " >>\nstream\n" + text + "\nendstream\nendobj\n";
    }
    return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [" +
           kids + "] /Count " + std::to_string(n) + " >>\nendobj\n" + objects +
           "trailer\n<< /Root 1 0 R /Size " + std::to_string(3 + 2 * n) + " >>\n%%EOF\n";
}

class PdfDocTest : public ::testing::Test {
protected:
    explicit PdfDocTest(const char* prefix) : folder("/tmp", prefix) {}

    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        filetest::MakeFolder(folder.Native("tmp"));
        GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path("tmp"));
        ASSERT_TRUE(GOLib::Initialize());
    }
    void TearDown() override {
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        GFileSystem::RemoveSpecialFolder(GFileSystem::kTempFolder);
        EXPECT_TRUE(std::filesystem::is_empty(folder.Native("tmp")));
    }

    // Writes text to the file name in the test's folder; its path.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder.Native(name);
        filetest::WriteFile(path, text);
        return path;
    }

    // The file qpdf writes under name from the raw text with its arguments;
    // empty when qpdf is missing, fails or writes nothing, which fails the
    // test when oracles are required. Exit status 3 is qpdf's "succeeded
    // with warnings" (the raw text has no table for it to trust).
    std::string QpdfFixture(const std::string& name, const std::string& raw, const std::string& qpdfArgs) {
        if (!tooltest::RequireTool("qpdf")) return "";
        filetest::WriteFile(folder.Native("raw.pdf"), raw);
        std::string out;
        const std::string target = folder.Native(name);
        tooltest::RunTool("qpdf " + qpdfArgs + " '" + folder.Native("raw.pdf") + "' '" + target +
                              "' 2>&1; echo \"exit $?\"",
                          out);
        const bool ran = out.size() >= 7 && (out.compare(out.size() - 7, 7, "exit 0\n") == 0 ||
                                             out.compare(out.size() - 7, 7, "exit 3\n") == 0);
        if (ran && filetest::Exists(target) && !filetest::ReadFile(target).empty()) return target;
        if (tooltest::OraclesRequired()) ADD_FAILURE() << "qpdf wrote no " << name << ": " << out;
        return "";
    }

    static GADocNativeImp& Native(const GADoc& doc) { return *static_cast<GADocNativeImp*>(doc.GetDocImp()); }

    filetest::TempFolder folder;
};
