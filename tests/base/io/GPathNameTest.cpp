#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GExceptionContextPathName.h"
#include "base/io/GPathName.h"
#include "support/ExceptionTestSupport.h"

namespace {

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

// The bytes a system call would get.
std::string NativeOf(const GPathName& p) {
    GBuffer bytes = p.GetNativeBytes();
    return std::string(bytes.GetData(), bytes.GetLength());
}

std::string TextOf(const GPathName& p) { return UTF8Of(p.GetPathString()); }

GString U(const std::string& utf8) { return GString::FromUTF8(utf8.data(), static_cast<int>(utf8.size())); }

GPathName P(const std::string& utf8) { return GPathName(U(utf8)); }

// A path from bytes exactly as the system could hand them over.
GPathName Raw(const std::string& bytes) {
    GPathName p;
    p.SetNativeBytes(GBuffer(bytes.data(), static_cast<int>(bytes.size())));
    return p;
}

using testsupport::CodeOf;

TEST(GPathNameTest, SetPathNormalises) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a/./b/../c/", "/a/c"},
        {"a/..", ""},
        {"./a", "a"},
        {"/../a", "/../a"},
        {"../b", "../b"},
        {"a//b", "a//b"},
        {"//", "/"},
        // Every trailing separator goes at once.
        {"a//", "a"},
        {"a///", "a"},
        {"///", "/"},
        {"/a/b//./", "/a/b"},
        {"a//.//", "a"},
        {"/", "/"},
        {"a/", "a"},
        {".", ""},
        {"/..", "/.."},
        {"a/b/../../..", ".."},
        {"/a/b/../../c", "/c"},
        {"", ""},
        {"../../x/./y", "../../x/y"},
        // An absolute path whose names cancel out stays at the root.
        {"/a/..", "/"},
        {"/.", "/"},
        {"/a/b/../..", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(GPathName(c.in)), c.out) << c.in;
        EXPECT_EQ(TextOf(P(c.in)), c.out) << c.in;
        EXPECT_EQ(UTF8Of(GPathName::kEmpty.NormalizeString(GString(c.in))), c.out) << c.in;
        // A normal text stays put.
        EXPECT_EQ(TextOf(GPathName(c.out)), c.out) << c.in;
    }
    // A normal text is stored as it was given, encoding included.
    GString ascii("/a/b");
    EXPECT_EQ(GPathName(ascii).GetPathString().GetEncodingRef(), GEncoding::GetASCII());
    // Raw storage does not normalise.
    GPathName raw;
    raw.SetPathStringRaw(GString("/a/./b/"));
    EXPECT_EQ(TextOf(raw), "/a/./b/");
}

TEST(GPathNameTest, NamesKeepTheirBytes) {
    // Linux tells composed and decomposed names apart, so neither form may be
    // turned into the other on the way to the system.
    const std::string composed = "caf\xC3\xA9";
    const std::string decomposed = "cafe\xCC\x81";
    for (const std::string& name : {composed, decomposed}) {
        EXPECT_EQ(NativeOf(P("/x/" + name)), "/x/" + name);
        EXPECT_EQ(NativeOf(P("/x/./" + name + "/")), "/x/" + name);
        EXPECT_EQ(NativeOf(GPathName(("/x/" + name).c_str())), "/x/" + name);
        EXPECT_EQ(UTF8Of(P("/x/" + name + ".pdf").GetNameWithoutExtension()), name);
        GPathName edited = P("/x/a.txt");
        edited.SetName(U(name));
        EXPECT_EQ(NativeOf(edited), "/x/" + name);
    }
    EXPECT_FALSE(P("/x/" + composed).IsEqual(P("/x/" + decomposed)));

    // Bytes that are not UTF-8 survive every edit.
    const std::string odd = "/tmp/\xFF\xFE/n\x80.dat";
    GPathName p = Raw(odd);
    EXPECT_EQ(NativeOf(p), odd);
    EXPECT_EQ(NativeOf(p.GetParent()), "/tmp/\xFF\xFE");
    GString name = p.GetName();
    EXPECT_EQ(std::string(name.GetBuffer().GetData(), name.GetBuffer().GetLength()), "n\x80.dat");
    p.SetExtension(GString("pdf"));
    EXPECT_EQ(NativeOf(p), "/tmp/\xFF\xFE/n\x80.pdf");
    EXPECT_TRUE(Raw("/A/\xFF").IsEqual(Raw("/a/\xFF")));
    EXPECT_EQ(Raw("/A/\xFF").Hash(), Raw("/a/\xFF").Hash());
    EXPECT_TRUE(Raw("/a/\xFF/b").IsInside(Raw("/A/\xFF")));
}

