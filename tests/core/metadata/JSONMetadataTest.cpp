// JSON datasets read with JSON pointers, checked against jq; opaque
// datasets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>

#include "MetadataTestHost.h"
#include "core/metadata/JSONMetadata.h"
#include "support/ToolTestSupport.h"

using metadatatest::DatasetsFolder;
using metadatatest::TakeTexts;
using MXCore::JSONMetadata;
using MXCore::OpaqueMetadata;

namespace {

// The keys cover the hard cases of pointer syntax: a slash and a tilde inside a key, a key that
// itself looks like an escape, and an empty key inside an empty key. The top level has nine
// members, which a test below counts.
const QByteArray kDocument = R"({"a": [10, 20], "b/c": 1, "d~e": {"~1": "t"}, "": {"": "empty"},
  "n": null, "f": false, "s": "x", "o": {"k": [1, {"z": 2}]}, "big": 12345678901234})";

// The pointer's tokens as a jq path: numbers for array steps where the
// pointer reads as an index, texts otherwise.
std::string JqPath(const QStringList& tokens, const QJsonValue& root) {
    // For the tokens of "/a/1" the walk starts at an object, so "a" is written quoted; the value
    // there is an array, so the next token is written bare, giving ["a",1].
    std::string path = "[";
    QJsonValue current = root;
    for (int i = 0; i < tokens.size(); ++i) {
        if (i) path += ",";
        const QString& token = tokens[i];
        if (current.isArray()) {
            // The token goes in unquoted because jq takes a number for an array step. Callers
            // therefore pass pointers whose array tokens are plain indexes.
            path += token.toStdString();
            current = current.toArray().at(token.toInt());
        } else {
            // QJsonDocument holds an array or an object, not a lone text, so the token is
            // serialised as a one-element array and the two brackets are cut off. What remains is
            // the token quoted and escaped as JSON.
            path += QJsonDocument(QJsonArray{token})
                        .toJson(QJsonDocument::Compact)
                        .mid(1)
                        .chopped(1)
                        .toStdString();
            current = current.toObject().value(token);
        }
    }
    return path + "]";
}

}  // namespace

