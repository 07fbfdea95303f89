#include <exempi/xmperrors.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GXmpToolkit.h"
#include "support/ToolTestSupport.h"

namespace {

const std::string kDc = "http://purl.org/dc/elements/1.1/";
const std::string kXmpBasic = "http://ns.adobe.com/xap/1.0/";

const char* kBareRdf =
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
    "<dc:format>image/png</dc:format>"
    "<dc:creator><rdf:Seq><rdf:li>a</rdf:li><rdf:li xml:lang='en'>b</rdf:li><rdf:li>c</rdf:li></rdf:Seq>"
    "</dc:creator>"
    "<dc:subject><rdf:Bag><rdf:li><rdf:Description><rdf:value>x</rdf:value><dc:type>t</dc:type>"
    "</rdf:Description></rdf:li></rdf:Bag></dc:subject>"
    "</rdf:Description></rdf:RDF>";

class GXmpToolkitTest : public testing::Test {
protected:
    GXmpToolkitScope toolkit;
};

TEST_F(GXmpToolkitTest, ParsesABareRdfPacketWhereXmpParseFindsNothing) {
    GXmpMeta meta = GXmpMeta::Parse(kBareRdf);
    std::string value;
    ASSERT_TRUE(meta.GetProperty(kDc, "format", &value));
    EXPECT_EQ(value, "image/png");

    // The trap: xmp_parse requires x:xmpmeta, succeeds, and holds nothing.
    GXmpMeta empty;
    EXPECT_TRUE(xmp_parse(empty.Get(), kBareRdf, std::strlen(kBareRdf)));
    EXPECT_FALSE(empty.HasProperty(kDc, "format"));
}

TEST_F(GXmpToolkitTest, ErrorIdsArePositiveAndCarryNoText) {
    try {
        (void)GXmpMeta::Parse("<rdf:RDF");
        FAIL() << "bad XML parsed";
    } catch (const GXmpError& error) {
        EXPECT_EQ(error.GetID(), 201);
        EXPECT_STREQ(error.what(), "XMP toolkit error 201");
    }
    // The toolkit itself stores the id negated.
    EXPECT_EQ(xmp_get_error(), XMPErr_BadXML);
    EXPECT_EQ(GXmpLastErrorID(), 201);

    GXmpMeta meta = GXmpMeta::Parse(kBareRdf);
    try {
        (void)meta.GetProperty(kDc, "creator[", nullptr);
        FAIL() << "a bad path was read";
    } catch (const GXmpError& error) {
        EXPECT_EQ(error.GetID(), 102);
    }
    // An absent property is no error.
    EXPECT_FALSE(meta.GetProperty(kDc, "title", nullptr));
    EXPECT_EQ(GXmpLastErrorID(), 0);
    // Nor is deleting one.
    EXPECT_NO_THROW(meta.DeleteProperty(kDc, "title"));
}

TEST_F(GXmpToolkitTest, ShareSeesTheSameObjectAndCloneDoesNot) {
    GXmpMeta first = GXmpMeta::Parse(kBareRdf);
    GXmpMeta shared = first.Share();
    GXmpMeta clone = first.Clone();
    // xmp_copy, despite its name, is a second reference to one object.
    shared.SetProperty(kDc, "format", "image/tiff");
    std::string value;
    ASSERT_TRUE(first.GetProperty(kDc, "format", &value));
    EXPECT_EQ(value, "image/tiff");
    ASSERT_TRUE(clone.GetProperty(kDc, "format", &value));
    EXPECT_EQ(value, "image/png");
    EXPECT_EQ(clone.CountArrayItems(kDc, "creator"), 3);

    // Freeing one handle leaves the other valid.
    first = GXmpMeta(nullptr);
    ASSERT_TRUE(shared.GetProperty(kDc, "format", &value));
    EXPECT_EQ(value, "image/tiff");
}

TEST_F(GXmpToolkitTest, CountsArrayItemsByWalkingThem) {
    GXmpMeta meta = GXmpMeta::Parse(kBareRdf);
    struct Case {
        const char* path;
        int32_t count;
    } cases[] = {
        {"creator", 3},     // an item with a qualifier counts once
        {"subject", 1},     // a struct item's fields do not count
        {"format", 0},      // simple
        {"title", 0},       // absent
        {"creator[2]", 0},  // an item
    };
    for (const Case& c : cases) EXPECT_EQ(meta.CountArrayItems(kDc, c.path), c.count) << c.path;

    meta.AppendArrayItem(kDc, "contributor", XMP_PROP_ARRAY_IS_ORDERED, "x");
    meta.AppendArrayItem(kDc, "contributor", XMP_PROP_ARRAY_IS_ORDERED, "y");
    EXPECT_EQ(meta.CountArrayItems(kDc, "contributor"), 2);
    // Setting item count + 2 fails, count + 1 appends.
    EXPECT_THROW(meta.SetProperty(kDc, "contributor[4]", "z"), GXmpError);
    meta.SetProperty(kDc, "contributor[3]", "z");
    EXPECT_EQ(meta.CountArrayItems(kDc, "contributor"), 3);
}

TEST_F(GXmpToolkitTest, MakesEmptyStructAndArrayNodes) {
    GXmpMeta meta;
    const uint32_t forms[] = {XMP_PROP_VALUE_IS_STRUCT, XMP_PROP_VALUE_IS_ARRAY, XMP_PROP_ARRAY_IS_ORDERED,
                              XMP_PROP_ARRAY_IS_ALT, XMP_PROP_ARRAY_IS_ALTTEXT};
    int n = 0;
    for (uint32_t form : forms) {
        const std::string name = "node" + std::to_string(n++);
        meta.SetProperty(kDc, name, "", form);
        uint32_t bits = 0;
        ASSERT_TRUE(meta.GetProperty(kDc, name, nullptr, &bits)) << name;
        EXPECT_EQ(bits & form, form) << name;
    }
}

TEST_F(GXmpToolkitTest, DatesAndLocalizedText) {
    GXmpMeta meta;
    XmpDateTime date{};
    date.year = 2024;
    date.month = 5;
    date.day = 4;
    date.hour = 10;
    date.tzSign = 1;
    date.tzHour = 5;
    date.tzMinute = 30;
    meta.SetPropertyDate(kXmpBasic, "ModifyDate", date);
    std::string text;
    ASSERT_TRUE(meta.GetProperty(kXmpBasic, "ModifyDate", &text));
    EXPECT_EQ(text, "2024-05-04T10:00+05:30");
    XmpDateTime read{};
    ASSERT_TRUE(meta.GetPropertyDate(kXmpBasic, "ModifyDate", &read));
    EXPECT_EQ(read.tzMinute, 30);

    meta.SetProperty(kXmpBasic, "CreateDate", "notadate");
    EXPECT_THROW(meta.GetPropertyDate(kXmpBasic, "CreateDate", &read), GXmpError);

    meta.SetLocalizedText(kDc, "title", "", "x-default", "Title");
    std::string lang;
    ASSERT_TRUE(meta.GetLocalizedText(kDc, "title", "", "x-default", &lang, &text));
    EXPECT_EQ(lang, "x-default");
    EXPECT_EQ(text, "Title");
    // An empty specific language is a bad parameter (4).
    try {
        (void)meta.GetLocalizedText(kDc, "title", "", "", nullptr, &text);
        FAIL();
    } catch (const GXmpError& error) {
        EXPECT_EQ(error.GetID(), 4);
    }
}

TEST_F(GXmpToolkitTest, RegistersNamespacesUnderTheToolkitsPrefix) {
    // The toolkit keeps "xmp" for the basic schema whatever is suggested.
    EXPECT_EQ(GXmpRegisterNamespace(kXmpBasic, "xap"), "xmp:");
    EXPECT_EQ(GXmpRegisterNamespace("urn:vandrel:test", "vtest"), "vtest:");
    std::string found;
    ASSERT_TRUE(GXmpNamespacePrefix("urn:vandrel:test", &found));
    EXPECT_EQ(found, "vtest:");
    ASSERT_TRUE(GXmpPrefixNamespace("vtest", &found));
    EXPECT_EQ(found, "urn:vandrel:test");
    EXPECT_FALSE(GXmpNamespacePrefix("urn:vandrel:never-registered", &found));
    EXPECT_THROW(GXmpRegisterNamespace("urn:vandrel:bad", "1bad"), GXmpError);
}

TEST_F(GXmpToolkitTest, IteratesNodes) {
    GXmpMeta meta = GXmpMeta::Parse(kBareRdf);
    GXmpIterator walk(meta, kDc, "creator", XMP_ITER_JUSTCHILDREN | XMP_ITER_OMITQUALIFIERS);
    std::string path, value;
    std::vector<std::string> items;
    while (walk.Next(nullptr, &path, &value, nullptr))
        if (path != "dc:creator") items.push_back(path + "=" + value);
    EXPECT_EQ(items, (std::vector<std::string>{"dc:creator[1]=a", "dc:creator[2]=b", "dc:creator[3]=c"}));
}

TEST_F(GXmpToolkitTest, SerialisedPacketsAreWellFormedXml) {
    GXmpMeta meta = GXmpMeta::Parse(kBareRdf);
    meta.SetProperty(kDc, "source", "a < b & \"c\"");
    const std::string packet = meta.Serialize();
    EXPECT_NE(packet.find("<?xpacket begin="), std::string::npos);
    GXmpMeta again = GXmpMeta::Parse(packet);
    std::string value;
    ASSERT_TRUE(again.GetProperty(kDc, "source", &value));
    EXPECT_EQ(value, "a < b & \"c\"");

    if (!tooltest::RequireTool("xmllint")) GTEST_SKIP() << "xmllint missing";
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("xmp-toolkit-" + std::to_string(::getpid()) + ".xmp");
    std::ofstream(file, std::ios::binary) << packet;
    std::string out;
    const bool ok = tooltest::RunTool("xmllint --noout '" + file.string() + "' 2>&1", out);
    std::filesystem::remove(file);
    EXPECT_TRUE(ok) << out;
}

TEST_F(GXmpToolkitTest, ErrorIdsArePerThread) {
    EXPECT_THROW(GXmpMeta::Parse("<x"), GXmpError);
    int other = -1;
    std::thread([&] {
        GXmpMeta meta;
        (void)meta.HasProperty(kDc, "format");
        other = GXmpLastErrorID();
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(GXmpLastErrorID(), 201);
}

}  // namespace
