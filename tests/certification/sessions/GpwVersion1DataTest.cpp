/*
 * Drives GpwVersion1Data from two sides: through a file saved and judged by outside tools, and
 * through lookups on a document in memory. The first test builds two small session PDFs, appends
 * both to a document, saves it, and has qpdf and mutool confirm the layout before the sessions are
 * read back and compared byte for byte. The second checks that lookups create nothing, and that a
 * workflow dictionary is made once and then reused. The fixture's folder holds the files that pass
 * between the steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "certification/sessions/GpwVersion1Data.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "support/PdfDocTestSupport.h"

namespace {

std::string Str(const GBuffer& bytes) {
    // The length is passed along with the pointer, so zero bytes inside the buffer do not cut the
    // string short.
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

class GpwVersion1DataTest : public PdfDocTest {
protected:
    GpwVersion1DataTest() : PdfDocTest("version1") {}

    std::string Saved(GADoc& doc, const std::string& name) {
        const std::string target = folder.Native(name);
        doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
        return target;
    }

    // A session file: one page, the session dictionary under ProvenateWF.
    std::string SessionFile(const char* comment) {
        // The comment text is part of both file names, so two calls in one test do not overwrite
        // each other: "first" gives ses-in-first.pdf and ses-first.pdf.
        const std::string source = Write(std::string("ses-in-") + comment + ".pdf",
                                         RawPagesPdf(1, [](int) { return std::string(); }));
        GADoc session(filetest::P(source), GBuffer(""), true);
        GADict dict(session, kGAIndirect);
        dict.Put("Version", GANumber(session, kGADirect, 1));
        dict.Put("Comment", GAString(session, GBuffer(comment), kGADirect));
        dict.Put("DocState", GANumber(session, kGADirect, 1));
        session.GetRoot().Put("ProvenateWF", dict);
        const std::string path = Saved(session, std::string("ses-") + comment + ".pdf");
        // The document is let go before its saved file is read back as plain bytes.
        session = GADoc();
        return filetest::ReadFile(path);
    }

    // Error output is merged into the returned text and the tool's result is dropped, so callers
    // detect a failure by searching for the message they expect.
    static std::string Run(const std::string& command) {
        std::string out;
        tooltest::RunTool(command + " 2>&1", out);
        return out;
    }
};

TEST_F(GpwVersion1DataTest, WritesTheLayoutQpdfAndMutoolRead) {
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("mutool")) GTEST_SKIP();
    const std::string first = SessionFile("first");
    const std::string second = SessionFile("second");
    const std::string source =
        Write("in.pdf", RawPagesPdf(2, [](int i) { return "0 0 m " + std::to_string(i); }));

    std::string out;
    {
        GADoc doc(filetest::P(source), GBuffer(""), true);
        GArray<GAFilter> none;
        const GBuffer zeros(std::string(16, '\0').data(), 16);
        GpwVersion1Data::AppendSessionStream(doc, GBuffer(first.data(), static_cast<int>(first.size())), none,
                                             zeros);
        // Only the second stream is kept, for the stamp change below. The order of the two calls
        // matters: the checks further down expect "first" at index 0 and "second" at index 1.
        GAStream latest = GpwVersion1Data::AppendSessionStream(
            doc, GBuffer(second.data(), static_cast<int>(second.size())), none, zeros);
        GADict removed(doc, kGADirect);
        removed.Put("Type", GAName(doc, GBuffer("RemovedDigSig"), kGADirect));
        GpwVersion1Data::AddStampChange(doc, latest, removed);
        EXPECT_EQ(Str(GpwVersion1Data::AddFileMapping(doc, GString("a.pdf"), GString("/x/a.pdf"))), "FID0");
        EXPECT_EQ(Str(GpwVersion1Data::AddFileMapping(doc, GString("b.pdf"), GString("/x/b.pdf"))), "FID1");
        out = Saved(doc, "out.pdf");
    }
    EXPECT_NE(Run("qpdf --check " + out).find("No syntax or stream encoding errors"), std::string::npos);

    const std::string json = Run("qpdf --json=2 --json-key=qpdf " + out);
    // The quotes belong to the search text, so a key must match a whole JSON string. This shows
    // that a name is present, not where it is nested.
    for (const char* key : {"\"/VQTR:Orvanta\"", "\"/ProvenateWF\"", "\"/Sessions\"", "\"/FileMapping\"",
                            "\"/FID0\"", "\"/FID1\"", "\"/StampChanges\"", "\"/RemovedDigSig\""})
        EXPECT_NE(json.find(key), std::string::npos) << key;

    // The document stamp: 20 numbers 0-255.
    const std::string stamp = Run("mutool show -b " + out + " trailer/Root/VQTR:Orvanta/ProvenateWF/Stamp");
    // Counts runs of digits, not digits: "12 0 255" gives 3. The inner loop consumes the rest of a
    // number before the outer loop goes on. The cast is needed because isdigit is undefined for
    // negative char values.
    int numbers = 0;
    for (size_t i = 0; i < stamp.size();) {
        if (isdigit(static_cast<unsigned char>(stamp[i]))) {
            ++numbers;
            while (i < stamp.size() && isdigit(static_cast<unsigned char>(stamp[i]))) ++i;
        } else {
            ++i;
        }
    }
    EXPECT_EQ(numbers, 20) << stamp;

    // The stamp is written in hexadecimal form, 16 bytes.
    const std::string bytes = filetest::ReadFile(out);
    EXPECT_NE(bytes.find("/Stamp <00000000000000000000000000000000>"), std::string::npos);

    // Each session stream is a whole PDF file again, read by both tools.
    GADoc reread(filetest::P(out), GBuffer(""), false);
    std::vector<GBuffer> files;
    GpwVersion1Data::ReadSessionFiles(reread, files, 1 << 20);
    // Must stop the test here on a mismatch, since both elements are indexed next.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(std::string(files[0].GetData(), files[0].GetLength()), first);
    EXPECT_EQ(std::string(files[1].GetData(), files[1].GetLength()), second);
    GAArray sessions = GpwVersion1Data::GetSessions(reread, false);
    for (int32_t i = 0; i < 2; ++i) {
        // qpdf addresses an object by its number, so the number is taken from the reread file, the
        // same one qpdf is given.
        const int32_t number = sessions.Get(i).GetObjectNumber();
        const std::string extracted = folder.Native("ses" + std::to_string(i) + ".pdf");
        Run("qpdf --show-object=" + std::to_string(number) + " --filtered-stream-data " + out + " > " +
            extracted);
        EXPECT_NE(Run("qpdf --check " + extracted).find("No syntax or stream encoding errors"),
                  std::string::npos);
        // The Comment entry tells the two sessions apart and so checks their order a second time,
        // now through an outside tool.
        EXPECT_NE(
            Run("mutool show " + extracted + " trailer/Root/ProvenateWF").find(i == 0 ? "first" : "second"),
            std::string::npos);
    }
    reread = GADoc();
}

TEST_F(GpwVersion1DataTest, KeepsAnExistingWorkflowDictAndReplacesAForeignOne) {
    const std::string source = Write("in.pdf", RawPagesPdf(1, [](int) { return std::string("0 0 m"); }));
    GADoc doc(filetest::P(source), GBuffer(""), true);
    // These two lookups must come before the first GetOrCreateWorkflowDict call: they show that
    // asking on a fresh document gives invalid objects.
    EXPECT_FALSE(GpwVersion1Data::FindWorkflowDict(doc).IsValid());
    EXPECT_FALSE(GpwVersion1Data::GetSessions(doc, false).IsValid());
    // A number stands where the dictionary belongs, so the next call cannot adopt the entry and
    // has to replace it.
    doc.GetRoot().Put("VQTR:Orvanta", GANumber(doc, kGADirect, 7));
    GADict made = GpwVersion1Data::GetOrCreateWorkflowDict(doc);
    EXPECT_TRUE(made.IsIndirect());
    EXPECT_TRUE(GpwVersion1Data::FindWorkflowDict(doc).IsSame(made));
    // A second call must return the very same object; a new dictionary would lose what the first
    // one holds.
    EXPECT_TRUE(GpwVersion1Data::GetOrCreateWorkflowDict(doc).IsSame(made));
    EXPECT_EQ(GAArray(made.Get("Stamp")).GetCount(), 20);
    // A file id already taken is skipped.
    GADict mapping(doc, kGAIndirect);
    // An empty dictionary is enough to occupy an id. With FID0 present, the next mapping gets
    // FID1.
    mapping.Put("FID0", GADict(doc, kGADirect));
    made.Put("FileMapping", mapping);
    EXPECT_EQ(Str(GpwVersion1Data::AddFileMapping(doc, GString("r"), GString("/f"))), "FID1");
}

}  // namespace
