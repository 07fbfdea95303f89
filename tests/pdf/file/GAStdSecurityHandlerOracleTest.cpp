// Files encrypted by qpdf open with the user and with the owner password,
// and every stream reads as qpdf reads it with the password.

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/regex.hpp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAOpenEncryption.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

// A plain file with pages and an Info dictionary holding strings.
std::string PlainPdf() {
    std::string pdf = vandrelfuzz::MakeTestPdf(3);
    // One more object for Info, appended as an incremental update.
    const size_t infoOffset = pdf.size();
    // The two strings use both syntaxes, escaped literal and hex; they read as "Hello (world)" and
    // "Hex!", which ExpectStreamsAsQpdf looks for after deciphering.
    pdf += "12 0 obj\n<< /Title (Hello \\(world\\)) /Subject <48657821> >>\nendobj\n";
    const size_t xref = pdf.size();
    const size_t prev = pdf.rfind("startxref");
    // "startxref" and its line break take 10 characters, so the old table's offset begins at prev
    // + 10. It becomes Prev of the new trailer, which keeps the earlier objects reachable.
    const std::string prevOffset = pdf.substr(prev + 10, pdf.find('\n', prev + 10) - prev - 10);
    char entry[32];
    // A cross-reference entry must be exactly 20 bytes: ten digits, a space, five digits, a space,
    // the letter and a two-byte line end, here a space and a newline.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", infoOffset);
    pdf += "xref\n12 1\n" + std::string(entry) + "trailer\n<< /Size 13 /Root 1 0 R /Info 12 0 R /Prev " +
           prevOffset + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// One way of encrypting with qpdf and the revision the file must then show. The options begin with
// the key length, which qpdf expects right after the two passwords; general holds options that
// belong before the input file.
struct Case {
    const char* name;
    const char* options;  // after the passwords
    int32_t revision;
    const char* general = "";
};

// Tests below pick entries by index (0, 1, 3 and 5), so a new row belongs at the end; inserting
// one earlier would change the cipher those tests run with.
const Case kCases[] = {
    {"R2 RC4 40", "40", 2},
    {"R3 RC4 128", "128 --use-aes=n", 3},
    {"R4 RC4 128", "128 --use-aes=n --force-V4", 4},
    {"R4 AES-128", "128 --use-aes=y", 4},
    {"R4 AES-128 object streams", "128 --use-aes=y", 4, "--object-streams=generate"},
    {"R6 AES-256", "256", 6},
    {"R6 AES-256 object streams", "256", 6, "--object-streams=generate"},
};

// The qpdf command that encrypts plain into target.
std::string EncryptCommand(const std::string& plain, const std::string& target, const std::string& user,
                           const Case& c, const std::string& extra) {
    // qpdf needs --allow-weak-crypto to write RC4 files. The owner password is fixed as "owner",
    // and stderr joins the output so that a failing test can show qpdf's message.
    return "qpdf --allow-weak-crypto " + std::string(c.general) + " '" + plain + "' --encrypt '" + user +
           "' owner " + c.options + extra + " -- '" + target + "' 2>&1";
}

class EncryptedOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so without qpdf these tests count
        // as skipped, not failed.
        if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "no qpdf";
        ASSERT_TRUE(folder.IsValid());
        filetest::WriteFile(folder.Native("plain.pdf"), PlainPdf());
    }

    // Each call writes the same enc.pdf, so a returned path is good until the next call. The text
    // in extra goes straight after the options and must bring its own leading space. EXPECT is
    // used because ASSERT cannot leave a function that returns a value.
    std::string Encrypt(const Case& c, const std::string& extra = "") {
        const std::string target = folder.Native("enc.pdf");
        std::string out;
        EXPECT_TRUE(
            tooltest::RunTool(EncryptCommand(folder.Native("plain.pdf"), target, "user", c, extra), out))
            << out;
        return target;
    }

    // Opens, checks the access the password gives, and compares every
    // stream's data with qpdf's for the same object.
    void ExpectStreamsAsQpdf(const std::string& path, const char* password, bool owner, int32_t revision) {
        GANativePDFFile file(filetest::P(path));
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        // The loader is handed over here, before any object is loaded: the loads and stream reads
        // below go through this same loader and are expected to come out deciphered.
        std::unique_ptr<GAStdSecurityHandler> handler =
            GAOpenEncryption(opened.xref->GetTrailer(), loader, GBuffer(password));
        ASSERT_TRUE(handler);
        EXPECT_EQ(handler->GetRevision(), revision);
        EXPECT_EQ(handler->HasOwnerAccess(), owner);
        GBuffer learnt;
        if (!owner) {
            ASSERT_TRUE(handler->GetUserPassword(learnt));
            EXPECT_EQ(learnt, GBuffer("user"));
        } else if (revision < 6) {
            // The owner password gives the user password from O, padded.
            ASSERT_TRUE(handler->GetUserPassword(learnt));
            EXPECT_EQ(learnt.GetLength(), 32);
            // The other 28 bytes are padding, so the comparison stops after the password's four
            // letters.
            EXPECT_EQ(learnt.Mid(0, 4), GBuffer("user"));
        } else {
            // Revision 6 cannot recover a user password that is not empty.
            EXPECT_FALSE(handler->GetUserPassword(learnt));
        }
        // Opening with the user password must not yield an owner password, so the result has to
        // equal owner in both directions.
        ASSERT_TRUE(handler->GetOwnerPassword(learnt) == owner);

        GArray<GAObjectID> ids;
        opened.xref->GetInUseObjectIds(ids);
        int streams = 0;
        for (const GAObjectID& id : ids) {
            GAObject object = loader.Load(id);
            // A negative offset marks an object without stream data. The question comes after
            // Load, as it does in the decoding cap test.
            if (loader.GetStreamDataOffset(id) < 0) continue;
            GAObject type = GADict(object).Get(GName("Type"));
            // Cross-reference and object streams carry the file's structure, not document content;
            // they turn up in the cases with generated object streams. The type is tested first
            // because a stream may have no Type at all, as page contents usually do not.
            if (type.GetType() == kGANameType && (GAName(type) == "XRef" || GAName(type) == "ObjStm"))
                continue;
            // qpdf names an object by number and generation, such as "12,0".
            const std::string n = std::to_string(id.GetNumber()) + "," + std::to_string(id.generation);
            std::string expected;
            // Unlike EncryptCommand this does not redirect stderr into the output, since a warning
            // among the bytes would spoil the comparison.
            ASSERT_TRUE(tooltest::RunTool("qpdf --password=" + std::string(password) + " --show-object=" + n +
                                              " --filtered-stream-data '" + path + "'",
                                          expected));
            GBuffer ours;
            // With true the data is deciphered and run through its filters, to match
            // --filtered-stream-data. The last argument caps the size, here at 16 MiB.
            loader.ReadStream(id, true, ours, 1 << 24);
            EXPECT_EQ(std::string(ours.GetData(), ours.GetLength()), expected) << n;
            std::string raw;
            ASSERT_TRUE(tooltest::RunTool("qpdf --password=" + std::string(password) + " --show-object=" + n +
                                              " --raw-stream-data '" + path + "'",
                                          raw));
            // With false the filters are left on but the encryption is still removed, which is
            // also what qpdf prints as raw data.
            loader.ReadStream(id, false, ours, 1 << 24);
            EXPECT_EQ(std::string(ours.GetData(), ours.GetLength()), raw) << n;
            ++streams;
        }
        // Without this count a loop that skipped every object would pass.
        EXPECT_GE(streams, 3);
        // The Info strings, deciphered.
        GAObject info = opened.xref->GetTrailer().Get(GName("Info"));
        // Must hold before the static_cast below, which does not check the type itself.
        ASSERT_EQ(info.GetType(), kGAReferenceType);
        GADict dict(loader.Load(static_cast<GANativeIndirectReference*>(info.GetImp())->GetTarget()));
        EXPECT_EQ(GAString(dict.Get(GName("Title"))).GetBytes(), GBuffer("Hello (world)"));
        EXPECT_EQ(GAString(dict.Get(GName("Subject"))).GetBytes(), GBuffer("Hex!"));
    }

    // Gives the code of the exception that opening throws, or 0 when nothing is thrown. The whole
    // chain is built inside the lambda, so a failure in reading the cross-reference would show up
    // as well.
    int32_t OpenCode(const std::string& path, const char* password) {
        return testsupport::CodeOf([&] {
            GANativePDFFile file(filetest::P(path));
            GAOpenedCrossReference opened = GAOpenCrossReference(file);
            GAObjectLoader loader(*opened.xref, opened.scanner.get());
            GAOpenEncryption(opened.xref->GetTrailer(), loader, GBuffer(password));
        });
    }

    TempFolder folder{"/tmp", "encoracle"};
};

