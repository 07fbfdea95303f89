/*
 * Exercises the embedded XMP model on small generated PDFs: loading, editing, saving, and the
 * fallback for files the PDF engine cannot open. The fixture starts the engine before each test,
 * shuts it down afterwards and writes its files to a temporary folder. Saving tests edit through a
 * model, call finishWriting, then check the file with a fresh model or with qpdf, pdfinfo and
 * exiftool where these are available. The message recorder is shared by the whole process, so an
 * exact comparison of texts depends on earlier messages having been taken first.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../support/EnvScope.h"
#include "../../support/ToolTestSupport.h"
#include "MetadataTestHost.h"
#include "PdfFixtures.h"
#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/core/GXmpToolkit.h"
#include "base/io/GPathName.h"
#include "core/metadata/EmbeddedXMPMetadata.h"
#include "core/metadata/PDFDocumentXMP.h"
#include "core/metadata/StaticMetadataManager.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"

using namespace MXCore;

namespace {

const char* const kDC = "http://purl.org/dc/elements/1.1/";

std::string Quoted(const QString& path) { return "'" + path.toStdString() + "'"; }

// Messages are split by " # " because "|" already separates the arguments within one message.
std::string Joined(const QStringList& list) { return list.join(" # ").toStdString(); }

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One field of pdfinfo's listing ("Title:           x" gives "x").
std::string PdfInfoField(const QString& path, const char* field, const char* options = "") {
    // sed prints only the line that starts with the field's name and strips the name and the
    // blanks after it, so a missing field gives no output.
    const std::string out = tooltest::RunCommand("pdfinfo " + std::string(options) + " " + Quoted(path) +
                                                 " 2>/dev/null | sed -n 's/^" + field + ": *//p'");
    return out;
}

// The switches silence minor errors, notices and warnings, which leaves just the requested values
// to compare.
std::string Exif(const std::string& arguments) {
    return tooltest::RunCommand("exiftool -m -q -q " + arguments + " 2>/dev/null");
}

bool QpdfChecks(const QString& path) {
    // The tool's output is discarded by the redirection; only its success counts.
    std::string out;
    return tooltest::RunTool("qpdf --check " + Quoted(path) + " >/dev/null 2>&1", out);
}

// An ISO 8601 instant as pdfinfo -isodates writes it ("+02" or "+02:00"
// for the zone, "Z" for UTC).
QDateTime Instant(std::string text) {
    // Only a sign followed by two final digits matches: "+02" becomes "+02:00", while "+02:00"
    // ends in ":00" and "Z" has no digits, so both pass unchanged.
    static const QRegularExpression shortZone(QStringLiteral("([+-]\\d\\d)$"));
    QString value = QString::fromStdString(text);
    value.replace(shortZone, QStringLiteral("\\1:00"));
    return QDateTime::fromString(value, Qt::ISODate);
}

// exiftool's form of a date ("2024:03:04 12:00:00+02:00") as an instant.
QDateTime ExifInstant(std::string text) {
    // The size test comes first so that index 10 exists. In "2024:03:04 12:00:00" the date's
    // colons are at 4 and 7 and the blank at 10; text of another shape goes on unchanged.
    if (text.size() > 10 && text[4] == ':' && text[7] == ':' && text[10] == ' ') {
        text[4] = '-';
        text[7] = '-';
        text[10] = 'T';
    }
    return Instant(text);
}

// Saves through the engine as the certification model asks: incremental.
class IncrementalModel : public EmbeddedXMPMetadata {
public:
    IncrementalModel(const QString& path, bool writable) : EmbeddedXMPMetadata(path, writable) {
        // This is set after the base constructor has finished, so it can influence only what
        // happens later, such as the save.
        mSaveMode = 2;
    }
};

// A model whose data must be prepared before any save; it never allows one.
class UnpreparedModel : public EmbeddedXMPMetadata {
public:
    UnpreparedModel(const QString& path, bool writable, bool valid)
        : EmbeddedXMPMetadata(path, writable), valid(valid) {
        mSaveMode = 2;
        // The flag is a base field, so it still holds while the base destructor runs. The isValid
        // override does not: by then virtual calls reach the base's version.
        mPDFSaveAllowed = false;
    }
    // A false flag hides the base's answer; a true one leaves the decision to the base.
    bool isValid() override { return valid && EmbeddedXMPMetadata::isValid(); }
    bool holdsDocument() const { return mPDFDocument != nullptr; }

private:
    bool valid;
};

class PDFEmbeddedXMPTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(GOLib::Initialize());
        metadatatest::TakeMessages();
    }
    void TearDown() override {
        // The native factory is swept while the library is still initialized, so Terminate has to
        // come last.
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
    }

    QString write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        // A fatal assertion cannot be used in a function that returns a value, so a failed write
        // is recorded and the test goes on.
        EXPECT_TRUE(metadatatest::WriteFile(path, QByteArray::fromStdString(bytes)));
        return path;
    }
    QString described(const QString& name = QStringLiteral("described.pdf")) {
        // Calling this again with the same name overwrites the file, which gives loops a fresh,
        // unedited PDF for each pass.
        return write(name, pdffixtures::MinimalPdf(pdffixtures::Packet(pdffixtures::FullProperties())));
    }
    QString bare(const QString& name = QStringLiteral("bare.pdf")) {
        // The empty packet leaves the PDF without a Metadata stream.
        return write(name, pdffixtures::MinimalPdf(std::string()));
    }

    QTemporaryDir dir;
};

TEST_F(PDFEmbeddedXMPTest, DocumentXMPAccess) {
    const QString path = bare();
    GODocument document{GPathName(path.toUtf8().constData())};
    // The buffer starts with known content to show that a failed extraction leaves it untouched.
    GBuffer packet("kept");
    EXPECT_FALSE(extractXMPfromGODocument(&document, packet));
    EXPECT_EQ(std::string(packet.GetData(), packet.GetLength()), "kept");

    // Taking the object gives the document an empty one of its own.
    GXmpMeta* own = getXMPfromGODocument(&document);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->HasProperty(kDC, "format"));
    // Repeated calls return the same object, so an edit through the pointer changes the document's
    // XMP without putting it back, as the extraction below shows.
    EXPECT_EQ(getXMPfromGODocument(&document), own);
    own->SetProperty(kDC, "format", "application/pdf");
    ASSERT_TRUE(extractXMPfromGODocument(&document, packet));
    EXPECT_NE(std::string(packet.GetData(), packet.GetLength()).find("application/pdf"), std::string::npos);

    // Putting a packet replaces the former properties: format changes from application/pdf to
    // text/plain. An empty packet then clears it.
    putXMPintoGODocument(pdffixtures::Packet("<dc:format>text/plain</dc:format>"), &document);
    std::string value;
    EXPECT_TRUE(getXMPfromGODocument(&document)->GetProperty(kDC, "format", &value));
    EXPECT_EQ(value, "text/plain");
    putXMPintoGODocument(std::string(), &document);
    EXPECT_FALSE(getXMPfromGODocument(&document)->HasProperty(kDC, "format"));

    metadatatest::TakeMessages();
    // A null document is reported by both functions, and the extraction also returns false. The
    // two messages come in call order.
    putXMPintoGODocument("x", nullptr);
    EXPECT_FALSE(extractXMPfromGODocument(nullptr, packet));
    EXPECT_EQ(Joined(metadatatest::TakeTexts()),
              "PDF error: GODocument pointer is null|putXMPintoGODocument # "
              "PDF error: GODocument pointer is null|extractXMPfromGODocument");
}

