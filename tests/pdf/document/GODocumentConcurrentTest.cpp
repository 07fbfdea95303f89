// Separate documents on separate threads: each thread opens its own files,
// reads their pages and fonts, parses every page's content and writes it
// back through the content generator, embeds a font and saves a full copy.
// The copies must be those of the same work done on one thread.

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20;
constexpr int kPages = 3;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Text objects' fonts, each once, in the order met; a failed visit is noted.
struct FontGather : GOVDefault {
    using GOVDefault::Visit;
    void Visit(GOText& text) override {
        GOFontResource* font = text.GetFont();
        if (font == nullptr) return;
        for (const GRef<GOFontResource>& known : fonts)
            if (known.Get() == font) return;
        fonts.emplace_back(font);
    }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }
    struct Fail : GExceptionHandler {
        explicit Fail(bool& failed) : failed(failed) {}
        void OnException(GException&) override { failed = true; }
        void OnMemoryException(GMemoryException&) override { failed = true; }
        void OnSimpleException(GSimpleException&) override { failed = true; }
        bool& failed;
    };
    bool failed = false;
    GOProcessingStrategyDefault strategy;
    Fail handler{failed};
    std::vector<GRef<GOFontResource>> fonts;
};

// A file of its own for each index: text in a standard Type 1 font and in
// DejaVuSans as an unembedded TrueType font, and paths, on every page.
std::string SourceFile(int index) {
    PdfBuilder pdf;
    const int helvetica =
        pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int dejavu =
        pdf.Add("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding >>");
    const std::string resources = "/Resources << /Font << /F1 " + std::to_string(helvetica) + " 0 R /F2 " +
                                  std::to_string(dejavu) + " 0 R >> >>";
    for (int p = 0; p < kPages; ++p) {
        std::string content = "q 0.5 g 10 10 " + std::to_string(100 + index) + " 50 re f Q\n";
        content += "BT /F1 12 Tf 72 700 Td (File " + std::to_string(index) + " page " + std::to_string(p) +
                   ") Tj ET\n";
        content += "BT /F2 10 Tf 72 " + std::to_string(600 - 10 * p) + " Td (Sans text " +
                   std::to_string(index * 31 + p) + ") Tj ET\n";
        content += "1 0 0 RG 2 w 50 50 m 300 " + std::to_string(80 + p) + " l S\n";
        const int stream = pdf.AddStream("", content);
        pdf.AddPage(resources + " /Contents " + std::to_string(stream) + " 0 R");
    }
    return pdf.Build("", "1.4",
                     "/ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]");
}

// The bytes of a saved copy with its dates and second identifier, which the
// save takes from the clock, made fixed.
std::string Fixed(std::string bytes) {
    // Blanks from each opening to the next closing byte.
    auto blank = [&](const std::string& open, char close) {
        for (size_t at = bytes.find(open); at != std::string::npos; at = bytes.find(open, at + 1)) {
            const size_t end = bytes.find(close, at);
            if (end == std::string::npos) break;
            for (size_t i = at + open.size(); i < end; ++i) bytes[i] = '0';
        }
    };
    blank("(D:", ')');
    blank("/ID", ']');
    return bytes;
}

class GODocumentConcurrentTest : public PdfDocTest {
protected:
    GODocumentConcurrentTest() : PdfDocTest("vandrel-docthreads") {}

    // The whole work on one file; the fixed bytes of its copy, or what failed.
    std::string Process(const std::string& source, const std::string& target) {
        {
            GODocument doc{filetest::P(source)};
            if (doc.GetPageCount() != kPages) return "pages: " + std::to_string(doc.GetPageCount());
            GRef<GOFontResource> embed;
            for (int32_t i = 0; i < doc.GetPageCount(); ++i) {
                GRef<GOPage> page = doc.GetPage(i);
                GOContent* content = page->GetContent();
                if (content == nullptr || content->GetCount() != 4)
                    return "content of page " + std::to_string(i);
                FontGather gather;
                content->Accept(&gather);
                if (gather.failed || gather.fonts.size() != 2) return "fonts of page " + std::to_string(i);
                for (const GRef<GOFontResource>& font : gather.fonts) {
                    if (font->GetEmbeddingState() != GOFontResource::kNotEmbedded) return "embedded before";
                    GBuffer name;
                    font->GetFontName(name, true);
                    if (name == GBuffer("DejaVuSans")) embed = font;
                }
                content->SetModified();
                page->UpdateContent();
            }
            if (!embed) return "no DejaVuSans";
            if (!embed->EmbedFont()) {
                int32_t reason = 0;
                embed->CanEmbed(reason);
                return "embedding source " + std::to_string(embed->GetFontSource()) + " reason " +
                       std::to_string(reason);
            }
            doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
        }
        return Fixed(filetest::ReadFile(target));
    }
};

