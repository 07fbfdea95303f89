/*
 * Checks a C++ layer over the exempi XMP toolkit: it parses and serialises metadata packets, reads
 * and writes properties, arrays, structs and dates, and turns toolkit errors into exceptions that
 * carry an id. The fixture keeps the toolkit running for the length of a test, and the metadata
 * objects live inside the test body. Many tests start from one small RDF packet, others build an
 * object from nothing and read it back. Namespaces are registered with the toolkit and not with
 * one object, and paths use the prefix it returns. Two tests also hand their packet to an outside
 * tool, and skip that part if it is missing.
 */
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

// Namespaces are compared as plain strings, so the final slash is part of the name.
const std::string kDc = "http://purl.org/dc/elements/1.1/";
const std::string kXmpBasic = "http://ns.adobe.com/xap/1.0/";

// Has no x:xmpmeta element around it. The later counts rest on its shape: format is simple,
// creator is an ordered list of three whose second item has a language qualifier, and subject is a
// list of one item with nested elements.
const char* kBareRdf =
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
    "<dc:format>image/png</dc:format>"
    "<dc:creator><rdf:Seq><rdf:li>a</rdf:li><rdf:li xml:lang='en'>b</rdf:li><rdf:li>c</rdf:li></rdf:Seq>"
    "</dc:creator>"
    "<dc:subject><rdf:Bag><rdf:li><rdf:Description><rdf:value>x</rdf:value><dc:type>t</dc:type>"
    "</rdf:Description></rdf:li></rdf:Bag></dc:subject>"
    "</rdf:Description></rdf:RDF>";

// Runs command with the path of a temporary file holding the packet; whether
// it succeeded, and its output (errors included) in out.
bool RunOverPacket(const std::string& packet, const std::string& command, std::string& out) {
    // The process id keeps test programs running side by side from writing to the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("xmp-toolkit-" + std::to_string(::getpid()) + ".xmp");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the file.
    std::ofstream(file, std::ios::binary) << packet;
    const bool ok = tooltest::RunTool(command + " '" + file.string() + "' 2>&1", out);
    std::filesystem::remove(file);
    return ok;
}

class GXmpToolkitTest : public testing::Test {
protected:
    // As a member it is built before the test body runs and destroyed after it, so the metadata
    // objects local to the body are gone before the toolkit is shut down.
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
        // FAIL returns from the test, so the checks below run only after the expected exception.
        FAIL() << "bad XML parsed";
    } catch (const GXmpError& error) {
        EXPECT_EQ(error.GetID(), 201);
        EXPECT_STREQ(error.what(), "XMP toolkit error 201");
    }
    // The toolkit itself stores the id negated.
    EXPECT_EQ(xmp_get_error(), XMPErr_BadXML);
    // The layer turns the sign round: the toolkit holds -201 and callers see 201.
    EXPECT_EQ(GXmpLastErrorID(), 201);

    // The index bracket is never closed, so the path itself is malformed. That throws, while a
    // well-formed path to nothing only returns false.
    GXmpMeta meta = GXmpMeta::Parse(kBareRdf);
    try {
        (void)meta.GetProperty(kDc, "creator[", nullptr);
        FAIL() << "a bad path was read";
    } catch (const GXmpError& error) {
        EXPECT_EQ(error.GetID(), 102);
    }
    // An absent property is no error.
    EXPECT_FALSE(meta.GetProperty(kDc, "title", nullptr));
    // The read that found nothing also replaces the 102 of the failed one, so the last id
    // describes the latest call and not the latest failure.
    EXPECT_EQ(GXmpLastErrorID(), 0);
    // Nor is deleting one.
    EXPECT_NO_THROW(meta.DeleteProperty(kDc, "title"));
}

