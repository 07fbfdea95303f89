#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QBuffer>
#include <cstring>

#include "base/filehandler/AppleDouble.h"
#include "base/filehandler/AppleFiles.h"
#include "base/platform/PMacForkImp.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

QByteArray Header(uint16_t count) {
    QByteArray d;
    QBuffer b(&d);
    b.open(QIODevice::WriteOnly);
    AppleDouble::writeUInt32(b, AppleDouble::kMagic);
    AppleDouble::writeUInt32(b, AppleDouble::kVersion);
    b.write(QByteArray(16, '\0'));
    AppleDouble::writeUInt16(b, count);
    return d;
}

QByteArray Entry(uint32_t id, uint32_t offset, uint32_t length) {
    QByteArray d;
    QBuffer b(&d);
    b.open(QIODevice::WriteOnly);
    AppleDouble::writeUInt32(b, id);
    AppleDouble::writeUInt32(b, offset);
    AppleDouble::writeUInt32(b, length);
    return d;
}

class AppleDoubleTest : public ::testing::Test {
protected:
    // Finder info as it lies on disk: type, creator, flags, ...
    void SetTypeCreator(const std::string& file, const char* type, const char* creator) {
        char info[32] = {};
        std::memcpy(info, type, 4);
        std::memcpy(info + 4, creator, 4);
        info[8] = 0x01;   // Finder flags 0x0100
        info[31] = 0x2A;  // put-away folder id 42
        ASSERT_EQ(::setxattr(file.c_str(), "user.com.apple.FinderInfo", info, 32, 0), 0);
    }
    TempFolder tmp{"/tmp", "adouble"};
    Recorder log;
};

// The header, as the published AppleDouble version 2 layout reads it:
// magic, version, 16 filler bytes, entry count, then (id, offset, length)
// triples, all big-endian.
const char* kOracle = R"(import struct, sys
d = open(sys.argv[1], 'rb').read()
magic, version = struct.unpack('>II', d[:8])
count, = struct.unpack('>H', d[24:26])
out = ['%08x %08x %d %d' % (magic, version, len(d), d[8:24] == bytes(16))]
for i in range(count):
    out.append('%d,%d,%d' % struct.unpack('>III', d[26 + 12 * i:38 + 12 * i]))
for i in range(count):
    eid, off, ln = struct.unpack('>III', d[26 + 12 * i:38 + 12 * i])
    if eid == 9:
        out.append(d[off:off + 4].decode('latin-1') + '/' + d[off + 4:off + 8].decode('latin-1'))
        out.append('%04x %08x' % (struct.unpack('>H', d[off + 8:off + 10])[0], struct.unpack('>I', d[off + 28:off + 32])[0]))
print(' | '.join(out))
)";