TEST(GPathNameTest, Components) {
    const struct {
        const char* path;
        const char* name;
        const char* withoutExtension;
        const char* extension;
        bool hasExtension, hasName, hasParent;
        int depth;
    } cases[] = {
        {"/a/b.c.pdf", "b.c.pdf", "b.c", "pdf", true, true, true, 2},
        {"/x/.profile", ".profile", ".profile", "", false, true, true, 2},
        {"name.", "name.", "name", "", true, true, false, 1},
        {"/", "", "", "", false, false, true, 0},
        {"", "", "", "", false, false, false, 0},
        {"b", "b", "b", "", false, true, false, 1},
        {"a/b", "b", "b", "", false, true, true, 2},
        {"../a", "a", "a", "", false, true, true, 2},
        {"/a", "a", "a", "", false, true, true, 1},
        {"/Volumes/Disk/a/b", "b", "b", "", false, true, true, 2},
        {"/Volumes/Disk", "Disk", "Disk", "", false, true, true, 0},
    };
    for (const auto& c : cases) {
        GPathName p(c.path);
        EXPECT_EQ(UTF8Of(p.GetName()), c.name) << c.path;
        EXPECT_EQ(UTF8Of(p.GetNameWithoutExtension()), c.withoutExtension) << c.path;
        EXPECT_EQ(UTF8Of(p.GetExtension()), c.extension) << c.path;
        EXPECT_EQ(p.HasExtension(), c.hasExtension) << c.path;
        EXPECT_EQ(p.HasName(), c.hasName) << c.path;
        EXPECT_EQ(p.HasParent(), c.hasParent) << c.path;
        EXPECT_EQ(p.GetDepth(), c.depth) << c.path;
    }
    // Indices count UTF-16 units: '/', e-acute, '/' come before the name.
    EXPECT_EQ(P("/\xC3\xA9/ab").GetNameStart(), 3);
    EXPECT_EQ(P("/\xF0\x9F\x98\x80/ab").GetNameStart(), 4);
    GPathName folder;
    folder.SetPathStringRaw(GString("/a/"));
    EXPECT_EQ(folder.GetNameStart(), -1);
    EXPECT_FALSE(folder.HasName());
    EXPECT_EQ(GPathName("/").GetNameStart(), -1);
    EXPECT_EQ(GPathName("ab").GetNameStart(), 0);
}

TEST(GPathNameTest, ParentRootAndStrip) {
    const struct {
        const char* path;
        const char* parent;
        const char* root;
        const char* stripped;
    } cases[] = {
        {"/a", "/", "/", "a"},      {"/", "/", "/", ""},     {"a", "", "", "a"},
        {"/a/b", "/a", "/", "a/b"}, {"a/b", "a", "", "a/b"}, {"", "", "", ""},
    };
    for (const auto& c : cases) {
        GPathName p(c.path);
        EXPECT_EQ(TextOf(p.GetParent()), c.parent) << c.path;
        EXPECT_EQ(TextOf(p.GetRoot()), c.root) << c.path;
        EXPECT_EQ(TextOf(p.StripRoot()), c.stripped) << c.path;
    }
}

TEST(GPathNameTest, EditingNamesAndExtensions) {
    const struct {
        const char* path;
        const char* ext;
        const char* out;
    } extensions[] = {
        {"/d/name.", "pdf", "/d/name.pdf"},
        {"/d/.profile", "pdf", "/d/.profile.pdf"},
        {"/d/a.txt", "pdf", "/d/a.pdf"},
        {"/d/a", "pdf", "/d/a.pdf"},
        {"/d/a.txt", "", "/d/a."},
        {"/", "pdf", "/"},
        {"a.b.c", "x", "a.b.x"},
        {"", "pdf", ""},
    };
    for (const auto& c : extensions) {
        GPathName p(c.path);
        p.SetExtension(GString(c.ext));
        EXPECT_EQ(TextOf(p), c.out) << c.path << " " << c.ext;
    }
    const struct {
        const char* path;
        const char* name;
        const char* out;
    } names[] = {
        {"/a/b", "c", "/a/c"}, {"/name", "x", "/x"}, {"a", "x", "x"},        {"", "x", "x"},
        {"/", "x", "/x"},      {"a/b", "", "a"},     {"/a/b", "../c", "/c"}, {"a", "./x", "./x"},
    };
    for (const auto& c : names) {
        GPathName p(c.path);
        p.SetName(GString(c.name));
        EXPECT_EQ(TextOf(p), c.out) << c.path << " " << c.name;
    }
    GPathName keep("/d/a.pdf");
    keep.SetNameKeepExtension(GString("b"));
    EXPECT_EQ(TextOf(keep), "/d/b.pdf");
    GPathName none("/d/a");
    none.SetNameKeepExtension(GString("b"));
    EXPECT_EQ(TextOf(none), "/d/b");
}