TEST_F(GXmpToolkitTest, ShareSeesTheSameObjectAndCloneDoesNot) {
    GXmpMeta first = GXmpMeta::Parse(kBareRdf);
    GXmpMeta shared = first.Share();
    // The clone is taken before the write below, so it must keep image/png.
    GXmpMeta clone = first.Clone();
    // xmp_copy, despite its name, is a second reference to one object.
    shared.SetProperty(kDc, "format", "image/tiff");
    std::string value;
    ASSERT_TRUE(first.GetProperty(kDc, "format", &value));
    EXPECT_EQ(value, "image/tiff");
    ASSERT_TRUE(clone.GetProperty(kDc, "format", &value));
    EXPECT_EQ(value, "image/png");
    // The clone holds the whole tree, not only the property that was compared.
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

    // The array does not exist yet, so the first append creates it in the ordered form named here;
    // the second finds it and adds to it.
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
        // A struct or an array has no text of its own, so the value is empty and only the form
        // matters.
        meta.SetProperty(kDc, name, "", form);
        uint32_t bits = 0;
        ASSERT_TRUE(meta.GetProperty(kDc, name, nullptr, &bits)) << name;
        // Only the requested bit is compared, because the toolkit adds the bits it implies: an
        // ordered array is also reported as an array.
        EXPECT_EQ(bits & form, form) << name;
    }
}

TEST_F(GXmpToolkitTest, DatesAndLocalizedText) {
    GXmpMeta meta;
    // The braces set the remaining fields to zero, so seconds and fractions are not left
    // undefined.
    XmpDateTime date{};
    date.year = 2024;
    date.month = 5;
    date.day = 4;
    date.hour = 10;
    // A positive sign means east of UTC, so 5 and 30 come out as +05:30.
    date.tzSign = 1;
    date.tzHour = 5;
    date.tzMinute = 30;
    meta.SetPropertyDate(kXmpBasic, "ModifyDate", date);
    std::string text;
    ASSERT_TRUE(meta.GetProperty(kXmpBasic, "ModifyDate", &text));
    // Zero seconds are left out of the text.
    EXPECT_EQ(text, "2024-05-04T10:00+05:30");
    XmpDateTime read{};
    ASSERT_TRUE(meta.GetPropertyDate(kXmpBasic, "ModifyDate", &read));
    EXPECT_EQ(read.tzMinute, 30);

    // Any text can be stored as a property. It is only read as a date by the typed getter, so the
    // error appears there and not on writing.
    meta.SetProperty(kXmpBasic, "CreateDate", "notadate");
    EXPECT_THROW(meta.GetPropertyDate(kXmpBasic, "CreateDate", &read), GXmpError);

    meta.SetLocalizedText(kDc, "title", "", "x-default", "Title");
    std::string lang;
    // The call also reports which language it picked, since the match need not be the one asked
    // for.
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
    // The returned prefix ends in a colon, ready to go before a name, while the suggestion and the
    // lookup below are given without one.
    EXPECT_EQ(GXmpRegisterNamespace("urn:vandrel:test", "vtest"), "vtest:");
    std::string found;
    ASSERT_TRUE(GXmpNamespacePrefix("urn:vandrel:test", &found));
    EXPECT_EQ(found, "vtest:");
    ASSERT_TRUE(GXmpPrefixNamespace("vtest", &found));
    EXPECT_EQ(found, "urn:vandrel:test");
    // An unknown namespace is an ordinary answer, false, and not an exception.
    EXPECT_FALSE(GXmpNamespacePrefix("urn:vandrel:never-registered", &found));
    // An XML name cannot start with a digit, so the toolkit rejects the prefix.
    EXPECT_THROW(GXmpRegisterNamespace("urn:vandrel:bad", "1bad"), GXmpError);
}

TEST_F(GXmpToolkitTest, IteratesNodes) {
    GXmpMeta meta = GXmpMeta::Parse(kBareRdf);
    // The options keep the walk to the items themselves, so the language on the second one does
    // not appear as a node of its own.
    GXmpIterator walk(meta, kDc, "creator", XMP_ITER_JUSTCHILDREN | XMP_ITER_OMITQUALIFIERS);
    std::string path, value;
    std::vector<std::string> items;
    // The array's own path is filtered out, which leaves its items with their indexes, counted
    // from 1.
    while (walk.Next(nullptr, &path, &value, nullptr))
        if (path != "dc:creator") items.push_back(path + "=" + value);
    EXPECT_EQ(items, (std::vector<std::string>{"dc:creator[1]=a", "dc:creator[2]=b", "dc:creator[3]=c"}));
}