TEST_F(AppleDoubleTest, CompanionOfAPlainFileHasThePublishedLayout) {
    std::string file = tmp.Native("letter");
    WriteFile(file, "hello");
    SetTypeCreator(file, "TEXT", "ttxt");
    QString companion = AppleDouble::create(Q(file));
    ASSERT_EQ(companion, Q(tmp.Native("._letter")));
    std::string bytes = ReadFile(tmp.Native("._letter"));
    ASSERT_EQ(bytes.size(), 82u);
    EXPECT_EQ(bytes.substr(50, 4), "TEXT");
    EXPECT_EQ(bytes.substr(54, 4), "ttxt");
    // The uncounted fork descriptor is there all the same.
    EXPECT_EQ(QByteArray::fromStdString(bytes.substr(38, 12)).toHex(), "000000020000005200000000");
    if (!tooltest::HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("no python3");
    WriteFile(tmp.Native("oracle.py"), kOracle);
    EXPECT_EQ(
        tooltest::RunCommand("python3 '" + tmp.Native("oracle.py") + "' '" + tmp.Native("._letter") + "'"),
        "00051607 00020000 82 1 | 9,50,32 | TEXT/ttxt | 0100 0000002a");
}

TEST_F(AppleDoubleTest, ResourceForkTravelsAndComesBack) {
    std::string file = tmp.Native("res");
    WriteFile(file, "data");
    // Small enough for one extended attribute of every file system here.
    std::string fork(3000, '\0');
    for (size_t i = 0; i < fork.size(); ++i) fork[i] = static_cast<char>(i * 7);
    ASSERT_EQ(::setxattr(file.c_str(), "user.com.apple.ResourceFork", fork.data(), fork.size(), 0), 0);
    SetTypeCreator(file, "APPL", "abcd");
    MakeFolder(tmp.Native("out"));
    QString companion = AppleDouble::create(Q(file), Q(tmp.Native("out")));
    ASSERT_EQ(companion, Q(tmp.Native("out/._res")));
    std::string bytes = ReadFile(tmp.Native("out/._res"));
    ASSERT_EQ(bytes.size(), 82u + 3000u);
    EXPECT_EQ(bytes.substr(82), fork);
    if (tooltest::RequireTool("python3")) {
        WriteFile(tmp.Native("oracle.py"), kOracle);
        EXPECT_EQ(tooltest::RunCommand("python3 '" + tmp.Native("oracle.py") + "' '" +
                                       tmp.Native("out/._res") + "'"),
                  "00051607 00020000 3082 1 | 9,50,32 | 2,82,3000 | APPL/abcd | 0100 0000002a");
    }
    // Applied to a bare file, the companion gives back both and goes away.
    std::string bare = tmp.Native("out/res");
    WriteFile(bare, "data");
    bool wroteFork = false;
    EXPECT_TRUE(AppleDouble::apply(Q(bare), companion, &wroteFork));
    EXPECT_TRUE(wroteFork);
    EXPECT_FALSE(Exists(tmp.Native("out/._res")));
    char back[3001];
    ssize_t n = ::getxattr(bare.c_str(), "user.com.apple.ResourceFork", back, sizeof back);
    ASSERT_EQ(n, 3000);
    EXPECT_EQ(std::string(back, 3000), fork);
    char info[32];
    ASSERT_EQ(::getxattr(bare.c_str(), "user.com.apple.FinderInfo", info, 32), 32);
    EXPECT_EQ(std::string(info, 8), "APPLabcd");
    EXPECT_EQ(info[8], 0x01);
    EXPECT_EQ(info[31], 0x2A);
}

TEST_F(AppleDoubleTest, LargeForkEntryIsCopiedWholeAndNoFurther) {
    std::string fork(10000, '\0');
    for (size_t i = 0; i < fork.size(); ++i) fork[i] = static_cast<char>(i * 13);
    QByteArray bytes = Header(1);
    QByteArray entry;
    {
        QBuffer b(&entry);
        b.open(QIODevice::WriteOnly);
        AppleDouble::writeUInt32(b, 2);
        AppleDouble::writeUInt32(b, 38);
        AppleDouble::writeUInt32(b, 10000);
    }
    bytes += entry;
    bytes += QByteArray(fork.data(), static_cast<qsizetype>(fork.size()));
    bytes += "other data";
    WriteFile(tmp.Native("target"), "t");
    for (qsizetype cut : {qsizetype(0), qsizetype(3000)}) {
        QByteArray input = bytes.left(bytes.size() - 10 - cut);
        QBuffer device(&input);
        device.open(QIODevice::ReadOnly);
        PMacResourceFork open;
        ASSERT_TRUE(open.Open(tmp.Native("target"), true));
        bool wrote = false;
        EXPECT_TRUE(AppleDouble::readCompanion(device, nullptr, &open, &wrote));
        EXPECT_TRUE(wrote);
        ASSERT_EQ(open.Size(), 10000 - cut);
        std::string got(static_cast<size_t>(open.Size()), '\0');
        EXPECT_EQ(open.Read(0, got.data(), open.Size()), open.Size());
        EXPECT_EQ(got, fork.substr(0, got.size()));
    }
}

TEST_F(AppleDoubleTest, TypeAndCreatorReadBackFromTheCompanion) {
    std::string file = tmp.Native("f");
    WriteFile(file, "x");
    SetTypeCreator(file, "PDF ", "CARO");
    QString companion = AppleDouble::create(Q(file));
    AppleDouble::MacFileInfo info;
    ASSERT_TRUE(AppleDouble::getMacFileType(companion, &info));
    EXPECT_EQ(info.type, "PDF ");
    EXPECT_EQ(info.creator, "CARO");
    EXPECT_EQ(info.finderInfo.size(), 32);
    // A second companion is never written over the first.
    EXPECT_TRUE(AppleDouble::create(Q(file)).isEmpty());
    EXPECT_TRUE(AppleDouble::create(Q(tmp.Native("missing"))).isEmpty());
}

TEST_F(AppleDoubleTest, DamagedCompanionsFailWithTheirMessage) {
    const struct {
        QByteArray bytes;
        const char* message;  // null: reads fine
    } cases[] = {
        {QByteArray("\x00\x05\x16", 3), "Can't read magic number from appledouble file"},
        {QByteArray::fromHex("00051600"), "Can't read magic number from appledouble file"},
        {QByteArray::fromHex("0005160700010000"), "Invalid version of appledouble file"},
        {Header(0).left(20), "Invalid filler in the appledouble file"},
        {Header(0).left(25), "Can't read entries number in the appledouble file"},
        {Header(1) + QByteArray(3, '\0'), "Can't read version number of the entry"},
        {Header(1) + QByteArray(6, '\0'), "Can't read offset of the entry"},
        {Header(1) + QByteArray(10, '\0'), "Can't read version number of the entry"},
        {Header(0), nullptr},
        // Claims far more than is there: read what there is, allocate no more.
        {Header(2) + Entry(9, 50, 0xFFFFFFF0u) + Entry(2, 0x7FFFFFFF, 0xFFFFFFFFu), nullptr},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        QByteArray bytes = c.bytes;
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        AppleDouble::MacFileInfo info;
        PMacResourceFork fork;
        bool ok = AppleDouble::readCompanion(device, &info, &fork, nullptr);
        EXPECT_EQ(ok, c.message == nullptr) << c.bytes.toHex().toStdString();
        if (c.message) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].message, c.message);
            EXPECT_EQ(log.lines[0].source, "getMacFileType");
        }
    }
    EXPECT_FALSE(AppleDouble::getMacFileType(Q(tmp.Native("none"))));
    EXPECT_TRUE(log.Has("Can't open file for reading"));
}

