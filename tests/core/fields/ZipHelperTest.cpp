// Zip extraction and creation against archives made by python3's zipfile,
// zip and 7z, and what we write checked by unzip -t, zipinfo and 7z t.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <set>

#include "core/fields/ZipFileMode.h"
#include "core/fields/ZipHelper.h"
#include "core/fields/ZipReader.h"
#include "core/fields/ZipWriter.h"
#include "support/FileHandlerTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/SaveTargetSupport.h"
#include "support/ToolTestSupport.h"

namespace {

namespace fs = std::filesystem;
using filetest::Exists;
using filetest::ModeOf;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

// Python helpers for the fixtures: entries as (name, data, create_system,
// external_attr, extra), and raw renames of placeholder names, for name
// bytes that zipfile would otherwise flag as UTF-8.
const char kPythonZip[] = R"(import struct, sys, zipfile
def make(path, entries, renames=()):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data, system, attr, extra in entries:
            info = zipfile.ZipInfo(name, (2020, 5, 17, 10, 30, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            if system is not None: info.create_system = system
            if attr is not None: info.external_attr = attr
            info.extra = extra
            z.writestr(info, data)
    raw = open(path, 'rb').read()
    for old, new in renames:
        assert len(old) == len(new)
        raw = raw.replace(old, new)
    open(path, 'wb').write(raw)
def unicode_record(name, bom=True):
    data = (b'\xef\xbb\xbf' if bom else b'') + name.encode()
    return b'\xd3\xd7' + struct.pack('>I', len(data)) + data
def finder_companion(kind):
    info = kind + b'ttxt' + bytes(24)
    return struct.pack('>II16sH', 0x00051607, 0x00020000, bytes(16), 1) + struct.pack('>III', 9, 38, 32) + info
)";

// Each test works in its own temporary folder. The path in out is only named here, not created, so
// a test can tell from its absence that an extraction wrote nothing; tests that need content there
// beforehand make the folder themselves.
class ZipHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.IsValid());
        out = tmp.Native("out");
    }

    // Runs the fixture helpers and the given statements.
    bool Python(const std::string& statements) {
        // The script stays in the temporary folder after it has run, which is why the listing
        // compared in the archive bomb test contains make.py.
        WriteFile(tmp.Native("make.py"), std::string(kPythonZip) + statements + "\n");
        std::string output;
        // The error stream is merged into the output so that a Python traceback shows up in the
        // failure message. The check is an EXPECT because the ASSERT macros return without a value
        // and cannot be used in a function that returns bool; callers wrap the call in ASSERT_TRUE
        // instead.
        const bool ran = tooltest::RunTool("python3 " + tmp.Native("make.py") + " 2>&1", output);
        EXPECT_TRUE(ran) << output;
        return ran;
    }

    static QString Q(const std::string& s) { return QString::fromStdString(s); }

    // The names below a folder, relative to it, folders with a final "/".
    static std::set<std::string> Tree(const std::string& root) {
        std::set<std::string> names;
        // A missing root gives the same empty set as an empty folder, so tests that care about the
        // difference also ask Exists.
        if (!fs::exists(root)) return names;
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            std::string name = fs::relative(item.path(), root).string();
            // is_directory() follows links, so without the second test a link to a folder would be
            // listed with a slash, as if it were a real folder. The iterator does not descend into
            // such links by default.
            if (item.is_directory() && !item.is_symlink()) name += "/";
            names.insert(name);
        }
        return names;
    }

    static std::string Run(const std::string& command) {
        std::string output;
        // A command that exits with an error marks the test as failed, but the test goes on with
        // whatever output there was.
        EXPECT_TRUE(tooltest::RunTool(command + " 2>&1", output)) << command << "\n" << output;
        return output;
    }

    TempFolder tmp{"/tmp", "ziphelper"};
    std::string out;
};