TEST(JSONMetadataTest, PointersAnswerAsJq) {
    DatasetsFolder folder;
    const QString path = folder.write("J000.json", kDocument);
    JSONMetadata dataset(path);
    ASSERT_TRUE(dataset.isValid());
    EXPECT_EQ(dataset.getModel(), "JSON");
    EXPECT_EQ(dataset.evaluate("/a/1"), QVariant(20));
    EXPECT_EQ(dataset.evaluate("/a").toList(), (QVariantList{10, 20}));
    EXPECT_EQ(dataset.evaluate("").toMap().keys().size(), 9);
    EXPECT_EQ(dataset.evaluate("/b~1c"), QVariant(1));
    // Decoding order matters: "~01" must become the key "~1". Turning "~0" into "~" first and then
    // reading "~1" as a slash would look up "/" and find nothing.
    EXPECT_EQ(dataset.evaluate("/d~0e/~01"), QVariant("t"));
    // One slash makes one empty token, which leads to the member with the empty key; two slashes
    // take the same step twice and reach the text inside.
    EXPECT_EQ(dataset.evaluate("/"), QVariant(QVariantMap{{"", "empty"}}));
    EXPECT_EQ(dataset.evaluate("//"), QVariant("empty"));
    // A JSON null is a valid but null QVariant, which keeps it apart from a pointer that does not
    // resolve, where the QVariant is invalid.
    EXPECT_TRUE(dataset.evaluate("/n").isValid());
    EXPECT_TRUE(dataset.evaluate("/n").isNull());
    // The number does not fit 32 bits, so a reading through int would lose it.
    EXPECT_EQ(dataset.evaluate("/big").toLongLong(), 12345678901234LL);
    // Pointers that do not resolve.
    for (const char* pointer : {"/a/2", "/a/01", "/a/00", "/a/-", "/a/-1", "/a/+1", "/a/ 1", "/a/1.0",
                                "/a/99999999999", "a", "/missing", "/s/0", "/f/x", "/o/k/1/z/q", "/a/"})
        EXPECT_FALSE(dataset.evaluate(pointer).isValid()) << pointer;

    if (!tooltest::RequireTool("jq")) return;
    // Each resolving pointer's value is what jq's getpath gives for its
    // tokens.
    const QJsonValue root = QJsonDocument::fromJson(kDocument).object();
    // The list holds resolving pointers alone: JqPath follows the tokens through the document, and
    // the optional from getTokens is dereferenced unchecked.
    for (const char* pointer : {"/a/1", "/a/0", "/a", "/b~1c", "/d~0e/~01", "/", "//", "/n", "/f", "/s",
                                "/o/k/1", "/o/k/1/z", "/big", ""}) {
        const QStringList tokens = *JSONMetadata::getTokens(pointer);
        std::string expected;
        ASSERT_TRUE(tooltest::RunTool(
            "jq -c 'getpath(" + JqPath(tokens, root) + ")' '" + path.toStdString() + "'", expected))
            << pointer;
        while (!expected.empty() && expected.back() == '\n') expected.pop_back();
        // An invalid QVariant would become a JSON null here as well, so for "/n" this comparison
        // rests on the validity check made above.
        const QJsonValue value = QJsonValue::fromVariant(dataset.evaluate(pointer));
        // Scalars get the same one-element array and bracket cutting as in JqPath, so that a text
        // comes out quoted, as jq -c prints it.
        const QByteArray got =
            value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
            : value.isArray()
                ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                : QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        // jq keeps object keys in document order, Qt sorts them: compare
        // as parsed values.
        EXPECT_EQ(QJsonDocument::fromJson("[" + got + "]"),
                  QJsonDocument::fromJson("[" + QByteArray::fromStdString(expected) + "]"))
            << pointer << " gives " << got.toStdString() << ", jq " << expected;
    }
    // jq too refuses a leading zero and a position past the end as array
    // indexes: getpath answers null for them.
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("jq -c 'getpath([\"a\",2])' '" + path.toStdString() + "'", out));
    EXPECT_EQ(out, "null\n");
}