TEST_F(EncryptedOracleTest, UserAndOwnerPasswordsReadWhatQpdfReads) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = Encrypt(c);
        ExpectStreamsAsQpdf(path, "user", false, c.revision);
        ExpectStreamsAsQpdf(path, "owner", true, c.revision);
        EXPECT_EQ(OpenCode(path, "wrong"), 1000123);
        // The user password here is "user", so an empty one is as wrong as any other.
        EXPECT_EQ(OpenCode(path, ""), 1000123);
    }
}

TEST_F(EncryptedOracleTest, EmptyUserPasswordOpensWithoutOne) {
    // One case for each of 40-bit RC4, AES-128 and AES-256, that is revisions 2, 4 and 6.
    for (const Case& c : {kCases[0], kCases[3], kCases[5]}) {
        SCOPED_TRACE(c.name);
        const std::string target = folder.Native("empty.pdf");
        std::string out;
        ASSERT_TRUE(tooltest::RunTool(EncryptCommand(folder.Native("plain.pdf"), target, "", c, ""), out))
            << out;
        GANativePDFFile file(filetest::P(target));
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        auto handler = GAOpenEncryption(opened.xref->GetTrailer(), loader, GBuffer());
        ASSERT_TRUE(handler);
        EXPECT_TRUE(handler->HasUserAccess());
        EXPECT_FALSE(handler->HasOwnerAccess());
        // The first loader has already been through GAOpenEncryption with the empty password; a
        // second one over the same cross-reference keeps the two openings apart.
        GAObjectLoader ownerLoader(*opened.xref, opened.scanner.get());
        auto owner = GAOpenEncryption(opened.xref->GetTrailer(), ownerLoader, GBuffer("owner"));
        EXPECT_TRUE(owner->HasOwnerAccess());
        GBuffer pw;
        EXPECT_TRUE(owner->GetOwnerPassword(pw));
        EXPECT_EQ(pw, GBuffer("owner"));
    }
}