// Ten entries go in and eight come out, because the two that climb out with ".." are skipped
// without failing the call. A leading slash is dropped and a backslash counts as a folder
// separator, so "a\b.txt" becomes b.txt below a.
TEST_F(ZipHelperTest, PythonArchiveNamesAndTraversal) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    // The doubled escapes pass through two languages: four backslashes here are two in the Python
    // source and one in the entry name. The rename at the end swaps QQ for the bytes 0x81 0x94
    // after the archive is written, so the name carries no UTF-8 flag. The three raw entries
    // differ only in their Unicode record: one complete, one without its leading mark, one cut
    // short by three bytes.
    ASSERT_TRUE(Python("make('" + tmp.Native("a.zip") +
                       "', ["
                       "('dir/', b'', None, 0o40755 << 16 | 0x10, b''),"
                       "('/abs.txt', b'abs', None, None, b''),"
                       "('a\\\\b.txt', b'ab', None, None, b''),"
                       "('../x.txt', b'outside', None, None, b''),"
                       "('sub/../../y.txt', b'outside', None, None, b''),"
                       "('QQ.txt', b'cp437', None, None, b''),"
                       "('\\u00e9t\\u00e9.txt', b'utf8', None, None, b''),"
                       "('raw1.txt', b'record', None, None, unicode_record('Gr\\u00fc\\u00dfe.txt')),"
                       "('raw2.txt', b'no mark', None, None, unicode_record('ignored.txt', bom=False)),"
                       "('raw3.txt', b'cut', None, None, unicode_record('cut.txt')[:-3]),"
                       "], [(b'QQ.txt', b'\\x81\\x94.txt')])"));
    ASSERT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native("a.zip")), Q(out), std::nullopt, false, 0));
    // Bytes 0x81 0x94 read as code page 437 are "üö". Only the complete record replaces its
    // entry's name; the other two leave raw2.txt and raw3.txt as they were. The literal with
    // "e.txt" is split because a hex escape takes in every hex digit that follows, so "\x9f"
    // directly before "e" would be read as one longer number.
    EXPECT_EQ(Tree(out), (std::set<std::string>{"dir/", "abs.txt", "a/", "a/b.txt", "\xc3\xbc\xc3\xb6.txt",
                                                "\xc3\xa9t\xc3\xa9.txt",
                                                "Gr\xc3\xbc\xc3\x9f"
                                                "e.txt",
                                                "raw2.txt", "raw3.txt"}));
    EXPECT_EQ(ReadFile(out + "/a/b.txt"), "ab");
    EXPECT_EQ(ReadFile(out + "/Gr\xc3\xbc\xc3\x9f"
                             "e.txt"),
              "record");
    // Had ".." been followed from out, both files would have landed right beside it, in the
    // temporary folder.
    EXPECT_FALSE(Exists(tmp.Native("x.txt")));
    EXPECT_FALSE(Exists(tmp.Native("y.txt")));
    // The entry's date, taken as local time.
    struct stat st;
    ASSERT_EQ(::stat((out + "/abs.txt").c_str(), &st), 0);
    struct tm local {};
    const time_t when = st.st_mtime;
    localtime_r(&when, &local);
    // tm_year counts from 1900. Zip dates carry no time zone, so the hour must read 10 in whatever
    // zone the test runs.
    EXPECT_EQ(local.tm_year + 1900, 2020);
    EXPECT_EQ(local.tm_hour, 10);

    ZipReader reader(Q(tmp.Native("a.zip")));
    ASSERT_TRUE(reader.open());
    // The reader counts what the archive lists, including the two entries that extraction skips.
    EXPECT_EQ(reader.entryCount(), 10);

    // A destination relative to the working folder.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Q(tmp.Native(""))));
    // The result is kept in a variable so that the working folder, which belongs to the whole
    // process, is put back before anything is checked.
    const bool relative = ZipHelper::ExtractFiles("a.zip", "rel", std::nullopt, false, 0);
    QDir::setCurrent(cwd);
    EXPECT_TRUE(relative);
    EXPECT_EQ(ReadFile(tmp.Native("rel/a/b.txt")), "ab");
}

// Two links are planted where entries want to go: one in place of a parent folder, one in place of
// the file itself. Following either would write outside the destination.
TEST_F(ZipHelperTest, LinksInTheDestinationAreNeverFollowed) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    const std::string outside = tmp.Native("outside");
    filetest::MakeFolder(outside);
    WriteFile(outside + "/victim", "keep");
    filetest::MakeFolder(out);
    filetest::MakeLink(outside, out + "/linkdir");
    filetest::MakeLink(outside + "/victim", out + "/victim");
    ASSERT_TRUE(Python("make('" + tmp.Native("l.zip") +
                       "', ["
                       "('linkdir/evil.txt', b'evil', None, None, b''),"
                       "('victim', b'evil', None, None, b''),"
                       "('good.txt', b'good', None, None, b'')])"));
    // The call succeeds and the ordinary entry arrives. The test leaves open what becomes of the
    // links themselves; it only demands that their targets stay untouched.
    ASSERT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native("l.zip")), Q(out), std::nullopt, false, 0));
    EXPECT_EQ(ReadFile(out + "/good.txt"), "good");
    EXPECT_EQ(ReadFile(outside + "/victim"), "keep");
    EXPECT_FALSE(Exists(outside + "/evil.txt"));
}