TEST(GPathNameTest, Joining) {
    const struct {
        const char* path;
        const char* relative;
        const char* out;
    } cases[] = {
        {"/a", "b", "/a/b"},  {"/", "b", "/b"},   {"", "b", "b"},       {"/a", "", "/a"},
        {"/a", "../c", "/c"}, {"a/", "b", "a/b"}, {"/a", "b/", "/a/b"},
    };
    for (const auto& c : cases) {
        GPathName p(c.path);
        p.AppendString(GString(c.relative));
        EXPECT_EQ(TextOf(p), c.out) << c.path << " + " << c.relative;
        GPathName q(c.path);
        q.Append(GPathName(c.relative));
        EXPECT_EQ(TextOf(q), c.out) << c.path << " + " << c.relative;
        EXPECT_EQ(TextOf(GPathName(GPathName(c.path), GPathName(c.relative))), c.out);
    }
    GPathName p("/a");
    EXPECT_EQ(CodeOf([&] { p.Append(GPathName("/b")); }), 40066);
    EXPECT_EQ(TextOf(p), "/a");
    EXPECT_EQ(CodeOf([] { GPathName(GPathName("/a"), GPathName("/b")); }), 40066);
}

TEST(GPathNameTest, RelativePaths) {
    const struct {
        const char* target;
        const char* base;
        const char* out;
    } cases[] = {
        {"/a/x/y", "/a/b/c", "../../x/y"},
        {"/a/b/c", "/A/b", "c"},
        {"/a", "/a", ""},
        {"/a", "/a/b", ".."},
        {"/x", "/", "x"},
        {"/", "/a/b", "../.."},
    };
    for (const auto& c : cases) {
        GPathName relative(GPathName(c.target), GPathName(c.base), GPathName::kRelativeTo);
        EXPECT_EQ(TextOf(relative), c.out) << c.base << " -> " << c.target;
    }
    EXPECT_EQ(CodeOf([] { GPathName(GPathName("a"), GPathName("/b"), GPathName::kRelativeTo); }), 40067);
    EXPECT_EQ(CodeOf([] { GPathName(GPathName("/a"), GPathName(""), GPathName::kRelativeTo); }), 40067);
}