TEST_F(EncryptedOracleTest, RestrictedPermissionsComeFromP) {
    const std::string path = Encrypt(kCases[5], " --print=none --modify=none");
    GANativePDFFile file(filetest::P(path));
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    GAObjectLoader loader(*opened.xref, opened.scanner.get());
    auto handler = GAOpenEncryption(opened.xref->GetTrailer(), loader, GBuffer("user"));
    // qpdf shows P as a signed decimal number, the same form std::to_string gives for the
    // handler's value.
    const std::string shown = tooltest::RunCommand("qpdf --password=user --show-encryption '" + path + "'");
    EXPECT_NE(shown.find("P = " + std::to_string(handler->GetPermissions())), std::string::npos) << shown;
    // Printing (bit 3) is off.
    EXPECT_EQ(handler->GetPermissions() & 4, 0);
}

TEST_F(EncryptedOracleTest, RevisionFiveFindsNoPassword) {
    const Case r5{"R5", "256 --force-R5", 5};
    const std::string path = Encrypt(r5);
    // Both passwords are the right ones, yet the code is the one a wrong password gets: a caller
    // cannot tell the two situations apart by it.
    EXPECT_EQ(OpenCode(path, "user"), 1000123);
    EXPECT_EQ(OpenCode(path, "owner"), 1000123);
}

}  // namespace

