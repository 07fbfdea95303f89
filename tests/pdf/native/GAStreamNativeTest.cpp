// File-backed streams of documents: their data as qpdf reads it, plain and
// encrypted; new and replaced data in the temporary store with Length kept
// right; clones borrowing data; streams written out under memory pressure.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GSignal.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GAFileSaveSource.h"
#include "pdf/file/GAStdNativeCipher.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/native/GAStreamNativeImp.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAReadLog.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

std::string Text(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

std::string ReadAll(std::unique_ptr<GInStream> in) {
    std::string all;
    GBuffer chunk;
    while (in->Read(chunk, 7000) > 0) all += Text(chunk);
    return all;
}

class GAStreamNativeTest : public PdfDocTest {
protected:
    GAStreamNativeTest() : PdfDocTest("gastream") {}

    // The fixture written by qpdf from the raw text; empty without qpdf.
    // Content streams carry a text of some kilobytes, so that Flate and AES
    // have something to do.
    std::string Fixture(const std::string& name, int pages, const std::string& qpdfArgs) {
        return QpdfFixture(name,
                           RawPagesPdf(pages,
                                       [](int i) {
                                           std::string content;
                                           for (int line = 0; line < 60; ++line) {
                                               content += "BT /F1 12 Tf 72 " +
                                                          std::to_string(700 - line * 10) + " Td (page " +
                                                          std::to_string(i + 1) + " line " +
                                                          std::to_string(line) + ") Tj ET\n";
                                           }
                                           return content;
                                       }),
                           "--allow-weak-crypto " + qpdfArgs);
    }

    static std::string Qpdf(const std::string& path, int32_t number, bool raw,
                            const std::string& password = "") {
        std::string out;
        const std::string pass = password.empty() ? "" : " --password=" + password;
        EXPECT_TRUE(tooltest::RunTool("qpdf" + pass + " --show-object=" + std::to_string(number) +
                                          (raw ? " --raw-stream-data '" : " --filtered-stream-data '") +
                                          path + "'",
                                      out))
            << path << " " << number;
        return out;
    }

    // The content stream of the first page.
    static GAStream FirstContents(const GADoc& doc) {
        auto& native = *static_cast<GADocNativeImp*>(doc.GetDocImp());
        GADict pages(native.Resolve(doc.GetRoot().Get(GName("Pages"))));
        GADict page(native.Resolve(GAArray(native.Resolve(pages.Get(GName("Kids")))).Get(0)));
        return GAStream(native.Resolve(page.Get(GName("Contents"))));
    }

    static int64_t LengthOf(const GAStream& stream) {
        return GANumber(stream.GetDict().Get(GName("Length"))).GetInt64();
    }

    // Deep-clones object into target, whose stream then borrows the source's
    // data in memory; the target's factory.
    static GANativeObjectFactory& CloneBorrowing(GAObject& object, const GADoc& target) {
        GADeepCloneStrategy strategy;
        object.Clone(strategy, target);
        auto& factory = static_cast<GANativeObjectFactory&>(target.GetObjectFactory());
        EXPECT_EQ(factory.GetMemoryStreams().GetCount(), 1);
        return factory;
    }
};

// A Length that falls short of the data before "endstream" gives way to
// it, with a warning, as qpdf and the renderers read such files; a right or
// too long Length stands, and so does a short one without an "endstream" of
// its own. The copy a save writes has the data whole and a right Length.
TEST_F(GAStreamNativeTest, ALengthShortOfEndstreamReadsToIt) {
    const std::string data = "0 0 1 rg 10 10 80 80 re f";
    const std::string length = std::to_string(data.size());
    struct Case {
        const char* name;
        std::string stream;  // object 4
        std::string expected;
        bool warned;
        bool reconstructed;  // no cross-reference table
        bool qpdfReadsAlike;
    };
    const std::vector<Case> cases = {
        {"right", "<< /Length " + length + " >>\nstream\n" + data + "\nendstream", data, false, false, true},
        {"short", "<< /Length 8 >>\nstream\n" + data + "\nendstream", data, true, false, true},
        {"short, CR LF", "<< /Length 8 >>\nstream\r\n" + data + "\r\nendstream", data, true, false, true},
        {"short, indirect", "<< /Length 6 0 R >>\nstream\n" + data + "\nendstream", data, true, false, true},
        {"short, no table", "<< /Length 8 >>\nstream\n" + data + "\nendstream", data, true, true, true},
        {"too long", "<< /Length " + std::to_string(data.size() + 5) + " >>\nstream\n" + data + "\nendstream",
         data + "\nends", false, false, false},
        {"short, no endstream", "<< /Length 8 >>\nstream\n" + data, data.substr(0, 8), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pdf =
            ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>", c.stream,
                        "<< /Kind /After >>", "8"});
        if (c.reconstructed)
            pdf = pdf.substr(0, pdf.find("xref\n")) + "trailer\n<< /Root 1 0 R /Size 7 >>\n%%EOF\n";
        const std::string path = Write("short.pdf", pdf);
        const std::string copy = folder.Native("short-copy.pdf");
        {
            GADoc doc(filetest::P(path));
            GBuffer read;
            GAStream(doc.GetObject(4)).GetData(read);
            EXPECT_EQ(Text(read), c.expected);
            int32_t warnings = 0;
            for (const GAReadWarning& w : doc.GetReadLog()->GetWarnings())
                warnings += w.kind == GAReadWarning::kShortStreamLength && w.number == 4;
            EXPECT_EQ(warnings, c.warned ? 1 : 0);
            // The objects around it read as before.
            EXPECT_EQ(GAName(GADict(doc.GetObject(5)).Get(GName("Kind"))), "After");
            doc.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
        }
        GADoc saved(filetest::P(copy));
        GAStream stream(saved.GetObject(4));
        GBuffer again;
        stream.GetData(again);
        EXPECT_EQ(Text(again), c.expected);
        EXPECT_EQ(LengthOf(stream), static_cast<int64_t>(c.expected.size()));
        EXPECT_EQ(saved.GetReadLog()->GetWarnings().GetCount(), 0);
        if (c.qpdfReadsAlike && tooltest::RequireTool("qpdf")) {
            // qpdf recovers with warnings (exit status 3), keeping the end
            // of line before endstream.
            std::string theirs = tooltest::RunCommand("qpdf --show-object=4 --filtered-stream-data '" + path +
                                                      "' 2>/dev/null");
            while (!theirs.empty() && (theirs.back() == '\n' || theirs.back() == '\r')) theirs.pop_back();
            EXPECT_EQ(theirs, c.expected);
        }
    }
}

