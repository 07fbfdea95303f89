#include <ft2build.h>

#include "fonts/encodings/GFParsedStreamManager.h"
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCachePSMF.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFParsedStreamManagerStack.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

namespace fs = std::filesystem;

GPathName Path(const std::string& native) { return GPathName(native.c_str()); }

// Stands for the Type 1 implementation: a font of kind "FontType1".
class Type1Imp : public GFFontImp {
public:
    using GFFontImp::GFFontImp;
    const GName& GetType() const override { return GFStreamKind::FontType1(); }
    bool IsKindOf(const GName& kind) const override {
        return kind == GFStreamKind::FontType1() || GFFontImp::IsKindOf(kind);
    }
};

GRef<GFParsedStreamImp> MakeType1(std::unique_ptr<GFFreeTypeFace> face) {
    return GRef<GFParsedStreamImp>(new Type1Imp(std::move(face)));
}

// Type 1 faces become Type1Imp for the scope.
class Type1Maker {
public:
    Type1Maker() : saved(GFParsedStreamFactory::GetFontMaker("Type 1")) {
        GFParsedStreamFactory::SetFontMaker("Type 1", MakeType1);
    }
    ~Type1Maker() { GFParsedStreamFactory::SetFontMaker("Type 1", saved); }

private:
    GFParsedStreamFactory::FontMaker saved;
};

GRef<GFFileInfo> Entry(const std::string& path, const GName& type, int32_t collectionIndex = -1,
                       bool cid = false) {
    return GRef<GFFileInfo>(new GFFileInfo(Path(path), collectionIndex, type, cid, 1));
}

FT_Face FaceOf(const GFParsedStream& stream) {
    auto* font = dynamic_cast<GFFontImp*>(stream.GetImplementation());
    return font ? font->GetFace() : nullptr;
}

TEST(GFParsedStreamTest, NormalizesFontNames) {
    const char* cases[][2] = {{"Helvetica_Neue-Light", "helveticaneuelight"},
                              {"Arial,Bold", "arialbold"},
                              {"Times-Bold Italic", "timesbolditalic"},
                              {"", ""}};
    for (const auto& c : cases) {
        GString text(c[0]);
        GFParsedStream::NormalizeFontName(text);
        EXPECT_EQ(text, GString(c[1])) << c[0];
        GBuffer bytes(c[0]);
        GFParsedStream::NormalizeFontName(bytes);
        EXPECT_EQ(bytes, GBuffer(c[1])) << c[0];
    }
}

TEST(GFParsedStreamTest, SourcesAndKinds) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GFParsedStream empty, other;
    EXPECT_TRUE(empty == other);
    EXPECT_TRUE(empty.IsSameSource(other));
    EXPECT_EQ(empty.GetUseCount(), 0);
    EXPECT_THROW(empty.GetType(), GFException);

    GFParsedStream missing(Path("/no/such/font.ttf"));
    EXPECT_EQ(missing.GetType(), GFStreamKind::Unknown());
    EXPECT_EQ(missing.GetFilePath(), Path("/no/such/font.ttf"));
    EXPECT_FALSE(missing.IsSameSource(empty));

    GArray<GPathName> list;
    list.Append(Path(fonttest::kDejaVuSans));
    list.Append(Path("/no/such/metrics.afm"));
    GFParsedStream partly(list);
    EXPECT_EQ(partly.GetType(), GFStreamKind::Unknown());
    EXPECT_EQ(partly.GetFilePaths().GetCount(), 2);

    GFParsedStream a(Path(fonttest::kDejaVuSans)), b(Path(fonttest::kDejaVuSans));
    EXPECT_EQ(a.GetType(), GFStreamKind::FontTrueType());
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.IsSameSource(b));
    GFParsedStream c(a);
    EXPECT_TRUE(c == a);
    EXPECT_EQ(a.GetUseCount(), 2);

    const std::string bytes = fonttest::ReadBytes(fonttest::kDejaVuSans);
    GFParsedStream m1(std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size())));
    GFParsedStream m2(std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(m1.GetType(), GFStreamKind::FontTrueType());
    EXPECT_FALSE(m1.IsSameSource(m2));
    EXPECT_FALSE(m1.IsSameSource(a));
    GFParsedStream junk(std::make_unique<GBuffer>("junk"));
    EXPECT_EQ(junk.GetType(), GFStreamKind::Unknown());
}

class GFParsedStreamManagerFilesTest : public testing::Test {
protected:
    void SetUp() override {
        if (!fonttest::HaveFont(fonttest::kDejaVuSans) ||
            !fonttest::HaveFont(fonttest::kUrwPfb + "NimbusSans-Regular.pfb") ||
            !fonttest::HaveFont(fonttest::kUrwType1 + "NimbusSans-Regular.afm"))
            GTEST_SKIP() << "fonts missing";
        auto files = std::make_unique<GFFileManager>();
        fileManager = files.get();
        manager = std::make_shared<GFParsedStreamManagerFiles>(std::move(files));
    }

