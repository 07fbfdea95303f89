// The dataset model, its factory, the type conversions and the namespace
// declarations of a dataset file.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFileInfo>
#include <memory>

#include "MetadataTestHost.h"
#include "core/metadata/JSONMetadata.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/XMLMetadata.h"

using metadatatest::DatasetsFolder;
using metadatatest::TakeTexts;
using MXCore::Metadata;
using MXCore::MetadataType;
using MXCore::PrefixMap;

namespace {

// The number is cast unchecked, so tests can ask for types outside the enum, such as 6 or -1. The
// returned pointer owns the dataset, and its destruction is the moment an unlinked dataset's file
// is removed.
std::unique_ptr<Metadata> Make(int type, const QString& path) {
    return std::unique_ptr<Metadata>(Metadata::Create(static_cast<MetadataType>(type), path));
}

}  // namespace

TEST(MetadataTest, FactoryMakesTheModelOfEachTypeAndNoneForOthers) {
    DatasetsFolder folder;
    // One JSON file serves all the types, which shows that the number alone picks the model, not
    // the extension or the content.
    const QString path = folder.write("J000.json", "{}");
    const struct {
        int type;
        const char* model;
    } made[] = {{0, "XML"}, {1, "JDF"}, {2, "XMP"}, {3, "Opaque"}, {5, "JSON"}};
    for (const auto& c : made) {
        auto dataset = Make(c.type, path);
        ASSERT_TRUE(dataset) << c.type;
        EXPECT_EQ(int(dataset->getType()), c.type);
        EXPECT_EQ(dataset->getModel(), c.model);
        EXPECT_EQ(dataset->getPath(), path);
        EXPECT_TRUE(dataset->isLinked());
        EXPECT_FALSE(dataset->isEmbedded());
        EXPECT_FALSE(dataset->isWritable());
    }
    // Certification data has its own constructor; other numbers have no
    // model.
    for (int type : {4, 6, -1, 100}) EXPECT_EQ(Make(type, path), nullptr) << type;
    // An opaque dataset can be made without a path; it exists but holds no valid data.
    auto opaque = Make(3, QString());
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->hasValidData());
}

TEST(MetadataTest, TypeConversionsFollowTheTable) {
    using MXCore::metadataTypeFromModel;
    using MXCore::metadataTypeFromNumber;
    using MXCore::metadataTypeToModel;
    // A name's index is its type number. "KP2" converts at 4 in both directions even though the
    // factory makes no model for that number.
    const char* models[] = {"XML", "JDF", "XMP", "Opaque", "KP2", "JSON"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(metadataTypeToModel(MetadataType(i)), models[i]);
        EXPECT_EQ(int(metadataTypeFromModel(models[i])), i);
        EXPECT_EQ(int(metadataTypeFromNumber(i)), i);
    }
    // Numbers just outside the table, 6 and -1, give an empty name.
    EXPECT_EQ(metadataTypeToModel(MetadataType(6)), "");
    EXPECT_EQ(metadataTypeToModel(MetadataType(-1)), "");
    // Names match exactly, so a change of case or a leading blank is enough to fall back to
    // Opaque.
    for (const char* other : {"xml", "Json", "", " XMP"})
        EXPECT_EQ(metadataTypeFromModel(other), MetadataType::Opaque) << other;
    for (int other : {-1, 6, 1 << 30})
        EXPECT_EQ(metadataTypeFromNumber(other), MetadataType::Opaque) << other;
}

TEST(MetadataTest, DefaultMapTakesTheFirstDeclarationOfEachPrefixByModel) {
    DatasetsFolder folder;
    // The document rebinds x on b and the default namespace on c. The first declaration in
    // document order wins, so x stays urn:B and urn:inner is dropped, while y is found although it
    // is declared below the root.
    const QString path = folder.write("J000.xml",
                                      "<a xmlns='urn:A' xmlns:x='urn:B'><!-- c --><b xmlns:x='urn:other' "
                                      "xmlns:y='urn:Y'><c xmlns='urn:inner'/></b></a>"
                                      "<!-- after -->");
    // The default namespace is stored under two keys, since an XPath query needs some prefix to
    // name it.
    const QMap<QString, QString> xml{
        {"default_marlox_ns", "urn:A"}, {"dn", "urn:A"}, {"x", "urn:B"}, {"y", "urn:Y"}};
    std::unique_ptr<PrefixMap> map(Make(0, path)->createDefaultMap());
    EXPECT_EQ(map->entries(), xml);
    QMap<QString, QString> jdf = xml;
    // A JDF dataset has the same entries plus a third name, jdf, for the default namespace.
    jdf.insert("jdf", "urn:A");
    map.reset(Make(1, path)->createDefaultMap());
    EXPECT_EQ(map->entries(), jdf);
    // Other models take only prefixed declarations.
    map.reset(Make(3, path)->createDefaultMapPrivate());
    EXPECT_EQ(map->entries(), (QMap<QString, QString>{{"x", "urn:B"}, {"y", "urn:Y"}}));
    // Putting an empty URI does not make the prefix known, in line with get, which answers a
    // missing prefix with an empty string.
    map->put("e", "");
    EXPECT_FALSE(map->isKnown("e"));
    EXPECT_TRUE(map->isKnown("x"));
    EXPECT_EQ(map->get("missing"), "");
    TakeTexts();
}

