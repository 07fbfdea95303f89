/*
 * Checks a store that keeps keyed byte strings as streams in a PDF document, under the PrivateData
 * dictionary of the catalog's KP2 entry. Most tests write through a GpwPrivateDataReaderWriter,
 * save the document, open the result with a new store and compare, with qpdf or pdfinfo inspecting
 * the saved file where available. The store works on the live document, so changes reach the disk
 * only with a save. The filter for new streams is set by the caller or taken from the document,
 * and it decides whether KP2 outlives its last value.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GpwPrivateDataReaderWriterTest : public PdfDocTest {
protected:
    GpwPrivateDataReaderWriterTest() : PdfDocTest("privatedata") {}

    // A one-page document with no KP2 entry, so tests that start from it see the store create
    // everything itself.
    std::string Source() {
        return Write("in.pdf", RawPagesPdf(1, [](int) { return std::string("0 0 m"); }));
    }

    // The document saved whole to name; its path.
    std::string Saved(GADoc& doc, const std::string& name) {
        const std::string target = folder.Native(name);
        doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
        return target;
    }

    // Returns standard output and errors together; callers search the text and do not look at the
    // exit status.
    static std::string Qpdf(const std::string& args) {
        std::string out;
        tooltest::RunTool("qpdf " + args + " 2>&1", out);
        return out;
    }
};

// Follows one store through its life: empty, written without a filter, written with Flate, saved,
// read back and emptied again.
TEST_F(GpwPrivateDataReaderWriterTest, StoresStreamsUnderTheCatalog) {
    GADoc doc(filetest::P(Source()), GBuffer(""), true);
    GpwPrivateDataReaderWriter store(doc);
    EXPECT_EQ(store.GetFilter().GetType(), kGANullType);
    // Starts with stale content to show that reading an absent key clears the caller's string
    // instead of leaving old bytes in it.
    std::string data = "stale";
    store.Read("123", data);
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(store.GetKeys().empty());
    // Removing an absent key has to be harmless; an exception here would fail the test.
    store.Remove("123");

    // Without a filter: no Filter, no PrivateDataFilter.
    store.Write("123", "plain bytes");
    // This handle is used again after SetFilter, so it also shows that later writes extend the
    // same KP2 dictionary and do not replace it.
    GADict kp2 = doc.GetRoot().GetDict("KP2");
    EXPECT_TRUE(kp2.IsIndirect());
    EXPECT_TRUE(kp2.Get("PrivateData").IsIndirect());
    EXPECT_FALSE(kp2.Has("PrivateDataFilter"));
    EXPECT_FALSE(GAStream(kp2.GetDict("PrivateData").Get("123")).GetDict().Has("Filter"));

    // With Flate: the stream names it, KP2 gets a one-element array.
    store.SetFilter(GAName(doc, GBuffer("FlateDecode"), kGADirect));
    // Written under a key that already exists: the new value replaces the plain one, and the key
    // is listed once below.
    const std::string big(5000, 'z');
    store.Write("123", big);
    store.Write("9", "");
    std::istringstream ended("");
    // Reading from the empty stream sets its end and fail flags before the store sees it. The
    // write must still create an empty value under its key, as the key list below confirms.
    ended.get();
    store.Write("10", ended);
    store.Read("123", data);
    EXPECT_EQ(data, big);
    store.Read("9", data);
    EXPECT_TRUE(data.empty());
    // The keys are strings in a sorted set, so 10 comes before 123 and 9.
    EXPECT_EQ(store.GetKeys(), (std::set<std::string>{"10", "123", "9"}));
    const GAObject filter = kp2.Get("PrivateDataFilter");
    // The filter was set as a single name, yet KP2 holds an array, and here as an indirect object.
    // A filter array that was already in the document is treated differently, as the next test
    // shows.
    ASSERT_EQ(filter.GetType(), kGAArrayType);
    EXPECT_TRUE(filter.IsIndirect());
    EXPECT_EQ(GAArray(filter).GetCount(), 1);
    const std::string saved = Saved(doc, "out.pdf");

    if (tooltest::RequireTool("qpdf")) {
        EXPECT_NE(Qpdf("--check '" + saved + "'").find("No syntax or stream encoding errors"),
                  std::string::npos);
        const std::string json = Qpdf("--json=2 --json-key=qpdf '" + saved + "'");
        // qpdf prints an indirect reference as a quoted string, so an opening quote after these
        // keys means that the value is an object of its own.
        EXPECT_NE(json.find("\"/KP2\": \""), std::string::npos) << json;
        EXPECT_NE(json.find("\"/PrivateData\": \""), std::string::npos) << json;
        EXPECT_NE(json.find("\"/PrivateDataFilter\": \""), std::string::npos) << json;
        EXPECT_NE(json.find("\"/123\": \""), std::string::npos) << json;
        EXPECT_NE(json.find("\"/Filter\": \"/FlateDecode\""), std::string::npos) << json;
        // No comma before the newline: the name is the last entry of its container, as in the
        // array with one element.
        EXPECT_NE(json.find("\"/FlateDecode\"\n"), std::string::npos) << json;
        // A direct Length prints as a bare number. A quote after the key would therefore mean a
        // reference.
        EXPECT_EQ(json.find("\"/Length\": \""), std::string::npos) << "an indirect Length: " << json;
    }

    // Read again from the saved file; the filter comes from the document.
    GADoc reread(filetest::P(saved), GBuffer(""), true);
    GpwPrivateDataReaderWriter again(reread);
    EXPECT_EQ(again.GetFilter().GetType(), kGAArrayType);
    again.Read("123", data);
    EXPECT_EQ(data, big);
    // Removing every key removes PrivateData; KP2 stays for its filter.
    for (const std::string& key : again.GetKeys()) again.Remove(key);
    EXPECT_TRUE(reread.GetRoot().Has("KP2"));
    EXPECT_FALSE(reread.GetRoot().GetDict("KP2").Has("PrivateData"));
    EXPECT_TRUE(reread.GetRoot().GetDict("KP2").Has("PrivateDataFilter"));
    const std::string removed = Saved(reread, "removed.pdf");
    if (tooltest::RequireTool("qpdf")) {
        EXPECT_NE(Qpdf("--check '" + removed + "'").find("No syntax or stream encoding errors"),
                  std::string::npos);
    }
    doc.Close();
    reread.Close();

    // Without a filter, removing the last key removes KP2 as well.
    GADoc plain(filetest::P(Source()), GBuffer(""), true);
    GpwPrivateDataReaderWriter unfiltered(plain);
    unfiltered.Write("1", "x");
    unfiltered.Remove("1");
    EXPECT_FALSE(plain.GetRoot().Has("KP2"));
    plain.Close();
}

// A filter array the document holds, directly or as an object of its own, is
// written back as a direct array, also by a save that merges identical
// objects (as the workflow saves certified documents): qpdf shows the saved
// file's value.
TEST_F(GpwPrivateDataReaderWriterTest, FilterArrayFromTheDocumentIsWrittenBackDirect) {
    // Objects are numbered by their position in the list, so the first string added by a case
    // becomes object 3, which is KP2, and the second becomes object 4, the filter array.
    const std::vector<std::string> common = {"<< /Type /Catalog /Pages 2 0 R /KP2 3 0 R >>",
                                             "<< /Type /Pages /Kids [] /Count 0 >>"};
    // Appends to a copy of the common objects, so the cases do not affect each other.
    auto with = [&common](std::vector<std::string> more) {
        std::vector<std::string> all = common;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        int32_t flags;
    };
    // Merging is the critical setting, since it may let equal objects share one. The cases cross
    // it with an indirect and a direct source array and with an incremental save.
    const Case cases[] = {
        {"indirect", with({"<< /PrivateDataFilter 4 0 R >>", "[ /FlateDecode ]"}), 0},
        {"indirect, merged", with({"<< /PrivateDataFilter 4 0 R >>", "[ /FlateDecode ]"}),
         GADocSaveParams::kMergeIdentical},
        {"indirect, merged, incremental", with({"<< /PrivateDataFilter 4 0 R >>", "[ /FlateDecode ]"}),
         GADocSaveParams::kMergeIdentical | GADocSaveParams::kIncremental},
        {"direct, merged", with({"<< /PrivateDataFilter [ /FlateDecode ] >>"}),
         GADocSaveParams::kMergeIdentical},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Write("source" + std::to_string(n) + ".pdf", ClassicPdf(c.objects));
        // An incremental save names no target and goes back into the source file, so that is the
        // file to inspect afterwards.
        const std::string saved = (c.flags & GADocSaveParams::kIncremental)
                                      ? source
                                      : folder.Native("saved" + std::to_string(n) + ".pdf");
        ++n;
        {
            GADoc doc(filetest::P(source), GBuffer(""), true);
            GpwPrivateDataReaderWriter store(doc);
            // Checked before the write: the store has already adopted the document's filter
            // without a call to SetFilter.
            ASSERT_EQ(store.GetFilter().GetType(), kGAArrayType);
            store.Write("1", std::string(2000, 'k'));
            const GAObject filter = doc.GetRoot().GetDict("KP2").Get("PrivateDataFilter");
            ASSERT_EQ(filter.GetType(), kGAArrayType);
            // After the write the array must be direct even where the source had 4 0 R.
            EXPECT_FALSE(filter.IsIndirect());
            if (c.flags & GADocSaveParams::kIncremental) {
                doc.Save(GADocSaveParams(c.flags));
            } else {
                doc.Save(GADocSaveParams(c.flags, filetest::P(saved), 0, 0));
            }
            doc.Close();
        }
        if (tooltest::RequireTool("qpdf")) {
            const std::string json = Qpdf("--json=2 --json-key=qpdf '" + saved + "'");
            const std::string key = "\"/PrivateDataFilter\": ";
            const size_t at = json.find(key);
            ASSERT_NE(at, std::string::npos) << json;
            // Looks at the single character after the key: a bracket means a direct array, whereas
            // a reference would begin with a quote.
            EXPECT_EQ(json.compare(at + key.size(), 1, "["), 0) << json.substr(at, 60);
            EXPECT_NE(json.find("\"/Filter\": \"/FlateDecode\""), std::string::npos) << json;
        }
        GADoc reread(filetest::P(saved), GBuffer(""), true);
        GpwPrivateDataReaderWriter again(reread);
        std::string data;
        again.Read("1", data);
        EXPECT_EQ(data, std::string(2000, 'k'));
        reread.Close();
    }
}

TEST_F(GpwPrivateDataReaderWriterTest, ABombFailsCleanly) {
    GADoc doc(filetest::P(Source()), GBuffer(""), true);
    GpwPrivateDataReaderWriter store(doc);
    store.SetFilter(GAName(doc, GBuffer("FlateDecode"), kGADirect));
    // 100 MB of zeros compress to about 100 KB.
    std::string zeros(100 * 1024 * 1024, '\0');
    store.Write("1", zeros);
    // Releases the large buffer before the document is saved and opened again.
    zeros = std::string();
    const std::string saved = Saved(doc, "bomb.pdf");
    doc.Close();
    GADoc bomb(filetest::P(saved), GBuffer(""), true);
    GpwPrivateDataReaderWriter reader(bomb);
    std::string data = "untouched";
    // The compressed stream is small, so the limit has to apply to the decoded bytes. The failure
    // is an exception, and the caller's string ends up empty, with neither its old content nor
    // partial data.
    EXPECT_THROW(reader.Read("1", data), GAException);
    EXPECT_TRUE(data.empty());
    bomb.Close();
}

TEST_F(GpwPrivateDataReaderWriterTest, ValuesCapTogether) {
    GADoc doc(filetest::P(Source()), GBuffer(""), true);
    GpwPrivateDataReaderWriter store(doc);
    // Just over half the limit, so one value fits and two do not. With a limit of 100, each would
    // have 51 bytes and both together 102.
    const std::string part(GpwPrivateDataReaderWriter::kMaxValueBytes / 2 + 1, 'a');
    store.Write("1", part);
    store.Write("2", part);
    std::string data;
    store.Read("1", data);
    EXPECT_EQ(data.size(), part.size());
    // The same store adds up the bytes of successive reads, so the second read fails although its
    // value alone is within the limit. The two writes above are not held to that sum.
    EXPECT_THROW(store.Read("2", data), GAException);
    doc.Close();
}

// The version-2 data of a job's file: its packet in the document's XMP
// object, its large value in the private data.
TEST_F(GpwPrivateDataReaderWriterTest, VersionTwoDataInARealFile) {
    // Brackets all KP2 use in this test, with the matching Terminate as its last step.
    KP2::Toolkit::Initialize();
    std::string saved;
    {
        GADoc doc(filetest::P(Source()), GBuffer(""), true);
        // The root takes ownership of the store, which works on doc. Declaring doc first makes it
        // outlive the root at the end of the scope.
        KP2::Root root(std::make_unique<GpwPrivateDataReaderWriter>(doc));
        KP2::Session* session = root.StartSession(false);
        session->SetStartByte(100);
        // kReference, together with the root, puts the 3,000 bytes into the private data and
        // leaves only a reference in the packet.
        session->GetData().emplace("big",
                                   KP2::DataValue(std::string(3000, 'q'), KP2::DataValue::kReference, &root));
        // The order matters: the session is ended, the root writes the packet into metadata, the
        // metadata goes into the document, and only then is the document saved.
        root.EndSession();
        GOXMPMetadata metadata;
        root.WriteXMP(metadata.GetMeta());
        metadata.WriteToDocument(doc);
        saved = Saved(doc, "job.pdf");
        doc.Close();
    }
    if (tooltest::RequireTool("pdfinfo")) {
        std::string out;
        tooltest::RunTool("pdfinfo -meta '" + saved + "' 2>&1", out);
        EXPECT_NE(out.find("KP2:sessions"), std::string::npos) << out;
        // The reference element shows that the value was not written inline in the XMP.
        EXPECT_NE(out.find("<KP2:ref>"), std::string::npos) << out;
    }
    if (tooltest::RequireTool("qpdf")) {
        EXPECT_NE(Qpdf("--check '" + saved + "'").find("No syntax or stream encoding errors"),
                  std::string::npos);
    }
    {
        GADoc doc(filetest::P(saved), GBuffer(""), true);
        GOXMPMetadata metadata;
        ASSERT_TRUE(metadata.ReadFromDocument(doc));
        KP2::Root root(std::make_unique<GpwPrivateDataReaderWriter>(doc));
        // ReadXMP restores the sessions from the packet; the large value is then fetched through
        // the store of this new root.
        root.ReadXMP(metadata.GetMeta());
        ASSERT_EQ(root.GetSessions().size(), 1u);
        std::string bytes;
        root.GetSessions()[0]->GetData().at("big").GetValue(bytes);
        EXPECT_EQ(bytes, std::string(3000, 'q'));
        // Rewritten without the value, its stream is removed.
        root.GetSessions()[0]->GetData().clear();
        root.WriteXMP();
        EXPECT_FALSE(doc.GetRoot().Has("KP2"));
        doc.Close();
    }
    KP2::Toolkit::Terminate();
}

}  // namespace