namespace {

// An update appended to a qpdf-encrypted file: a stream with an Identity
// crypt filter and strings under Contents, written in the clear.
std::string AppendClearObjects(const std::string& encrypted) {
    // Needs a file with a classic table, since it searches for the word "trailer"; a file with
    // generated object streams has a cross-reference stream instead. The callers therefore use
    // cases without that option.
    std::string pdf = encrypted;
    const size_t start = pdf.rfind("startxref");
    const std::string prev = pdf.substr(start + 10, pdf.find('\n', start + 10) - start - 10);
    const size_t t = pdf.rfind("trailer");
    // Takes the text between "trailer" (7 letters) and "startxref". Copying the old dictionary
    // carries Encrypt and ID into the update, so the new trailer still describes an encrypted
    // file.
    std::string trailer = pdf.substr(t + 7, start - t - 7);
    // Size is one more than the highest object number, 101.
    trailer = boost::regex_replace(trailer, boost::regex("/Size [0-9]+"), "/Size 102");
    // The last ">>" closes the trailer dictionary, so Prev lands just inside it.
    trailer.insert(trailer.rfind(">>"), " /Prev " + prev + " ");
    const size_t a = pdf.size();
    pdf +=
        "100 0 obj\n<< /Length 5 /Filter /Crypt /DecodeParms << /Name /Identity >> >>\nstream\nclear\n"
        "endstream\nendobj\n";
    const size_t b = pdf.size();
    // Puts exempt strings beside ones that are not: hex and literal under Contents, UR3 at the top
    // and below Perms, and UR3x, which merely begins like the exempt name. The hex values read
    // "ABC" and "DE".
    pdf +=
        "101 0 obj\n<< /Contents <414243> /Sig << /Contents (lit) >> /UR3 << /Contents (ur3) >> /Perms << "
        "/UR3 << /Contents (perms) >> >> /Arr << /Contents [<4445> (xyz)] >> /UR3x << /Contents (no) >> "
        ">>\nendobj\n";
    const size_t xref = pdf.size();
    char entries[64];
    std::snprintf(entries, sizeof entries, "%010zu 00000 n \n%010zu 00000 n \n", a, b);
    // The subsection header "100 2" says that two entries follow, for objects 100 and 101, in the
    // order of a and b.
    pdf += "xref\n100 2\n" + std::string(entries) + "trailer" + trailer + "startxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Follows the keys from the outside in: {"Sig", "Contents"} looks up Sig in dict and Contents in
// what that gave. Each value on the way has to be a dictionary and the last one a string.
GBuffer StringAt(const GADict& dict, std::initializer_list<const char*> keys) {
    GAObject value = dict;
    for (const char* key : keys) value = GADict(value).Get(GName(key));
    return GAString(value).GetBytes();
}

}  // namespace

TEST_F(EncryptedOracleTest, IdentityCryptFilterAndContentsExemptions) {
    for (const Case& c : {kCases[1], kCases[3]}) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Native("clear.pdf");
        filetest::WriteFile(path, AppendClearObjects(filetest::ReadFile(Encrypt(c))));
        GANativePDFFile file(filetest::P(path));
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        auto handler = GAOpenEncryption(opened.xref->GetTrailer(), loader, GBuffer("user"));
        ASSERT_TRUE(handler);
        // qpdf deciphers such a stream all the same; the crypt filter says
        // its data is in the clear.
        GBuffer data;
        loader.ReadStream(GAObjectID(100, 0), true, data, 1 << 24);
        EXPECT_EQ(data, GBuffer("clear"));
        // The AES case stops here: an AES string starts with a 16-byte initialization vector,
        // which these short clear strings do not have, so deciphering them would not simply yield
        // other bytes.
        if (c.revision != 3) continue;
        // RC4 deciphers anything: what is not exempt changes.
        GADict strings(loader.Load(GAObjectID(101, 0)));
        EXPECT_EQ(StringAt(strings, {"Contents"}), GBuffer("ABC"));
        EXPECT_EQ(StringAt(strings, {"UR3", "Contents"}), GBuffer("ur3"));
        EXPECT_EQ(StringAt(strings, {"Perms", "UR3", "Contents"}), GBuffer("perms"));
        // Same key as the exempt "ABC", but a literal string outside UR3, so it goes through the
        // cipher and comes out changed.
        EXPECT_NE(StringAt(strings, {"Sig", "Contents"}), GBuffer("lit"));
        EXPECT_NE(StringAt(strings, {"UR3x", "Contents"}), GBuffer("no"));
        GAArray array(GADict(strings.Get(GName("Arr"))).Get(GName("Contents")));
        // Array elements count under the key that holds the array, and each is judged by its own
        // form: the hex one stays, the literal one beside it is deciphered.
        EXPECT_EQ(GAString(array.Get(0)).GetBytes(), GBuffer("DE"));
        EXPECT_NE(GAString(array.Get(1)).GetBytes(), GBuffer("xyz"));
        EXPECT_TRUE(GAString(array.Get(0)).IsHex());
    }
}

TEST_F(EncryptedOracleTest, StringsRoundTripAndDecodingIsCapped) {
    const std::string path = Encrypt(kCases[3]);
    GANativePDFFile file(filetest::P(path));
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    GAObjectLoader loader(*opened.xref, opened.scanner.get());
    auto handler = GAOpenEncryption(opened.xref->GetTrailer(), loader, GBuffer("owner"));
    for (const char* text : {"", "a", "exactly 16 bytes", "Hello (world) and more than one block"}) {
        GBuffer bytes(text);
        // 7 and 0 are an object number and a generation. The AES-128 key is derived from them, so
        // DecryptString has to get the same pair.
        handler->EncryptString(bytes, 7, 0);
        EXPECT_EQ(bytes.GetLength() % 16, 0);
        // Holds for whole blocks too: the result carries a 16-byte initialization vector and at
        // least one byte of padding. The empty text grows to 32 bytes, and the one of exactly 16
        // to 48.
        EXPECT_GT(bytes.GetLength(), static_cast<int>(std::strlen(text)));
        handler->DecryptString(bytes, 7, 0);
        EXPECT_EQ(bytes, GBuffer(text));
    }
    // Page content streams are longer than 8 bytes decoded.
    GArray<GAObjectID> ids;
    opened.xref->GetInUseObjectIds(ids);
    int capped = 0;
    for (const GAObjectID& id : ids) {
        // The object itself is not needed; it is loaded so that the loader can be asked for its
        // stream offset.
        loader.Load(id);
        if (loader.GetStreamDataOffset(id) < 0) continue;
        GBuffer data;
        const int32_t code = testsupport::CodeOf([&] { loader.ReadStream(id, true, data, 8); });
        // A stream that decodes to 8 bytes or fewer may still succeed, so both codes pass here;
        // the count after the loop demands that the cap was hit at least three times.
        EXPECT_TRUE(code == 0 || code == 40290) << code;
        if (code == 40290) ++capped;
    }
    EXPECT_GE(capped, 3);
}