// Every stream of files written by qpdf, plain, with object streams, and
// encrypted with RC4 and AES at 128 and 256 bits, reads raw and decoded as
// qpdf reads it.
TEST_F(GAStreamNativeTest, LoadedStreamsReadAsQpdfReadsThem) {
    struct Case {
        const char* name;
        const char* args;
        const char* password;
    };
    const Case cases[] = {
        {"plain.pdf", "--compress-streams=y", ""},
        {"objstm.pdf", "--object-streams=generate --compress-streams=y", ""},
        {"rc4.pdf", "--encrypt user owner 128 --use-aes=n --", "user"},
        {"aes128.pdf", "--object-streams=generate --encrypt user owner 128 --use-aes=y --", "user"},
        {"aes256.pdf", "--encrypt user owner 256 --", "owner"},
    };
    for (const Case& c : cases) {
        const std::string path = Fixture(c.name, 3, c.args);
        if (path.empty()) GTEST_SKIP() << "no qpdf";
        SCOPED_TRACE(c.name);
        GADoc doc(filetest::P(path), GBuffer(c.password), false);
        int32_t streams = 0;
        for (int32_t n = 1; n < 20; ++n) {
            SCOPED_TRACE(n);
            GAObject object;
            try {
                object = doc.GetObject(n);
            } catch (const GException& e) {
                ADD_FAILURE() << "code " << e.GetCode();
                continue;
            }
            if (!object.IsValid() || object.GetType() != kGAStreamType) continue;
            GAStream stream(object);
            GADict dict = stream.GetDict();
            GAObject type = dict.Get(GName("Type"));
            if (type.GetType() == kGANameType && (GAName(type) == "ObjStm" || GAName(type) == "XRef"))
                continue;
            ++streams;
            EXPECT_EQ(ReadAll(stream.GetInStream(false)), Qpdf(path, n, true, c.password))
                << c.name << " " << n;
            EXPECT_EQ(ReadAll(stream.GetInStream(true)), Qpdf(path, n, false, c.password))
                << c.name << " " << n;
            GBuffer whole;
            stream.GetData(whole);
            EXPECT_EQ(Text(whole), Qpdf(path, n, false, c.password)) << c.name << " " << n;
        }
        EXPECT_EQ(streams, 3) << c.name;
        doc.Close();
    }
}