// The upper 16 bits of an entry's external attributes hold a Unix mode. With a umask of 022, for
// example, the setuid entry's 04777 loses its special bit to become 0777 and ends up as 0755.
TEST_F(ZipHelperTest, ModesKeepOnlyPermissionBitsLessTheUmask) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    // The third value is the system that made the entry, 3 for Unix and 0 for DOS. The entry
    // "windows-unix" claims DOS but still carries a mode in the upper half, and that mode is
    // expected to count.
    ASSERT_TRUE(Python("make('" + tmp.Native("m.zip") +
                       "', ["
                       "('unix', b'x', 3, 0o100640 << 16, b''),"
                       "('setuid', b'x', 3, 0o104777 << 16, b''),"
                       "('windows', b'x', 0, 0x20, b''),"
                       "('windows-unix', b'x', 0, 0o100750 << 16, b''),"
                       "('plain', b'x', 3, 0, b'')])"));
    const mode_t mask = ZipFileMode::Umask();
    // The expected modes below are computed from this mask, so it is first compared with one
    // obtained independently by the test support.
    EXPECT_EQ(mask, filetest::CurrentUmask());
    ASSERT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native("m.zip")), Q(out), std::nullopt, false, 0));
    EXPECT_EQ(ModeOf(out + "/unix"), 0640 & ~mask);
    EXPECT_EQ(ModeOf(out + "/setuid"), 0777 & ~mask);
    // Nothing is set in the upper half of 0x20, so the file gets the usual default of 0666 less
    // the umask.
    EXPECT_EQ(ModeOf(out + "/windows"), 0666 & ~mask);
    EXPECT_EQ(ModeOf(out + "/windows-unix"), 0750 & ~mask);
    // zipfile gives an entry without attributes 0600.
    EXPECT_EQ(ModeOf(out + "/plain"), 0600 & ~mask);

    // The permissions argument adds its bits; without mode bits it adds none.
    const std::string more = tmp.Native("more");
    // The argument has the same layout as the external attributes, hence the shift. Its bits are
    // joined to the entry's before the umask applies: 0640 with 0755 gives 0755, and the default
    // 0666 with 0755 gives 0777.
    ASSERT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native("m.zip")), Q(more), std::nullopt, false, 0755u << 16));
    EXPECT_EQ(ModeOf(more + "/unix"), (0640 | 0755) & ~mask);
    EXPECT_EQ(ModeOf(more + "/windows"), (0666 | 0755) & ~mask);
    const std::string none = tmp.Native("none");
    // 0x10 lies in the lower half only, so there is no mode to add and the default stays.
    ASSERT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native("m.zip")), Q(none), std::nullopt, false, 0x10));
    EXPECT_EQ(ModeOf(none + "/windows"), 0666 & ~mask);
}

