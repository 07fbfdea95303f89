// XMP datasets: loading, the prefix table and its resolution, serialising.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "MetadataTestHost.h"
#include "XMPTestPackets.h"
#include "base/core/GXmpToolkit.h"
#include "core/metadata/XMPMetadata.h"
#include "support/ToolTestSupport.h"

using metadatatest::DatasetsFolder;
using metadatatest::TakeTexts;
using MXCore::PrefixMap;
using MXCore::XMPMetadata;

namespace {

class XMPMetadataTest : public testing::Test {
protected:
    GXmpToolkitScope toolkit;
    DatasetsFolder folder;
};

TEST_F(XMPMetadataTest, FactoryMakesTheModel) {
    const QString path = folder.write("J000.xmp", xmptest::kPacket);
    std::unique_ptr<MXCore::Metadata> dataset(MXCore::Metadata::Create(MXCore::MetadataType::XMP, path));
    ASSERT_NE(dynamic_cast<XMPMetadata*>(dataset.get()), nullptr);
    EXPECT_EQ(dataset->getModel(), "XMP");
    EXPECT_TRUE(dataset->hasValidData());
    EXPECT_FALSE(dataset->isWritable());
    EXPECT_FALSE(dataset->isEmbedded());
}

TEST_F(XMPMetadataTest, EveryBuiltInNamespaceIsKnownToTheToolkit) {
    PrefixMap map;
    XMPMetadata::fillNSMap(&map);
    // 35 prefixes, "xap" and "xmp" on one namespace.
    ASSERT_EQ(map.entries().size(), 35);
    EXPECT_EQ(map.get("xap"), map.get("xmp"));
    EXPECT_EQ(map.get("x"), "adobe:ns:meta/");
    EXPECT_EQ(map.get("xml"), "http://www.w3.org/XML/1998/namespace");
    for (auto entry = map.entries().constBegin(); entry != map.entries().constEnd(); ++entry) {
        std::string prefix;
        EXPECT_TRUE(GXmpNamespacePrefix(entry.value().toStdString(), &prefix)) << entry.key().toStdString();
    }
    XMPMetadata::fillNSMap(nullptr);
}

TEST_F(XMPMetadataTest, TheFilesDeclarationsWinOverTheTable) {
    const QString path = folder.write("J000.xmp", xmptest::kOwnDcPacket);
    XMPMetadata dataset(path);
    std::unique_ptr<PrefixMap> map(dataset.createDefaultMap());
    EXPECT_EQ(map->get("dc"), "urn:vandrel:own-dc");
    EXPECT_EQ(map->get("photoshop"), "http://ns.adobe.com/photoshop/1.0/");

    // The toolkit keeps "dc" for Dublin Core, so the file's own "dc" is
    // registered under another prefix, and paths are rewritten to it.
    QString toolkitPath;
    EXPECT_EQ(dataset.getSchemaNS("dc:format", map.get(), toolkitPath), "urn:vandrel:own-dc");
    EXPECT_NE(toolkitPath, "dc:format");
    EXPECT_EQ(dataset.getString("dc:format", nullptr).toString(), "x");

    PrefixMap empty;
    empty.put("dc", "");
    XMPMetadata::fillNSMap(&empty);
    EXPECT_EQ(empty.get("dc"), "http://purl.org/dc/elements/1.1/");
}

// A packet whose struct nests deeper than the toolkit may read.
QByteArray DeepPacket(int levels) {
    QByteArray packet =
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:vt='urn:vt'><vt:S rdf:parseType='Resource'>";
    for (int i = 0; i < levels; ++i) packet += "<vt:S rdf:parseType='Resource'>";
    for (int i = 0; i < levels; ++i) packet += "</vt:S>";
    return packet + "</vt:S></rdf:Description></rdf:RDF>";
}

TEST_F(XMPMetadataTest, ObjectFailuresGiveTextAndLog) {
    const QString unreadable = "XMP SDK error happened when reading XMP metadata: %1|error code '201'";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* text;
        QString logged;
    } cases[] = {
        {"missing.xmp", {}, "Failed to open the dataset file", "Failed to open the dataset file '%1'|"},
        {"bad.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF",
         "XMP SDK error occurred when reading XMP metadata", unreadable},
        // The toolkit would write these URIs unescaped: a packet that reads
        // back otherwise, or not at all.
        {"quote.xmp",
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
         "xmlns:vt='urn:a\"b'><vt:R1>x</vt:R1></rdf:Description></rdf:RDF>",
         "XMP SDK error occurred when reading XMP metadata", unreadable},
        {"deep.xmp", DeepPacket(600), "XMP SDK error occurred when reading XMP metadata", unreadable},
    };
    for (const auto& c : cases) {
        const QString path = c.bytes.isNull() ? folder.path(c.name) : folder.write(c.name, c.bytes);
        XMPMetadata dataset(path);
        QString text = "stale";
        EXPECT_EQ(dataset.getXMPObject(text), nullptr) << c.name;
        EXPECT_EQ(text, c.text);
        QString expected = c.logged;
        if (expected.endsWith('|')) expected += path;
        EXPECT_EQ(TakeTexts(), QStringList{expected});
        EXPECT_FALSE(dataset.isValid());
        EXPECT_TRUE(dataset.getDatasetAsByteArray(text).isEmpty());
        EXPECT_EQ(text, c.text);
        TakeTexts();
    }
}