// New data reads back at once, encoded as asked, with Length right; read
// again from the temporary store; and a save through the saver passes qpdf.
TEST_F(GAStreamNativeTest, ReplacedDataReadsBackAndSaves) {
    const std::string path = Fixture("edit.pdf", 2, "--compress-streams=y");
    if (path.empty()) GTEST_SKIP() << "no qpdf";
    const std::string text = "q 1 0 0 1 10 10 cm 0 0 m 100 100 l S Q % new content\n";
    GAObjectID id;
    GBuffer stored;
    GADict dict;
    {
        GADoc doc(filetest::P(path), GBuffer(), true);
        GAStream stream = FirstContents(doc);
        id = GAObjectID(static_cast<uint32_t>(stream.GetObjectNumber()), 0);
        GArray<GAFilter> flate;
        flate.Append(GAFilters::MakeFlate(1, 1, 1, 8));
        stream.SetData(GBuffer(text.c_str()), flate, false);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(ReadAll(stream.GetInStream(true)), text);
        const std::string raw = ReadAll(stream.GetInStream(false));
        EXPECT_EQ(LengthOf(stream), static_cast<int64_t>(raw.size()));
        EXPECT_EQ(GAName(stream.GetDict().Get(GName("Filter"))), "FlateDecode");
        // Plain data without filters: the dictionary names none.
        GArray<GAFilter> none;
        stream.SetData(GBuffer(text.c_str()), none, false);
        EXPECT_FALSE(stream.GetDict().Has(GName("Filter")));
        EXPECT_EQ(LengthOf(stream), static_cast<int64_t>(text.size()));
        EXPECT_EQ(ReadAll(stream.GetInStream(false)), text);
        // Read back from the temporary store.
        auto& native = *static_cast<GADocNativeImp*>(doc.GetDocImp());
        GAStream again(doc.GetObjectFactory().GetIndirectObject(static_cast<int32_t>(id.GetNumber()), 0));
        EXPECT_EQ(ReadAll(again.GetInStream(true)), text);
        EXPECT_EQ(LengthOf(again), static_cast<int64_t>(text.size()));
        (void)native;
        stored = GBuffer(text.c_str());
        dict = stream.GetDict();
        GASaveObject object;
        object.value = dict;
        object.isStream = true;
        object.data = stored;
        GAFileSaveSource source(filetest::P(path));
        source.Put(id, object);
        DocumentSaver::Save(source, GADocSaveParams(0, filetest::P(folder.Native("saved.pdf")), 0, 0));
        doc.Close();
    }
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + folder.Native("saved.pdf") + "' 2>&1", out)) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    // The first page's content is the new text (qpdf renumbers: found by page).
    EXPECT_TRUE(tooltest::RunTool("qpdf --qdf --object-streams=disable '" + folder.Native("saved.pdf") +
                                      "' '" + folder.Native("saved.qdf") + "' 2>&1",
                                  out))
        << out;
    EXPECT_NE(filetest::ReadFile(folder.Native("saved.qdf")).find(text), std::string::npos);
    GADoc saved(folder.Path("saved.pdf"));
    EXPECT_EQ(ReadAll(FirstContents(saved).GetInStream(true)), text);
    saved.Close();
}