TEST_F(ZipHelperTest, CollapseFilterAndFlatModes) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    // The folder x has no entry of its own, only x/y/ does, and two files in different folders
    // share the name a.txt. The collapsing and the flat extraction below depend on these two
    // details.
    ASSERT_TRUE(Python("make('" + tmp.Native("c.zip") +
                       "', ["
                       "('top.txt', b'top', None, None, b''),"
                       "('a/', b'', None, None, b''),"
                       "('a/b/', b'', None, None, b''),"
                       "('a/b/c.txt', b'c', None, None, b''),"
                       "('x/y/', b'', None, None, b''),"
                       "('x/a.txt', b'first', None, None, b''),"
                       "('y/a.txt', b'second', None, None, b'')])"));
    const QString archive = Q(tmp.Native("c.zip"));
    // With collapsing on, a/ and a/b/ come out as the single folder b/, and c.txt moves along with
    // it. In the same way x/y/ becomes y/, where y/a.txt then lands, while x/a.txt keeps its path.
    ASSERT_TRUE(ZipHelper::ExtractFiles(archive, Q(out), std::nullopt, true, 0));
    EXPECT_EQ(Tree(out),
              (std::set<std::string>{"top.txt", "b/", "b/c.txt", "y/", "x/", "x/a.txt", "y/a.txt"}));

    const std::string filtered = tmp.Native("filtered");
    // The pattern accepts names without any slash. Folder entries end in one, so they are filtered
    // out too and only top.txt remains.
    ASSERT_TRUE(
        ZipHelper::ExtractFiles(archive, Q(filtered), QRegularExpression("^[^/]+$"), std::nullopt, 0));
    EXPECT_EQ(Tree(filtered), (std::set<std::string>{"top.txt"}));

    const std::string flat = tmp.Native("flat");
    // Flat extraction matches the last part of a name and drops the folders. Both x/a.txt and
    // y/a.txt match a.txt and go to the same file, so the later entry in the archive wins.
    ASSERT_TRUE(ZipHelper::ExtractFilesFlat(archive, Q(flat), {"a.txt", "c.txt"}, std::nullopt, 0));
    EXPECT_EQ(Tree(flat), (std::set<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(ReadFile(flat + "/a.txt"), "second");
    // Finding none of the wanted names is a failure, unlike the archive without entries in the
    // next test, where the same kind of call succeeds.
    EXPECT_FALSE(
        ZipHelper::ExtractFilesFlat(archive, Q(tmp.Native("none")), {"missing.txt"}, std::nullopt, 0));
}

TEST_F(ZipHelperTest, EmptyAndBrokenArchives) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    // The script damages a copy of two.zip. Each entry has a record in the central directory at
    // the end of the file, starting with PK and the bytes 1 and 2; rfind finds the last one, which
    // belongs to two.txt, and changing its third byte makes the signature invalid.
    ASSERT_TRUE(Python("make('" + tmp.Native("empty.zip") +
                       "', [])\n"
                       "make('" +
                       tmp.Native("two.zip") +
                       "', [('one.txt', b'1' * 100, None, None, b''),"
                       "('two.txt', b'2' * 100, None, None, b'')])\n"
                       "raw = bytearray(open('" +
                       tmp.Native("two.zip") +
                       "', 'rb').read())\n"
                       "second = raw.rfind(b'PK\\x01\\x02')\n"
                       "raw[second + 2] = 0x07\n"
                       "open('" +
                       tmp.Native("broken.zip") + "', 'wb').write(raw)"));
    const QString empty = Q(tmp.Native("empty.zip"));
    EXPECT_TRUE(ZipHelper::ExtractFiles(empty, Q(out), std::nullopt, false, 0));
    EXPECT_TRUE(ZipHelper::ExtractFiles(empty, Q(out), QRegularExpression("."), std::nullopt, 0));
    EXPECT_TRUE(ZipHelper::ExtractFilesFlat(empty, Q(out), {"a"}, std::nullopt, 0));
    // None of the three successful calls may create the destination folder when there is nothing
    // to put in it.
    EXPECT_FALSE(Exists(out));

    // The second entry's record is damaged: the walk fails, not ends.
    EXPECT_FALSE(ZipHelper::ExtractFiles(Q(tmp.Native("broken.zip")), Q(out), std::nullopt, false, 0));
    // What was extracted before the damage was reached is left in place, so a false result does
    // not mean that the destination is unchanged.
    EXPECT_EQ(ReadFile(out + "/one.txt"), std::string(100, '1'));
    EXPECT_FALSE(ZipHelper::ExtractFiles(Q(tmp.Native("missing.zip")), Q(out), std::nullopt, false, 0));

    // A bound on what one extraction writes.
    EXPECT_FALSE(ZipHelper::ExtractFiles(Q(tmp.Native("two.zip")), Q(tmp.Native("bound")), std::nullopt,
                                         false, 0, 150));
    // Each file expands to 100 bytes. The first fits below 150, the second would bring the sum to
    // 200, so it must not appear at all, not even in part.
    EXPECT_FALSE(Exists(tmp.Native("bound/two.txt")));
    // The bound is inclusive: 200 bytes are allowed and exactly 200 are written.
    EXPECT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native("two.zip")), Q(tmp.Native("bound")), std::nullopt, false,
                                        0, 200));
}

// A companion file "._name" carries the Finder information of its neighbour. It may lie beside the
// file or in a parallel tree below __MACOSX; both forms must end up as an extended attribute of
// the file, and the companion must vanish.
TEST_F(ZipHelperTest, MacCompanionsOfThisExtractionAreMerged) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    // What stood there before keeps its companion.
    filetest::MakeFolder(out);
    WriteFile(out + "/old.txt", "old");
    // The first statement writes into out, so the folder has to exist before the script runs. The
    // companion it builds is a 26 byte header and one 12 byte record, which puts the 32 bytes of
    // information at offset 38, the offset the record names. The kinds are four bytes long, hence
    // the space in 'PDF '.
    ASSERT_TRUE(Python("open('" + out +
                       "/._old.txt', 'wb').write(finder_companion(b'TEXT'))\n"
                       "make('" +
                       tmp.Native("mac.zip") +
                       "', ["
                       "('f.txt', b'f', None, None, b''),"
                       "('._f.txt', finder_companion(b'TEXT'), None, None, b''),"
                       "('d/g.txt', b'g', None, None, b''),"
                       "('__MACOSX/d/._g.txt', finder_companion(b'PDF '), None, None, b'')])"));
    ASSERT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native("mac.zip")), Q(out), std::nullopt, false, 0));
    // Neither ._f.txt nor any part of __MACOSX is left, while ._old.txt, which this extraction did
    // not write, is still there.
    EXPECT_EQ(Tree(out), (std::set<std::string>{"f.txt", "d/", "d/g.txt", "old.txt", "._old.txt"}));
    char info[32] = {};
    ASSERT_EQ(::getxattr((out + "/f.txt").c_str(), "user.com.apple.FinderInfo", info, sizeof info), 32);
    EXPECT_EQ(std::string(info, 8), "TEXTttxt");
    ASSERT_EQ(::getxattr((out + "/d/g.txt").c_str(), "user.com.apple.FinderInfo", info, sizeof info), 32);
    EXPECT_EQ(std::string(info, 8), "PDF ttxt");
    // A negative result means that the attribute does not exist: old.txt was not merged with its
    // companion.
    EXPECT_LT(::getxattr((out + "/old.txt").c_str(), "user.com.apple.FinderInfo", info, sizeof info), 0);
}

