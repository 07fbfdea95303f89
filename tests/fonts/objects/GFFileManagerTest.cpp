#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFileManager.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

const char* const kCIDCMap =
    "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CMapName /Test-H def\n1 begincodespacerange\n<00> <ff>\nendcodespacerange\n"
    "1 begincidrange\n<20> <7e> 1\nendcidrange\nendcmap\n";
const char* const kUnicodeCMap =
    "%!PS-Adobe-3.0 Resource-CMap\nbegincmap\n/CMapName /Test-UCS2 def\n1 begincodespacerange\n<00> <ff>\n"
    "endcodespacerange\n1 beginbfchar\n<41> <0041>\nendbfchar\nendcmap\n";

GArray<GPathName> Folders(const filetest::TempFolder& folder) {
    GArray<GPathName> folders;
    folders.Append(folder.Path());
    return folders;
}

class GFFileManagerFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        filetest::MakeFolder(folder.Native("fonts"));
        filetest::MakeFolder(folder.Native("cmaps"));
        std::filesystem::copy_file(fonttest::kDejaVuSans, folder.Native("fonts/Sans.ttf"));
        filetest::WriteFile(folder.Native("cmaps/Test-H"), kCIDCMap);
        filetest::WriteFile(folder.Native("cmaps/Test-UCS2"), kUnicodeCMap);
        filetest::WriteFile(folder.Native("fonts/Notes.txt"), "no font");
        filetest::WriteFile(folder.Native("fonts/Broken.ttf"), "not really a font");
    }
    filetest::TempFolder folder{"/tmp", "vandrel-fontfiles"};
};

TEST_F(GFFileManagerFolderTest, FolderFilesAreFoundByNameAndKind) {
    GFFileManager files(Folders(folder));
    struct Case {
        const char* name;
        const GName& kind;
        bool found;
    };
    const Case cases[] = {
        // A font under its PostScript name, normalised, of its kind and the
        // kinds above it only.
        {"DejaVuSans", GFStreamKind::FontTrueType(), true},
        {"dejavu sans", GFStreamKind::Font(), true},
        {"DejaVuSans", GFStreamKind::Unknown(), true},
        {"DejaVuSans", GFStreamKind::FontType1(), false},
        {"DejaVuSans", GFStreamKind::CMap(), false},
        // Never under its file name, nor its path.
        {"Sans", GFStreamKind::Font(), false},
        {"Sans.ttf", GFStreamKind::Font(), false},
        {"fonts/Sans.ttf", GFStreamKind::Font(), false},
        // A CMap under its file name, of the kind of its mappings.
        {"Test-H", GFStreamKind::CMapCID(), true},
        {"Test-H", GFStreamKind::CMap(), true},
        {"Test-H", GFStreamKind::CMapUnicode(), false},
        {"Test-UCS2", GFStreamKind::CMapUnicode(), true},
        {"Test-UCS2", GFStreamKind::CMapCID(), false},
        {"Broken", GFStreamKind::Unknown(), false},
        {"Notes", GFStreamKind::Unknown(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GFFileInfo> found = files.Find(GBuffer(c.name), c.kind, true);
        EXPECT_EQ(bool(found), c.found);
        if (found) {
            EXPECT_TRUE(files.Contains(*found));
        }
    }
    GRef<GFFileInfo> sans = files.Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), false);
    ASSERT_TRUE(sans);
    EXPECT_TRUE(sans->GetFilePath().IsEqual(folder.Path("fonts/Sans.ttf")));
    EXPECT_EQ(sans->GetType(), GFStreamKind::FontTrueType());
    EXPECT_EQ(sans->GetCollectionIndex(), -1);
    EXPECT_FALSE(sans->IsCIDFont());
    EXPECT_GT(sans->GetGlyphCount(), 1000);
}

TEST_F(GFFileManagerFolderTest, NewFoldersAreReadOnTheNextFind) {
    GFFileManager files(Folders(folder));
    GRef<GFFileInfo> added(
        new GFFileInfo(folder.Path("fonts/Sans.ttf"), -1, GFStreamKind::FontTrueType(), false, 1));
    files.Add(GBuffer("Added Name"), added);
    GRef<GFFileInfo> sans = files.Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), false);
    ASSERT_TRUE(sans);

    filetest::TempFolder empty("/tmp", "vandrel-fontfiles");
    files.SetFolders(Folders(empty));
    EXPECT_FALSE(files.Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), false));
    EXPECT_FALSE(files.Contains(*sans));
    // What was added stays.
    EXPECT_EQ(files.Find(GBuffer("AddedName"), GFStreamKind::Font(), false), added);
    EXPECT_TRUE(files.Contains(*added));
}

TEST(GFFileManagerTest, DefaultFoldersHoldThePredefinedCMaps) {
    GArray<GPathName> folders = GFFileManager::GetDefaultFolders();
    bool cmaps = false;
    for (const GPathName& path : folders) cmaps = cmaps || path.IsEqual(GPathName("/usr/share/poppler/cMap"));
    EXPECT_TRUE(cmaps);
    EXPECT_GT(folders.GetCount(), 1);
}

}  // namespace