// A stream made in a document: its Length, direct or indirect, is the
// stored data's, and it reads back from the temporary store.
TEST_F(GAStreamNativeTest, NewStreamsStoreTheirLength) {
    GADoc doc(GADocNativeFactory::GetInstance()->NewDocument());
    const std::string text(5000, 'x');
    GArray<GAFilter> flate;
    flate.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    GADict direct(doc, kGADirect);
    direct.Put(GName("Length"), GANumber(doc, kGADirect, 0));
    direct.Put(GName("VQTR:OrvantaNrComponents"), GANumber(doc, kGADirect, 3));
    GAStream first(doc, direct, GBuffer(text.c_str()), flate, false);
    GADict indirect(doc, kGADirect);
    indirect.Put(GName("Length"), GANumber(doc, kGAIndirect, 0));
    GAStream second(doc, indirect, GBuffer(text.c_str()), GArray<GAFilter>(), true);
    const int32_t one = first.GetObjectNumber();
    const int32_t two = second.GetObjectNumber();
    EXPECT_NE(one, two);
    EXPECT_FALSE(first.GetDict().Has(GName("VQTR:OrvantaNrComponents")));
    EXPECT_FALSE(first.GetDict().Has(GName("VQTR:OrvantaLength")));
    EXPECT_LT(LengthOf(first), 200);
    EXPECT_EQ(LengthOf(second), 5000);
    first = GAStream();
    second = GAStream();
    for (int32_t n : {one, two}) {
        GAStream back(doc.GetObjectFactory().GetIndirectObject(n, 0));
        EXPECT_EQ(ReadAll(back.GetInStream(true)), text) << n;
        EXPECT_EQ(LengthOf(back), static_cast<int64_t>(ReadAll(back.GetInStream(false)).size())) << n;
    }
    GAStream back(doc.GetObjectFactory().GetIndirectObject(two, 0));
    EXPECT_TRUE(back.GetDict().Get(GName("Length")).IsValid());
    doc.Close();
}

// A Length changed after the data was stored never widens the stored
// window: the stream reads its own bytes, not what the store holds behind.
TEST_F(GAStreamNativeTest, AChangedLengthReadsNoFurtherThanTheStoredData) {
    GADoc doc(GADocNativeFactory::GetInstance()->NewDocument());
    GADict dict(doc, kGADirect);
    GAStream stream(doc, dict, GBuffer("abc"), GArray<GAFilter>(), true);
    const int32_t number = stream.GetObjectNumber();
    stream = GAStream();
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GAStream back(doc.GetObjectFactory().GetIndirectObject(number, 0));
        back.GetDict().Put(GName("Length"), GANumber(doc, kGADirect, 1000));
        EXPECT_EQ(ReadAll(back.GetInStream(false)), "abc");
        back = GAStream();
        // Written out and read back from the store.
        GSignal<GEmptyMessage>::Instance(102)->Send(GEmptyMessage());
    }
    doc.Close();
}