// Covers the traditional encryption as zip writes it and AES as 7z writes it, with 256 bits over
// deflated data and with 128 bits over stored data.
TEST_F(ZipHelperTest, ArchivesOfZipAnd7z) {
    if (!tooltest::RequireTool("zip")) TOOLTEST_ORACLE_UNAVAILABLE("zip");
    if (!tooltest::RequireTool("7z")) TOOLTEST_ORACLE_UNAVAILABLE("7z");
    const std::string src = tmp.Native("src");
    filetest::MakeFolder(src);
    // The long run followed by a different ending shows that the data was decrypted and unpacked
    // to its last byte; small.txt covers an entry of a single byte.
    WriteFile(src + "/secret.txt", std::string(5000, 's') + "end");
    WriteFile(src + "/small.txt", "x");
    Run("cd " + src + " && zip -q -P pass " + tmp.Native("zc.zip") + " secret.txt small.txt");
    Run("cd " + src + " && 7z a -bd -tzip -mem=AES256 -ppass " + tmp.Native("aes.zip") +
        " secret.txt small.txt");
    Run("cd " + src + " && 7z a -bd -tzip -mm=Copy -mem=AES128 -ppass " + tmp.Native("aes128.zip") +
        " secret.txt small.txt");
    for (const char* name : {"zc.zip", "aes.zip", "aes128.zip"}) {
        const std::string dest = tmp.Native(std::string("x-") + name);
        ASSERT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native(name)), Q(dest), QString("pass"), false, 0)) << name;
        EXPECT_EQ(ReadFile(dest + "/secret.txt"), std::string(5000, 's') + "end") << name;
        EXPECT_EQ(ReadFile(dest + "/small.txt"), "x") << name;
        // The wrong password and the missing one share a destination, and after both calls it must
        // hold nothing, so no undecryptable or partial file may be left behind.
        const std::string wrong = tmp.Native(std::string("w-") + name);
        EXPECT_FALSE(ZipHelper::ExtractFiles(Q(tmp.Native(name)), Q(wrong), QString("wrong"), false, 0))
            << name;
        EXPECT_FALSE(ZipHelper::ExtractFiles(Q(tmp.Native(name)), Q(wrong), std::nullopt, false, 0)) << name;
        EXPECT_TRUE(Tree(wrong).empty()) << name;
    }
}