TEST_F(AppleDoubleTest, ShortFinderInfoEntriesAndForeignData) {
    // A 4-byte entry is skipped; a 16-byte one gives type and creator but is
    // not applied; only the fork entry's own bytes reach the fork.
    QByteArray tail =
        QByteArray("TYPECRTR") + QByteArray(8, '\0') + QByteArray("FORKDATA") + QByteArray("trailer");
    QByteArray bytes = Header(2) + Entry(9, 50, 16) + Entry(2, 66, 8);
    bytes += tail;
    WriteFile(tmp.Native("._g"), bytes.toStdString());
    WriteFile(tmp.Native("g"), "g");
    bool wroteFork = false;
    EXPECT_FALSE(AppleDouble::apply(Q(tmp.Native("g")), Q(tmp.Native("._g")), &wroteFork));
    EXPECT_TRUE(wroteFork);
    EXPECT_FALSE(Exists(tmp.Native("._g")));
    char fork[32];
    ASSERT_EQ(::getxattr(tmp.Native("g").c_str(), "user.com.apple.ResourceFork", fork, sizeof fork), 8);
    EXPECT_EQ(std::string(fork, 8), "FORKDATA");

    QByteArray small = Header(1) + Entry(9, 38, 4) + QByteArray("ABCD");
    QBuffer device(&small);
    device.open(QIODevice::ReadOnly);
    AppleDouble::MacFileInfo info;
    EXPECT_TRUE(AppleDouble::readCompanion(device, &info, nullptr, nullptr));
    EXPECT_TRUE(info.type.isEmpty());
    // A data file whose fork cannot be opened keeps the companion.
    WriteFile(tmp.Native("._nothing"), bytes.toStdString());
    EXPECT_FALSE(AppleDouble::apply(Q(tmp.Native("nothing")), Q(tmp.Native("._nothing"))));
    EXPECT_TRUE(Exists(tmp.Native("._nothing")));
}