    // A Type 1 font with the companions named beside it in a folder of its own.
    GRef<GFFileInfo> Type1With(const std::vector<std::string>& companions) {
        const std::string dir = folder.Native("t" + std::to_string(++folders));
        fs::create_directories(dir);
        fs::copy_file(fonttest::kUrwPfb + "NimbusSans-Regular.pfb", dir + "/NimbusSans.pfb");
        for (const std::string& extension : companions) {
            if (extension == "afm") {
                fs::copy_file(fonttest::kUrwType1 + "NimbusSans-Regular.afm", dir + "/NimbusSans.afm");
            } else {
                fonttest::WriteBytes(dir + "/NimbusSans." + extension, "not metrics");
            }
        }
        return Entry(dir + "/NimbusSans.pfb", GFStreamKind::FontType1());
    }

    filetest::TempFolder folder{"/tmp", "fontmanager"};
    int folders = 0;
    GFFileManager* fileManager = nullptr;
    std::shared_ptr<GFParsedStreamManagerFiles> manager;
};

TEST_F(GFParsedStreamManagerFilesTest, FindsByNameAndKindThroughTheCache) {
    fileManager->Add(GBuffer("DejaVuSans"), Entry(fonttest::kDejaVuSans, GFStreamKind::FontTrueType()));
    GFParsedStream out;
    const int64_t opened = GFParsedStreamFactory::GetOpenCount();
    ASSERT_TRUE(manager->Find(GBuffer("DejaVu-Sans"), GFStreamKind::Font(), out, false));
    EXPECT_EQ(out.GetType(), GFStreamKind::FontTrueType());
    EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), opened + 1);
    GFParsedStream again;
    ASSERT_TRUE(manager->Find(GBuffer("dejavu sans"), GFStreamKind::FontTrueType(), again, false));
    EXPECT_TRUE(again == out);
    EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), opened + 1);

    // A kind finds its sub-kinds only; out stays untouched on a miss.
    GFParsedStream none;
    EXPECT_FALSE(manager->Find(GBuffer("DejaVuSans"), GFStreamKind::FontType1(), none, false));
    EXPECT_TRUE(none.IsEmpty());
    // Names are keys of the index, never paths.
    for (const char* name : {"../DejaVuSans", "../../dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf"}) {
        EXPECT_FALSE(manager->Find(GBuffer(name), GFStreamKind::Font(), none, false)) << name;
    }
    // Another file manager empties the cache: the file is opened again.
    auto replaced = std::make_unique<GFFileManager>();
    replaced->Add(GBuffer("DejaVuSans"), Entry(fonttest::kDejaVuSans, GFStreamKind::FontTrueType()));
    manager->SetFileManager(std::move(replaced));
    GFParsedStream third;
    ASSERT_TRUE(manager->Find(GBuffer("DejaVuSans"), GFStreamKind::Font(), third, false));
    EXPECT_FALSE(third == out);
    EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), opened + 2);
}

// Identity-H and Identity-V need no file: a manager that knows no file
// finds them, as poppler-data's files read.
TEST_F(GFParsedStreamManagerFilesTest, IdentityCMapsNeedNoFile) {
    const std::string folder = "/usr/share/poppler/cMap/";
    if (!fs::exists(folder + "Identity-V")) GTEST_SKIP() << "poppler-data is not installed";
    for (const char* name : {"Identity-H", "Identity-V"}) {
        SCOPED_TRACE(name);
        GFCMapCID held;
        ASSERT_TRUE(manager->FindCMapCID(GBuffer(name), held));
        GFCMapCID file{GPathName((folder + name).c_str())};
        if (std::string(name) == "Identity-V") {
            GFCMapCID parent{GPathName((folder + "Identity-H").c_str())};
            file.SetUseCMap(parent);
        }
        GString heldName, fileName;
        held.GetCMapName(heldName);
        file.GetCMapName(fileName);
        EXPECT_TRUE(heldName == fileName);
        GBuffer registry, ordering;
        held.GetRegistry(registry);
        held.GetOrdering(ordering);
        EXPECT_EQ(std::string(registry.GetCString()) + "-" + ordering.GetCString(), "Adobe-Identity");
        EXPECT_EQ(held.GetSupplement(), file.GetSupplement());
        EXPECT_EQ(held.GetWMode(), file.GetWMode());
        for (const uint32_t value :
             {0x0000u, 0x0041u, 0x00FFu, 0x0100u, 0x6400u, 0xC7FFu, 0xC800u, 0xFFFFu}) {
            const GCharCode code(static_cast<uint16_t>(value));
            int32_t a = -1, b = -1;
            EXPECT_EQ(held.GetCID(code, a), file.GetCID(code, b)) << value;
            EXPECT_EQ(a, b) << value;
        }
        int32_t cid = -1;
        EXPECT_FALSE(held.GetCID(GCharCode(static_cast<uint8_t>(0x41)), cid));
    }
    // Other CMaps are files; another kind is not a CID CMap.
    GFCMapCID other;
    EXPECT_FALSE(manager->FindCMapCID(GBuffer("UniJIS-UTF16-H"), other));
    GFParsedStream font;
    EXPECT_FALSE(manager->Find(GBuffer("Identity-H"), GFStreamKind::Font(), font, true));
}