// The archives are judged by independent tools first and only then read back, so that an error
// made alike in writing and reading cannot hide.
TEST_F(ZipHelperTest, WrittenArchivesPassUnzipZipinfoAnd7z) {
    for (const char* tool : {"unzip", "zipinfo", "7z"})
        if (!tooltest::RequireTool(tool)) TOOLTEST_ORACLE_UNAVAILABLE(tool);
    const std::string pkg = tmp.Native("Pkg");
    filetest::MakeFolder(pkg);
    filetest::MakeFolder(pkg + "/sub");
    WriteFile(pkg + "/a.txt", std::string(3000, 'a'));
    WriteFile(pkg + "/sub/b.txt", "b");
    WriteFile(pkg + "/sub/empty", "");
    WriteFile(pkg + "/\xc3\xa9.txt", "e");
    ::chmod((pkg + "/a.txt").c_str(), 0750);
    // The eight letters are followed by 24 zero bytes, since the rest of the array is
    // zero-initialised. Together they make the 32 bytes that the attribute holds.
    const char finder[32] = "TEXTttxt";
    ASSERT_EQ(::setxattr((pkg + "/a.txt").c_str(), "user.com.apple.FinderInfo", finder, 32, 0), 0);

    // macEntries says whether a companion entry for a.txt is expected in the archive. A null
    // unzipOption skips the test with unzip, which is left to 7z for the AES archive.
    struct Case {
        const char* name;
        ZipPassword password;
        bool macEntries;
        const char* unzipOption;
    };
    // The second argument of ZipPassword chooses AES. With the traditional password no companion
    // is expected in the archive, so the Finder information does not come back from that one
    // either.
    const Case cases[] = {{"plain.zip", ZipPassword(), true, ""},
                          {"traditional.zip", ZipPassword("pw", false), false, "-P pw "},
                          {"aes.zip", ZipPassword("pw", true), true, nullptr}};
    for (const Case& c : cases) {
        const std::string archive = tmp.Native(c.name);
        // "New" takes the place of the folder's own name, Pkg, at the root of every entry.
        ASSERT_TRUE(ZipHelper::CompressFiles(Q(pkg), Q(archive), "New", c.password,
                                             ZipCompressionLevel::Default, ZipCompressionMethod::Deflate))
            << c.name;
        const std::string list = Run("unzip -Z1 " + archive);
        // The list has one name per line. The newline in each search text makes sure that a folder
        // entry such as "New/" is found itself and not merely as the start of a longer name.
        for (const char* entry :
             {"New/\n", "New/a.txt\n", "New/sub/\n", "New/sub/b.txt\n", "New/\xc3\xa9.txt\n"})
            EXPECT_NE(list.find(entry), std::string::npos) << c.name << " " << entry << "\n" << list;
        EXPECT_EQ(list.find("__MACOSX/New/._a.txt") != std::string::npos, c.macEntries) << c.name << list;
        // Only a.txt has the attribute, so no companion may be made for b.txt.
        EXPECT_EQ(list.find("._b.txt"), std::string::npos) << list;
        const std::string info = Run("zipinfo -v " + archive);
        EXPECT_NE(info.find("file system or operating system of origin:      Unix"), std::string::npos)
            << info;
        if (c.unzipOption) Run("unzip -t " + std::string(c.unzipOption) + archive);
        // The password is passed for the plain archive too, which lets one command serve all three
        // cases.
        Run("7z t -bd -ppw " + archive);
        const std::string seven = Run("7z l -slt -ppw " + archive);
        if (c.password.aes()) {
            EXPECT_NE(seven.find("AES-256"), std::string::npos) << seven;
        }
        if (c.password.password() && !c.password.aes()) {
            EXPECT_NE(seven.find("ZipCrypto"), std::string::npos) << seven;
        }

        // And back through our own reader, metadata included.
        const std::string back = tmp.Native(std::string("back-") + c.name);
        // The plain archive is read with a null QString instead of std::nullopt, because both
        // branches of the conditional need one common type.
        ASSERT_TRUE(ZipHelper::ExtractFiles(Q(archive), Q(back),
                                            c.password.password() ? QString("pw") : QString(), false, 0))
            << c.name;
        EXPECT_EQ(ReadFile(back + "/New/a.txt"), std::string(3000, 'a'));
        EXPECT_EQ(ReadFile(back + "/New/sub/empty"), "");
        EXPECT_EQ(ModeOf(back + "/New/a.txt"), 0750 & ~ZipFileMode::Umask());
        EXPECT_FALSE(Exists(back + "/__MACOSX"));
        char read[32] = {};
        // The size returned is 32 only if the attribute came back whole, so comparing it with
        // macEntries checks both presence and absence.
        EXPECT_EQ(::getxattr((back + "/New/a.txt").c_str(), "user.com.apple.FinderInfo", read, 32) == 32,
                  c.macEntries)
            << c.name;
    }
}

// Compressing onto an existing archive adds to it. A failure on the way must leave the old bytes
// as they were, or no file at all if there was none.
TEST_F(ZipHelperTest, AppendsAndFailuresLeaveTheArchiveAsItWas) {
    if (!tooltest::RequireTool("unzip")) TOOLTEST_ORACLE_UNAVAILABLE("unzip");
    const std::string folder = tmp.Native("content");
    filetest::MakeFolder(folder);
    WriteFile(folder + "/one.txt", "1");
    const std::string archive = tmp.Native("c.zip");
    // The content of the folder goes in without the folder's name, so the entry is one.txt.
    ASSERT_TRUE(ZipHelper::CompressFolderContent(Q(folder), Q(archive), ZipPassword(),
                                                 ZipCompressionLevel::Best, ZipCompressionMethod::Store));
    WriteFile(tmp.Native("two.txt"), "2");
    // The archive exists by now, so this call appends, with another method and level than before.
    // The empty root name leaves two.txt at the top.
    ASSERT_TRUE(ZipHelper::CompressFiles(Q(tmp.Native("two.txt")), Q(archive), "", ZipPassword(),
                                         ZipCompressionLevel::Fast, ZipCompressionMethod::Deflate));
    EXPECT_EQ(Run("unzip -Z1 " + archive), "one.txt\ntwo.txt\n");
    Run("unzip -tq " + archive);

    // A dangling link cannot be added: nothing changes at the target.
    const std::string before = ReadFile(archive);
    // The folder still holds the readable one.txt beside the link, so the failure concerns a job
    // that could have been done in part.
    filetest::MakeLink(tmp.Native("nowhere"), folder + "/dangling");
    EXPECT_FALSE(ZipHelper::CompressFolderContent(
        Q(folder), Q(archive), ZipPassword(), ZipCompressionLevel::Default, ZipCompressionMethod::Deflate));
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_EQ(Tree(tmp.Native("")).count("c.zip"), 1u);
    // No file whose name extends "c.zip." may be left beside the archive, as a working copy would
    // be.
    for (const std::string& name : Tree(tmp.Native("")))
        EXPECT_EQ(name.find("c.zip."), std::string::npos) << name;
    const std::string fresh = tmp.Native("fresh.zip");
    EXPECT_FALSE(ZipHelper::CompressFolderContent(
        Q(folder), Q(fresh), ZipPassword(), ZipCompressionLevel::Default, ZipCompressionMethod::Deflate));
    EXPECT_FALSE(Exists(fresh));
    EXPECT_FALSE(ZipHelper::CompressFiles(Q(tmp.Native("missing")), Q(fresh), "", ZipPassword(),
                                          ZipCompressionLevel::Default, ZipCompressionMethod::Deflate));
    // The source here is an existing file, not a folder, and that is refused as well.
    EXPECT_FALSE(ZipHelper::CompressFolderContent(Q(tmp.Native("two.txt")), Q(fresh), ZipPassword(),
                                                  ZipCompressionLevel::Default,
                                                  ZipCompressionMethod::Deflate));
}