TEST_F(PDFEmbeddedXMPTest, ReadOnlyLoadCopiesThePacketAndClosesTheDocument) {
    const QString path = described();
    const QByteArray before = Read(path);
    {
        EmbeddedXMPMetadata model(path, false);
        EXPECT_TRUE(model.isValid());
        EXPECT_FALSE(model.isWritable());
        EXPECT_EQ(model.getLocalizedText("dc:title", nullptr, "", "x-default").toString(), "Annual report");
        EXPECT_EQ(model.getConcatArray("dc:creator", ", "), "Ann Smith, Bob Jones");
        // A read-only model refuses the edit, yet finishWriting succeeds because there is nothing
        // to save.
        EXPECT_FALSE(model.setString("dc:format", nullptr, "x"));
        EXPECT_TRUE(model.finishWriting(true));
    }
    {
        // A PDF without XMP still gives a valid model, just one without properties.
        EmbeddedXMPMetadata empty(bare(), false);
        EXPECT_TRUE(empty.isValid());
        EXPECT_FALSE(empty.isWritable());
        EXPECT_FALSE(empty.hasLeaf("dc:format", nullptr));
    }
    // The comparison comes after the model is destroyed, so it covers the destructor as well as
    // finishWriting.
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(Joined(metadatatest::TakeTexts()), "");
}

// Written back with and without a Metadata stream at first, in full and as
// an incremental update: the tools read the XMP and the Info entries in
// line with it, and the model reads the saved file back, read-only. In a
// zone away from UTC the Info dates name the XMP's instants (a date's UTC
// fields are not taken as local time); where the file has no Metadata
// stream, the engine takes its Info side for the newer and gives the XMP
// those dates back.
TEST_F(PDFEmbeddedXMPTest, FinishWritingSavesXmpAndInfoForTheTools) {
    // The zone is two hours ahead of UTC. The creation date 03:04:05Z is 05:04:05 local time; if
    // its UTC fields were taken as local time, the file would name 01:04:05Z instead and the
    // comparison of instants would fail.
    const metadatatest::ZoneScope zone;
    for (const bool incremental : {false, true}) {
        for (const bool withMetadata : {false, true}) {
            SCOPED_TRACE(std::string(incremental ? "incremental" : "full") +
                         (withMetadata ? ", with Metadata" : ", without Metadata"));
            // The file is written anew for each of the four combinations, so no pass starts from
            // an earlier pass's save.
            const QString path = withMetadata ? described() : bare();
            const QByteArray before = Read(path);
            std::unique_ptr<EmbeddedXMPMetadata> model(incremental ? new IncrementalModel(path, true)
                                                                   : new EmbeddedXMPMetadata(path, true));
            ASSERT_TRUE(model->isValid());
            // No writability test for a PDF.
            ASSERT_TRUE(model->isWritable());
            EXPECT_TRUE(model->checkIfWritable());
            ASSERT_TRUE(model->setLocalizedText("dc:title", nullptr, "Quarterly", "", "x-default"));
            ASSERT_TRUE(model->setLocalizedText("dc:description", nullptr, "Numbers", "", "x-default"));
            // The array is set up before its items, and item numbers start at 1. The described
            // file already has two creators, and both places are overwritten.
            ASSERT_TRUE(model->setOrderedArray("dc:creator", nullptr));
            ASSERT_TRUE(model->setString("dc:creator[1]", nullptr, "Cy Young"));
            ASSERT_TRUE(model->setString("dc:creator[2]", nullptr, "Di Lane"));
            ASSERT_TRUE(model->setUnorderedArray("dc:subject", nullptr));
            ASSERT_TRUE(model->setString("dc:subject[1]", nullptr, "alpha"));
            ASSERT_TRUE(model->setString("dc:subject[2]", nullptr, "beta"));
            ASSERT_TRUE(model->setString("xmp:CreatorTool", nullptr, "Imposer"));
            ASSERT_TRUE(model->setDate("xmp:CreateDate", nullptr,
                                       QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5), Qt::UTC)));
            EXPECT_TRUE(model->finishWriting(true));
            // After the save the model still answers reads with the new values but accepts no more
            // edits.
            EXPECT_FALSE(model->isWritable());
            EXPECT_TRUE(model->isValid());
            EXPECT_EQ(model->getLocalizedText("dc:title", nullptr, "", "x-default").toString(), "Quarterly");
            EXPECT_FALSE(model->setString("dc:format", nullptr, "x"));
            // The model is destroyed before the log and the file are examined, so anything its
            // destructor did would show up too.
            model.reset();
            EXPECT_EQ(Joined(metadatatest::TakeTexts()), "");

            const QByteArray after = Read(path);
            if (incremental) {
                EXPECT_GT(after.size(), before.size());
                // An incremental update only appends, so the old file must survive byte for byte
                // as the beginning of the new one.
                EXPECT_EQ(after.left(before.size()), before);
            }
            EmbeddedXMPMetadata again(path, false);
            EXPECT_EQ(again.getConcatArray("dc:subject", "; "), "alpha; beta");
            // Without the tools only the rest of this pass is skipped; the checks through the
            // model have already run.
            if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdfinfo") ||
                !tooltest::RequireTool("exiftool"))
                continue;
            if (incremental) {
                std::string out;
                const QString old = dir.filePath("old.pdf");
                metadatatest::WriteFile(old, before);
                // cmp repeats the prefix check from outside, limited to the old file's length.
                EXPECT_TRUE(tooltest::RunTool(
                    "cmp -n " + std::to_string(before.size()) + " " + Quoted(old) + " " + Quoted(path), out))
                    << out;
            }
            EXPECT_TRUE(QpdfChecks(path));
            EXPECT_EQ(Exif("-s3 -XMP-dc:Title " + Quoted(path)), "Quarterly");
            EXPECT_EQ(Exif("-s3 -sep '|' -XMP-dc:Creator " + Quoted(path)), "Cy Young|Di Lane");
            const std::string meta = tooltest::RunCommand("pdfinfo -meta " + Quoted(path) + " 2>/dev/null");
            EXPECT_NE(meta.find("Quarterly"), std::string::npos);
            EXPECT_NE(meta.find("Imposer"), std::string::npos);
            EXPECT_EQ(PdfInfoField(path, "Title"), "Quarterly");
            // The Info names do not match the XMP names one to one: Subject comes from
            // dc:description, while dc:subject becomes Keywords, joined by "; ". The creators are
            // joined by ", " into Author, and Creator holds the creator tool.
            EXPECT_EQ(PdfInfoField(path, "Subject"), "Numbers");
            EXPECT_EQ(PdfInfoField(path, "Author"), "Cy Young, Di Lane");
            EXPECT_EQ(PdfInfoField(path, "Keywords"), "alpha; beta");
            EXPECT_EQ(PdfInfoField(path, "Creator"), "Imposer");
            const QDateTime created = Instant(PdfInfoField(path, "CreationDate", "-isodates"));
            const QDateTime modified = Instant(PdfInfoField(path, "ModDate", "-isodates"));
            EXPECT_EQ(created, QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5), Qt::UTC));
            EXPECT_EQ(created, ExifInstant(Exif("-s3 -XMP-xmp:CreateDate " + Quoted(path))));
            // The test sets no modification date, so it has no fixed value to expect and checks
            // only that the date is valid and the same in Info and XMP.
            EXPECT_TRUE(modified.isValid());
            EXPECT_EQ(modified, ExifInstant(Exif("-s3 -XMP-xmp:ModifyDate " + Quoted(path))));
        }
    }
}