TEST_F(GODocumentConcurrentTest, SeparateDocumentsOnEightThreadsSaveAsOnOne) {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "needs " << kDejaVu;
    // Two files a thread, each saved once a round.
    constexpr int kFiles = 2 * kThreads;
    std::vector<std::string> sources;
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i) {
        sources.push_back(Write("in" + std::to_string(i) + ".pdf", SourceFile(i)));
        expected.push_back(Process(sources.back(), folder.Native("one" + std::to_string(i) + ".pdf")));
        ASSERT_GT(expected.back().size(), 1000u) << expected.back();
    }
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("qpdf --check '" + folder.Native("one0.pdf") + "' 2>&1", out) ||
                !tooltest::RequireTool("qpdf"))
        << out;

    // Each thread's results, compared on the main thread after the join.
    std::vector<std::vector<std::string>> results(kThreads);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                for (int f = t; f < kFiles; f += kThreads) {
                    const std::string target =
                        folder.Native("t" + std::to_string(t) + "-" + std::to_string(f) + ".pdf");
                    std::string fixed;
                    try {
                        fixed = Process(sources[size_t(f)], target);
                    } catch (GException& e) {
                        fixed = "engine exception " + std::to_string(e.GetCode());
                    }
                    results[size_t(t)].push_back(fixed == expected[size_t(f)]
                                                     ? ""
                                                     : "file " + std::to_string(f) + " round " +
                                                           std::to_string(round) + ": " +
                                                           fixed.substr(0, 200));
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(results[size_t(t)].size(), size_t(kRounds * 2));
        for (const std::string& result : results[size_t(t)]) EXPECT_EQ(result, "") << "thread " << t;
    }
}

// Every save sends its will-save and did-save messages to every document's
// receivers, also to those of documents still being made on other threads:
// a new document's handle is filled before its receivers hear anything.
TEST_F(GODocumentConcurrentTest, NewDocumentsOnEightThreadsBesideSavesOnOthers) {
    constexpr int kSavers = 2;
    constexpr int kSaves = 15;
    constexpr int kMinimumNew = 20;
    std::vector<std::string> sources;
    for (int i = 0; i < kSavers; ++i)
        sources.push_back(Write("keep" + std::to_string(i) + ".pdf", SourceFile(i)));
    std::atomic<int> saversLeft{kSavers};
    std::vector<std::string> failures(kThreads + kSavers);
    std::barrier start(kThreads + kSavers);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Made and dropped for as long as saves run, and a few at least.
            for (int made = 0; made < kMinimumNew || saversLeft.load() > 0; ++made) {
                try {
                    GODocument doc(0);
                    doc.InsertNewPage(0, GRect(0, 0, 100, 100));
                    if (doc.GetPageCount() != 1) failures[size_t(t)] = "pages of a new document";
                } catch (GException& e) {
                    failures[size_t(t)] = "engine exception " + std::to_string(e.GetCode());
                }
            }
        });
    }
    for (int s = 0; s < kSavers; ++s) {
        threads.emplace_back([&, s] {
            start.arrive_and_wait();
            try {
                GODocument doc{filetest::P(sources[size_t(s)])};
                for (int i = 0; i < kSaves; ++i) {
                    GADocSaveParams params(0, filetest::P(sources[size_t(s)]), 0, 0);
                    // In place, alternately incremental and whole.
                    params.SetIncremental(i % 2 == 0);
                    doc.Save(params);
                }
                if (doc.GetPageCount() != kPages) failures[size_t(kThreads + s)] = "pages after the saves";
            } catch (GException& e) {
                failures[size_t(kThreads + s)] = "engine exception " + std::to_string(e.GetCode());
            }
            saversLeft.fetch_sub(1);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < failures.size(); ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