TEST_F(GXmpToolkitTest, SerialisedPacketsAreWellFormedXml) {
    GXmpMeta meta = GXmpMeta::Parse(kBareRdf);
    // These characters must be escaped in the packet and come back unchanged when it is parsed
    // again.
    meta.SetProperty(kDc, "source", "a < b & \"c\"");
    const std::string packet = meta.Serialize();
    EXPECT_NE(packet.find("<?xpacket begin="), std::string::npos);
    GXmpMeta again = GXmpMeta::Parse(packet);
    std::string value;
    ASSERT_TRUE(again.GetProperty(kDc, "source", &value));
    EXPECT_EQ(value, "a < b & \"c\"");

    // The skip comes after the checks made within the program, so those still count on a machine
    // without the tool.
    if (!tooltest::RequireTool("xmllint")) GTEST_SKIP() << "xmllint missing";
    std::string out;
    EXPECT_TRUE(RunOverPacket(packet, "xmllint --noout", out)) << out;
}

TEST_F(GXmpToolkitTest, ErrorIdsArePerThread) {
    // Leaves 201 as this thread's last error, which the other thread must neither see nor clear.
    EXPECT_THROW(GXmpMeta::Parse("<x"), GXmpError);
    // Starts at a value the call does not give here, so a thread that never stored its result
    // could not pass for a 0.
    int other = -1;
    std::thread([&] {
        GXmpMeta meta;
        (void)meta.HasProperty(kDc, "format");
        other = GXmpLastErrorID();
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(GXmpLastErrorID(), 201);
}

TEST_F(GXmpToolkitTest, ComposesPathsWithTheRegisteredPrefix) {
    // The field's prefix comes from its registered namespace, so Label gets xmp: although the
    // struct itself is in another schema.
    EXPECT_EQ(GXmpComposeStructFieldPath(kDc, "dc:s[2]", kXmpBasic, "Label"), "dc:s[2]/xmp:Label");
    EXPECT_EQ(GXmpComposeArrayItemPath(kDc, "dc:subject", 3), "dc:subject[3]");
    // The last item is written as last() and not as a number, so the path finds whichever item is
    // last when it is used.
    EXPECT_EQ(GXmpComposeArrayItemPath(kDc, "dc:subject", kGXmpLastItem), "dc:subject[last()]");
    // Returns the id of the error the body throws, or 0 if it throws none, so that both failures
    // fit on one line each.
    auto id = [](auto body) {
        try {
            body();
        } catch (const GXmpError& error) {
            return error.GetID();
        }
        return 0;
    };
    EXPECT_EQ(id([] { GXmpComposeStructFieldPath(kDc, "dc:s", "http://unregistered.example/", "f"); }), 101);
    // Items count from 1, so 0 is refused and not taken for the first item.
    EXPECT_EQ(id([] { GXmpComposeArrayItemPath(kDc, "dc:subject", 0); }), 104);
}

TEST_F(GXmpToolkitTest, TypedIntegersAndArrayItems) {
    GXmpMeta meta;
    meta.SetPropertyInt32(kXmpBasic, "xmp:Rating", -7);
    // 5000000000 is more than the 2147483647 a 32-bit integer can hold, so a value cut short on
    // the way would show.
    meta.SetPropertyInt64(kXmpBasic, "xmp:Big", 5000000000LL);
    int32_t small = 0;
    int64_t big = 0;
    EXPECT_TRUE(meta.GetPropertyInt32(kXmpBasic, "xmp:Rating", &small));
    EXPECT_TRUE(meta.GetPropertyInt64(kXmpBasic, "xmp:Big", &big));
    EXPECT_EQ(small, -7);
    EXPECT_EQ(big, 5000000000LL);
    // An absent number returns false, while the one below is present but unreadable and throws.
    EXPECT_FALSE(meta.GetPropertyInt32(kXmpBasic, "xmp:None", &small));
    // The number must take up the whole text: 12abc is an error and is not read as 12.
    meta.SetProperty(kXmpBasic, "xmp:Text", "12abc");
    try {
        meta.GetPropertyInt32(kXmpBasic, "xmp:Text", &small);
        FAIL();
    } catch (const GXmpError& error) {
        EXPECT_EQ(error.GetID(), 4);
    }
    // Struct items: inserted before an item, and before the one after the
    // last, which appends.
    const std::string seq = "dc:subject";
    // The array is made empty first, since the insertions below address places in it.
    meta.SetProperty(kDc, seq, "", XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED);
    // In an empty array place 1 is already the one after the last, so this insertion works like an
    // append.
    meta.SetArrayItem(kDc, seq, 1, "", XMP_PROP_ARRAY_INSERT_BEFORE | XMP_PROP_VALUE_IS_STRUCT);
    meta.SetProperty(kDc, "dc:subject[1]/dc:n", "b");
    // Pushes the struct just filled to place 2, so [1] in the next line is the new one.
    meta.SetArrayItem(kDc, seq, 1, "", XMP_PROP_ARRAY_INSERT_BEFORE | XMP_PROP_VALUE_IS_STRUCT);
    meta.SetProperty(kDc, "dc:subject[1]/dc:n", "a");
    // Two items are present, so 3 is one past the end. The order is now a, b, c.
    meta.SetArrayItem(kDc, seq, 3, "", XMP_PROP_ARRAY_INSERT_BEFORE | XMP_PROP_VALUE_IS_STRUCT);
    meta.SetProperty(kDc, "dc:subject[3]/dc:n", "c");
    ASSERT_EQ(meta.CountArrayItems(kDc, seq), 3);
    std::string value;
    uint32_t options = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(meta.GetArrayItem(kDc, seq, i, nullptr, &options));
        EXPECT_TRUE(options & XMP_PROP_VALUE_IS_STRUCT);
        meta.GetProperty(kDc, "dc:subject[" + std::to_string(i) + "]/dc:n", &value);
        // Item 1 must be a, item 2 b and item 3 c, which proves both the insertion in front and
        // the one at the end.
        EXPECT_EQ(value, std::string(1, char('a' + i - 1)));
    }
    meta.DeleteArrayItem(kDc, seq, 2);
    // Nothing is at place 9 and deleting it is no error: of three items only the second has gone.
    meta.DeleteArrayItem(kDc, seq, 9);
    EXPECT_EQ(meta.CountArrayItems(kDc, seq), 2);
}

// Appended items of each form: structs, ordered arrays, plain texts. Read
// back from the packet, and by exiftool's structure dump.
TEST_F(GXmpToolkitTest, AppendsStructAndArrayItems) {
    const std::string ns = "http://ns.vandrel.example/append/1.0/";
    ASSERT_EQ(GXmpRegisterNamespace(ns, "vapp"), "vapp:");
    GXmpMeta meta;
    // The first form describes the array and is used to create it; the last one describes the
    // appended item, here an empty struct that gets its fields next.
    meta.AppendArrayItem(ns, "vapp:items", XMP_PROP_ARRAY_IS_ORDERED, "", XMP_PROP_VALUE_IS_STRUCT);
    // last() means the struct just appended. It must be filled before another append, or the
    // fields would go to the newer item.
    meta.SetProperty(ns, "vapp:items[last()]/vapp:name", "first");
    meta.SetProperty(ns, "vapp:items[last()]/vapp:size", "12");
    // The array exists, so no form is given for it; the check near the end shows that it stays
    // ordered.
    meta.AppendArrayItem(ns, "vapp:items", 0, "", XMP_PROP_VALUE_IS_STRUCT);
    meta.SetProperty(ns, "vapp:items[2]/vapp:name", "second");
    // The item is itself an array, and the next append uses its path, vapp:lists[1], as the array
    // to add to.
    meta.AppendArrayItem(ns, "vapp:lists", XMP_PROP_VALUE_IS_ARRAY, "", XMP_PROP_ARRAY_IS_ORDERED);
    meta.AppendArrayItem(ns, "vapp:lists[1]", 0, "inner");
    meta.AppendArrayItem(ns, "vapp:texts", XMP_PROP_VALUE_IS_ARRAY, "plain");
    // A struct cannot take a text: the toolkit's bad options.
    try {
        // The refused append must add nothing, which the count of 2 below confirms.
        meta.AppendArrayItem(ns, "vapp:items", 0, "text", XMP_PROP_VALUE_IS_STRUCT);
        FAIL() << "a struct item with a value was appended";
    } catch (const GXmpError& error) {
        EXPECT_EQ(error.GetID(), 103);
    }

    const std::string packet = meta.Serialize();
    // The checks read a fresh object parsed from the packet, so they prove what was written and
    // not what the first object held in memory.
    GXmpMeta again = GXmpMeta::Parse(packet);
    struct Item {
        const char* array;
        int32_t index;
        uint32_t form;
        const char* path;
        const char* value;
    };
    const Item items[] = {
        {"vapp:items", 1, XMP_PROP_VALUE_IS_STRUCT, "vapp:items[1]/vapp:name", "first"},
        {"vapp:items", 1, XMP_PROP_VALUE_IS_STRUCT, "vapp:items[1]/vapp:size", "12"},
        {"vapp:items", 2, XMP_PROP_VALUE_IS_STRUCT, "vapp:items[2]/vapp:name", "second"},
        {"vapp:lists", 1, XMP_PROP_ARRAY_IS_ORDERED, "vapp:lists[1][1]", "inner"},
        {"vapp:texts", 1, 0, "vapp:texts[1]", "plain"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.path);
        uint32_t options = 0;
        ASSERT_TRUE(again.GetArrayItem(ns, item.array, item.index, nullptr, &options)) << packet;
        // Only the two form bits in question are kept, so a plain text gives 0 and other option
        // bits do not disturb the comparison.
        EXPECT_EQ(options & (XMP_PROP_VALUE_IS_STRUCT | XMP_PROP_ARRAY_IS_ORDERED), item.form);
        std::string value;
        ASSERT_TRUE(again.GetProperty(ns, item.path, &value));
        EXPECT_EQ(value, item.value);
    }
    EXPECT_EQ(again.CountArrayItems(ns, "vapp:items"), 2);
    uint32_t arrayOptions = 0;
    ASSERT_TRUE(again.GetProperty(ns, "vapp:items", nullptr, &arrayOptions));
    EXPECT_TRUE(arrayOptions & XMP_PROP_ARRAY_IS_ORDERED);

    if (!tooltest::RequireTool("exiftool")) GTEST_SKIP() << "exiftool missing";
    std::string out;
    ASSERT_TRUE(RunOverPacket(packet, "exiftool -X -struct", out)) << out;
    // exiftool can succeed and still complain about the packet, so its output is searched for
    // warnings as well.
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    // Each struct is one list item holding its fields; the inner array is a
    // list in a list.
    const std::string expected[] = {
        "<XMP-vapp:Items>\n"
        "  <rdf:Bag>\n"
        "   <rdf:li rdf:parseType='Resource'>\n"
        "    <XMP-vapp:Name>first</XMP-vapp:Name>\n"
        "    <XMP-vapp:Size>12</XMP-vapp:Size>\n"
        "   </rdf:li>\n"
        "   <rdf:li rdf:parseType='Resource'>\n"
        "    <XMP-vapp:Name>second</XMP-vapp:Name>\n"
        "   </rdf:li>\n"
        "  </rdf:Bag>\n",
        "<XMP-vapp:Lists>\n"
        "  <rdf:Bag>\n"
        "   <rdf:li>\n"
        "    <rdf:Bag>\n"
        "     <rdf:li>inner</rdf:li>\n",
        "<XMP-vapp:Texts>\n"
        "  <rdf:Bag>\n"
        "   <rdf:li>plain</rdf:li>\n",
    };
    // The parts are searched for one by one, so the rest of the dump is free to differ. The dump
    // shows rdf:Bag even for the arrays stored as ordered, so that form is checked only through
    // the options above.
    for (const std::string& part : expected)
        EXPECT_NE(out.find(part), std::string::npos) << part << "\nin\n" << out;
}

TEST_F(GXmpToolkitTest, DuplicatesSubtreesWithQualifiers) {
    GXmpMeta source = GXmpMeta::Parse(kBareRdf);
    // Each text is its own language tag, so a text copied under the wrong language would show.
    for (const char* lang : {"x-default", "en", "de"})
        source.SetLocalizedText(kDc, "dc:title", "", lang, lang);
    GXmpMeta dest;
    // The destination already has a simple value here, which the copy must replace with the whole
    // array and not add to.
    dest.SetProperty(kDc, "dc:creator", "replaced");
    for (const char* path : {"dc:format", "dc:creator", "dc:subject", "dc:title"})
        GXmpDuplicateSubtree(source, dest, kDc, path, kDc, path);
    // Comparing whole packets covers languages, nested elements and array forms along with the
    // values.
    EXPECT_EQ(source.Serialize(), dest.Serialize());
    // Within one object.
    GXmpDuplicateSubtree(dest, dest, kDc, "dc:creator", kDc, "dc:copy");
    EXPECT_EQ(dest.CountArrayItems(kDc, "dc:copy"), 3);
    std::string lang;
    // The ?xml:lang step addresses a qualifier of the item and not a field.
    EXPECT_TRUE(dest.GetProperty(kDc, "dc:copy[2]/?xml:lang", &lang));
    EXPECT_EQ(lang, "en");
    // Copying from an absent path throws, although merely reading one returns false.
    EXPECT_THROW(GXmpDuplicateSubtree(source, dest, kDc, "dc:absent", kDc, "dc:x"), GXmpError);
}

TEST_F(GXmpToolkitTest, Base64WithOneLineRule) {
    // The lengths run through all remainders of 3: one byte over gives two padding signs, two give
    // one, none gives none. The last row has an explicit length because it starts with a zero
    // byte; its bits split into 0, 15, 63 and 62, which reaches the two signs that are neither
    // letters nor digits.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(GXmpEncodeBase64(bytes), text);
        EXPECT_EQ(GXmpDecodeBase64(text), bytes);
    }
    std::string long_(200, 'x');
    // 200 bytes make 268 characters, and they must stay on one line.
    EXPECT_EQ(GXmpEncodeBase64(long_).find('\n'), std::string::npos);
    // Decoding is more lenient than encoding and skips line breaks and blanks, even inside a
    // group.
    EXPECT_EQ(GXmpDecodeBase64("Zm9v\nYmFy \r\n"), "foobar");
    // In turn: a character outside the alphabet, an incomplete group, padding in the middle,
    // padding with no data, and one character left over after a full group.
    for (const char* bad : {"Zm9v!", "Z", "Zm=9", "====", "Zm9vY"})
        EXPECT_THROW(GXmpDecodeBase64(bad), GXmpError) << bad;
}