TEST(MetadataTest, JdfWithoutDefaultNamespaceGetsTheSchemaNamespace) {
    DatasetsFolder folder;
    // The only declaration is empty and there is no default namespace, so jdf falls back to the
    // schema's URI. That fallback does not fill dn.
    const QString path = folder.write("J000.jdf", "<JDF xmlns:jdf=''><x/></JDF>");
    std::unique_ptr<PrefixMap> map(Make(1, path)->createDefaultMap());
    EXPECT_EQ(map->get("jdf"), "http://www.CIP4.org/JDFSchema_1_1");
    EXPECT_FALSE(map->isKnown("dn"));
}

TEST(MetadataTest, DefaultMapOfMissingOrBrokenFilesIsEmptyAndReported) {
    DatasetsFolder folder;
    // The closing tag of a comes while b is still open, so the file exists but does not parse.
    const QString broken = folder.write("J000.xml", "<a><b></a>");
    std::unique_ptr<PrefixMap> map(Make(0, broken)->createDefaultMap());
    EXPECT_TRUE(map->entries().isEmpty());
    EXPECT_TRUE(TakeTexts().contains("Failed open xml file: " + broken + "|createDefaultMapPrivate"));
    map.reset(Make(0, QString())->createDefaultMap());
    EXPECT_TRUE(map->entries().isEmpty());
    // The whole list is compared here, which works because the take above already emptied the
    // recorder.
    EXPECT_EQ(TakeTexts(), QStringList{"Empty dataset file name|createDefaultMapPrivate"});
}

TEST(MetadataTest, PrefixMapCopiesAreIndependent) {
    PrefixMap a;
    a.put("p", "urn:p");
    PrefixMap b = a;
    b.put("p", "urn:q");
    b.put("A", "urn:a");
    EXPECT_EQ(a.get("p"), "urn:p");
    // QMap keeps its keys sorted, so "A" (65) comes before "p" (112) although it was put later.
    EXPECT_EQ(b.entries().keys(), (QList<QString>{"A", "p"}));
}

TEST(MetadataTest, UnlinkedDatasetsInTheFolderAreRemovedAndLogged) {
    DatasetsFolder folder;
    const QString kept = folder.write("J000.xml", "<a/>");
    // A new dataset is linked, so destroying it at once leaves the file in place and logs nothing.
    Make(0, kept).reset();
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(TakeTexts().isEmpty());

    {
        // The inner block ends the dataset's life before the checks, because the file is removed
        // on destruction and not by setLinked.
        auto dataset = Make(0, kept);
        dataset->setLinked(false);
    }
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_EQ(TakeTexts(), QStringList{"Removed unlinked dataset '%1'|" + kept});

    // An empty path removes nothing and logs nothing.
    {
        auto dataset = Make(3, QString());
        dataset->setLinked(false);
    }
    EXPECT_TRUE(TakeTexts().isEmpty());
}

TEST(MetadataTest, UnlinkedDatasetsOutsideTheFolderStay) {
    DatasetsFolder folder;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("victim.xml");
    metadatatest::WriteFile(outside, "<a/>");
    ASSERT_TRUE(QFile::link(outside, folder.path("J001.xml")));
    // With folders /tmp/A and /tmp/B these are /tmp/B/victim.xml, /tmp/A/../B/victim.xml and a
    // link inside /tmp/A. The last two begin with the folder's own path, so comparing the start of
    // the text would not be enough to refuse them.
    const QString escapes[] = {outside,
                               folder.path("../" + QFileInfo(elsewhere.path()).fileName() + "/victim.xml"),
                               folder.path("J001.xml")};
    for (const QString& path : escapes) {
        {
            auto dataset = Make(3, path);
            dataset->setLinked(false);
        }
        EXPECT_TRUE(QFileInfo::exists(outside)) << path.toStdString();
        EXPECT_EQ(TakeTexts(), QStringList{"Failed to remove unlinked dataset '%1'|" + path});
    }
    // Without a datasets folder nothing is removed.
    metadatatest::HostManager().setDatasetFolder(QString());
    // The fixture writes through its own directory, so this still works after the manager's folder
    // has been cleared.
    const QString inside = folder.write("J002.xml", "<a/>");
    {
        auto dataset = Make(0, inside);
        dataset->setLinked(false);
    }
    EXPECT_TRUE(QFileInfo::exists(inside));
    TakeTexts();
}

TEST(MetadataTest, AttachWritesTheDocumentOrReports) {
    DatasetsFolder folder;
    QDomDocument document;
    document.setContent(QByteArray("<r xmlns='urn:r'><v>1</v></r>"));
    auto dataset = Make(0, folder.path("J000.xml"));
    ASSERT_TRUE(dataset->attachQDomDocument(&document));
    // The query reaches the elements through dn, the prefix that stands for the default namespace
    // urn:r, so it also needs the prefix map of the attached document.
    EXPECT_EQ(static_cast<MXCore::XMLMetadata*>(dataset.get())->evalToString("/dn:r/dn:v", nullptr), "1");
    TakeTexts();

    auto unnamed = Make(0, QString());
    EXPECT_FALSE(unnamed->attachQDomDocument(&document));
    EXPECT_EQ(TakeTexts(), QStringList{"Empty dataset file name|attachQDomDocument"});
    // The parent directory does not exist, so opening the file for writing fails.
    const QString unwritable = folder.path("missing/J000.xml");
    auto misplaced = Make(0, unwritable);
    EXPECT_FALSE(misplaced->attachQDomDocument(&document));
    EXPECT_TRUE(TakeTexts().contains("Failed save file: " + unwritable +
                                     " (open: No such file or directory)" + "|attachQDomDocument"));
}
