#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "../../support/SaveTargetSupport.h"
#include "../../support/ToolTestSupport.h"
#include "ImageFixtures.h"
#include "MetadataTestHost.h"
#include "core/metadata/StaticMetadataManager.h"

using namespace MXCore;

namespace {

// The element names and texts of the e-mail document, in order.
QStringList EmailElements(const EmailData& data) {
    std::unique_ptr<QDomDocument> document(StaticMetadataManager::createEmailMetadata(data));
    QStringList out;
    const QDomElement root = document->documentElement();
    EXPECT_EQ(root.tagName(), "email");
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << e.tagName() + "=" + e.text();
    return out;
}

// Lists compared as one text, which gtest prints readably.
std::string Joined(const QStringList& list) { return list.join(" # ").toStdString(); }

std::string Exif(const std::string& arguments) {
    return tooltest::RunCommand("exiftool -m -q -q " + arguments + " 2>/dev/null");
}

}  // namespace

TEST(StaticMetadataManagerTest, EmailDocumentTakesPresentFieldsInOrder) {
    EmailData data;
    data.messageId = "  <1@x.example>  ";
    data.subject = " Proofs ";
    data.from = "Ann Lee <ann.lee@print.example>";
    data.sender = "   ";
    data.to = "bob@ab.example; carl@cd.example";
    data.cc = "no address here";
    data.body = "  body text ";
    EXPECT_EQ(Joined(EmailElements(data)),
              Joined(QStringList({"message-id=<1@x.example>", "subject=Proofs", "from=ann.lee@print.example",
                                  "sender=ann.lee@print.example", "to=bob@ab.example, carl@cd.example",
                                  "cc=", "body=  body text "})));

    EmailData bare;
    bare.from = "Nobody";
    bare.body = " ";
    EXPECT_EQ(Joined(EmailElements(bare)), Joined({"from=", "body= "}));
    EXPECT_EQ(Joined(EmailElements(EmailData())), "");
}

TEST(StaticMetadataManagerTest, AddressesStartWithALetterAndNeedADottedDomain) {
    const struct {
        const char* text;
        QStringList found;
    } cases[] = {
        {"a@bc.de", {}},  // one character before "@" does not match
        {"ab@c.de", {}},  // nor one before the domain's last dot
        {"ab@cd.ef", {"ab@cd.ef"}},
        {"123john@xy.example", {"john@xy.example"}},
        {"user@localhost", {}},
        {"x.y-z@mail.server.example, other@xy.org;", {"x.y-z@mail.server.example", "other@xy.org"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Joined(extractEmailAddresses(c.text)), Joined(c.found)) << c.text;
}

TEST(StaticMetadataManagerTest, NumbersAndRatios) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"72/1", true, 72.0}, {"3/", false, 0.0},  {"1/2/3", false, 0.0}, {"1.5", true, 1.5},
        {"1,5", false, 0.0},  {"1/4", true, 0.25}, {"x/2", false, 0.0},   {"", false, 0.0},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        const double value = parseNumberOrRatio(c.text, ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    bool ok = false;
    EXPECT_TRUE(std::isinf(parseNumberOrRatio("1/0", ok)));
    EXPECT_TRUE(ok);
}

TEST(StaticMetadataManagerTest, PdfTestLooksAtTheHeader) {
    QTemporaryDir dir;
    metadatatest::TakeMessages();
    const QString pdf = dir.filePath("a.bin");
    const QString text = dir.filePath("b.pdf");
    ASSERT_TRUE(metadatatest::WriteFile(pdf, "%PDF-1.7\n%\xE2\xE3\n1 0 obj<<>>endobj\n"));
    ASSERT_TRUE(metadatatest::WriteFile(text, "plain text\n"));
    EXPECT_TRUE(StaticMetadataManager::isPDF(pdf));
    EXPECT_FALSE(StaticMetadataManager::isPDF(text));
    EXPECT_FALSE(StaticMetadataManager::isPDF(dir.path()));
    EXPECT_FALSE(StaticMetadataManager::isPDF(dir.filePath("missing.pdf")));
    EXPECT_FALSE(StaticMetadataManager::isPDF(QString()));
    EXPECT_EQ(Joined(metadatatest::TakeTexts()), "");
}

TEST(StaticMetadataManagerTest, SideFileOfAJpegWithoutXmpHoldsTheImageData) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("photo.jpg");
    ASSERT_TRUE(
        imagefixtures::writeJPEG(jpeg.toStdString(), 7, 5, 3, imagefixtures::iccProfile("sRGB demo")));
    metadatatest::TakeMessages();
    const QString side = StaticMetadataManager::extractXMPPacket(jpeg, dir.path(), true);
    EXPECT_EQ(side, dir.filePath("photo.jpg.xmp"));
    EXPECT_EQ(Joined(metadatatest::TakeTexts()), "");
    if (!tooltest::RequireTool("exiftool")) return;
    EXPECT_EQ(Exif("-s3 -n -XMP-exif:ExifImageWidth -XMP-exif:ExifImageHeight -XMP-exif:ColorSpace "
                   "-XMP-photoshop:ICCProfileName '" +
                   side.toStdString() + "'"),
              "7\n5\n1\nsRGB demo");

    // Without the image data there is no packet to write.
    QFile::remove(side);
    EXPECT_EQ(StaticMetadataManager::extractXMPPacket(jpeg, dir.path(), false), QString());
    EXPECT_FALSE(QFile::exists(side));
}