TEST_F(PDFEmbeddedXMPTest, CreationDatePrefersPhotoshopDateCreated) {
    const QString path =
        write("dates.pdf", pdffixtures::MinimalPdf(pdffixtures::Packet(
                               "<xmp:CreateDate>2020-01-01T00:00:00Z</xmp:CreateDate>"
                               "<photoshop:DateCreated>2019-06-07T08:09:10Z</photoshop:DateCreated>")));
    EmbeddedXMPMetadata model(path, true);
    ASSERT_TRUE(model.isWritable());
    // This is a second document over the same file, apart from the one the model saves. It shows
    // the result of the sync in memory, while pdfinfo below shows the result on disk.
    GODocument document{GPathName(path.toUtf8().constData())};
    model.syncXMPWithInfoDict(document);
    GString created;
    ASSERT_TRUE(document.Info().GetInfoDictValue(GName("CreationDate"), created));
    GDateValue value;
    // A return of zero means the string was not read as a PDF date.
    ASSERT_NE(value.FromPDFString(GBuffer(GOXMPUtf8(created).c_str())), 0);
    // The day comes first, then the month and year: 7, 6, 2019 is 7 June 2019.
    GDateValue expected(7, 6, 2019, 8, 9, 10, 0, 0, 0);
    EXPECT_EQ(value.Compare(expected), 0) << GOXMPUtf8(created);
    // Passing false does not prevent the save, since pdfinfo then finds the new date in the file.
    EXPECT_TRUE(model.finishWriting(false));
    if (tooltest::RequireTool("pdfinfo")) {
        EXPECT_EQ(Instant(PdfInfoField(path, "CreationDate", "-isodates")),
                  QDateTime(QDate(2019, 6, 7), QTime(8, 9, 10), Qt::UTC));
    }
}

