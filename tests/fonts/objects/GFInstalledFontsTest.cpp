#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFInstalledFonts.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "support/FontTestSupport.h"

namespace {

std::string PathOf(const GFFileInfo& file) {
    const GBuffer bytes = file.GetFilePath().GetNativeBytes();
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// The PostScript names fontconfig lists, each once.
std::vector<std::string> ListedNames() {
    std::set<std::string> names;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* all = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    if (FcFontSet* set = FcFontList(config, all, wanted)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) == FcResultMatch)
                names.insert(reinterpret_cast<const char*>(name));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(all);
    FcConfigDestroy(config);
    return {names.begin(), names.end()};
}

// The same file is chosen from the index as from a scan of the default
// folders, which reads every font file; the index also holds the later
// faces of collections.
TEST(GFInstalledFontsTest, ChoosesTheFilesAScanOfTheFoldersChooses) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GFFileManager::RefreshInstalledFonts();
    const std::unique_ptr<GFFileManager> installed = GFFileManager::MakeForInstalledFonts();
    const GFFileManager scanned(GFFileManager::GetDefaultFolders());
    const std::vector<std::string> names = ListedNames();
    ASSERT_GT(names.size(), 10u);
    int32_t compared = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        for (const GName& kind : {GFStreamKind::Font(), GFStreamKind::FontTrueType(), GFStreamKind::FontCFF(),
                                  GFStreamKind::FontType1()}) {
            for (const bool cid : {false, true}) {
                const GRef<GFFileInfo> a = installed->Find(GBuffer(name.c_str()), kind, cid);
                const GRef<GFFileInfo> b = scanned.Find(GBuffer(name.c_str()), kind, cid);
                // A scan enters a collection under its first face only.
                if (a && !b && a->GetCollectionIndex() > 0) continue;
                ASSERT_EQ(bool(a), bool(b)) << kind.GetText().GetCString() << " " << cid;
                if (!a) continue;
                ++compared;
                EXPECT_EQ(PathOf(*a), PathOf(*b));
                EXPECT_EQ(a->GetCollectionIndex(), b->GetCollectionIndex());
                EXPECT_EQ(a->GetType(), b->GetType());
                EXPECT_EQ(a->IsCIDFont(), b->IsCIDFont());
                EXPECT_EQ(a->GetGlyphCount(), b->GetGlyphCount());
                EXPECT_TRUE(installed->Contains(*a));
                EXPECT_FALSE(installed->Contains(*b));
            }
        }
    }
    EXPECT_GT(compared, 10);
    for (const char* cmap : {"Identity-H", "UniJIS-UTF16-H", "90ms-RKSJ-H", "Adobe-Japan1-UCS2"}) {
        SCOPED_TRACE(cmap);
        for (const GName& kind : {GFStreamKind::CMapCID(), GFStreamKind::CMapUnicode()}) {
            const GRef<GFFileInfo> a = installed->Find(GBuffer(cmap), kind, false);
            const GRef<GFFileInfo> b = scanned.Find(GBuffer(cmap), kind, false);
            ASSERT_EQ(bool(a), bool(b));
            if (a) {
                EXPECT_EQ(a->GetType(), b->GetType());
            }
        }
    }
    EXPECT_FALSE(installed->Find(GBuffer("../dejavu/DejaVuSans"), GFStreamKind::Font(), true));
}

// Listing the installed fonts and looking one up opens no font: only the
// file asked for is opened, by whoever opens it.
TEST(GFInstalledFontsTest, ALookupOpensNoFontFile) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GFFileManager::RefreshInstalledFonts();
    const int64_t before = GFParsedStreamFactory::GetOpenCount();
    auto files = GFFileManager::MakeForInstalledFonts();
    const GRef<GFFileInfo> sans = files->Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), false);
    ASSERT_TRUE(sans);
    EXPECT_EQ(PathOf(*sans), fonttest::kDejaVuSans);
    EXPECT_TRUE(files->Find(GBuffer("NimbusSans-Regular"), GFStreamKind::Font(), false));
    EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), before);
    GFParsedStreamManagerFiles manager(std::move(files));
    GFFont font;
    ASSERT_TRUE(manager.FindFont(GBuffer("DejaVuSans"), font, false));
    EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), before + 1);
    GBuffer substitute;
    ASSERT_TRUE(GFFileManager::FindMetricCompatibleFont("Helvetica", false, false, substitute));
    EXPECT_EQ(std::string(substitute.GetCString()), "NimbusSans-Regular");
    EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), before + 1);
}

// A refresh reads the index again: its records before it stay usable but
// are no longer its own.
TEST(GFInstalledFontsTest, RefreshReadsTheIndexAgain) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    auto files = GFFileManager::MakeForInstalledFonts();
    const GRef<GFFileInfo> before = files->Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), false);
    ASSERT_TRUE(before);
    EXPECT_TRUE(files->Contains(*before));
    EXPECT_EQ(files->Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), false), before);
    GFFileManager::RefreshInstalledFonts();
    const GRef<GFFileInfo> after = files->Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), false);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_FALSE(files->Contains(*before));
    EXPECT_TRUE(files->Contains(*after));
    EXPECT_EQ(PathOf(*before), PathOf(*after));
}

// Many managers (one per document) on many threads find fonts and CMaps in
// the one index and open them while another thread refreshes it.
TEST(GFInstalledFontsTest, ConcurrentLookupsWhileTheIndexIsRefreshed) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    constexpr int kThreads = 8;
    constexpr int kRounds = 20;
    std::latch start(kThreads + 1);
    std::atomic<int> failures{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                GFParsedStreamManagerFiles manager(GFFileManager::MakeForInstalledFonts());
                GFFont font;
                const char* name = (t + round) % 2 ? "DejaVuSans" : "NimbusSans-Regular";
                if (!manager.FindFont(GBuffer(name), font, false) || font.GetGlyphCount() == 0) ++failures;
                GFCMapCID cmap;
                if (!manager.FindCMapCID(GBuffer(round % 2 ? "Identity-V" : "UniJIS-UTF16-H"), cmap))
                    ++failures;
                GBuffer substitute;
                if (!GFFileManager::FindMetricCompatibleFont("Times", true, false, substitute)) ++failures;
            }
            ++done;
        });
    }
    threads.emplace_back([&] {
        start.arrive_and_wait();
        while (done.load() < kThreads) GFFileManager::RefreshInstalledFonts();
    });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
