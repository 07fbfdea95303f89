// File-backed streams over a stand-in document: windows, holders, Length
// upkeep on write, encryption with the output's cipher, hashing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "base/io/GPartialInStream.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/file/GAStdNativeCipher.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/native/GAStreamNativeImp.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAScalarNativeImp.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/NativeTestDocument.h"
#include "support/ToolTestSupport.h"

namespace {

// Takes the length from the buffer, so zero bytes in coded or enciphered data don't cut the
// string.
std::string Text(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

// Reads until Read returns zero or less; the chunk size lets a test place the borders between
// reads where it wants.
std::string ReadAll(std::unique_ptr<GInStream> in, int32_t chunk = 700) {
    std::string all;
    GBuffer piece;
    while (in->Read(piece, chunk) > 0) all += Text(piece);
    return all;
}

// The encoder reads from the local source, so it is drained here, before source goes out of scope.
std::string Flate(const std::string& text) {
    GBuffer plain(text.data(), static_cast<int32_t>(text.size()));
    GMemoryInStream source(plain);
    return ReadAll(std::make_unique<GFlateEncode>(source, 6));
}

// A stream of object 7 whose data stands at offset 5 of the bytes, with
// the entries given (Length among them when length >= 0).
struct Fixture {
    Fixture(const std::string& data, int64_t length, bool flate) {
        // The 15 is 5 bytes of "junk\n" plus 10 of "\nendstream". With real bytes on both sides of
        // the data, a window that starts or ends wrongly shows up in what is read.
        bytes =
            new GBuffer(("junk\n" + data + "\nendstream").c_str(), static_cast<int32_t>(data.size() + 15));
        auto* d = new GADictNativeImp();
        GAObject handle{GRef<GAObjectImp>(d)};
        // A negative length leaves the entry out altogether, which is a different case from a
        // Length of 0.
        if (length >= 0) d->SetRaw(GName("Length"), new GANumberNativeImp(static_cast<double>(length)));
        if (flate) d->SetRaw(GName("Filter"), new GANameNativeImp(GBuffer("FlateDecode")));
        dict = GADict(handle);
        stream = GRef<GAStreamNativeImp>(new GAStreamNativeImp(
            GAObjectID(7, 0), dict,
            std::make_unique<GPartialInStream>(std::make_unique<GMemoryInStream>(bytes), 5, -1)));
        stream->SetDocument(&document);
    }
    // Read from the dictionary on each call, so it shows what the last write left there.
    int64_t Length() const { return GANumber(dict.Get(GName("Length"))).GetInt64(); }
    // Without a cipher the object is written in the clear. Writing may change the Length entry of
    // dict, so the order of Written and Length calls matters in the tests.
    std::string Written(const GANativeCipher* cipher = nullptr) {
        GBuffer out;
        GMemoryOutStream sink(out);
        stream->WriteObject(sink, nullptr, cipher);
        return Text(out);
    }

    // Declared before stream and so destroyed after it: the stream is given a pointer to this
    // document.
    TestDocument document;
    GBuffer* bytes;
    GADict dict;
    GRef<GAStreamNativeImp> stream;
};

TEST(GAStreamNativeImpTest, ReadsItsWindowRawAndDecoded) {
    const std::string text = "BT /F1 12 Tf (a stream of some length) Tj ET\n";
    const std::string coded = Flate(text);
    // Length counts the stored bytes, so it is the size of the coded data and not that of the
    // text.
    Fixture f(coded, static_cast<int64_t>(coded.size()), true);
    // One byte at a time, an odd size that leaves a remainder, and one larger than the whole data
    // must all give the same bytes.
    for (int32_t chunk : {1, 13, 4096}) {
        EXPECT_EQ(ReadAll(f.stream->GetInStream(false), chunk), coded) << chunk;
        EXPECT_EQ(ReadAll(f.stream->GetInStream(true), chunk), text) << chunk;
    }
    GBuffer whole;
    f.stream->GetData(whole);
    EXPECT_EQ(Text(whole), text);
    EXPECT_EQ(f.stream->GetType(), kGAStreamType);
    EXPECT_EQ(f.stream->GetObjectNumber(), 7);
    GArray<GAFilter> filters;
    f.stream->GetFilters(filters);
    EXPECT_EQ(filters.GetCount(), 1);
    // Never in an object stream.
    f.stream->SetCompressed(true);
    EXPECT_FALSE(f.stream->IsCompressed());
    // The dictionary is bound to the stream.
    EXPECT_EQ(GAObjectNativeImp::From(f.dict.GetImp())->GetBoundNumber(), 7u);
    // A missing Length reads as no data.
    Fixture none("abc", -1, false);
    EXPECT_EQ(ReadAll(none.stream->GetInStream(false)), "");
    EXPECT_EQ(none.stream->GetDataLength(), 0);
}

TEST(GAStreamNativeImpTest, WritingKeepsLengthRight) {
    // Length says 3; the window holds 3 bytes of "abcdef" then.
    Fixture f("abcdef", 3, false);
    // The "def" behind the window is left out, and Length stays at 3 because three bytes were
    // there to write.
    EXPECT_EQ(f.Written(), "\r7 0 obj\r<< /Length 3\r>>\rstream\nabc\rendstream\rendobj");
    // New data where fewer bytes follow than Length says: Length follows
    // the bytes written.
    f.bytes = new GBuffer("0123456789");
    // The write goes by the Length entry, so the 6 passed here does not limit it. Ten bytes read
    // from offset 2 leave 8, fewer than the 10 that Length is set to next, and so 8 is written.
    f.stream->SetSource(std::make_unique<GPartialInStream>(std::make_unique<GMemoryInStream>(f.bytes), 2, 6));
    f.dict.Put(GName("Length"), GAObject(GRef<GAObjectImp>(new GANumberNativeImp(10))));
    EXPECT_EQ(f.Written(), "\r7 0 obj\r<< /Length 8\r>>\rstream\n23456789\rendstream\rendobj");
    // The correction reaches the dictionary in memory too, not just the written bytes.
    EXPECT_EQ(f.Length(), 8);
    // The written object parses back with its data where Length says.
    const std::string written = f.Written();
    GBuffer bytes(written.data(), static_cast<int32_t>(written.size()));
    GMemoryInStream in(bytes);
    GAInlineObjectBuilder builder;
    GADict parsed(GAParseInlineObject(&in, builder));
    ASSERT_TRUE(builder.IsStream());
    EXPECT_EQ(builder.GetNumber(), 7u);
    // The stream start is an offset into the written bytes, so cutting there by the parsed Length
    // shows that the two agree.
    EXPECT_EQ(written.substr(static_cast<size_t>(builder.GetStreamStart()),
                             static_cast<size_t>(GANumber(parsed.Get(GName("Length"))).GetInt64())),
              "23456789");
}

TEST(GAStreamNativeImpTest, HoldersLendTheirDataUntilTheBorrowerHasItsOwn) {
    Fixture f("shared bytes", 12, false);
    // The raw pointer is kept to set Length later; the handle in dict owns the object. No Length
    // is set yet, and still the copy reads all 12 bytes of its holder.
    auto* d = new GADictNativeImp();
    GADict dict{GAObject(GRef<GAObjectImp>(d))};
    GRef<GAStreamNativeImp> copy(new GAStreamNativeImp(GAObjectID(8, 0), dict, f.stream.Get()));
    copy->SetDocument(&f.document);
    EXPECT_TRUE(copy->HasDataHolder());
    EXPECT_EQ(copy->GetDataHolder(), f.stream.Get());
    GArray<GAStreamNativeImp*> borrowers;
    // The link is checked from both ends, as the holder must be able to find those who read its
    // data.
    f.stream->GetBorrowers(borrowers);
    ASSERT_EQ(borrowers.GetCount(), 1);
    EXPECT_EQ(borrowers[0], copy.Get());
    EXPECT_EQ(ReadAll(copy->GetInStream(false)), "shared bytes");
    // A copy of the copy reads the same, through the chain.
    auto* d2 = new GADictNativeImp();
    GRef<GAStreamNativeImp> second(
        new GAStreamNativeImp(GAObjectID(9, 0), GADict(GAObject(GRef<GAObjectImp>(d2))), copy.Get()));
    // The holder reported is the stream at the end of the chain, which has the data, and not the
    // copy in between.
    EXPECT_EQ(second->GetDataHolder(), f.stream.Get());
    EXPECT_EQ(ReadAll(second->GetInStream(false)), "shared bytes");
    auto* own = new GBuffer("own");
    // Data of its own ends the borrowing: the copy lets go of its holder, and the holder no longer
    // lists it.
    copy->SetSource(std::make_unique<GPartialInStream>(std::make_unique<GMemoryInStream>(own), 0, 3));
    EXPECT_FALSE(copy->HasDataHolder());
    // The array still has the borrower from the first call; a count of 0 shows that the call
    // replaces its contents rather than adding to them.
    f.stream->GetBorrowers(borrowers);
    EXPECT_EQ(borrowers.GetCount(), 0);
    // Now that the copy has its own source, its own Length counts, and a missing one would read as
    // no data.
    d->SetRaw(GName("Length"), new GANumberNativeImp(3));
    EXPECT_EQ(ReadAll(copy->GetInStream(false)), "own");
    // The second copy borrows through the first, so it follows the new data instead of keeping
    // "shared bytes".
    EXPECT_EQ(ReadAll(second->GetInStream(false)), "own");
}

TEST(GAStreamNativeImpTest, HashesReadTheStoredData) {
    Fixture a("abcdef", 6, false);
    Fixture b("abcdef", 6, false);
    Fixture c("abcdeg", 6, false);
    GAObjectHasher hasher;
    EXPECT_EQ(a.stream->Hash(hasher), b.stream->Hash(hasher));
    EXPECT_NE(a.stream->Hash(hasher), c.stream->Hash(hasher));
    // The hash equals that of the six bytes alone, so the dictionary has no part in it, unlike in
    // AccumulateHash below.
    EXPECT_EQ(a.stream->Hash(hasher), GBuffer("abcdef").Hash());
    // A hasher made with 0 gives 0 even for a stream that has data.
    GAObjectHasher flat(0);
    EXPECT_EQ(a.stream->Hash(flat), 0u);
    // The dictionary first, then the rotating sum of the bytes.
    Fixture two("ab", 2, false);
    GAHashContext expected;
    GAObjectNativeImp::From(two.dict.GetImp())->AccumulateHash(expected);
    // Each step shifts the sum by four bits and mixes in the next byte: 0x61 for "a" becomes
    // 0x610, and with 0x62 for "b" it is 0x672.
    expected.Combine(((0x61u << 4) ^ 0x62u));
    GAHashContext got;
    two.stream->AccumulateHash(got);
    EXPECT_EQ(got.seed, expected.seed);
    // Streams stay in their document.
    GAConversionMap converted;
    EXPECT_THROW(a.stream->ConvertStorage(kGADirect, GADoc(), converted), GAExWrongObjectType);
    // The stream is entered in the map although the conversion throws.
    EXPECT_TRUE(converted.Find(a.stream.Get()));
}

// Written with an AES cipher the data is enciphered and Length counts the
// vector and the padding; written plain, Length is the plain length again.
// The handler comes from a file qpdf encrypted.
TEST(GAStreamNativeImpTest, WritingEnciphersWithTheOutputsCipher) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "no qpdf";
    filetest::TempFolder folder("/tmp", "gastreamimp");
    ASSERT_TRUE(folder.IsValid());
    filetest::MakeFolder(folder.Native("tmp"));
    // Temporary files go to a folder of the test's own, so that the last check can tell whether
    // any were left behind. It is set before the library starts.
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path("tmp"));
    ASSERT_TRUE(GOLib::Initialize());
    {
        std::string out;
        ASSERT_TRUE(tooltest::RunTool(
            "qpdf --empty --encrypt user owner 128 --use-aes=y -- '" + folder.Native("aes.pdf") + "' 2>&1",
            out))
            << out;
        GADoc doc(folder.Path("aes.pdf"), GBuffer("user"), false);
        auto& factory = static_cast<GANativeObjectFactory&>(doc.GetObjectFactory());
        ASSERT_NE(factory.GetSecurityHandler(), nullptr);
        GAStdNativeCipher cipher(*factory.GetSecurityHandler());
        const std::string plain(100, 'p');
        Fixture f(plain, 100, false);
        const std::string sealed = f.Written(&cipher);
        // The vector takes 16 bytes, and the 100 bytes of data are padded to 112, the next
        // multiple of 16, which makes 128.
        EXPECT_EQ(f.Length(), 16 + 112);
        const size_t start = sealed.find("stream\n") + 7;
        ASSERT_NE(sealed.find("/Length 128"), std::string::npos) << sealed.substr(0, start);
        const std::string body = sealed.substr(start, 128);
        EXPECT_EQ(sealed.substr(start + 128), "\rendstream\rendobj");
        GBuffer* bodyBytes = new GBuffer(body.data(), static_cast<int32_t>(body.size()));
        // The numbers 7 and 0 are those of the fixture's stream. The key for 128-bit AES in PDF is
        // derived from the object's number and generation, so other numbers would not give the
        // text back.
        EXPECT_EQ(ReadAll(factory.GetSecurityHandler()->DecryptStream(
                      std::make_unique<GMemoryInStream>(bodyBytes), 7, 0)),
                  plain);
        // Writing plain after writing enciphered gives the original bytes, so the first write left
        // the stream's own data untouched.
        EXPECT_EQ(f.Written(), "\r7 0 obj\r<< /Length 100\r>>\rstream\n" + plain + "\rendstream\rendobj");
        // An Identity crypt filter keeps the data in the clear.
        Fixture identity(plain, 100, false);
        // No parameters name a crypt filter here, and the PDF standard then takes Identity.
        identity.dict.Put(GName("Filter"),
                          GAObject(GRef<GAObjectImp>(new GANameNativeImp(GBuffer("Crypt")))));
        EXPECT_NE(identity.Written(&cipher).find("stream\n" + plain + "\rendstream"), std::string::npos);
        doc.Close();
    }
    // The document, the cipher and the fixtures have ended with the block above, before the
    // library shuts down; only then is the temporary folder unset and checked.
    GOLib::Terminate();
    GFileSystem::RemoveSpecialFolder(GFileSystem::kTempFolder);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Native("tmp")));
}

}  // namespace
