/*
 * Checks which file a ticket's embedded dataset is read from and which metadata model comes back.
 * The ticket gets an active file name, then getEmbeddedDataset() resolves it: a folder is searched
 * for a layout file, while a plain file stands for itself. Its first flag asks for write access,
 * the second selects the certification model in place of XMP. The XMP toolkit must be up for these
 * calls, and the PDF library is started before the test that writes a PDF.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "TicketTestSupport.h"
#include "base/core/GRect.h"
#include "base/core/GXmpToolkit.h"
#include "base/io/GPathName.h"
#include "core/jobs/IJT.h"
#include "core/metadata/KP2Metadata.h"
#include "core/metadata/Metadata.h"
#include "pdf/document/GODocument.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"

using MXCore::IJT;
using MXCore::Metadata;

namespace {

// ASSERT_TRUE needs a void function and leaves just this helper; the calling test goes on.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The dataset path for a ticket whose active file is path.
QString DatasetPath(const QString& path, bool writable = false) {
    // A new ticket for each path keeps one lookup from affecting the next.
    std::unique_ptr<IJT> ticket(IJT::createIJT("job", nullptr, 1));
    ticket->setActiveFileName(path);
    std::unique_ptr<Metadata> dataset(ticket->getEmbeddedDataset(writable, false));
    if (!dataset) return QStringLiteral("<null>");
    EXPECT_TRUE(dataset->isEmbedded());
    return dataset->getPath();
}

}  // namespace

TEST(IJTEmbeddedDatasetTest, JobFoldersGiveTheirFirstLayoutByName) {
    GXmpToolkitScope toolkit;
    QTemporaryDir dir;
    const QString folder = dir.filePath("job");
    ASSERT_TRUE(QDir().mkpath(folder + "/sub.indd"));
    // Made out of name order, so that the file system's order differs.
    for (const char* name : {"notes.txt", "z.idml", "layout.indd", "B.INDD", "a.indd.bak"})
        Touch(folder + "/" + name);
    // B.INDD would come before layout.indd with or without regard to case, so its upper-case
    // extension does not count. The folder sub.indd and a.indd.bak are passed over as well.
    EXPECT_EQ(DatasetPath(folder), folder + "/layout.indd");
    Touch(folder + "/.hidden.idml");
    // Hidden files take part in the search, and the leading dot sorts before letters.
    EXPECT_EQ(DatasetPath(folder), folder + "/.hidden.idml");

    const QString plain = dir.filePath("plain");
    ASSERT_TRUE(QDir().mkpath(plain));
    Touch(plain + "/notes.txt");
    // With no layout inside, the path falls back to the folder itself.
    EXPECT_EQ(DatasetPath(plain), plain);

    const QString file = dir.filePath("photo.jpg");
    Touch(file);
    EXPECT_EQ(DatasetPath(file, true), file);
}

TEST(IJTEmbeddedDatasetTest, TheWritableFlagIsHandedOnAndCertificationChoosesTheModel) {
    GXmpToolkitScope toolkit;
    QTemporaryDir dir;
    std::unique_ptr<IJT> ticket(IJT::createIJT("job", nullptr, 1));
    ticket->setActiveFileName(dir.path());
    std::unique_ptr<Metadata> folder(ticket->getEmbeddedDataset(true, false));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isValid());
    // Write access was asked for, yet a folder's dataset is valid without being writable.
    EXPECT_FALSE(folder->isWritable());
    EXPECT_EQ(folder->getType(), MXCore::MetadataType::XMP);

    ASSERT_TRUE(GOLib::Initialize());
    const QString pdf = dir.filePath("job.pdf");
    {
        // The block destroys the document before the ticket opens the saved file.
        GODocument doc;
        doc.InsertNewPage(0, GRect{0, 0, 612, 792});
        doc.Save(GADocSaveParams(0, GPathName(QFile::encodeName(pdf).constData()), 0, 0));
    }
    ticket->setActiveFileName(pdf);
    for (bool writable : {false, true}) {
        std::unique_ptr<Metadata> certification(ticket->getEmbeddedDataset(writable, true));
        ASSERT_TRUE(certification);
        EXPECT_EQ(certification->getType(), MXCore::MetadataType::Certification);
        EXPECT_EQ(certification->getPath(), pdf);
        EXPECT_TRUE(certification->isValid());
        EXPECT_EQ(certification->isWritable(), writable);
        // The cast to a reference throws std::bad_cast if the model is not a KP2Metadata, which
        // fails the test at once.
        dynamic_cast<MXCore::KP2Metadata&>(*certification).removeProvenatePDF2(false);
        dynamic_cast<MXCore::KP2Metadata&>(*certification).finishWriting(false);
    }
    // Over a folder the model is never null, if not valid.
    ticket->setActiveFileName(dir.path());
    std::unique_ptr<Metadata> none(ticket->getEmbeddedDataset(false, true));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isValid());
    GOLib::Terminate();
}