// Restores the process-wide caps of extraction when it goes.
struct CapsScope {
    CapsScope(qint64 bytes, qint64 entries) { ZipHelper::SetLimits(bytes, entries); }
    // The destructor also runs when a failed ASSERT leaves the test early. The caps hold for the
    // whole process, so the low values would otherwise bind the tests that run afterwards.
    ~CapsScope() { ZipHelper::SetLimits(0, 0); }
};

// An archive bomb is refused whole by every extraction, before anything is
// written: the destination keeps what it held, nothing lands beside it, and
// the log says why. An archive right at the caps passes.
TEST_F(ZipHelperTest, ArchiveBombsBeyondTheCapsAreRefusedWhole) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    // The default caps have to be read before CapsScope lowers them.
    EXPECT_EQ(ZipHelper::GetMaxBytes(), qint64(64) << 30);
    EXPECT_EQ(ZipHelper::GetMaxEntries(), 1000000);
    // The caps are 65536 bytes and 10 entries. One file of 1 MiB breaks the first alone; three of
    // 30000 bytes break it only as a sum of 90000; eleven tiny files break the second. fits.zip
    // has exactly 10 entries and 60000 bytes.
    CapsScope caps(64 * 1024, 10);
    ASSERT_TRUE(
        Python("make('" + tmp.Native("big.zip") + "', [('a.txt', b'\\0' * (1 << 20), None, None, b'')])\n" +
               "make('" + tmp.Native("together.zip") + "', [('a.txt', b'1' * 30000, None, None, b''), " +
               "('b/a.txt', b'2' * 30000, None, None, b''), ('c/a.txt', b'3' * 30000, None, None, b'')])\n" +
               "make('" + tmp.Native("many.zip") + "', [('%d/a.txt' % i, b'x', None, None, b'') " +
               "for i in range(11)])\n" + "make('" + tmp.Native("fits.zip") +
               "', [('%d/a.txt' % i, b'y' * 6000, None, None, b'') " + "for i in range(10)])"));
    // Deflated, the bomb is small beside what it expands to.
    EXPECT_LT(fs::file_size(tmp.Native("big.zip")), 8000u);
    filetest::MakeFolder(out);
    WriteFile(out + "/before.txt", "before");
    const QString destination = Q(out);
    // The four ways to extract: plain, collapsing, by pattern and flat. Every entry's last name is
    // a.txt, so the pattern and the flat list select all of them and no form escapes the caps by
    // selecting less.
    const std::function<bool(const QString&)> forms[] = {
        [&](const QString& archive) {
            return ZipHelper::ExtractFiles(archive, destination, std::nullopt, false, 0);
        },
        [&](const QString& archive) {
            return ZipHelper::ExtractFiles(archive, destination, std::nullopt, true, 0);
        },
        [&](const QString& archive) {
            return ZipHelper::ExtractFiles(archive, destination, QRegularExpression("a"), std::nullopt, 0);
        },
        [&](const QString& archive) {
            return ZipHelper::ExtractFilesFlat(archive, destination, {"a.txt"}, std::nullopt, 0);
        },
    };
    struct Case {
        const char* archive;
        const char* refusal;
    };
    const Case cases[] = {
        {"big.zip", "Refused archive larger than the extraction limit (65536 bytes): "},
        {"together.zip", "Refused archive larger than the extraction limit (65536 bytes): "},
        {"many.zip", "Refused archive with more entries than the extraction limit (10): "},
    };
    // The complete content of the temporary folder, compared after every refusal. A new file in
    // out or next to it would show up as a difference.
    const std::set<std::string> archives = {"big.zip", "fits.zip",       "make.py",     "many.zip",
                                            "out/",    "out/before.txt", "together.zip"};
    for (const Case& c : cases) {
        for (size_t form = 0; form < std::size(forms); ++form) {
            SCOPED_TRACE(std::string(c.archive) + ", form " + std::to_string(form));
            // A fresh recorder for each round keeps a message from an earlier round from
            // satisfying the check.
            fhtest::Recorder log;
            const QString archive = Q(tmp.Native(c.archive));
            EXPECT_FALSE(forms[form](archive));
            EXPECT_EQ(Tree(tmp.Native("")), archives);
            EXPECT_TRUE(log.Has(c.refusal + archive));
        }
    }
    ASSERT_TRUE(ZipHelper::ExtractFiles(Q(tmp.Native("fits.zip")), destination, std::nullopt, false, 0));
    EXPECT_EQ(ReadFile(out + "/9/a.txt"), std::string(6000, 'y'));
    // A bound given by the caller narrows the cap, never widens it.
    EXPECT_FALSE(ZipHelper::ExtractFiles(Q(tmp.Native("fits.zip")), Q(tmp.Native("narrow")), std::nullopt,
                                         false, 0, 59999));
    // The caller allows 1 TiB, yet the 90000 bytes still fail at the cap of 65536. The call before
    // it fails the other way round: 60000 bytes pass the cap but exceed the caller's 59999.
    EXPECT_FALSE(ZipHelper::ExtractFiles(Q(tmp.Native("together.zip")), Q(tmp.Native("wide")), std::nullopt,
                                         false, 0, qint64(1) << 40));
    EXPECT_FALSE(Exists(tmp.Native("narrow")));
    EXPECT_FALSE(Exists(tmp.Native("wide")));
}