TEST(GPathNameTest, ComparisonIgnoresCase) {
    EXPECT_TRUE(GPathName("/Users/A").IsEqual(GPathName("/users/a")));
    EXPECT_EQ(GPathName("/Users/A").Hash(), GPathName("/users/a").Hash());
    EXPECT_TRUE(P("/\xC3\x84rger").IsEqual(P("/\xC3\xA4RGER")));
    EXPECT_EQ(P("/\xC3\x84rger").Hash(), P("/\xC3\xA4RGER").Hash());
    // The same text in another encoding is the same path.
    EXPECT_TRUE(GPathName(GString("/a/b")) == P("/A/B"));
    EXPECT_TRUE(GPathName("/a").IsNotEqual(GPathName("/a/b")));

    GHashMap<GPathName, int> map;
    map.Set(GPathName("/Data/Jobs"), 7);
    const int* found = map.Find(P("/data/JOBS"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, 7);

    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/a/bc", "/a/b", false}, {"/a/b", "/A/B", true}, {"/a/b", "/", true}, {"/a/b", "/a/b", true},
        {"/a/b/c", "/a/b", true}, {"/a", "/a/b", false},  {"/a", "", false},   {"", "", true},
        {"a/b", "a", true},       {"/", "/", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GPathName(c.path).IsInside(GPathName(c.folder)), c.inside) << c.path << " in " << c.folder;
}

TEST(GPathNameTest, HFSForm) {
    const struct {
        const char* posix;
        const char* hfs;
    } toHFS[] = {
        {"/Volumes/Disk/a/b", "Disk:a:b"},
        {"/Users/x", "Root:Users:x"},
        {"a/b", ":a:b"},
        {"../a", "::a"},
        {"a", "a"},
        {"/Volumes/Disk", "Disk:"},
        {"..", "::"},
        {"a:b", "a/b"},
        {"/", "Root:"},
        {"", ""},
        {"/a:b/c", "Root:a/b:c"},
        // Doubled separators would read back as "..".
        {"a//b", ":a:b"},
        {"//a", "Root:a"},
        {"/Volumes//x", "x:"},
        {"/Volumes/a:b/x", "a/b:x"},
    };
    for (const auto& c : toHFS) EXPECT_EQ(UTF8Of(GPathName(c.posix).GetHFSPath()), c.hfs) << c.posix;

    const struct {
        const char* hfs;
        const char* posix;
    } fromHFS[] = {
        {"Disk:a:b", "/Volumes/Disk/a/b"},
        {"::a", "../a"},
        {"Disk:", "/Volumes/Disk"},
        {":a:", "a"},
        {"Root:Users:x", "/Users/x"},
        {"a/b", "a:b"},
        {"", ""},
        {"::", ".."},
        {"Root:", "/"},
        {"Root:a/b:c", "/a:b/c"},
    };
    for (const auto& c : fromHFS) {
        GPathName p;
        p.SetHFSPath(GString(c.hfs));
        EXPECT_EQ(TextOf(p), c.posix) << c.hfs;
    }
}

// The file specification and HFS forms read back to the path they were
// written from (the HFS form with doubled separators made single).
TEST(GPathNameTest, FileSpecAndHFSFormsReadBack) {
    const struct {
        const char* posix;
        const char* fromHFS;
    } cases[] = {
        {"/Volumes/a:b/x", "/Volumes/a:b/x"},
        {"/Volumes/a:b", "/Volumes/a:b"},
        {"/Volumes/Disk/a\\/b:c", "/Volumes/Disk/a\\/b:c"},
        {"/Users/x:y/..z", "/Users/x:y/..z"},
        {"/", "/"},
        {"/..", "/.."},
        {"//a//b", "/a/b"},
        {"/Volumes//x", "/Volumes/x"},
        {"a//b", "a/b"},
        {"../..", "../.."},
        {"a:b", "a:b"},
        {"x/http://y", "x/http:/y"},
        {"\\", "\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const GPathName path = P(c.posix);
        ASSERT_EQ(TextOf(path), c.posix);
        GPathName spec;
        spec.SetFileSpecString(path.GetFileSpecString());
        EXPECT_EQ(TextOf(spec), c.posix) << UTF8Of(path.GetFileSpecString());
        GPathName hfs;
        hfs.SetHFSPath(path.GetHFSPath());
        EXPECT_EQ(TextOf(hfs), c.fromHFS) << UTF8Of(path.GetHFSPath());
    }
}

TEST(GPathNameTest, WindowsForm) {
    EXPECT_EQ(UTF8Of(GPathName("/a/b").GetWindowsPath()), "\\a\\b");
    EXPECT_EQ(UTF8Of(GPathName("").GetWindowsPath()), "");
    const struct {
        const char* windows;
        const char* posix;
    } cases[] = {
        {"\\\\?\\UNC\\srv\\share", "/srv/share"},
        {"\\\\?\\C:\\d", "C:/d"},
        {"C:\\d", "C:/d"},
        {"a\\b\\", "a/b"},
        {"\\\\srv\\share", "//srv/share"},
    };
    for (const auto& c : cases) {
        GPathName p;
        p.SetWindowsPath(GString(c.windows));
        EXPECT_EQ(TextOf(p), c.posix) << c.windows;
    }
    EXPECT_TRUE(GPathName("C:/d").IsRelative());
}

TEST(GPathNameTest, FileSpecForm) {
    const struct {
        const char* posix;
        const char* fileSpec;
    } toSpec[] = {
        {"", "./"},
        {"..", "../"},
        {"a/b", "a/b"},
        {"a:b", "a\\/b"},
        {"/Volumes/Backup", "/Backup"},
        {"/Volumes/Backup/a:b/c", "/Backup/a\\/b/c"},
        {"/Users/x", "/Root/Users/x"},
        {"/", "/Root/"},
        {"/Volumes", "/Root/Volumes"},
        // The volume name is escaped like the other components.
        {"/Volumes/a:b/x", "/a\\/b/x"},
        {"/Volumes/a:b", "/a\\/b"},
        // A backslash is escaped too, so that it does not meet a following '/'.
        {"a\\/b", "a\\\\/b"},
        {"/Volumes/x\\", "/x\\\\"},
        // No volume has an empty name.
        {"/Volumes//x", "/Root/Volumes//x"},
    };
    for (const auto& c : toSpec)
        EXPECT_EQ(UTF8Of(GPathName(c.posix).GetFileSpecString()), c.fileSpec) << c.posix;

    const struct {
        const char* fileSpec;
        const char* posix;
    } fromSpec[] = {
        {"/Root/Users/x", "/Users/x"},
        {"/Root", "/"},
        {"/NotMounted/x", "/Volumes/NotMounted/x"},
        {"/Backup/a\\/b", "/Volumes/Backup/a:b"},
        {"a/../b", "b"},
        {"./", ""},
        {"../", ".."},
        {"x/http://y", "x/http://y"},
        {"HTTP://a", "HTTP://a"},
        {"/a\\/b/x", "/Volumes/a:b/x"},
        {"a\\\\/b", "a\\/b"},
        {"a\\\\\\/b", "a\\:b"},
        {"a\\b", "a\\b"},
    };
    for (const auto& c : fromSpec) {
        GPathName p;
        p.SetFileSpecString(GString(c.fileSpec));
        EXPECT_EQ(TextOf(p), c.posix) << c.fileSpec;
    }
    for (const char* url : {"http://host/a.pdf", "ftp://host/a.pdf"}) {
        GPathName p("/keep");
        EXPECT_EQ(CodeOf([&] { p.SetFileSpecString(GString(url)); }), 40090) << url;
        EXPECT_EQ(TextOf(p), "/keep");
    }
}

TEST(GPathNameTest, URLForm) {
    EXPECT_EQ(UTF8Of(GPathName("/a b/c&d").GetURL()), "file:///a%20b/c&amp;d");
    EXPECT_EQ(UTF8Of(GPathName("/a b").GetURL()), "file:///a%20b");
    EXPECT_EQ(UTF8Of(GPathName("/").GetURL()), "file:///");
    EXPECT_EQ(UTF8Of(P("/x/\xC3\xA9%").GetURL()), "file:///x/\xC3\xA9%");

    // A relative path is taken against the current folder.
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    std::string expected = std::string(buffer) + "/x y";
    std::string escaped;
    for (char c : expected)
        escaped += c == ' ' ? std::string("%20") : c == '&' ? std::string("&amp;") : std::string(1, c);
    EXPECT_EQ(UTF8Of(GPathName("x y").GetURL()), "file://" + escaped);
}

TEST(GPathNameTest, ReplaceIllegalChars) {
    const struct {
        int mask;
        const char* in;
        const char* out;
    } cases[] = {
        {15, "a:b/c\\d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {4, "a:b/c", "a_b_c"},
        {1, "a:b/c", "a_b/c"},
        {3, "a:b/c", "a_b_c"},
        {9, "a:b/c", "a_b_c"},
        {0, "a:b/c\\", "a:b_c\\"},
        {2, "a:b/c", "a:b_c"},
    };
    for (const auto& c : cases) {
        GString name(c.in);
        GPathName::ReplaceIllegalChars(name, c.mask, '_');
        EXPECT_EQ(UTF8Of(name), c.out) << c.mask << " " << c.in;
    }
    GString decomposed = U("e\xCC\x81/x");
    GPathName::ReplaceIllegalChars(decomposed, 0, 0x2014);
    EXPECT_EQ(UTF8Of(decomposed), "e\xCC\x81\xE2\x80\x94x");
    GString untouched = GString::FromUTF8("plain");
    GEncoding* before = untouched.GetEncodingRef();
    GPathName::ReplaceIllegalChars(untouched, 15, '_');
    EXPECT_EQ(untouched.GetEncodingRef(), before);
}

TEST(GPathNameTest, MakeAbsolute) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", "/"}, {"/a", "/a"}, {"a/./b", "/a/b"}, {".x", "/.x"}};
    for (const auto& c : cases) {
        GPathName p(c.in);
        p.MakeAbsolute();
        EXPECT_EQ(TextOf(p), c.out) << c.in;
    }
    for (const char* bad : {"..", "../a", "..x"}) {
        GPathName p(bad);
        EXPECT_EQ(CodeOf([&] { p.MakeAbsolute(); }), 40068) << bad;
        EXPECT_EQ(TextOf(p), bad);
    }
}

TEST(GPathNameTest, ExceptionContextsNameThePaths) {
    const GPathName source("/tmp/in.pdf");
    const GPathName target("/tmp/out");
    {
        GExceptionContextPathNameScope scope(source);
        GSimpleException e(40010);
        EXPECT_EQ(UTF8Of(e.GetFullMessageText()),
                  "/tmp/in.pdf: File or directory not found or incomplete path name");
    }
    {
        GExceptionContextStringID2PathNamesScope scope(40075, source, target);
        GSimpleException e(40015);
        EXPECT_EQ(UTF8Of(e.GetFullMessageText()).rfind("Moving /tmp/in.pdf to /tmp/out: ", 0), 0u);
    }
    GSimpleException outside(40010);
    EXPECT_FALSE(outside.HasContext());
}

}  // namespace
