// Dataset file names: free numbers, extensions by type, exclusive creation
// and names that must stay in the datasets folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <set>
#include <thread>
#include <vector>

#include "MetadataTestHost.h"
#include "core/metadata/MarloxMetadataManager.h"

using metadatatest::DatasetsFolder;
using metadatatest::HostManager;
using metadatatest::TakeTexts;
using MXCore::MetadataType;

namespace {

// An empty path stays empty, so a failed creation can't match an expected name. Comparing only the
// last path part keeps the expectations independent of where the folder lies.
QString Name(const QString& path) { return path.isEmpty() ? QString() : QFileInfo(path).fileName(); }

}  // namespace

TEST(MarloxMetadataManagerTest, NamesCountUpFromZeroPastThreeDigits) {
    DatasetsFolder folder;
    MarloxMetadataManager& manager = HostManager();
    // The manager must already point at the new folder with no setDatasetFolder call here. Tests
    // that use HostManager rely on this, because one of them leaves the manager on a folder that
    // does not exist.
    EXPECT_EQ(manager.getDatasetFolder(), folder.dir.path());
    const QString first = manager.getDatasetFilenameForCreate("J", MetadataType::XML, QString(), QString());
    EXPECT_EQ(first, QDir(folder.dir.path()).absoluteFilePath("J000.xml"));
    EXPECT_TRUE(QFileInfo(first).isFile());
    // With no source the dataset is created as an empty file. That file holds the number, which is
    // why the same request made again gives J001.
    EXPECT_EQ(QFileInfo(first).size(), 0);
    EXPECT_EQ(Name(manager.getDatasetFilenameForCreate("J", MetadataType::XML, QString(), QString())),
              "J001.xml");
    // Fills J002 to J099, padded to three digits (2 becomes "002"), so 100 is the lowest free
    // number.
    for (int i = 2; i < 100; ++i) folder.write(QString("J%1.xml").arg(i, 3, 10, QChar('0')), "");
    EXPECT_EQ(Name(manager.getDatasetFilenameForCreate("J", MetadataType::XML, QString(), QString())),
              "J100.xml");
    // J100 was made by the call above, so J101 to J999 use up the three-digit names. Three digits
    // are a minimum width, and the next name is J1000.
    for (int i = 101; i < 1000; ++i) folder.write(QString("J%1.xml").arg(i), "");
    EXPECT_EQ(Name(manager.getDatasetFilenameForCreate("J", MetadataType::XML, QString(), QString())),
              "J1000.xml");
    // A folder or a dangling link takes a name too.
    QDir(folder.dir.path()).mkdir("J000.json");
    // The target "gone" is never written, so an existence test that follows links would call
    // J001.json free. Numbers are counted per extension: the J*.xml files do not move the JSON
    // count, and only the folder (0) and the link (1) push it to 2.
    ASSERT_TRUE(QFile::link(folder.path("gone"), folder.path("J001.json")));
    EXPECT_EQ(Name(manager.getDatasetFilenameForCreate("J", MetadataType::JSON, QString(), QString())),
              "J002.json");
    EXPECT_TRUE(TakeTexts().isEmpty());
}

