/*
 * Takes small JPEG, PNG and TIFF images in temporary directories through loading, editing and
 * writing back with EmbeddedXMPMetadata. A model opened with true as its second argument accepts
 * changes, if the file allows them, until finishWriting or unloadXMP ends the update; one opened
 * with false refuses them. Logged messages gather outside the models, so tests drain them before
 * the steps whose texts they compare. What reached the disk is checked by opening the file again,
 * by its inode and mode, and by exiftool and exiv2 where they are available.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>

#include "../../support/EnvScope.h"
#include "../../support/ThreadTestSupport.h"
#include "../../support/ToolTestSupport.h"
#include "ImageFixtures.h"
#include "MetadataTestHost.h"
#include "base/core/GXmpToolkit.h"
#include "core/metadata/EmbeddedXMPMetadata.h"
#include "core/runtime/platform/DualMutex.h"

using namespace MXCore;

namespace {

std::string Joined(const QStringList& list) { return list.join(" # ").toStdString(); }

// Quotes for the shell, so that a blank in the temporary path does not split it into two
// arguments.
std::string Quoted(const QString& path) { return "'" + path.toStdString() + "'"; }

// The doubled -q silences exiftool's notes and warnings, so an edit that works gives an empty
// text, which is what the callers compare with.
std::string Exif(const std::string& arguments) {
    return tooltest::RunCommand("exiftool -m -q -q " + arguments + " 2>/dev/null");
}

// A changed number at the same path means that the file was replaced, not rewritten in place. A
// path that can't be examined gives -1.
long Inode(const QString& path) {
    struct stat s {};
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? long(s.st_ino) : -1;
}

enum class Kind { JPEG, PNG, TIFF };

// A small image of the kind, without XMP.
QString WriteImage(const QTemporaryDir& dir, Kind kind) {
    using namespace imagefixtures;
    switch (kind) {
        case Kind::JPEG: {
            const QString path = dir.filePath("photo.jpg");
            // An empty path tells the caller that the image could not be written. The width of 6
            // matters, since later checks look for it in the metadata.
            return writeJPEG(path.toStdString(), 6, 4, 3) ? path : QString();
        }
        case Kind::PNG: {
            const QString path = dir.filePath("photo.png");
            return writePNG(path.toStdString(), 6, 4, PNG_COLOR_TYPE_RGB, 8) ? path : QString();
        }
        case Kind::TIFF: {
            const QString path = dir.filePath("photo.tif");
            return writeBytes(path.toStdString(), tiffBytes(tiffTags(6, 4, 3, 2), tiffStripBytes(6, 4, 3)))
                       ? path
                       : QString();
        }
    }
    return QString();
}

const char* Name(Kind kind) { return kind == Kind::JPEG ? "JPEG" : kind == Kind::PNG ? "PNG" : "TIFF"; }

}  // namespace

TEST(EmbeddedXMPMetadataTest, FoldersMissingPathsAndForeignFiles) {
    QTemporaryDir dir;
    metadatatest::TakeMessages();
    // Asking for a writable model of a folder is no error: the model is valid, but it stays
    // read-only and its edits return false.
    EmbeddedXMPMetadata folder(dir.path(), true);
    EXPECT_TRUE(folder.isValid());
    EXPECT_FALSE(folder.isWritable());
    EXPECT_TRUE(folder.isEmbedded());
    EXPECT_EQ(folder.getPath(), dir.path());
    EXPECT_FALSE(folder.hasLeaf("dc:title", nullptr));
    EXPECT_FALSE(folder.setString("dc:title", nullptr, "x"));

    for (const QString& path : {QString(), dir.filePath("missing.jpg")}) {
        EmbeddedXMPMetadata none(path, true);
        EXPECT_FALSE(none.isValid());
        EXPECT_FALSE(none.isWritable());
    }
    // Covers everything since the drain at the top: the folder, its refused edit, the empty path
    // and the missing file all pass without a message.
    EXPECT_EQ(Joined(metadatatest::TakeTexts()), "");

    // No handler knows a text file: valid, empty, read-only.
    const QString text = dir.filePath("notes.txt");
    ASSERT_TRUE(metadatatest::WriteFile(text, "just text\n"));
    EmbeddedXMPMetadata plain(text, true);
    EXPECT_TRUE(plain.isValid());
    EXPECT_FALSE(plain.isWritable());
    EXPECT_FALSE(plain.hasLeaf("dc:title", nullptr));
    // The caller owns the map it gets. Without a packet in the file it holds the built-in prefixes
    // and nothing more.
    std::unique_ptr<PrefixMap> map(plain.createDefaultMap());
    std::unique_ptr<PrefixMap> builtIn(new PrefixMap);
    XMPMetadata::fillNSMap(builtIn.get());
    EXPECT_EQ(map->entries(), builtIn->entries());
}

TEST(EmbeddedXMPMetadataTest, ReadOnlyLoadAddsTheImageDataAndChangesNothing) {
    QTemporaryDir dir;
    const QString jpeg = WriteImage(dir, Kind::JPEG);
    ASSERT_FALSE(jpeg.isEmpty());
    if (tooltest::RequireTool("exiftool")) {
        // Plants a colour mode that differs from the image's real one, so the 3 expected below
        // can't have come from the file's XMP.
        ASSERT_EQ(Exif("-overwrite_original -XMP-photoshop:ColorMode=1 -XMP-dc:Title=Proof " + Quoted(jpeg)),
                  "");
    }
    // The bytes are kept for the comparison at the end, which shows that loading, the refused edit
    // and finishWriting all left the file alone. The lambda closes the file before the model opens
    // it.
    const QByteArray before = [&] {
        QFile f(jpeg);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EmbeddedXMPMetadata model(jpeg, false);
    EXPECT_TRUE(model.isValid());
    EXPECT_FALSE(model.isWritable());
    // The plug-in's colour mode (RGB) replaces the file's own.
    EXPECT_EQ(model.getString("photoshop:ColorMode", nullptr).toString(), "3");
    EXPECT_EQ(model.getString("exif:PixelXDimension", nullptr).toString(), "6");
    // The title exists only if exiftool wrote it above. Where the tools are required the check
    // runs regardless, so a missing tool can't hide it.
    if (tooltest::OraclesRequired() || tooltest::HaveTool("exiftool")) {
        EXPECT_EQ(model.getLocalizedText("dc:title", nullptr, "", "x-default").toString(), "Proof");
    }
    EXPECT_FALSE(model.setString("dc:title", nullptr, "Other"));
    // A refused edit must not leave a date stamp behind, and finishing a read-only model still
    // counts as success.
    EXPECT_FALSE(model.hasLeaf("xmp:MetadataDate", nullptr));
    EXPECT_TRUE(model.finishWriting(true));
    QFile after(jpeg);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST(EmbeddedXMPMetadataTest, HandlesShareTheLoadedObject) {
    QTemporaryDir dir;
    const QString png = WriteImage(dir, Kind::PNG);
    EmbeddedXMPMetadata model(png, true);
    ASSERT_TRUE(model.isWritable());
    QString error;
    // Each call returns a wrapper of its own, but both lead to the same XMP data: what is set
    // through the first is seen through the second and through the model.
    std::unique_ptr<GXmpMeta> first = model.getXMPObject(error);
    std::unique_ptr<GXmpMeta> second = model.getXMPObject(error);
    ASSERT_TRUE(first && second);
    first->SetProperty("http://purl.org/dc/elements/1.1/", "format", "image/png");
    std::string value;
    EXPECT_TRUE(second->GetProperty("http://purl.org/dc/elements/1.1/", "format", &value));
    EXPECT_EQ(value, "image/png");
    // Destroying one handle must not take the shared data with it.
    first.reset();
    EXPECT_EQ(model.getString("dc:format", nullptr).toString(), "image/png");
}

TEST(EmbeddedXMPMetadataTest, ModificationsByType) {
    metadatatest::ZoneScope zone;
    QTemporaryDir dir;
    EmbeddedXMPMetadata model(WriteImage(dir, Kind::JPEG), true);
    ASSERT_TRUE(model.isWritable());
    metadatatest::TakeMessages();

    EXPECT_TRUE(model.setString("dc:source", nullptr, "scan"));
    // A successful edit stamps MetadataDate and ModifyDate with one and the same text, in the
    // local zone of the ZoneScope, two hours ahead of UTC, and not in UTC.
    const QString stamp = model.getString("xmp:MetadataDate", nullptr).toString();
    EXPECT_TRUE(stamp.endsWith("+02:00")) << stamp.toStdString();
    EXPECT_EQ(model.getString("xmp:ModifyDate", nullptr).toString(), stamp);

    // The last argument is the number of decimals: 3.14159 with 2 becomes "3.14". A negative count
    // is refused and creates no property.
    EXPECT_TRUE(model.setNumber("exif:ExposureTime", nullptr, 3.14159, 2));
    EXPECT_EQ(model.getString("exif:ExposureTime", nullptr).toString(), "3.14");
    EXPECT_FALSE(model.setNumber("exif:FNumber", nullptr, 2.0, -1));
    EXPECT_FALSE(model.hasLeaf("exif:FNumber", nullptr));

    EXPECT_TRUE(model.setBoolean("xapRights:Marked", nullptr, true));
    EXPECT_EQ(model.getString("xapRights:Marked", nullptr).toString(), "True");

    // 12:00 two hours ahead of UTC is written as 10:00 UTC.
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0), QTimeZone(7200));
    EXPECT_TRUE(model.setDate("xmp:CreateDate", nullptr, noon));
    EXPECT_EQ(model.getString("xmp:CreateDate", nullptr).toString(), "2024-03-05T10:00:00Z");
    // QDateTime compares instants, so 10:00 UTC equals noon at an offset of 7200 seconds.
    EXPECT_EQ(model.getDate("xmp:CreateDate", nullptr).toDateTime(), noon);

    EXPECT_TRUE(model.setLocalizedText("dc:title", nullptr, "Titel", "", "de-DE"));
    EXPECT_EQ(model.getLocalizedText("dc:title", nullptr, "", "de-DE").toString(), "Titel");

    EXPECT_TRUE(model.setStruct("xapTPg:MaxPageSize", nullptr));
    EXPECT_TRUE(model.hasStruct("xapTPg:MaxPageSize", nullptr));
    // A struct over a simple value is the toolkit's refusal.
    EXPECT_FALSE(model.setStruct("dc:source", nullptr));
    EXPECT_TRUE(model.setUnorderedArray("dc:subject", nullptr));
    EXPECT_TRUE(model.setAlternateArray("dc:rights", nullptr));
    EXPECT_TRUE(model.hasArray("dc:subject", nullptr));
    // Either answer will do for an alternative array that is still empty.
    EXPECT_TRUE(model.hasAltTextArray("dc:rights", nullptr) || model.hasArray("dc:rights", nullptr));

    model.removeProperty("dc:source", nullptr);
    EXPECT_FALSE(model.hasLeaf("dc:source", nullptr));
    model.removeProperty("dc:nothing", nullptr);

    // One message for all the edits so far, from the struct refused over dc:source. The negative
    // number of decimals and the removal of an absent property leave none.
    EXPECT_EQ(Joined(metadatatest::TakeTexts()),
              "XMP SDK error happened when modifying XMP metadata: %1|error code '102'");

    // Refusals: the write-side syntax, an unknown prefix (no date stamped),
    // a wrong argument count.
    QString error;
    // Removes the stamp of the earlier edits through a handle on the shared data, so that its
    // absence below proves that none of the refused edits wrote a new one.
    model.getXMPObject(error)->DeleteProperty("http://ns.adobe.com/xap/1.0/", "MetadataDate");
    EXPECT_FALSE(model.setString("dc:title[?xml:lang='en']", nullptr, "x"));
    EXPECT_FALSE(model.setString("zz:thing", nullptr, "x"));
    // These two calls are refused silently; the texts compared below come from the bad syntax and
    // the unknown prefix alone.
    EXPECT_FALSE(model.modifyXMPPath("dc:source", XMPModifyString, nullptr, {}).toBool());
    EXPECT_FALSE(model.modifyXMPPath("dc:source", XMPModifyType(10), nullptr, {"x"}).toBool());
    EXPECT_FALSE(model.hasLeaf("xmp:MetadataDate", nullptr));
    EXPECT_EQ(
        Joined(metadatatest::TakeTexts()),
        "Invalid syntax of xmp path '%1'|dc:title[?xml:lang='en'] # Namespace prefix for xmp path '%1' can "
        "not be resolved|zz:thing");
}

TEST(EmbeddedXMPMetadataTest, IndexedItemsFillTheGap) {
    QTemporaryDir dir;
    EmbeddedXMPMetadata model(WriteImage(dir, Kind::PNG), true);
    ASSERT_TRUE(model.isWritable());
    // No array yet: nothing is made.
    EXPECT_FALSE(model.setString("dc:creator[3]", nullptr, "Cy"));
    EXPECT_FALSE(model.hasArray("dc:creator", nullptr));

    ASSERT_TRUE(model.setOrderedArray("dc:creator", nullptr));
    ASSERT_TRUE(model.setString("dc:creator[1]", nullptr, "Ann"));
    // The array has one item, so item 2 is made as an empty placeholder before item 3 is set. That
    // gives a count of 3 and the two separators in a row.
    EXPECT_TRUE(model.setString("dc:creator[3]", nullptr, "Cy"));
    EXPECT_EQ(model.getArrayItemCount("dc:creator", nullptr), 3);
    EXPECT_EQ(model.getConcatArray("dc:creator", "; "), "Ann; ; Cy");

    // An existing item is replaced, the rest stays.
    ASSERT_TRUE(model.setString("dc:creator[4]", nullptr, "Dee"));
    ASSERT_TRUE(model.setString("dc:creator[5]", nullptr, "Eve"));
    EXPECT_TRUE(model.setString("dc:creator[1]", nullptr, "Abe"));
    EXPECT_EQ(model.getConcatArray("dc:creator", "; "), "Abe; ; Cy; Dee; Eve");

    // Placeholders of the type, and a gap too large to fill is refused.
    ASSERT_TRUE(model.setOrderedArray("dc:date", nullptr));
    // A gap before a date is filled with a date, the start of 1970, since an empty text would not
    // be a valid value there.
    EXPECT_TRUE(model.setDate("dc:date[2]", nullptr, QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC)));
    EXPECT_EQ(model.getConcatArray("dc:date", "|"), "1970-01-01T00:00:00Z|2020-01-02T03:04:00Z");
    // The first index still fits a signed 32-bit number, the second does not. Both are refused
    // before any placeholder is added, as the count of 5 shows.
    EXPECT_FALSE(model.setString("dc:creator[2000000000]", nullptr, "far"));
    EXPECT_FALSE(model.setString("dc:creator[99999999999]", nullptr, "farther"));
    EXPECT_EQ(model.getArrayItemCount("dc:creator", nullptr), 5);
}

TEST(EmbeddedXMPMetadataTest, WritableLoadsAndTheirEnd) {
    QTemporaryDir dir;
    // A side file is read, but its handler can neither inject nor expand.
    const QString jpeg = WriteImage(dir, Kind::JPEG);
    if (tooltest::RequireTool("exiftool")) {
        // With -o exiftool writes a new side file and leaves the JPEG itself as it was.
        ASSERT_EQ(Exif("-q -o " + Quoted(jpeg + ".xmp") + " -XMP-dc:Creator=Ann " + Quoted(jpeg)), "");
        EmbeddedXMPMetadata side(jpeg + ".xmp", true);
        EXPECT_TRUE(side.isValid());
        EXPECT_FALSE(side.isWritable());
        EXPECT_EQ(side.getConcatArray("dc:creator", ", "), "Ann");
    }

    ::chmod(QFile::encodeName(jpeg).constData(), 0640);
    // Taken before the update for the comparison after it. The mode 0640 set above is checked too,
    // because a newly created file would otherwise get its mode from the umask.
    const long inode = Inode(jpeg);
    EmbeddedXMPMetadata model(jpeg, true);
    ASSERT_TRUE(model.isWritable());
    ASSERT_TRUE(model.setString("dc:format", nullptr, "image/jpeg"));
    EXPECT_TRUE(model.finishWriting(true));
    // Replaced by the toolkit's safe update, with the file's own mode.
    EXPECT_NE(Inode(jpeg), inode);
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(jpeg).constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0640u);
    // Finishing ends the update but keeps the data: the model is still valid and readable, edits
    // are refused, and a second finishWriting has nothing to do and returns true.
    EXPECT_FALSE(model.isWritable());
    EXPECT_TRUE(model.isValid());
    EXPECT_EQ(model.getString("dc:format", nullptr).toString(), "image/jpeg");
    EXPECT_FALSE(model.setString("dc:format", nullptr, "other"));
    EXPECT_TRUE(model.finishWriting(true));
    EmbeddedXMPMetadata again(jpeg, false);
    EXPECT_EQ(again.getString("dc:format", nullptr).toString(), "image/jpeg");

    // The unloaded model writes too, and holds nothing afterwards.
    EmbeddedXMPMetadata other(jpeg, true);
    ASSERT_TRUE(other.setString("dc:format", nullptr, "image/x-jpeg"));
    // Unloading writes the pending change without a finishWriting before it. Unlike finishing, it
    // leaves the model invalid.
    other.unloadXMP();
    EXPECT_FALSE(other.isValid());
    EXPECT_EQ(EmbeddedXMPMetadata(jpeg, false).getString("dc:format", nullptr).toString(), "image/x-jpeg");

    // Replacing the XMP takes the other dataset's.
    const QString packet = dir.filePath("other.xmp");
    ASSERT_TRUE(metadatatest::WriteFile(packet,
                                        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                        "<rdf:Description rdf:about='' "
                                        "xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='a/b' "
                                        "xmlns:job='urn:example:job' job:lane='4'/>"
                                        "</rdf:RDF></x:xmpmeta>"));
    XMPMetadata file(packet);
    EmbeddedXMPMetadata readOnly(jpeg, false);
    // A model opened for reading refuses the replacement, and so does a writable one given a null
    // source, which stays usable for the real load after it.
    EXPECT_FALSE(readOnly.loadFromXMPMetadata(&file));
    EmbeddedXMPMetadata replaced(jpeg, true);
    EXPECT_FALSE(replaced.loadFromXMPMetadata(nullptr));
    ASSERT_TRUE(replaced.loadFromXMPMetadata(&file));
    EXPECT_EQ(replaced.getString("dc:format", nullptr).toString(), "a/b");
    // The loaded packet's own declarations join the built-in prefixes.
    std::unique_ptr<PrefixMap> map(replaced.createDefaultMap());
    EXPECT_EQ(map->get("job"), "urn:example:job");
    EXPECT_EQ(map->get("dc"), "http://purl.org/dc/elements/1.1/");
    // The prefix job is resolved through the declaration that came with the packet, for reading
    // and for the edit that follows.
    EXPECT_EQ(replaced.getString("job:lane", nullptr).toString(), "4");
    EXPECT_TRUE(replaced.setString("job:lane", nullptr, "5"));
}

TEST(EmbeddedXMPMetadataTest, InPlaceHandlersWriteThroughACopy) {
    QTemporaryDir dir;
    const QString png = WriteImage(dir, Kind::PNG);
    ::chmod(QFile::encodeName(png).constData(), 0640);
    const long inode = Inode(png);
    {
        // The block ends the model before the file is examined.
        EmbeddedXMPMetadata model(png, true);
        ASSERT_TRUE(model.setString("dc:format", nullptr, "image/png"));
        EXPECT_TRUE(model.finishWriting(false));
    }
    // Writing in place would have kept the inode; a new one shows that a finished copy took the
    // place of the original, and the copy has to carry the old mode over.
    EXPECT_NE(Inode(png), inode);
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(png).constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0640u);
    // Hidden files are listed as well, so a temporary copy left behind under a dotted name would
    // show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"photo.png"}));
    EXPECT_EQ(EmbeddedXMPMetadata(png, false).getString("dc:format", nullptr).toString(), "image/png");

    // A file gone before writing: the write fails, and the changes stay in
    // the model.
    EmbeddedXMPMetadata model(png, true);
    ASSERT_TRUE(model.setString("dc:format", nullptr, "lost?"));
    // The model has loaded its data by now, so the edit succeeds and only the write meets the
    // missing file.
    ASSERT_TRUE(QFile::remove(png));
    metadatatest::TakeMessages();
    EXPECT_FALSE(model.finishWriting(false));
    // A failed write ends the update as well: the value can still be read, but the model is no
    // longer writable. It logs one message and leaves no new file behind.
    EXPECT_FALSE(model.isWritable());
    EXPECT_EQ(model.getString("dc:format", nullptr).toString(), "lost?");
    EXPECT_EQ(metadatatest::TakeTexts().size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// An image reached through a link keeps the link: the file it leads to gets
// the new metadata.
TEST(EmbeddedXMPMetadataTest, InPlaceWritesKeepALinkToTheImage) {
    QTemporaryDir store;
    const QString png = WriteImage(store, Kind::PNG);
    QTemporaryDir dir;
    const QString link = dir.filePath("linked.png");
    // The link and the image are in different directories, so the two listings below show
    // leftovers on either side.
    ASSERT_TRUE(QFile::link(png, link));
    {
        EmbeddedXMPMetadata model(link, true);
        ASSERT_TRUE(model.setString("dc:format", nullptr, "image/png"));
        EXPECT_TRUE(model.finishWriting(false));
    }
    // Moving the new copy onto the link's own path would turn the link into a plain file, so the
    // replacement has to happen at the path it leads to.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(EmbeddedXMPMetadata(png, false).getString("dc:format", nullptr).toString(), "image/png");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"linked.png"}));
    EXPECT_EQ(QDir(store.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"photo.png"}));
}

// Only an open for update waits for the host's side of the two-sided lock.
TEST(EmbeddedXMPMetadataThreadTest, OnlyWritableOpensTakeTheTwoSidedLock) {
    QTemporaryDir dir;
    const QString jpeg = WriteImage(dir, Kind::JPEG);
    std::atomic<bool> opened{false};
    // Declared outside the block because it may be joined only after the host's lock is gone;
    // joining inside would wait for a thread that waits for this one.
    std::thread writer;
    {
        DualMutexLocker host(true);
        {
            // Opens for reading while the host's side is held, and gets through without waiting.
            EmbeddedXMPMetadata reader(jpeg, false);
            EXPECT_TRUE(reader.isValid());
        }
        threadtest::Mark opening;
        std::latch marked(1);
        // The thread stores its mark before it counts down, so the mark is complete once wait
        // returns. After that it must not touch opening or marked, which end with the block while
        // the thread still runs.
        writer = std::thread([&] {
            opening = threadtest::Mark::Here();
            marked.count_down();
            EmbeddedXMPMetadata model(jpeg, true);
            opened = model.isWritable();
        });
        marked.wait();
        // Asleep: waiting for the host's side to let go.
        EXPECT_TRUE(threadtest::WaitUntilAsleep(opening));
        EXPECT_FALSE(opened.load());
    }
    writer.join();
    EXPECT_TRUE(opened.load());
}

class EmbeddedXMPRoundTrip : public testing::TestWithParam<Kind> {};

// The XMP written into each format reads back in exiftool and exiv2.
TEST_P(EmbeddedXMPRoundTrip, ReadsBackInOtherTools) {
    const bool haveExiftool = tooltest::RequireTool("exiftool");
    const bool haveExiv2 = tooltest::RequireTool("exiv2");
    if (!haveExiftool || !haveExiv2) TOOLTEST_ORACLE_UNAVAILABLE("exiftool and exiv2 are needed");
    metadatatest::ZoneScope zone;
    QTemporaryDir dir;
    const QString path = WriteImage(dir, GetParam());
    ASSERT_FALSE(path.isEmpty());
    // Rights must survive the update untouched, while Label is there to be removed by the model.
    ASSERT_EQ(Exif("-overwrite_original -XMP-dc:Rights=Old -XMP-xmp:Label=Gone " + Quoted(path)), "");
    {
        EmbeddedXMPMetadata model(path, true);
        ASSERT_TRUE(model.isWritable()) << Name(GetParam());
        ASSERT_TRUE(model.setOrderedArray("dc:creator", nullptr));
        ASSERT_TRUE(model.setString("dc:creator[1]", nullptr, "Ann"));
        // Skips item 2 on purpose, so the empty placeholder has to survive in each format:
        // exiftool then lists "Ann||Cy".
        ASSERT_TRUE(model.setString("dc:creator[3]", nullptr, "Cy"));
        ASSERT_TRUE(model.setDate("xmp:CreateDate", nullptr,
                                  QDateTime(QDate(2024, 3, 5), QTime(12, 0), QTimeZone(7200))));
        model.removeProperty("xmp:Label", nullptr);
        ASSERT_TRUE(model.finishWriting(false));
    }
    const std::string file = Quoted(path);
    // The -s3 option prints bare values without tag names, and -sep sets the text between the
    // items of a list.
    EXPECT_EQ(Exif("-s3 -sep '|' -XMP-dc:Creator " + file), "Ann||Cy");
    EXPECT_EQ(Exif("-s3 -XMP-xmp:CreateDate " + file), "2024:03:05 10:00:00Z");
    EXPECT_TRUE(QString::fromStdString(Exif("-s3 -XMP-xmp:ModifyDate " + file)).endsWith("+02:00"));
    EXPECT_EQ(Exif("-s3 -XMP-xmp:Label " + file), "");
    EXPECT_EQ(Exif("-s3 -XMP-dc:Rights " + file), "Old");
    // The toolkit's JPEG and TIFF handlers move EXIF properties into the
    // native EXIF block.
    EXPECT_EQ(Exif("-s3 -n -ExifImageWidth " + file), "6");

    const QString exiv2 = QString::fromStdString(tooltest::RunCommand("exiv2 -px " + file + " 2>/dev/null"));
    // exiv2 leaves the empty item out of its listing.
    EXPECT_TRUE(exiv2.contains(QRegularExpression(R"(Xmp\.dc\.creator\s+XmpSeq\s+\d\s+Ann, (, )?Cy)")))
        << exiv2.toStdString();
    EXPECT_TRUE(
        exiv2.contains(QRegularExpression(R"(Xmp\.xmp\.CreateDate\s+XmpText\s+\d+\s+2024-03-05T10:00:00Z)")))
        << exiv2.toStdString();
    EXPECT_TRUE(exiv2.contains(QRegularExpression(R"(Xmp\.xmp\.ModifyDate\s+XmpText\s+\d+\s+\S+\+02:00)")))
        << exiv2.toStdString();
    EXPECT_FALSE(exiv2.contains("Xmp.xmp.Label")) << exiv2.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, EmbeddedXMPRoundTrip, testing::Values(Kind::JPEG, Kind::PNG, Kind::TIFF),
                         [](const testing::TestParamInfo<Kind>& info) {
                             // The name becomes the last part of the test's name, where GoogleTest
                             // allows only letters, digits and underscores and needs a different
                             // one for each value.
                             return std::string(Name(info.param));
                         });