TEST_F(EncryptedOracleTest, ExternalStreamFilesAreNotFollowedByDefault) {
    const std::string secret = folder.Native("secret.txt");
    filetest::WriteFile(secret, "secret data");
    std::string pdf = vandrelfuzz::MakeTestPdf(1);
    const size_t xref0 = pdf.rfind("startxref");
    const std::string prev = pdf.substr(xref0 + 10, pdf.find('\n', xref0 + 10) - xref0 - 10);
    const size_t a = pdf.size();
    // Length is 0 in these five objects, so any data that a read returns must have come from the
    // file that F names.
    pdf += "20 0 obj\n<< /Length 0 /F (secret.txt) >>\nstream\n\nendstream\nendobj\n";
    const size_t b = pdf.size();
    pdf += "21 0 obj\n<< /Length 0 /F (/etc/passwd) >>\nstream\n\nendstream\nendobj\n";
    const size_t c = pdf.size();
    // This F is a dictionary whose file system is URL, and the next object names an embedded file
    // through EF; they get codes of their own, apart from the one for plain paths.
    pdf += "22 0 obj\n<< /Length 0 /F << /FS /URL /F (http://x/) >> >>\nstream\n\nendstream\nendobj\n";
    const size_t d = pdf.size();
    pdf += "23 0 obj\n<< /Length 0 /F << /EF << /F 1 0 R >> >> >>\nstream\n\nendstream\nendobj\n";
    const size_t e = pdf.size();
    pdf += "24 0 obj\n<< /Length 0 /F (link.txt) >>\nstream\n\nendstream\nendobj\n";
    const size_t xref = pdf.size();
    char entries[128];
    std::snprintf(entries, sizeof entries,
                  "%010zu 00000 n \n%010zu 00000 n \n%010zu 00000 n \n%010zu 00000 n \n"
                  "%010zu 00000 n \n",
                  a, b, c, d, e);
    pdf += "xref\n20 5\n" + std::string(entries) + "trailer\n<< /Size 25 /Root 1 0 R /Prev " + prev +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const std::string path = folder.Native("external.pdf");
    filetest::WriteFile(path, pdf);
    // The link and its target both lie in the document's folder, so the refusal of object 24 below
    // is due to its being a link, not to where it leads.
    ASSERT_EQ(::symlink(secret.c_str(), folder.Native("link.txt").c_str()), 0);

    GANativePDFFile file(filetest::P(path));
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    GAObjectLoader loader(*opened.xref, opened.scanner.get());
    GBuffer data;
    auto code = [&](uint32_t n) {
        return testsupport::CodeOf([&] { loader.ReadStream(GAObjectID(n, 0), true, data, 1 << 24); });
    };
    // Under the default policy even a plain file right beside the document is refused, with the
    // same code as an absolute path.
    EXPECT_EQ(code(20), 1000116);
    EXPECT_EQ(code(21), 1000116);
    EXPECT_EQ(code(22), 1000117);
    EXPECT_EQ(code(23), 1000118);

    // Allowed: a regular file below the document's folder, nothing else.
    GAExternalStreamPolicy allow;
    allow.allow = true;
    // The policy works on later reads of the same loader: object 20, refused a moment ago, now
    // gives the file's content.
    loader.SetExternalStreamPolicy(allow);
    loader.ReadStream(GAObjectID(20, 0), true, data, 1 << 24);
    EXPECT_EQ(data, GBuffer("secret data"));
    EXPECT_EQ(code(21), 1000116);
    EXPECT_EQ(code(24), 1000116);
    // The file has 11 bytes; one over the limit is refused as a whole, not cut to the first 4.
    allow.maxBytes = 4;
    loader.SetExternalStreamPolicy(allow);
    EXPECT_EQ(code(20), 1000116);
}