TEST_F(GXmpToolkitTest, DatesToUTCAndBack) {
    // The fields run year to second, then zone sign, hours and minutes, then nanoseconds. 10:00
    // two hours east of UTC is 8:00 UTC.
    XmpDateTime date{2024, 2, 29, 10, 0, 0, 1, 2, 0, 0};
    GXmpConvertToUTCTime(date);
    EXPECT_EQ(date.hour, 8);
    EXPECT_EQ(date.tzSign, 0);
    // 1:30 less 5:30 is four hours before midnight, so the day, month and year all step back to
    // 20:00 on December 31, 2023.
    XmpDateTime early{2024, 1, 1, 1, 30, 0, 1, 5, 30, 0};
    GXmpConvertToUTCTime(early);
    EXPECT_EQ(early.year, 2023);
    EXPECT_EQ(early.month, 12);
    EXPECT_EQ(early.day, 31);
    EXPECT_EQ(early.hour, 20);
    EXPECT_EQ(early.minute, 0);
    // West of UTC the offset is added: 20:15 plus 5 hours is 25:15, which becomes 1:15 on the
    // first day of the next year.
    XmpDateTime west{2023, 12, 31, 20, 15, 10, -1, 5, 0, 0};
    GXmpConvertToUTCTime(west);
    EXPECT_EQ(west.year, 2024);
    EXPECT_EQ(west.day, 1);
    EXPECT_EQ(west.hour, 1);
    EXPECT_EQ(GXmpFormatDate(west), "2024-01-01T01:15:10Z");
    // Half a second is written as .5 without the trailing zeros, and the zone is kept as it is,
    // not converted.
    XmpDateTime zoned{2024, 7, 1, 12, 0, 5, -1, 3, 30, 500000000};
    EXPECT_EQ(GXmpFormatDate(zoned), "2024-07-01T12:00:05.5-03:30");
    // A date the toolkit writes in our form reads back as the same instant.
    GXmpMeta meta;
    meta.SetProperty(kXmpBasic, "xmp:CreateDate", GXmpFormatDate(zoned));
    XmpDateTime read{};
    ASSERT_TRUE(meta.GetPropertyDate(kXmpBasic, "xmp:CreateDate", &read));
    EXPECT_EQ(read.tzSign, -1);
    EXPECT_EQ(read.tzHour, 3);
    EXPECT_EQ(read.tzMinute, 30);
    // Conversions change their argument, so a copy is used and west, already in UTC, stays for the
    // comparison. The local zone depends on the machine, so only the way there and back can be
    // checked.
    XmpDateTime local = west;
    GXmpConvertToLocalTime(local);
    GXmpConvertToUTCTime(local);
    EXPECT_EQ(GXmpFormatDate(local), GXmpFormatDate(west));
}

}  // namespace