// A side file that is a pipe, a device or a link is written through, never
// replaced.
TEST(StaticMetadataManagerTest, SideFilesWriteThroughPipesDevicesAndLinks) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("photo.jpg");
    ASSERT_TRUE(
        imagefixtures::writeJPEG(jpeg.toStdString(), 7, 5, 3, imagefixtures::iccProfile("sRGB demo")));
    QTemporaryDir reference;
    const QString side = StaticMetadataManager::extractXMPPacket(jpeg, reference.path(), true);
    ASSERT_FALSE(side.isEmpty());
    const std::string expected = filetest::ReadFile(side.toStdString());

    QTemporaryDir piped;
    savetest::Fifo fifo(piped.filePath("photo.jpg.xmp").toStdString());
    ASSERT_TRUE(fifo.Ok());
    EXPECT_EQ(StaticMetadataManager::extractXMPPacket(jpeg, piped.path(), true),
              QString::fromStdString(fifo.path));
    EXPECT_TRUE(savetest::IsFifo(fifo.path));
    EXPECT_EQ(fifo.Drain(), expected);

    QTemporaryDir linked;
    const std::string real = linked.filePath("real").toStdString();
    filetest::WriteFile(real, "");
    filetest::MakeLink("real", linked.filePath("photo.jpg.xmp").toStdString());
    EXPECT_FALSE(StaticMetadataManager::extractXMPPacket(jpeg, linked.path(), true).isEmpty());
    EXPECT_TRUE(savetest::IsLink(linked.filePath("photo.jpg.xmp").toStdString()));
    EXPECT_EQ(filetest::ReadFile(real), expected);

    QTemporaryDir device;
    const std::string full = device.filePath("photo.jpg.xmp").toStdString();
    if (savetest::MakeFullDevice(full)) {
        metadatatest::TakeMessages();
        EXPECT_EQ(StaticMetadataManager::extractXMPPacket(jpeg, device.path(), true), QString());
        EXPECT_TRUE(savetest::IsCharDevice(full));
        EXPECT_EQ(metadatatest::TakeTexts().size(), 1);
    }
}

TEST(StaticMetadataManagerTest, TiffWithoutXmpIsScannedAndGivesNothing) {
    QTemporaryDir dir;
    const QString tiff = dir.filePath("scan.tif");
    ASSERT_TRUE(imagefixtures::writeBytes(tiff.toStdString(),
                                          imagefixtures::tiffBytes(imagefixtures::tiffTags(4, 4, 1, 1),
                                                                   imagefixtures::tiffStripBytes(4, 4, 1))));
    metadatatest::TakeMessages();
    EXPECT_EQ(StaticMetadataManager::extractXMPPacket(tiff, dir.path(), false), QString());
    EXPECT_EQ(Joined(metadatatest::TakeTexts()),
              "XMP SDK could not extract XMP packet from file '%1'; trying to search XMP using packet "
              "scanning|scan.tif");
    EXPECT_FALSE(QFile::exists(dir.filePath("scan.tif.xmp")));
    EXPECT_EQ(StaticMetadataManager::extractXMPPacket(dir.filePath("missing.tif"), dir.path(), false),
              QString());
    EXPECT_EQ(Joined(metadatatest::TakeTexts()), "");
}

TEST(StaticMetadataManagerTest, RawPacketIsCopiedAndAFailedWriteKeepsNothingHalfDone) {
    if (!tooltest::RequireTool("exiftool")) return;
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("tagged.jpg");
    ASSERT_TRUE(imagefixtures::writeJPEG(jpeg.toStdString(), 4, 4, 3));
    ASSERT_EQ(
        Exif("-overwrite_original -XMP-dc:Creator='Ann' -XMP-dc:Creator='Bob' '" + jpeg.toStdString() + "'"),
        "");
    const QString side = StaticMetadataManager::extractXMPPacket(jpeg, dir.path(), false);
    ASSERT_EQ(side, dir.filePath("tagged.jpg.xmp"));
    EXPECT_EQ(Exif("-s3 -sep '|' -XMP-dc:Creator '" + side.toStdString() + "'"), "Ann|Bob");

    metadatatest::TakeMessages();
    EXPECT_EQ(StaticMetadataManager::extractXMPPacket(jpeg, dir.filePath("no/such/folder"), false),
              QString());
    const QStringList texts = metadatatest::TakeTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains("Can not open XMP file for writing: ")) << texts.first().toStdString();
}