// A model that has not prepared its save (certification data not yet
// written and signed) never has the base save the document: neither its
// finishWriting nor the destructor's, valid or not.
TEST_F(PDFEmbeddedXMPTest, UnpreparedModelLetsTheDocumentGoUnsaved) {
    for (const bool valid : {true, false}) {
        SCOPED_TRACE(valid ? "valid" : "invalid");
        const QString path = described(valid ? "valid.pdf" : "invalid.pdf");
        const QByteArray before = Read(path);
        {
            UnpreparedModel model(path, true, valid);
            ASSERT_TRUE(model.holdsDocument());
            // The edit is tried in both cases, but its success is required only of the valid
            // model. It gives the save something that would change the file.
            EXPECT_TRUE(model.EmbeddedXMPMetadata::setString("xmp:Label", nullptr, "half") || !valid);
            if (valid) {
                // The call reports failure and still releases the document and ends writability,
                // so the edit is dropped.
                EXPECT_FALSE(model.finishWriting(false));
                EXPECT_FALSE(model.holdsDocument());
                EXPECT_FALSE(model.isWritable());
            }
        }
        // The invalid model never calls finishWriting, so for it this check rests on the
        // destructor alone.
        EXPECT_EQ(Read(path), before);
        EXPECT_EQ(Joined(metadatatest::TakeTexts()), "");
    }
}

TEST_F(PDFEmbeddedXMPTest, PasswordProtectedPdfGoesToTheToolkit) {
    if (!tooltest::RequireTool("qpdf")) return;
    const QString plain = described();
    const QString locked = dir.filePath("locked.pdf");
    std::string out;
    // The arguments are the user password, the owner password and the key length in bits. Errors
    // go to the captured output so that a failure can show them.
    ASSERT_TRUE(tooltest::RunTool(
        "qpdf --encrypt secret owner 256 -- " + Quoted(plain) + " " + Quoted(locked) + " 2>&1", out))
        << out;
    const QByteArray before = Read(locked);
    for (const bool writable : {false, true}) {
        EmbeddedXMPMetadata model(locked, writable);
        // The message appears once per model, whether or not writing was asked for.
        EXPECT_EQ(Joined(metadatatest::TakeTexts()),
                  "Cannot process password protected PDF file: %1|" + locked.toStdString());
        // The toolkit road answers (its handler can write no encrypted
        // file): a valid, read-only dataset.
        EXPECT_TRUE(model.isValid());
        EXPECT_FALSE(model.isWritable());
        // The result is not checked; what counts is that the locked file is unchanged at the end
        // of the test.
        model.finishWriting(false);
    }
    const QString side = StaticMetadataManager::extractXMPPacket(locked, dir.path(), false);
    // Then the toolkit, which finds no packet in the encrypted stream.
    EXPECT_EQ(Joined(metadatatest::TakeTexts()),
              "Cannot process password protected PDF file: %1|" + locked.toStdString() +
                  " # XMP SDK could not extract XMP packet from file '%1'; trying to search XMP using packet "
                  "scanning|locked.pdf");
    EXPECT_TRUE(side.isEmpty());
    EXPECT_EQ(Read(locked), before);
}