TEST(MarloxMetadataManagerTest, ExtensionsFollowTheTypeAndTheSource) {
    DatasetsFolder folder;
    MarloxMetadataManager& manager = HostManager();
    const QString pdf = folder.write("report.final.pdf", "%PDF-1.4 data");
    const QString plain = folder.write("README", "plain");
    const QString text = folder.write("data.txt", "<x/>");
    // For Opaque, a source decides the extension, even over the argument: its last suffix, or
    // "opaque" if it has none. Without a source the argument is used, with or without its leading
    // dot. The other types ignore both. Each row has its own first letter, so every number starts
    // at 000.
    const struct {
        MetadataType type;
        QString source;
        QString extension;
        const char* name;
    } cases[] = {
        {MetadataType::Opaque, pdf, ".ignored", "A000.pdf"},
        {MetadataType::Opaque, QString(), ".txt", "B000.txt"},
        {MetadataType::Opaque, QString(), "txt", "C000.txt"},
        {MetadataType::Opaque, QString(), QString(), "D000.opaque"},
        {MetadataType::Opaque, plain, "txt", "E000.opaque"},
        {MetadataType::Opaque, QString(), "tar.gz", "F000.tar.gz"},
        {MetadataType::XML, text, QString(), "G000.xml"},
        {MetadataType::JDF, QString(), "pdf", "H000.jdf"},
        {MetadataType::XMP, QString(), QString(), "I000.xmp"},
        {MetadataType::Certification, QString(), QString(), "K000.dat"},
        {MetadataType(9), QString(), QString(), "L000.dat"},
        {MetadataType::JSON, QString(), QString(), "M000.json"},
    };
    for (const auto& c : cases) {
        // The job id is the first letter of the expected name.
        const QString job = QString(c.name).left(1);
        const QString path = manager.getDatasetFilenameForCreate(job, c.type, c.source, c.extension);
        EXPECT_EQ(Name(path), c.name);
        if (!c.source.isEmpty()) {
            QFile made(path), source(c.source);
            // Both files must open before they are compared, since two failed reads would both be
            // empty and pass as equal.
            ASSERT_TRUE(made.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
            EXPECT_EQ(made.readAll(), source.readAll()) << c.name;
        }
    }
    // The next opaque dataset of a job with a two-part extension.
    EXPECT_EQ(Name(manager.getDatasetFilenameForCreate("F", MetadataType::Opaque, QString(), "tar.gz")),
              "F001.tar.gz");
    EXPECT_TRUE(TakeTexts().isEmpty());
}

TEST(MarloxMetadataManagerTest, FailuresAnswerEmptyNames) {
    DatasetsFolder folder;
    MarloxMetadataManager& manager = HostManager();
    EXPECT_EQ(manager.getDatasetFilenameForCreate("", MetadataType::XML, QString(), QString()), "");
    EXPECT_EQ(TakeTexts(),
              QStringList{"Metadata dataset cannot be created for empty jobId|getDatasetFilenameForCreate"});
    // A source that cannot be read leaves no file behind.
    EXPECT_EQ(
        manager.getDatasetFilenameForCreate("J", MetadataType::XML, folder.path("missing.xml"), QString()),
        "");
    // A leftover file would also use up number 000.
    EXPECT_FALSE(QFileInfo::exists(folder.path("J000.xml")));
    // Job ids and extensions that would leave the folder.
    for (const auto& [job, extension] : std::vector<std::pair<QString, QString>>{
             {"../J", ""}, {"a/b", ""}, {"J", "/../../x"}, {"J", "a\\b"}, {QString("J") + QChar(0), ""}}) {
        // The type is Opaque with no source because only then does the extension argument reach
        // the file name. The last job id is "J" plus a NUL character, so it is not empty and must
        // be refused for its content.
        EXPECT_EQ(manager.getDatasetFilenameForCreate(job, MetadataType::Opaque, QString(), extension), "")
            << job.toStdString() << extension.toStdString();
        EXPECT_EQ(TakeTexts().size(), 1);
    }
    EXPECT_TRUE(QDir(folder.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    manager.setDatasetFolder(folder.path("nowhere"));
    EXPECT_EQ(manager.getDatasetFilenameForCreate("J", MetadataType::XML, QString(), QString()), "");
    EXPECT_EQ(TakeTexts(), QStringList{"Datasets folder does not exist: " + folder.path("nowhere") +
                                       "|getDatasetFilenameForCreate"});
    // Both faults apply here, but only the job id is reported, so it is checked before the folder.
    EXPECT_EQ(manager.getDatasetFilenameForCreate("", MetadataType::XML, QString(), QString()), "");
    EXPECT_EQ(TakeTexts(),
              QStringList{"Metadata dataset cannot be created for empty jobId|getDatasetFilenameForCreate"});
    EXPECT_EQ(manager.getDatasetFilenameForOpen("J000.xml"), "");
    EXPECT_EQ(TakeTexts(), QStringList{"Datasets folder does not exist: " + folder.path("nowhere") +
                                       "|getDatasetFilenameForOpen"});
}

TEST(MarloxMetadataManagerTest, OpenResolvesOnlyBareNamesInsideTheFolder) {
    DatasetsFolder folder;
    MarloxMetadataManager& manager = HostManager();
    const QString root = QDir(folder.dir.path()).absolutePath();
    // J000.xml was never written: opening resolves a name without requiring the file to exist.
    EXPECT_EQ(manager.getDatasetFilenameForOpen("J000.xml"), root + "/J000.xml");
    EXPECT_EQ(manager.getDatasetFilenameForOpen(""), "");
    EXPECT_EQ(TakeTexts(), QStringList{"Empty dataset file name|getDatasetFilenameForOpen"});
    QTemporaryDir elsewhere;
    metadatatest::WriteFile(elsewhere.filePath("x.xml"), "<a/>");
    // The link has a bare name inside the folder but its target lies outside, so checking the text
    // of the name is not enough to refuse it.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("x.xml"), folder.path("link.xml")));
    const QString refused[] = {"../J000.xml",  "/etc/passwd", elsewhere.filePath("x.xml"),
                               "sub/J000.xml", ".",           "..",
                               "link.xml",     "a\\b"};
    for (const QString& name : refused) {
        EXPECT_EQ(manager.getDatasetFilenameForOpen(name), "") << name.toStdString();
        EXPECT_EQ(TakeTexts().size(), 1) << name.toStdString();
    }
}

TEST(MarloxMetadataManagerTest, ExclusiveCreationTakesTheNextNumberWhenRaced) {
    DatasetsFolder folder;
    MarloxMetadataManager& manager = HostManager();
    // Another manager over the same folder stands for another process.
    MarloxMetadataManager other;
    other.setDatasetFolder(folder.dir.path());
    std::set<QString> names;
    // The calls alternate on one thread, so each manager keeps meeting files it did not make
    // itself. A number remembered from its own last call would already be taken.
    for (int i = 0; i < 10; ++i) {
        names.insert(manager.getDatasetFilenameForCreate("J", MetadataType::XML, QString(), QString()));
        names.insert(other.getDatasetFilenameForCreate("J", MetadataType::XML, QString(), QString()));
    }
    EXPECT_EQ(names.size(), 20u);
    // Needed beside the size check: 19 good names and one empty one would also make 20 distinct
    // entries.
    EXPECT_EQ(names.count(QString()), 0u);
}

TEST(MarloxMetadataManagerTest, ConcurrentCreationsNeverShareAName) {
    DatasetsFolder folder;
    MarloxMetadataManager managers[2];
    for (auto& m : managers) m.setDatasetFolder(folder.dir.path());
    // One list per thread, so the appends need no lock.
    std::vector<QString> made[4];
    // Standard threads: ThreadSanitizer sees their joins (Qt is not
    // instrumented, so a QThread's wait orders nothing for it).
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Threads 0 and 2 share one manager, 1 and 3 the other, which covers races within a
            // manager as well as between two.
            for (int i = 0; i < 25; ++i)
                made[t].push_back(managers[t % 2].getDatasetFilenameForCreate("J", MetadataType::JSON,
                                                                              QString(), QString()));
        });
    // The lists may be read only after the joins, which also keep the locals captured by reference
    // alive while the threads run.
    for (std::thread& thread : threads) thread.join();
    std::set<QString> names;
    for (const auto& list : made) names.insert(list.begin(), list.end());
    EXPECT_EQ(names.size(), 100u);
    EXPECT_EQ(names.count(QString()), 0u);
    // Four threads of 25 calls make 100 files, and a stray extra file would show here.
    EXPECT_EQ(QDir(folder.dir.path()).entryList(QDir::Files).size(), 100);
}