TEST_F(XMPMetadataTest, ABareRdfPacketIsValid) {
    XMPMetadata dataset(folder.write("J000.xmp", xmptest::kBareRdf));
    EXPECT_TRUE(dataset.isValid());
    QString text;
    auto meta = dataset.getXMPObject(text);
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->HasProperty("http://purl.org/dc/elements/1.1/", "format"));
}

TEST_F(XMPMetadataTest, SerialisedPacketPassesXmllintAndReadsBack) {
    XMPMetadata dataset(folder.write("J000.xmp", xmptest::kPacket));
    QString text;
    const QByteArray packet = dataset.getDatasetAsByteArray(text);
    ASSERT_FALSE(packet.isEmpty());
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(packet.startsWith("<?xpacket begin="));
    XMPMetadata again(folder.write("J001.xmp", packet));
    EXPECT_EQ(again.getConcatArray("dc:creator", "; "), "Ann; Bob; Cy");

    if (!tooltest::RequireTool("xmllint")) GTEST_SKIP() << "xmllint missing";
    std::string out;
    EXPECT_TRUE(
        tooltest::RunTool("xmllint --noout '" + folder.path("J001.xmp").toStdString() + "' 2>&1", out))
        << out;
}

TEST_F(XMPMetadataTest, PrefixesResolveAsDeclaredAndOnlyPrefixTokensAreRewritten) {
    XMPMetadata dataset(folder.write("J000.xmp", xmptest::kPacket));
    PrefixMap map;
    XMPMetadata::fillNSMap(&map);
    // Declared without a trailing "/": used so.
    map.put("vx", "urn:vandrel:x");
    // A second prefix for the PDF namespace, which the toolkit keeps as "pdf".
    map.put("p", "http://ns.adobe.com/pdf/1.3/");
    const PrefixMap before = map;
    const struct {
        const char* path;
        const char* ns;
        const char* toolkit;
    } cases[] = {
        {"xap:CreateDate", "http://ns.adobe.com/xap/1.0/", "xmp:CreateDate"},
        {"xapMM:History[last()]/stEvt:action", "http://ns.adobe.com/xap/1.0/mm/",
         "xmpMM:History[last()]/stEvt:action"},
        {"dc:title[?xml:lang='en']", "http://purl.org/dc/elements/1.1/", "dc:title[?xml:lang='en']"},
        {"dc:title/@xml:lang", "http://purl.org/dc/elements/1.1/", "dc:title/@xml:lang"},
        {"xapT:Fonts[stFNT:fontName='xap:x']", "http://ns.adobe.com/xap/1.0/t/",
         "xmpT:Fonts[stFnt:fontName='xap:x']"},
        {"p:Producer", "http://ns.adobe.com/pdf/1.3/", "pdf:Producer"},
        {"photoshop:City", "http://ns.adobe.com/photoshop/1.0/", "photoshop:City"},
        {"vx:thing", "urn:vandrel:x", "vx:thing"},
        {"title", "", "title"},
        {" dc:title", "", " dc:title"},
        {"/dc:title", "", "/dc:title"},
    };
    for (const auto& c : cases) {
        QString toolkitPath;
        EXPECT_EQ(dataset.getSchemaNS(c.path, &map, toolkitPath), c.ns) << c.path;
        EXPECT_EQ(toolkitPath, c.toolkit) << c.path;
    }
    EXPECT_EQ(map.entries(), before.entries());
    std::string prefix;
    ASSERT_TRUE(GXmpNamespacePrefix("urn:vandrel:x", &prefix));
    EXPECT_EQ(prefix, "vx:");

    // Without a map: the file's declarations and the table.
    QString toolkitPath;
    EXPECT_EQ(dataset.getSchemaNS("xap:ModifyDate", nullptr, toolkitPath), "http://ns.adobe.com/xap/1.0/");
    EXPECT_EQ(toolkitPath, "xmp:ModifyDate");
}

}  // namespace