// A clone reads the source's data, keeps it when the source gets new data,
// and when the source's document closes.
TEST_F(GAStreamNativeTest, ClonesBorrowUntilTheSourceChangesOrGoes) {
    const std::string path = Fixture("source.pdf", 2, "--compress-streams=y");
    if (path.empty()) GTEST_SKIP() << "no qpdf";
    GADoc target(GADocNativeFactory::GetInstance()->NewDocument());
    GAStream kept;
    GAStream survivor;
    std::string original;
    {
        GADoc doc(filetest::P(path), GBuffer(), true);
        GAStream source = FirstContents(doc);
        original = ReadAll(source.GetInStream(true));
        GADeepCloneStrategy strategy;
        GAObject copy = source;
        copy.Clone(strategy, target);
        kept = GAStream(copy);
        EXPECT_EQ(ReadAll(kept.GetInStream(true)), original);
        EXPECT_EQ(kept.GetDoc().GetDocImp(), target.GetDocImp());
        EXPECT_TRUE(static_cast<GAStreamNativeImp*>(kept.GetImp()->AsStream())->HasDataHolder());
        // The source gets new data: the clone keeps the old.
        GArray<GAFilter> none;
        source.SetData(GBuffer("new data"), none, false);
        EXPECT_EQ(ReadAll(source.GetInStream(true)), "new data");
        EXPECT_EQ(ReadAll(kept.GetInStream(true)), original);
        EXPECT_FALSE(static_cast<GAStreamNativeImp*>(kept.GetImp()->AsStream())->HasDataHolder());
        // A second clone, of the changed source; then the source's document goes.
        GADeepCloneStrategy again;
        GAObject second = source;
        second.Clone(again, target);
        survivor = GAStream(second);
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    // Written into the target's store when the source's document closed.
    EXPECT_FALSE(static_cast<GAStreamNativeImp*>(survivor.GetImp()->AsStream())->HasDataHolder());
    EXPECT_EQ(ReadAll(survivor.GetInStream(true)), "new data");
    EXPECT_EQ(ReadAll(kept.GetInStream(true)), original);
    target.Close();
}

// The low-memory signal writes borrowed stream data into the temporary
// store; it reads back from there.
TEST_F(GAStreamNativeTest, MemoryPressureWritesStreamsOut) {
    const std::string path = Fixture("pressure.pdf", 2, "--compress-streams=y");
    if (path.empty()) GTEST_SKIP() << "no qpdf";
    GADoc doc(filetest::P(path), GBuffer(), false);
    GADoc target(GADocNativeFactory::GetInstance()->NewDocument());
    GAStream source = FirstContents(doc);
    const std::string original = ReadAll(source.GetInStream(true));
    GAObject copy = source;
    GANativeObjectFactory& factory = CloneBorrowing(copy, target);
    GAStream clone(copy);
    const int32_t number = clone.GetObjectNumber();
    GSignal<GEmptyMessage>::Instance(102)->Send(GEmptyMessage());
    EXPECT_EQ(factory.GetMemoryStreams().GetCount(), 0);
    EXPECT_FALSE(static_cast<GAStreamNativeImp*>(clone.GetImp()->AsStream())->HasDataHolder());
    EXPECT_EQ(ReadAll(clone.GetInStream(true)), original);
    clone = GAStream();
    copy = GAObject();
    GAStream back(target.GetObjectFactory().GetIndirectObject(number, 0));
    EXPECT_EQ(ReadAll(back.GetInStream(true)), original);
    EXPECT_EQ(ReadAll(back.GetInStream(false)), ReadAll(source.GetInStream(false)));
    target.Close();
    doc.Close();
}

// Low memory on another thread leaves this thread's document alone until its
// next step here, which gives the memory back as the message would have.
TEST_F(GAStreamNativeTest, ConcurrentMemoryPressureWaitsForTheDocumentsOwnStep) {
    const std::string path = Fixture("pressure.pdf", 2, "--compress-streams=y");
    if (path.empty()) GTEST_SKIP() << "no qpdf";
    GADoc doc(filetest::P(path), GBuffer(), false);
    GADoc target(GADocNativeFactory::GetInstance()->NewDocument());
    GAStream source = FirstContents(doc);
    const std::string original = ReadAll(source.GetInStream(true));
    GAObject copy = source;
    GANativeObjectFactory& factory = CloneBorrowing(copy, target);
    GAStream clone(copy);
    std::thread([] { GSignal<GEmptyMessage>::Instance(102)->Send(GEmptyMessage()); }).join();
    EXPECT_EQ(factory.GetMemoryStreams().GetCount(), 1);
    // The next step of the document's own.
    factory.Tick(false);
    EXPECT_EQ(factory.GetMemoryStreams().GetCount(), 0);
    EXPECT_EQ(ReadAll(clone.GetInStream(true)), original);
    clone = GAStream();
    copy = GAObject();
    target.Close();
    doc.Close();
}

// Writing enciphers with the output's cipher: AES data grows by its vector
// and padding, and Length follows; written plain, Length is back.
TEST_F(GAStreamNativeTest, WritingEnciphersAndKeepsLengthRight) {
    const std::string path = Fixture("write.pdf", 1, "--encrypt user owner 128 --use-aes=y --");
    if (path.empty()) GTEST_SKIP() << "no qpdf";
    GADoc doc(filetest::P(path), GBuffer("user"), false);
    GAStream stream = FirstContents(doc);
    const std::string plain = ReadAll(stream.GetInStream(false));
    auto& factory = static_cast<GANativeObjectFactory&>(doc.GetObjectFactory());
    ASSERT_NE(factory.GetSecurityHandler(), nullptr);
    GAStdNativeCipher cipher(*factory.GetSecurityHandler());
    auto* native = static_cast<GAStreamNativeImp*>(stream.GetImp()->AsStream());
    GBuffer sealedBytes;
    GMemoryOutStream sealed(sealedBytes);
    native->WriteValue(sealed, nullptr, &cipher);
    const int64_t padded = (static_cast<int64_t>(plain.size()) / 16 + 1) * 16 + 16;
    EXPECT_EQ(LengthOf(stream), padded);
    const std::string written = Text(sealedBytes);
    EXPECT_NE(written.find("/Length " + std::to_string(padded)), std::string::npos);
    const size_t start = written.find("stream\n") + 7;
    const std::string body = written.substr(start, static_cast<size_t>(padded));
    GBuffer bodyBytes(body.data(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(ReadAll(factory.GetSecurityHandler()->DecryptStream(
                  std::make_unique<GMemoryInStream>(bodyBytes), stream.GetObjectNumber(), 0)),
              plain);
    GBuffer clearBytes;
    GMemoryOutStream clear(clearBytes);
    native->WriteValue(clear, nullptr, nullptr);
    EXPECT_EQ(LengthOf(stream), static_cast<int64_t>(plain.size()));
    EXPECT_NE(Text(clearBytes).find(plain), std::string::npos);
    GAHashContext a;
    native->AccumulateHash(a);
    GAHashContext b;
    native->AccumulateHash(b);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_NE(a.seed, 0u);
    doc.Close();
}

// An object stream that decodes to more than the cap fails with a clear
// error (the checked-in seed: nested Flate of 33 MiB); the rest loads.
TEST_F(GAStreamNativeTest, ObjectStreamBombsFailClearly) {
    const std::string seed = std::string(testpaths::FuzzCorpus()) + "/PdfOpenFuzz/objstm-bomb.pdf";
    GADoc doc(filetest::P(seed));
    EXPECT_EQ(testsupport::CodeOf([&] { doc.GetObject(1); }), GExceptionCode::kBufferTooLong);
    EXPECT_EQ(doc.GetObject(3).GetType(), kGADictType);
    doc.Close();
}

// A stream whose data lies in a file of its own keeps only where it lies:
// empty data and F; reading it is refused unless a setting allows it; URLs
// and embedded files are refused whatever the setting.
TEST_F(GAStreamNativeTest, ExternalStreamsKeepOnlyWhereTheirDataLies) {
    GADoc doc(GADocNativeFactory::GetInstance()->NewDocument());
    filetest::WriteFile(folder.Native("data.bin"), "external bytes");
    GArray<GAFilter> none;
    GAStream stream(doc, GADict(doc, kGADirect), folder.Path("data.bin"), none);
    GADict dict = stream.GetDict();
    EXPECT_TRUE(dict.Has(GName("F")));
    EXPECT_EQ(LengthOf(stream), 0);
    EXPECT_EQ(testsupport::CodeOf([&] { ReadAll(stream.GetInStream(false)); }),
              GAExceptionCode::kExternalFileOpen);
    GADict url(doc, kGADirect);
    url.Put(GName("FS"), GAName(doc, GBuffer("URL"), kGADirect));
    url.Put(GName("F"), GAString(doc, GBuffer("http://example.invalid/x"), kGADirect));
    dict.Put(GName("F"), url);
    EXPECT_EQ(testsupport::CodeOf([&] { ReadAll(stream.GetInStream(false)); }),
              GAExceptionCode::kURLFileSpec);
    GADict embedded(doc, kGADirect);
    embedded.Put(GName("EF"), GADict(doc, kGADirect));
    dict.Put(GName("F"), embedded);
    EXPECT_EQ(testsupport::CodeOf([&] { ReadAll(stream.GetInStream(false)); }),
              GAExceptionCode::kEmbeddedFileSpec);
    // Written, the stream holds no byte of the file.
    GBuffer written;
    GMemoryOutStream out(written);
    static_cast<GAStreamNativeImp*>(stream.GetImp()->AsStream())->WriteValue(out, nullptr, nullptr);
    EXPECT_EQ(Text(written).find("external bytes"), std::string::npos);
    EXPECT_NE(Text(written).find("stream\n\rendstream"), std::string::npos);
    // Hashing never follows F either.
    GAObjectHasher hasher;
    EXPECT_EQ(stream.GetImp()->Hash(hasher), 0u);
    GAHashContext context;
    EXPECT_NO_THROW(static_cast<GAStreamNativeImp*>(stream.GetImp()->AsStream())->AccumulateHash(context));
    doc.Close();
}

}  // namespace