TEST_F(PDFEmbeddedXMPTest, SideFileOfAPdfIsItsOwnPacket) {
    const QString path = described();
    for (const bool withImageData : {false, true}) {
        const QString side = StaticMetadataManager::extractXMPPacket(path, dir.path(), withImageData);
        // The suffix is added to the whole file name, so described.pdf gives described.pdf.xmp and
        // keeps its own extension.
        ASSERT_EQ(side, QFileInfo(dir.filePath("described.pdf.xmp")).absoluteFilePath());
        const QByteArray packet = Read(side);
        GXmpMeta read = GXmpMeta::Parse(packet.toStdString());
        std::string value;
        EXPECT_TRUE(read.GetLocalizedText(kDC, "title", "", "x-default", nullptr, &value));
        EXPECT_EQ(value, "Annual report");
        // Asking for image data adds no pixel dimensions to a PDF's packet, so both passes expect
        // the same result.
        EXPECT_FALSE(packet.contains("PixelXDimension"));
        if (tooltest::RequireTool("exiftool")) {
            EXPECT_EQ(Exif("-s3 -XMP-dc:Title " + Quoted(side)), "Annual report");
        }
        // The side file is removed so that the second pass has to create its own and cannot
        // succeed on the first one's.
        QFile::remove(side);
    }
    // A PDF without XMP has nothing for the engine; the toolkit finds none.
    const QString none = StaticMetadataManager::extractXMPPacket(bare(), dir.path(), false);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("bare.pdf.xmp")));
}

// XMP taken from another dataset replaces the document's own at the save;
// the model keeps it loaded rather than reading the file again.
TEST_F(PDFEmbeddedXMPTest, ReplacedXmpGoesIntoTheDocument) {
    const QString path = described();
    const QString side = write("other.xmp", pdffixtures::Packet("<dc:format>text/other</dc:format>"));
    XMPMetadata other(side);
    EmbeddedXMPMetadata model(path, true);
    // Only the XMP comes from the other dataset; the model stays bound to its own PDF, which is
    // where the save goes.
    ASSERT_TRUE(model.loadFromXMPMetadata(&other));
    EXPECT_EQ(model.getString("dc:format", nullptr).toString(), "text/other");
    EXPECT_TRUE(model.finishWriting(true));
    EXPECT_FALSE(model.isWritable());
    EXPECT_TRUE(model.isValid());
    EXPECT_EQ(model.getString("dc:format", nullptr).toString(), "text/other");
    // The checks above read the model's memory; this second model reads what reached the disk.
    EmbeddedXMPMetadata saved(path, false);
    EXPECT_EQ(saved.getString("dc:format", nullptr).toString(), "text/other");
    EXPECT_EQ(Joined(metadatatest::TakeTexts()), "");
    if (tooltest::RequireTool("qpdf")) {
        EXPECT_TRUE(QpdfChecks(path));
    }
}

// Models on two threads, each loading, changing and saving its own PDF:
// every use of the engine runs under its one lock, and both files come out
// whole.
TEST_F(PDFEmbeddedXMPTest, ConcurrentModelsOnTwoFiles) {
    // One file starts with XMP and the other without, so both ways of loading run side by side.
    const QString paths[] = {described("first.pdf"), bare("second.pdf")};
    // Each thread counts down and waits, so neither starts before both are ready and their work is
    // likely to overlap.
    std::latch start(2);
    bool saved[2] = {false, false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it. The rest is captured by
        // reference and outlives the threads, which are joined below. Each thread writes only its
        // own element of saved, so the array needs no lock.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int round = 0; round < 3; ++round) {
                EmbeddedXMPMetadata model(paths[i], true);
                // The chain runs from left to right: set, save, then read back, for example
                // "thread 1 round 2". A failed step skips those after it.
                saved[i] = model.setString("dc:source", nullptr,
                                           QStringLiteral("thread %1 round %2").arg(i).arg(round)) &&
                           model.finishWriting(true) &&
                           model.getString("dc:source", nullptr).toString() ==
                               QStringLiteral("thread %1 round %2").arg(i).arg(round);
                // Leaving at the first failure keeps the false value, which a later successful
                // round would otherwise overwrite.
                if (!saved[i]) return;
            }
        });
    }
    // The joins must come before saved is read, since they make the threads' writes visible here.
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(saved[i]) << i;
        if (tooltest::RequireTool("qpdf")) {
            EXPECT_TRUE(QpdfChecks(paths[i]));
        }
    }
}

}  // namespace