TEST_F(GFParsedStreamManagerFilesTest, CIDFontsOnlyWhenAccepted) {
    fileManager->Add(GBuffer("Sans"), Entry(fonttest::kDejaVuSans, GFStreamKind::FontTrueType(), -1, true));
    GFParsedStream out;
    EXPECT_FALSE(manager->Find(GBuffer("Sans"), GFStreamKind::Font(), out, false));
    EXPECT_TRUE(manager->Find(GBuffer("Sans"), GFStreamKind::Font(), out, true));
}

// A Type 1 font is opened with its AFM file, else its PFM file, when one lies
// beside it; a companion that spoils the font is dropped.
TEST_F(GFParsedStreamManagerFilesTest, Type1CompanionsAfmBeforePfm) {
    Type1Maker maker;
    struct Case {
        std::vector<std::string> companions;
        int32_t paths;
        bool kerning;
    } cases[] = {
        {{}, 1, false},
        {{"afm"}, 2, true},
        {{"afm", "pfm"}, 2, true},
        {{"pfm"}, 1, false},
    };
    for (const Case& c : cases) {
        GRef<GFFileInfo> entry = Type1With(c.companions);
        fileManager->Add(GBuffer("NimbusSans"), entry);
        GFParsedStream out;
        ASSERT_TRUE(manager->Open(*entry, out));
        EXPECT_EQ(out.GetType(), GFStreamKind::FontType1());
        ASSERT_EQ(out.GetFilePaths().GetCount(), c.paths) << c.companions.size();
        if (c.paths == 2) {
            GPathName afm(entry->GetFilePath());
            afm.SetExtension(GString("afm"));
            EXPECT_EQ(out.GetFilePaths()[1], afm);
        }
        EXPECT_EQ(FT_HAS_KERNING(FaceOf(out)) != 0, c.kerning);
    }
    GFParsedStream foreign;
    EXPECT_FALSE(manager->Open(*Entry(fonttest::kDejaVuSans, GFStreamKind::Font()), foreign));
}

TEST_F(GFParsedStreamManagerFilesTest, CollectionFaces) {
    FONTTEST_REQUIRE_FONT(fonttest::kWqyMicroHei);
    GRef<GFFileInfo> face = Entry(fonttest::kWqyMicroHei, GFStreamKind::FontTrueType(), 1);
    fileManager->Add(GBuffer("WenQuanYiMicroHeiMono"), face);
    GFParsedStream out;
    ASSERT_TRUE(manager->Find(GBuffer("WenQuanYi Micro Hei Mono"), GFStreamKind::Font(), out, false));
    ASSERT_NE(FaceOf(out), nullptr);
    EXPECT_EQ(FaceOf(out)->face_index, 1);
    EXPECT_EQ(out.GetFilePath(), Path(fonttest::kWqyMicroHei));
    // A face of a file that is no collection reaches the caller.
    fileManager->Add(GBuffer("NotACollection"),
                     Entry(fonttest::kDejaVuSans, GFStreamKind::FontTrueType(), 0));
    try {
        manager->Find(GBuffer("NotACollection"), GFStreamKind::Font(), out, false);
        FAIL() << "opened";
    } catch (const GFException& e) {
        EXPECT_EQ(e.GetCode(), 700029);
    }
}