TEST(JSONMetadataTest, TokensSplitAndDecodeInOrder) {
    EXPECT_EQ(JSONMetadata::getTokens(""), QStringList());
    EXPECT_EQ(JSONMetadata::getTokens("/"), QStringList{""});
    EXPECT_EQ(JSONMetadata::getTokens("/a//b"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(JSONMetadata::getTokens("/~01"), QStringList{"~1"});
    // Splitting happens before decoding: the slash that "~1" stands for becomes part of the token
    // and does not start a new one.
    EXPECT_EQ(JSONMetadata::getTokens("/~1~0"), QStringList{"/~"});
    // A text that does not begin with a slash is no pointer at all, which is told by an optional
    // without a value and not by an empty list.
    EXPECT_FALSE(JSONMetadata::getTokens("a/b").has_value());
}

TEST(JSONMetadataTest, ArrayRootsAndUnreadableFiles) {
    DatasetsFolder folder;
    JSONMetadata array(folder.write("J000.json", "[[1,2],{\"k\":3}]"));
    EXPECT_EQ(array.evaluate("/0/1"), QVariant(2));
    EXPECT_EQ(array.evaluate("/1/k"), QVariant(3));
    // Loading a readable dataset logs nothing, and the exact lists compared below start from none.
    EXPECT_TRUE(TakeTexts().isEmpty());

    const QString missing = folder.path("J001.json");
    JSONMetadata absent(missing);
    EXPECT_FALSE(absent.isValid());
    EXPECT_FALSE(absent.evaluate("").isValid());
    // The recorded text is the unfilled message template, followed by its arguments, each after a
    // bar.
    EXPECT_EQ(TakeTexts(), QStringList{"Failed to load JSON dataset from file '%11': %12|" + missing +
                                       "|Dataset file doesn't exist"});

    const QString broken = folder.write("J002.json", "{\"a\": ");
    JSONMetadata unparsable(broken);
    EXPECT_FALSE(unparsable.isValid());
    const QStringList texts = TakeTexts();
    ASSERT_EQ(texts.size(), 1);
    // Just the start is compared, since the last argument is the reason the parsing failed.
    EXPECT_TRUE(texts[0].startsWith("Failed to load JSON dataset from file '%11': %12|" + broken + "|"));

    // The bytes are read again; the parsed document stays.
    const QString path = folder.write("J003.json", "{\"v\": 1}");
    JSONMetadata changing(path);
    metadatatest::WriteFile(path, "{\"v\": 2}");
    EXPECT_EQ(changing.evaluate("/v"), QVariant(1));
    QString error;
    EXPECT_EQ(changing.getDatasetAsByteArray(error), "{\"v\": 2}");
    EXPECT_EQ(absent.getDatasetAsByteArray(error), "");
    EXPECT_EQ(error, "Dataset file doesn't exist");
    std::unique_ptr<MXCore::PrefixMap> map(changing.createDefaultMap());
    EXPECT_TRUE(map->entries().isEmpty());
}

// What is there but is no regular file is refused as what it is; only a
// file that is not there "doesn't exist".
TEST(JSONMetadataTest, OnlyAMissingFileDoesNotExist) {
    DatasetsFolder folder;
    const QString fifo = folder.path("J010.json");
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that opened it
    // that way would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString subfolder = folder.path("J011.json");
    ASSERT_TRUE(QDir().mkdir(subfolder));
    const QString dangling = folder.path("J012.json");
    // The link itself exists but its target does not, and the expected error is the one for a
    // missing file: the link is followed before the file is judged.
    ASSERT_EQ(
        ::symlink(folder.path("gone.json").toLocal8Bit().constData(), dangling.toLocal8Bit().constData()), 0);
    const QString notRegular = QStringLiteral("Failed to open the dataset file: not a regular file");
    const QString missing = QStringLiteral("Dataset file doesn't exist");
    const struct {
        QString path;
        QString error;
    } cases[] = {{fifo, notRegular},
                 {QStringLiteral("/dev/zero"), notRegular},
                 {subfolder, notRegular},
                 {dangling, missing},
                 {folder.path("J013.json"), missing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        JSONMetadata dataset(c.path);
        EXPECT_FALSE(dataset.isValid());
        EXPECT_EQ(TakeTexts(),
                  QStringList{"Failed to load JSON dataset from file '%11': %12|" + c.path + "|" + c.error});
        QString error;
        // Asking for the bytes later gives the same reason in the out parameter as construction
        // logged.
        EXPECT_EQ(dataset.getDatasetAsByteArray(error), "");
        EXPECT_EQ(error, c.error);
    }
    TakeTexts();
}

TEST(OpaqueMetadataTest, ValidWhenTheFileReads) {
    DatasetsFolder folder;
    const QString path = folder.write("J000.pdf", "%PDF");
    OpaqueMetadata readable(path);
    EXPECT_TRUE(readable.isValid());
    EXPECT_EQ(readable.getModel(), "Opaque");
    // The text is filled beforehand to show that the call leaves it untouched for an opaque
    // dataset.
    QString error = "kept";
    EXPECT_EQ(readable.getDatasetAsByteArray(error), "");
    EXPECT_EQ(error, "kept");
    EXPECT_FALSE(OpaqueMetadata(folder.path("J001.pdf")).isValid());
    EXPECT_FALSE(OpaqueMetadata(folder.dir.path()).isValid());
    // Tests run as root, who reads every file: only a test as another
    // user sees an unreadable file refused.
    if (::geteuid() != 0) {
        ::chmod(path.toLocal8Bit().constData(), 0);
        // This is the object that was valid above, so isValid looks at the file when it is called
        // and does not repeat an answer from construction.
        EXPECT_FALSE(readable.isValid());
    }
}