TEST_F(AppleDoubleTest, NamesCounterpartsAndArchives) {
    EXPECT_TRUE(AppleDouble::isAppleDoubleName("/a/._x"));
    EXPECT_FALSE(AppleDouble::isAppleDoubleName("/a/x._y"));
    WriteFile(tmp.Native("x"), "");
    EXPECT_TRUE(AppleDouble::getCounterpart(Q(tmp.Native("x"))).isEmpty());
    EXPECT_TRUE(AppleFiles::getAppleDoublePath(Q(tmp.Native("x"))).isNull());
    WriteFile(tmp.Native("._x"), "");
    EXPECT_EQ(AppleDouble::getCounterpart(Q(tmp.Native("x"))), Q(tmp.Native("._x")));
    EXPECT_EQ(AppleDouble::getCounterpart(Q(tmp.Native("._x"))), Q(tmp.Native("x")));
    EXPECT_FALSE(AppleDouble::hasMacMetadata(Q(tmp.Native("x"))));
    SetTypeCreator(tmp.Native("x"), "TEXT", "ttxt");
    EXPECT_TRUE(AppleDouble::hasMacMetadata(Q(tmp.Native("x"))));

    MakeFolder(tmp.Native("root"));
    MakeFolder(tmp.Native("root/sub"));
    WriteFile(tmp.Native("root/sub/doc"), "doc");
    WriteFile(tmp.Native("root/top"), "top");
    MakeFolder(tmp.Native("root/__MACOSX"));
    MakeFolder(tmp.Native("root/__MACOSX/sub"));
    WriteFile(tmp.Native("root/__MACOSX/sub/._doc"), "meta doc");
    WriteFile(tmp.Native("root/__MACOSX/._top"), "meta top");
    EXPECT_EQ(AppleDouble::findArchiveCompanion(Q(tmp.Native("root/sub/doc")), Q(tmp.Native("root"))),
              Q(tmp.Native("root/__MACOSX/sub/._doc")));
    EXPECT_EQ(AppleDouble::findArchiveCompanion(Q(tmp.Native("root/top")), Q(tmp.Native("root/"))),
              Q(tmp.Native("root/__MACOSX/._top")));
    EXPECT_TRUE(AppleDouble::findArchiveCompanion(Q(tmp.Native("root/top")), Q(tmp.Native("ro"))).isEmpty());
    AppleDouble::mergeMacOSXFolder(Q(tmp.Native("root")));
    EXPECT_EQ(ReadFile(tmp.Native("root/sub/._doc")), "meta doc");
    EXPECT_EQ(ReadFile(tmp.Native("root/._top")), "meta top");
    EXPECT_FALSE(Exists(tmp.Native("root/__MACOSX")));
}

TEST_F(AppleDoubleTest, SwapsReverseOnlyWholeFields) {
    QByteArray info = QByteArray::fromHex(
        "0102030405060708090a0b0c0d0e0f10"
        "1112131415161718191a1b1c1d1e1f20");
    QByteArray original = info;
    AppleDouble::swapFinderInfo(info);
    AppleDouble::swapFinderInfo(info);
    EXPECT_EQ(info, original);
    QByteArray bytes = QByteArray::fromHex("010203");
    AppleDouble::swapBytes32(bytes, 0);  // not wholly inside
    EXPECT_EQ(bytes.toHex(), "010203");
    AppleDouble::swapBytes16(bytes, 1);
    EXPECT_EQ(bytes.toHex(), "010302");
    QByteArray shortInfo = QByteArray::fromHex("0102");
    AppleDouble::swapFinderInfo(shortInfo);
    EXPECT_EQ(shortInfo.toHex(), "0102");
}

}  // namespace
