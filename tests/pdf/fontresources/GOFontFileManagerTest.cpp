/*
 * Tests the shared stack of font file managers: counted starts, pushing, popping and replacing
 * layers, and which fonts a lookup finds after each step. FontFolder supplies folders with one
 * known font each, so a name that is found or missed tells which layers were searched. The fixture
 * starts the font library before the manager and shuts them down in reverse. A start leaves one
 * layer holding the installed fonts, so tests that need an exact set of fonts first empty the
 * stack or replace that layer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCachePSMF.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFParsedStreamManagerStack.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFLib.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

const std::string kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// A folder holding copies of the named DejaVu fonts.
class FontFolder {
public:
    // The folder member is declared further down but exists before this body runs. A font missing
    // on the machine makes copy_file throw, so the test fails here and not later in a lookup.
    explicit FontFolder(const std::vector<std::string>& fonts) {
        for (const std::string& font : fonts) {
            std::filesystem::copy_file(kDejaVuFolder + font, folder.Native(font));
        }
    }
    // Each call makes a separate manager over the same folder and gives it away, because pushing
    // and replacing take ownership.
    std::unique_ptr<GFFileManager> MakeManager() const {
        GArray<GPathName> folders;
        folders.Append(folder.Path());
        return std::make_unique<GFFileManager>(folders);
    }

private:
    filetest::TempFolder folder{"/tmp", "vandrel-fontfolder"};
};

// Only whether the name resolves matters; the font itself is dropped on return.
bool Finds(GFParsedStreamManager& manager, const char* name) {
    GFFont font;
    return manager.FindFont(GBuffer(name), font, false);
}

// Asks for the top anew on each call, so it follows pushes and pops. The shared pointer returned
// here lives until Finds is done, which keeps the manager alive even if another thread pops it
// meanwhile.
bool TopFinds(const char* name) { return Finds(*GOFontFileManager::Get()->GetParsedStreamManager(), name); }

class GOFontFileManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GFLib::Initialize());
        GOFontFileManager::Initialize();
        manager = GOFontFileManager::Get();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        // Gives back the one start made in SetUp. A null instance afterwards shows that the test
        // itself balanced any further starts.
        GOFontFileManager::Release();
        EXPECT_EQ(GOFontFileManager::Get(), nullptr);
        // Whatever was pushed left the font engine's stack.
        EXPECT_EQ(GFParsedStreamManagerStack::GetDepth(), 1);
        GFLib::Terminate();
    }
    // An empty stack, as before any push.
    void PopAll() {
        while (manager->GetDepth() > 0) manager->PopFileManager();
    }

    // Not owned: set in SetUp and valid until the last Release.
    GOFontFileManager* manager = nullptr;
    // One font in each folder, so DejaVuSans and DejaVuSans-Bold each point to exactly one layer.
    FontFolder sans{{"DejaVuSans.ttf"}};
    FontFolder bold{{"DejaVuSans-Bold.ttf"}};
};

// The second start returns the same instance, and one release only takes the count from two back
// to one. The depth stays 1, so a repeated start adds no layer.
TEST_F(GOFontFileManagerTest, StartsAreCounted) {
    GOFontFileManager::Initialize();
    EXPECT_EQ(GOFontFileManager::Get(), manager);
    GOFontFileManager::Release();
    EXPECT_EQ(GOFontFileManager::Get(), manager);
    EXPECT_EQ(manager->GetDepth(), 1);
}

// The start finds installed fonts and the predefined CMaps.
TEST_F(GOFontFileManagerTest, StartFindsInstalledFontsAndPredefinedCMaps) {
    ASSERT_EQ(manager->GetDepth(), 1);
    std::shared_ptr<GFParsedStreamManager> top = manager->GetParsedStreamManager();
    // The manager keeps the font engine's own stack in step: both have the same object on top.
    EXPECT_EQ(top, GFParsedStreamManagerStack::GetTop());
    EXPECT_EQ(top->GetClassName(), GName("GFParsedStreamManagerFiles"));
    // The names include one with spaces, so a lookup is not limited to the hyphenated PostScript
    // form.
    for (const char* installed :
         {"DejaVuSans", "NimbusSans-Regular", "Nimbus Roman Bold", "DejaVuSansMono"}) {
        EXPECT_TRUE(Finds(*top, installed)) << installed;
    }
    GFCMapCID identity;
    EXPECT_TRUE(top->FindCMapCID(GBuffer("Identity-H"), identity));
    GFCMapCID chained;
    EXPECT_TRUE(top->FindCMapCID(GBuffer("90ms-RKSJ-H"), chained));
    // Never a name taken as a path.
    EXPECT_FALSE(Finds(*top, (kDejaVuFolder + "DejaVuSans.ttf").c_str()));
    EXPECT_FALSE(Finds(*top, "../dejavu/DejaVuSans"));
}

// With no layers, each index, even a negative one, leads to the same default objects, and these
// find no fonts.
TEST_F(GOFontFileManagerTest, EmptyStackGivesTheDefaults) {
    PopAll();
    std::shared_ptr<GFParsedStreamManager> fallback = manager->GetParsedStreamManager();
    EXPECT_EQ(fallback->GetClassName(), GName("GFParsedStreamManager"));
    EXPECT_EQ(manager->GetParsedStreamManagerAt(0), fallback);
    EXPECT_EQ(manager->GetParsedStreamManagerAt(-1), fallback);
    EXPECT_EQ(&manager->GetFileManagerAt(0), &manager->GetFileManagerAt(5));
    EXPECT_FALSE(manager->GetFileManagerAt(0).Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), true));
    EXPECT_FALSE(TopFinds("DejaVuSans"));
    // Popping an empty stack does nothing; the depth must not fall below zero.
    manager->PopFileManager();
    EXPECT_EQ(manager->GetDepth(), 0);
}

TEST_F(GOFontFileManagerTest, CombinedPushFindsEitherLayer) {
    PopAll();
    manager->PushFileManager(sans.MakeManager(), false);
    std::shared_ptr<GFParsedStreamManager> below = manager->GetParsedStreamManager();
    EXPECT_EQ(below->GetClassName(), GName("GFParsedStreamManagerFiles"));
    manager->PushFileManager(bold.MakeManager(), false);
    EXPECT_EQ(manager->GetDepth(), 2);

    // A push with false over an existing layer wraps both: the first part searches the new files,
    // the second is the very manager that was on top before.
    auto top = std::dynamic_pointer_cast<GFParsedStreamManagerCombined>(manager->GetParsedStreamManager());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetSecond(), below);
    EXPECT_EQ(manager->GetParsedStreamManagerAt(0), below);
    EXPECT_EQ(manager->GetParsedStreamManagerAt(1), top);
    auto first = std::dynamic_pointer_cast<GFParsedStreamManagerFiles>(top->GetFirst());
    ASSERT_TRUE(first);
    EXPECT_EQ(&first->GetFileManager(), &manager->GetFileManagerAt(1));
    EXPECT_TRUE(TopFinds("DejaVuSans"));
    EXPECT_TRUE(TopFinds("DejaVuSans-Bold"));
    // This font is in neither folder, so finding it would mean the installed fonts were still
    // being searched.
    EXPECT_FALSE(TopFinds("DejaVuSerif"));

    manager->PopFileManager();
    EXPECT_EQ(manager->GetDepth(), 1);
    EXPECT_EQ(manager->GetParsedStreamManager(), below);
    EXPECT_FALSE(TopFinds("DejaVuSans-Bold"));
}

// Passing true keeps the new layer from falling back on those below. They stay in the stack,
// reachable by index, and count again after the pop.
TEST_F(GOFontFileManagerTest, StandalonePushSearchesItsFilesAlone) {
    // Over the installed fonts, which know both.
    manager->PushFileManager(bold.MakeManager(), true);
    EXPECT_EQ(manager->GetDepth(), 2);
    EXPECT_EQ(manager->GetParsedStreamManager()->GetClassName(), GName("GFParsedStreamManagerFiles"));
    EXPECT_TRUE(TopFinds("DejaVuSans-Bold"));
    EXPECT_FALSE(TopFinds("DejaVuSans"));
    EXPECT_TRUE(Finds(*manager->GetParsedStreamManagerAt(0), "DejaVuSans"));
    manager->PopFileManager();
    EXPECT_TRUE(TopFinds("DejaVuSans"));
}

// Replacing a layer must drop the fonts it had cached, or the combined manager above would go on
// giving out programs from the old files.
TEST_F(GOFontFileManagerTest, ReplacedManagerEmptiesItsCache) {
    PopAll();
    manager->PushFileManager(sans.MakeManager(), false);
    manager->PushFileManager(bold.MakeManager(), false);
    auto top = manager->GetParsedStreamManager();
    GFFont before;
    ASSERT_TRUE(top->FindFont(GBuffer("DejaVuSans"), before, false));
    GFFont again;
    ASSERT_TRUE(top->FindFont(GBuffer("DejaVuSans"), again, false));
    // Both lookups give the same opened program, which shows that the second came from the cache.
    EXPECT_TRUE(again == before);
    auto bottom = std::dynamic_pointer_cast<GFParsedStreamManagerFiles>(manager->GetParsedStreamManagerAt(0));
    ASSERT_TRUE(bottom);
    // The reference keeps this entry valid after its file manager is replaced, so it can be looked
    // up in the cache once more.
    GRef<GFFileInfo> entry =
        manager->GetFileManagerAt(0).Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), false);
    ASSERT_TRUE(entry);
    GFParsedStream cached;
    // The entry has to be cached now, or its absence after the replacement would prove nothing.
    ASSERT_TRUE(bottom->GetCache()->Find(*entry, cached));

    // Inside the combined manager: the bottom layer now knows the same font
    // from a new file manager, opened anew.
    FontFolder copy{{"DejaVuSans.ttf"}};
    manager->ReplaceFileManagerAt(copy.MakeManager(), 0);
    EXPECT_FALSE(bottom->GetCache()->Find(*entry, cached));
    GFFont after;
    ASSERT_TRUE(top->FindFont(GBuffer("DejaVuSans"), after, false));
    // The file has the same content but was opened again, so the comparison tells programs apart
    // by their opening and not by their bytes.
    EXPECT_FALSE(after == before);

    // The top combined manager's own files manager is replaced in place.
    manager->ReplaceFileManagerAt(sans.MakeManager(), 1);
    // The combined object is kept and only its files change, so a pointer to it taken earlier sees
    // the new folder.
    EXPECT_EQ(manager->GetParsedStreamManager(), top);
    EXPECT_FALSE(TopFinds("DejaVuSans-Bold"));
    EXPECT_TRUE(TopFinds("DejaVuSans"));

    // Outside the stack, or without a manager: nothing changes.
    GFFileManager* atOne = &manager->GetFileManagerAt(1);
    // The depth is 2 here, so this index is the first one past the top.
    manager->ReplaceFileManagerAt(bold.MakeManager(), manager->GetDepth());
    manager->ReplaceFileManagerAt(nullptr, 1);
    EXPECT_EQ(&manager->GetFileManagerAt(1), atOne);
    EXPECT_FALSE(TopFinds("DejaVuSans-Bold"));
}

TEST_F(GOFontFileManagerTest, ReplaceGivesTheStartAFixtureFolder) {
    manager->ReplaceFileManagerAt(bold.MakeManager(), 0);
    EXPECT_TRUE(TopFinds("DejaVuSans-Bold"));
    EXPECT_FALSE(TopFinds("DejaVuSans"));
}

// Lookups on several threads while another pushes and pops.
TEST_F(GOFontFileManagerTest, ConcurrentLookupsAndPushes) {
    // Leaves DejaVuSans in the bottom layer only. The pushes below are combined ones, so the font
    // can be found at every moment and each reader must count 20 hits out of 20.
    manager->ReplaceFileManagerAt(sans.MakeManager(), 0);
    constexpr int kReaders = 4;
    // Four readers and this thread make five arrivals, so lookups and pushes begin together.
    std::latch start(kReaders + 1);
    std::vector<int> found(kReaders, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i) {
        // The index is copied because the loop variable changes while the threads start. Each
        // thread writes only its own element of a vector that is already full size, so no lock is
        // needed.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int n = 0; n < 20; ++n) found[i] += TopFinds("DejaVuSans") ? 1 : 0;
        });
    }
    start.arrive_and_wait();
    for (int n = 0; n < 20; ++n) {
        manager->PushFileManager(bold.MakeManager(), false);
        manager->PopFileManager();
    }
    // All readers must be finished before their counts are read and before TearDown releases the
    // manager.
    for (std::thread& t : threads) t.join();
    for (int count : found) EXPECT_EQ(count, 20);
    EXPECT_EQ(manager->GetDepth(), 1);
}

}  // namespace