TEST_F(GFParsedStreamManagerFilesTest, CombinedAsksTheFirstManagerFirst) {
    fileManager->Add(GBuffer("Both"), Entry(fonttest::kDejaVuSans, GFStreamKind::FontTrueType()));
    auto secondFiles = std::make_unique<GFFileManager>();
    secondFiles->Add(GBuffer("Both"),
                     Entry(fonttest::kUrwPfb + "NimbusSans-Regular.pfb", GFStreamKind::Font()));
    secondFiles->Add(GBuffer("Second"),
                     Entry(fonttest::kUrwPfb + "NimbusSans-Regular.pfb", GFStreamKind::Font()));
    auto second = std::make_shared<GFParsedStreamManagerFiles>(std::move(secondFiles));
    GFParsedStreamManagerCombined combined(manager, second);
    GFParsedStream out;
    ASSERT_TRUE(combined.Find(GBuffer("Both"), GFStreamKind::Font(), out, false));
    EXPECT_EQ(out.GetFilePath(), Path(fonttest::kDejaVuSans));
    ASSERT_TRUE(combined.Find(GBuffer("Second"), GFStreamKind::Font(), out, false));
    EXPECT_EQ(out.GetFilePath(), Path(fonttest::kUrwPfb + "NimbusSans-Regular.pfb"));
    EXPECT_FALSE(combined.Find(GBuffer("Neither"), GFStreamKind::Font(), out, false));
    EXPECT_EQ(combined.GetClassName(), GName("GFParsedStreamManagerCombined"));
}

// A CMap handle stand-in: a name of the CMap it uses, and that CMap once
// attached.
class ChainImp : public GFParsedStreamImp {
public:
    explicit ChainImp(const char* uses) : usedName(uses) {}
    GBuffer usedName;
    GFParsedStream used;
};

class ChainHandle : public GFParsedStream {
public:
    using GFParsedStream::GFParsedStream;
    ChainImp* Imp() const { return static_cast<ChainImp*>(GetImplementation()); }
    bool GetUsedCMapName(GBuffer& name) const {
        name = Imp()->usedName;
        return name.GetLength() > 0;
    }
    void UseCMap(const ChainHandle& used) { Imp()->used = used; }
};

class ChainManager : public GFParsedStreamManager {
public:
    std::map<std::string, GRef<GFParsedStreamImp>> known;
    bool Find(const GBuffer& name, const GName&, GFParsedStream& out, bool) override {
        auto found = known.find(std::string(name.GetData(), name.GetLength()));
        if (found == known.end()) return false;
        out.SetImplementation(found->second);
        return true;
    }
    void Add(const char* name, const char* uses) {
        known[name] = GRef<GFParsedStreamImp>(new ChainImp(uses));
    }
};

TEST(GFParsedStreamManagerTest, UsedCMapChains) {
    ChainManager manager;
    manager.Add("A", "B");
    manager.Add("B", "C");
    manager.Add("C", "");
    manager.Add("Broken", "Missing");
    manager.Add("Loop", "Pool");
    manager.Add("Pool", "Loop");
    ChainHandle a;
    ASSERT_TRUE(manager.FindChain(GBuffer("A"), GFStreamKind::CMap(), a));
    ChainHandle b(static_cast<ChainHandle&>(a.Imp()->used));
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.Imp(), manager.known["B"].Get());
    EXPECT_EQ(static_cast<ChainImp*>(b.Imp()->used.GetImplementation()), manager.known["C"].Get());

    ChainHandle broken;
    EXPECT_FALSE(manager.FindChain(GBuffer("Broken"), GFStreamKind::CMap(), broken));
    EXPECT_EQ(broken.Imp(), manager.known["Broken"].Get());
    EXPECT_TRUE(broken.Imp()->used.IsEmpty());
    ChainHandle loop;
    EXPECT_FALSE(manager.FindChain(GBuffer("Loop"), GFStreamKind::CMap(), loop));
    ChainHandle none;
    EXPECT_FALSE(manager.FindChain(GBuffer("Nothing"), GFStreamKind::CMap(), none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST(GFParsedStreamManagerTest, TheStackKeepsItsBottom) {
    ASSERT_EQ(GFParsedStreamManagerStack::GetDepth(), 1);
    std::shared_ptr<GFParsedStreamManager> bottom = GFParsedStreamManagerStack::GetTop();
    ASSERT_TRUE(bottom);
    GFParsedStream out;
    EXPECT_FALSE(bottom->Find(GBuffer("Helvetica"), GFStreamKind::Font(), out, true));
    EXPECT_EQ(bottom->GetClassName(), GName("GFParsedStreamManager"));
    EXPECT_FALSE(GFParsedStreamManagerStack::Pop());
    auto files = std::make_shared<GFParsedStreamManagerFiles>(std::make_unique<GFFileManager>(),
                                                              GFParsedStreamManagerStack::GetSharedCache());
    GFParsedStreamManagerStack::Push(files);
    EXPECT_EQ(GFParsedStreamManagerStack::GetTop(), files);
    EXPECT_EQ(files->GetCache(), GFParsedStreamManagerStack::GetSharedCache());
    EXPECT_TRUE(GFParsedStreamManagerStack::Pop());
    EXPECT_EQ(GFParsedStreamManagerStack::GetTop(), bottom);
}

}  // namespace