// The fixture's unnamed namespace is closed above, but its names stay visible for the rest of the
// same source file.
TEST_F(GXmpToolkitTest, ParseWritableRefusesOnlyNamespacesThatCannotBeWritten) {
    // Builds a packet from a namespace declaration and an element, so each row shows only what
    // differs.
    const auto packet = [](const std::string& declaration, const std::string& element) {
        return "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
               "rdf:about='' " +
               declaration + ">" + element + "</rdf:Description></rdf:RDF>";
    };
    struct Case {
        std::string packet;
        bool writable;
    };
    // Each row uses prefixes and namespaces of its own, so no row depends on what an earlier one
    // registered. The refused namespaces contain an ampersand, a double quote or an angle bracket,
    // some only after their reference is decoded, as with &#60;. Blanks around the equals sign and
    // double quotes around the value are fine, as the second row shows.
    const Case cases[] = {
        {packet("xmlns:w1='urn:vandrel:w1'", "<w1:a>x</w1:a>"), true},
        {packet("xmlns:w2 = \"urn:vandrel:w2\"", "<w2:a>xmlns</w2:a>"), true},
        {packet("xmlns:b1='urn:vandrel:b1&amp;'", "<b1:a>x</b1:a>"), false},
        {packet("xmlns:b2='urn:vandrel:\"b2'", "<b2:a>x</b2:a>"), false},
        {packet("xmlns:b3='urn:vandrel:b3&#60;'", "<b3:a>x</b3:a>"), false},
        {packet("xmlns:b4='urn:vandrel:b4>'", "<b4:a>x</b4:a>"), false},
        // Declared but used by no node: nothing to write.
        {packet("xmlns:u1='urn:vandrel:u1&amp;'",
                "<dc:format xmlns:dc='http://purl.org/dc/elements/1.1/'>x"
                "</dc:format>"),
         true},
        // A bad namespace of a nested field, and one declared on the field.
        {packet("xmlns:s1='urn:vandrel:s1' xmlns:b5='urn:vandrel:b5&amp;'",
                "<s1:a rdf:parseType='Resource'><b5:f>x</b5:f></s1:a>"),
         false},
        {packet("xmlns:s2='urn:vandrel:s2'",
                "<s2:a rdf:parseType='Resource'><b6:f xmlns:b6='urn:vandrel:b6&quot;'>x</b6:f></s2:a>"),
         false},
        // "xmlns" in a value or text before a bad declaration.
        {packet("xmlns:t1='urn:vandrel:t1' t1:v='xmlns=\"' xmlns:b7='urn:vandrel:b7&amp;'", "<b7:a>x</b7:a>"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packet);
        if (c.writable) {
            EXPECT_NO_THROW((void)GXmpMeta::ParseWritable(c.packet));
        } else {
            // The same packet must fail here and pass in Parse, which shows that the refusal is
            // about writing and not about malformed XML.
            EXPECT_THROW((void)GXmpMeta::ParseWritable(c.packet), GXmpError);
            // The toolkit itself reads each of them.
            EXPECT_NO_THROW((void)GXmpMeta::Parse(c.packet));
        }
    }
}