// An archive is written into a pipe or a device and through a link, never
// renamed over it.
TEST_F(ZipHelperTest, ArchivesWriteThroughPipesDevicesAndLinks) {
    if (!tooltest::RequireTool("unzip")) TOOLTEST_ORACLE_UNAVAILABLE("unzip");
    const std::string source = tmp.Native("content");
    filetest::MakeFolder(source);
    WriteFile(source + "/one.txt", std::string(1000, '1'));
    const std::string targets = tmp.Native("targets");
    filetest::MakeFolder(targets);
    // The test support chooses the paths and calls back for each; the callback only compresses and
    // reports success.
    savetest::ExpectWritesThrough(targets, [&](const std::string& path) {
        return ZipHelper::CompressFiles(Q(source), Q(path), "content", ZipPassword(),
                                        ZipCompressionLevel::Default, ZipCompressionMethod::Deflate);
    });
    // What arrived in the regular file must be a complete archive, not just some bytes.
    Run("unzip -tq " + targets + "/real");
}

// An archive being written holds no descriptor that a child started on
// another thread would keep past its exec.
TEST_F(ZipHelperTest, ArchivesBeingWrittenCloseTheirDescriptorsOnExec) {
    WriteFile(tmp.Native("entry.txt"), "entry");
    // The order matters: the first round creates and closes the archive that the second one
    // appends to.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appending" : "new");
        const std::set<int> before = filetest::OpenDescriptors();
        ZipWriter writer(Q(tmp.Native("written.zip")));
        ASSERT_TRUE(writer.open(append));
        ASSERT_TRUE(writer.addFile(QFileInfo(Q(tmp.Native("entry.txt"))), QStringLiteral("entry.txt")));
        int added = 0;
        // Checked between addFile and close, while the writer still has its files open. The
        // descriptors open before the writer was made are left out of the comparison.
        EXPECT_EQ(filetest::InheritedSince(before, added), std::vector<std::string>{});
        // Without at least one new descriptor the check above would pass without having looked at
        // anything.
        EXPECT_GE(added, 1);
        EXPECT_TRUE(writer.close());
    }
}

// Names deeper than any path reaches fail instead of leaving folders that no
// path can name or remove; the shallow entries before them stay.
TEST_F(ZipHelperTest, EntriesDeeperThanAnyPathFail) {
    if (!tooltest::RequireTool("python3")) TOOLTEST_ORACLE_UNAVAILABLE("python3");
    // Eighty folders of 60 characters with their slashes and x.txt make 4885 characters, beyond
    // the 4096 that Linux allows for a path, although each single name is well within its limit.
    ASSERT_TRUE(Python("make('" + tmp.Native("deep.zip") + "', [('first.txt', b'1', None, None, b''), " +
                       "('/'.join(['d' * 60] * 80) + '/x.txt', b'deep', None, None, b'')])"));
    EXPECT_FALSE(ZipHelper::ExtractFiles(Q(tmp.Native("deep.zip")), Q(out), std::nullopt, false, 0));
    // Not even the first folders of the deep path may remain.
    EXPECT_EQ(Tree(out), std::set<std::string>{"first.txt"});
    std::error_code error;
    // Removing the tree is itself a check: folders too deep to be named would make it fail.
    fs::remove_all(out, error);
    EXPECT_FALSE(error) << error.message();
}

}  // namespace
