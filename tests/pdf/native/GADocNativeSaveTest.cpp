// Saving documents: encryption settings as qpdf reads them, password
// changes and removal, the save messages and pending security, and failures
// at each stage of writing the file.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../fuzz/DocFuzzEntries.h"
#include "base/core/GSignal.h"
#include "base/io/GFileSystem.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GANativeObjectBuilder.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADefaultEquivStrategy.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectImp.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/SmallStack.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

// Three pages, each with its own content stream, a string in the Info
// dictionary and an image shared by two pages; the table is left for qpdf.
std::string RawFile() {
    // No xref table or startxref is written, only a trailer at the end, so a reader has to find
    // the objects by scanning. The rebuild test opens these bytes directly, while the other tests
    // pass them through qpdf first.
    std::string out = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Metadata 11 0 R >>\nendobj\n";
    out += "2 0 obj\n<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>\nendobj\n";
    for (int i = 0; i < 3; ++i) {
        // Pages take the odd numbers 3, 5 and 7, and each content stream takes the number after
        // its page: 4, 6 and 8. The Kids array above and the image at 9 rely on this spacing.
        const int page = 3 + 2 * i;
        // The doubled backslashes leave escaped parentheses in the PDF string, so page 1 shows
        // (page 1 \(text\)). The string parser and the encryption both have to handle them.
        const std::string content =
            "q 10 0 0 10 0 0 cm /Im1 Do Q BT /F1 12 Tf (page " + std::to_string(i + 1) + " \\(text\\)) Tj ET";
        out += std::to_string(page) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " +
               "/Resources << /XObject << /Im1 9 0 R >> >> /Contents " + std::to_string(page + 1) +
               " 0 R >>\nendobj\n";
        // Length counts the content alone. The line break before endstream is outside it.
        out += std::to_string(page + 1) + " 0 obj\n<< /Length " + std::to_string(content.size()) +
               " >>\nstream\n" + content + "\nendstream\nendobj\n";
    }
    // Two by two pixels at 8 bits of gray make the 4 bytes that Length states. None of them is
    // zero, which matters because the literal is appended as a C string and would be cut at a zero
    // byte.
    out +=
        "9 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 /Length 4 >>\nstream\n\x01\x80\xFF\x10\nendstream\nendobj\n";
    // One literal string with escaped parentheses and one hex string, so both spellings have to
    // survive encryption, decryption and rewriting.
    out += "10 0 obj\n<< /Title (A title \\(with parentheses\\)) /Author <FEFF0041> >>\nendobj\n";
    const std::string xmp = "<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'/><?xpacket end='w'?>";
    out += "11 0 obj\n<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) +
           " >>\nstream\n" + xmp + "\nendstream\nendobj\n";
    // Size is the highest object number, 11, plus one.
    out += "trailer\n<< /Root 1 0 R /Info 10 0 R /Size 12 >>\n%%EOF\n";
    return out;
}

// A value of qpdf's encryption parameters in its JSON ("R", "V", "P").
int64_t JsonNumber(const std::string& json, const std::string& key) {
    // The quotes and the colon are part of the marker, so looking for "P" can't stop at a longer
    // key that merely begins with P. The first match in the text counts.
    const std::string marker = "\"" + key + "\": ";
    const size_t at = json.find(marker);
    // A value that no test expects, so an absent key shows up as a failed comparison together with
    // the JSON that was printed.
    if (at == std::string::npos) return -99999;
    // stoll accepts a minus sign and stops at the first character after the digits, so the rest of
    // the JSON does no harm. It throws if no number follows the key.
    return std::stoll(json.substr(at + marker.size()));
}

// Listens to both save messages through one object, so that ids holds them in the order they
// arrived. It has to be removed from the signals before it goes out of scope, because they are
// reached through Instance and outlive the test body.
struct SaveRecorder : GReceiver<GADocWillSaveMessage>, GReceiver<GADocDidSaveMessage> {
    void Receive(int32_t id, const GADocWillSaveMessage& message) override {
        ids.push_back(id);
        // Overwritten by every will-save message, so it describes the latest save only. The params
        // pointer is tested before it is used.
        sawUserPassword = message.params && message.params->GetUserPassword();
    }
    void Receive(int32_t id, const GADocDidSaveMessage& message) override {
        ids.push_back(id);
        // Only did-save messages carry a result, so results can be shorter than ids when both
        // signals are connected.
        results.push_back(message.value);
    }
    std::vector<int32_t> ids;
    std::vector<int32_t> results;
    bool sawUserPassword = false;
};

// Shared tools for the save tests: fixtures are made by qpdf, saved by the library, then judged by
// qpdf and mutool. Comparing the Clear text of the source with that of the saved file is the main
// check that a save lost or altered nothing.
class GADocNativeSaveTest : public PdfDocTest {
protected:
    GADocNativeSaveTest() : PdfDocTest("docsavesec") {}

    bool HaveTools() { return tooltest::RequireTool("qpdf") && tooltest::RequireTool("mutool"); }

    // The source written by qpdf (extra arguments for encryption).
    std::string Fixture(const std::string& name, const std::string& qpdfArgs = "") {
        return QpdfFixture(name, RawFile(), qpdfArgs);
    }

    // qpdf --check passes with the password, and mutool reads the file.
    void ExpectValid(const std::string& path, const std::string& password) {
        // Standard error is merged into the captured text, since both tools report problems there.
        // Searching that text for WARNING and error catches complaints apart from the result of
        // RunTool. The quotes around the password allow an empty one.
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check --password='" + password + "' '" + path + "' 2>&1", out))
            << out;
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        EXPECT_TRUE(tooltest::RunTool("mutool info -p '" + password + "' '" + path + "' 2>&1", out)) << out;
        EXPECT_EQ(out.find("error"), std::string::npos) << out;
    }

    // The objects and stream data in the clear, in qpdf's own order and
    // numbering, without the identifier and the Info dictionary's dates.
    std::string Clear(const std::string& path, const std::string& password) {
        // The decrypted copy lies beside the file and is deleted once it is read, because
        // Leftovers would otherwise list it as a stray file.
        const std::string target = path + ".qdf";
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --password='" + password +
                                          "' --decrypt --qdf --static-id --no-original-object-ids "
                                          "--object-streams=disable '" +
                                          path + "' '" + target + "' 2>&1",
                                      out))
            << out;
        // Disabling object streams makes qpdf write a classic table, whose xref line is where the
        // text is cut below. If no such line is found, rfind gives npos and the whole text is
        // kept.
        std::string text = filetest::ReadFile(target);
        std::filesystem::remove(target);
        // The table's offsets, the trailer's ID and the modification date
        // stamped at save time differ.
        text = text.substr(0, text.rfind("\nxref\n"));
        // QDF form puts each dictionary key on its own line, so dropping a line removes just the
        // modification date and leaves Title and Author in the comparison.
        std::string kept;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            // The extra one keeps the line break with its line. For a last line without a break,
            // substr stops at the end of the text.
            const std::string line = text.substr(at, end - at + 1);
            if (line.find("/ModDate") == std::string::npos) kept += line;
            at = end + 1;
        }
        return kept;
    }

    std::string Encryption(const std::string& path, const std::string& password) {
        return tooltest::RunCommand("qpdf --json --json-key=encrypt --password='" + password + "' '" + path +
                                    "'");
    }

    // Names in the test folder that the caller didn't expect, apart from the entry called tmp.
    // Directory order is unspecified, so the tests compare the result with an empty list only.
    std::vector<std::string> Leftovers(const std::vector<std::string>& known) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Native())) {
            const std::string name = entry.path().filename().string();
            if (name != "tmp" && std::find(known.begin(), known.end(), name) == known.end())
                names.push_back(name);
        }
        return names;
    }

    static std::vector<std::string> WalkPages(const GADoc& doc) {
        std::vector<std::string> texts;
        // The callback adds one text per call, and the tests take a size of 3 as proof that all
        // three pages could still be read.
        vandrelfuzz::WalkDocPages(Native(doc), [&](const std::string& text) { texts.push_back(text); });
        return texts;
    }
};

// One row of the encryption table: the passwords and settings given to the save, and the R, V and
// P that qpdf must then report. An empty string means that password is not set.
struct EncryptionCase {
    const char* name;
    const char* user;
    const char* owner;
    // When false, SetEncryptionSettings isn't called at all, so the row shows what a save with
    // passwords alone chooses: R 6, V 5 and no permissions.
    bool hasSettings;
    GASecuritySettings settings;
    int r, v;
    // The sum of the permission bits, spelled out where that helps. In the aes-128 row printing 3
    // gives 4 + 2048, changes 3 gives 256 and copying 2 gives 16 + 512.
    int64_t p;
};

// The rows show two dependencies between settings. Method 2 gives R 3 and V 2, but R 4 and V 4
// once the metadata setting is 2. Changes 4 gives bit 8 with method 1 but nothing with method 4.
// Without an owner password the restrictive settings 1, 1, 1 still end in 2876, the same bits as
// the most permissive aes-256 row.
TEST_F(GADocNativeSaveTest, EncryptionSettingsGiveTheRevisionVersionAndPermissions) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string source = Fixture("plain.pdf");
    // The reference for all rows: whatever the encryption, the decrypted result must equal the
    // decrypted source.
    const std::string clear = Clear(source, "");
    // Settings: method, changes, printing, copying, metadata.
    const std::vector<EncryptionCase> cases = {
        {"rc4-40", "user", "owner", true, GASecuritySettings(1, 6, 3, 2, 0), 2, 1, 4 + 8 + 32 + 16},
        {"rc4-128", "user", "owner", true, GASecuritySettings(2, 2, 2, 3, 0), 3, 2, 4 + 1024 + 512},
        {"rc4-128 clear metadata", "user", "owner", true, GASecuritySettings(2, 5, 1, 1, 2), 4, 4, 32 + 256},
        {"aes-128", "user", "owner", true, GASecuritySettings(3, 3, 3, 2, 0), 4, 4,
         4 + 2048 + 256 + 16 + 512},
        {"aes-256", "user", "owner", true, GASecuritySettings(4, 6, 3, 2, 1), 6, 5, 2876},
        {"aes-256 changes 4", "user", "owner", true, GASecuritySettings(4, 4, 0, 0, 0), 6, 5, 0},
        {"rc4-40 changes 4", "user", "owner", true, GASecuritySettings(1, 4, 0, 0, 0), 2, 1, 8},
        {"default method", "user", "owner", false, GASecuritySettings(), 6, 5, 0},
        {"no owner password", "user", "", true, GASecuritySettings(3, 1, 1, 1, 0), 4, 4, 2876},
        {"owner only", "", "owner", true, GASecuritySettings(2, 0, 3, 0, 0), 3, 2, 4 + 2048},
    };
    for (const EncryptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one target, so from the second row on the save also replaces an existing
        // encrypted file. The document is opened from the plain source anew for each row.
        const std::string target = folder.Native("enc.pdf");
        {
            GADoc doc(filetest::P(source));
            GADocSaveParams params(0, filetest::P(target), 0, 0);
            params.SetUserPassword(GBuffer(c.user));
            params.SetOwnerPassword(GBuffer(c.owner));
            if (c.hasSettings) params.SetEncryptionSettings(c.settings);
            doc.Save(params);
            // The document reads what it wrote, with the new password.
            EXPECT_TRUE(doc.IsEncrypted());
            // Walking the pages after the save makes the still open document read back from the
            // encrypted file.
            EXPECT_EQ(WalkPages(doc).size(), 3u);
            doc.Close();
        }
        // The owner password is preferred because it opens the file with full rights. The row
        // without one falls back to the user password.
        const std::string password = *c.owner ? c.owner : c.user;
        const std::string json = Encryption(target, password);
        EXPECT_EQ(JsonNumber(json, "R"), c.r) << json;
        EXPECT_EQ(JsonNumber(json, "V"), c.v) << json;
        EXPECT_EQ(JsonNumber(json, "P"), c.p) << json;
        ExpectValid(target, password);
        EXPECT_EQ(Clear(target, password), clear);
        // With an empty user password the file opens without asking, so refusal is tested only for
        // rows that have one.
        if (*c.user) {
            std::string out;
            EXPECT_FALSE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", out))
                << "needs its password";
            EXPECT_TRUE(tooltest::RunTool(
                "qpdf --check --password=" + std::string(c.user) + " '" + target + "' 2>&1", out))
                << out;
        }
    }
}

TEST_F(GADocNativeSaveTest, PasswordsChangeAndEncryptionGoesWithOwnerAccess) {
    if (!HaveTools()) GTEST_SKIP();
    // qpdf's 40 and 128 are RC4 unless AES is asked for, and 256 is AES. The kinds therefore cover
    // both ciphers and several revisions of the standard handler.
    for (const char* kind : {"40", "128", "128 --use-aes=y", "256"}) {
        SCOPED_TRACE(kind);
        const std::string source =
            Fixture("enc.pdf", std::string("--allow-weak-crypto --encrypt user owner ") + kind + " --");
        const std::string original = filetest::ReadFile(source);
        const std::string clear = Clear(source, "owner");
        const std::string changed = folder.Native("changed.pdf");
        const std::string plain = folder.Native("plain.pdf");
        // The target names are reused by each round. A file left from the round before would make
        // the Exists checks below fail.
        std::filesystem::remove(changed);
        std::filesystem::remove(plain);
        {
            // The user password alone may neither change nor remove.
            GADoc doc(filetest::P(source), GBuffer("user"), true);
            GADocSaveParams params(0, filetest::P(changed), 0, 0);
            // Giving just a user password is already a change of security, so it needs owner
            // rights as much as removal does.
            params.SetUserPassword(GBuffer("u2"));
            EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(params); }), GAExceptionCode::kNoPasswordRights);
            GADocSaveParams removing(0, filetest::P(plain), 0, 0);
            removing.SetRemoveEncryption(true);
            EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(removing); }), GAExceptionCode::kNoPasswordRights);
            // The pending route must meet the same refusal as the parameters, even for an
            // incremental save into the document's own file.
            doc.SetPendingRemoveEncryption(true);
            EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(GADocSaveParams::kIncremental)); }),
                      GAExceptionCode::kNoPasswordRights);
            // The refusals have to come before any output: neither target exists and the source is
            // unchanged byte for byte.
            EXPECT_FALSE(filetest::Exists(changed));
            EXPECT_FALSE(filetest::Exists(plain));
            EXPECT_EQ(filetest::ReadFile(source), original);
            doc.Close();
        }
        {
            // The same source opened with the owner password, which gives the right to change its
            // security.
            GADoc doc(filetest::P(source), GBuffer("owner"), true);
            GADocSaveParams params(0, filetest::P(changed), 0, 0);
            params.SetUserPassword(GBuffer("u2"));
            params.SetOwnerPassword(GBuffer("o2"));
            // From here on the document works on the changed file under the new passwords, so the
            // removal that follows starts from that file and not from the source.
            doc.Save(params);
            EXPECT_EQ(WalkPages(doc).size(), 3u);
            // Removing it again, incrementally asked: a full save in the clear.
            doc.SetPendingRemoveEncryption(true);
            // An incremental update would leave the encrypted bytes of the earlier revision in
            // place. The request is therefore carried out as a full save, and the final search for
            // /Encrypt in the file confirms it.
            GADocSaveParams removing(GADocSaveParams::kIncremental, filetest::P(plain), 0, 0);
            doc.Save(removing);
            EXPECT_FALSE(doc.IsEncrypted());
            // A successful save uses up the pending removal, so it can't act again on a later
            // save.
            EXPECT_EQ(doc.GetPendingRemoveEncryption(), false);
            doc.Close();
        }
        std::string out;
        // The old owner password must stop working once the passwords have changed.
        EXPECT_FALSE(tooltest::RunTool("qpdf --check --password=owner '" + changed + "' 2>&1", out));
        for (const char* password : {"u2", "o2"}) ExpectValid(changed, password);
        // Opening is not enough: qpdf must also recognise which role each password has, or swapped
        // user and owner entries would go unnoticed.
        EXPECT_NE(tooltest::RunCommand("qpdf --show-encryption --password=u2 '" + changed + "'")
                      .find("Supplied password is user password"),
                  std::string::npos);
        EXPECT_NE(tooltest::RunCommand("qpdf --show-encryption --password=o2 '" + changed + "'")
                      .find("Supplied password is owner password"),
                  std::string::npos);
        EXPECT_EQ(Clear(changed, "o2"), clear);
        // qpdf gives its answer as an exit status, 0 for encrypted and 2 for not encrypted, so the
        // shell prints the status for the comparison.
        EXPECT_EQ(tooltest::RunCommand("qpdf --is-encrypted '" + plain + "'; echo $?"), "2");
        ExpectValid(plain, "");
        EXPECT_EQ(Clear(plain, ""), clear);
        EXPECT_EQ(filetest::ReadFile(plain).find("/Encrypt"), std::string::npos);
    }
}

TEST_F(GADocNativeSaveTest, KeepingTheEncryptionWritesFullAndIncrementalSavesUnderTheFileKey) {
    if (!HaveTools()) GTEST_SKIP();
    for (const char* kind : {"128", "128 --use-aes=y", "256", "256 --cleartext-metadata"}) {
        SCOPED_TRACE(kind);
        const std::string source =
            Fixture("enc.pdf", std::string("--allow-weak-crypto --encrypt user owner ") + kind + " --");
        const std::string clear = Clear(source, "owner");
        const std::string full = folder.Native("full.pdf");
        const std::string update = folder.Native("update.pdf");
        {
            // Opened with the user password alone. Saving without a change of security needs no
            // owner rights.
            GADoc doc(filetest::P(source), GBuffer("user"), true);
            doc.Save(GADocSaveParams(0, filetest::P(full), 0, 0));
            // The document already stands on full.pdf after the first save, so the update is based
            // on that copy and not on the fixture.
            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, filetest::P(update), 0, 0));
            doc.Close();
        }
        for (const std::string& path : {full, update}) {
            ExpectValid(path, "user");
            // The owner password was never given to the document, yet it still opens both results.
            // The owner entry therefore has to be carried over from the file, since it could not
            // be computed again.
            EXPECT_EQ(Clear(path, "owner"), clear);
        }
        const std::string json = Encryption(full, "owner");
        // The fixture's own permissions, with all bits set but the lowest two. Permissions derived
        // anew from settings would show as a positive sum, as in the table of the settings test.
        EXPECT_EQ(JsonNumber(json, "P"), -4) << json;
    }
}

// An RC4 file whose keys were made without an identifier (the trailer has
// no ID): strings and stream data enciphered by the handler itself.
std::string EncryptedWithoutId(int32_t level) {
    // Level 1 or 2 selects RC4 with 40 or 128 bits, and the zeros leave the other settings at
    // their lowest value.
    const GASecuritySettings settings(level, 0, 0, 0, 0);
    // The empty buffer in the fourth place stands for the identifier. With these revisions the
    // identifier is hashed into the file key, so the keys fit only a file whose trailer has none.
    const GAStdSecurityHandler handler(GBuffer("user"), GBuffer("owner"), GBuffer("Standard"), GBuffer(),
                                       &settings);
    auto hex = [](const GBuffer& bytes) {
        static const char kHex[] = "0123456789abcdef";
        std::string out = "<";
        for (int i = 0; i < bytes.GetLength(); ++i) {
            // The cast to unsigned char matters: a byte above 127 in a signed char would give a
            // negative index into kHex.
            const auto b = static_cast<unsigned char>(bytes.GetData()[i]);
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        return out + ">";
    };
    // Enciphers a copy of the text for the given object number and generation 0. The number goes
    // into the RC4 key, so it must be that of the object in which the bytes are stored.
    auto enciphered = [&](const std::string& text, int32_t number) {
        GBuffer bytes(text.data(), static_cast<int32_t>(text.size()));
        handler.EncryptString(bytes, number, 0);
        return bytes;
    };
    const GAEncryptValues& v = handler.GetValues();
    // Number 4 matches the place of the content stream in bodies, and the title below uses 5 for
    // the same reason. RC4 keeps the length, and the buffer may hold zero bytes, so it is copied
    // by length and not as a C string.
    const GBuffer content = enciphered("BT /F1 12 Tf (secret page) Tj ET", 4);
    // The position in the list gives the object number, counted from 1: catalog 1, page tree 2,
    // page 3, content 4, Info 5, encryption dictionary 6. The last stays in the clear because its
    // values are needed to derive the key. Its Length is in bits, hence keyLength times 8.
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.GetLength()) + " >>\nstream\n" +
            std::string(content.GetData(), content.GetLength()) + "\nendstream",
        "<< /Title " + hex(enciphered("A secret title", 5)) + " >>",
        "<< /Filter /Standard /V " + std::to_string(v.v) + " /R " + std::to_string(v.r) + " /Length " +
            std::to_string(v.keyLength * 8) + " /O " + hex(v.o) + " /U " + hex(v.u) + " /P " +
            std::to_string(v.p) + " >>"};
    return ClassicPdf(bodies, "1.4", "/Info 5 0 R /Encrypt 6 0 R");
}

TEST_F(GADocNativeSaveTest, AnEncryptedFileWithoutIdentifierKeepsItsKeysInItsCopies) {
    if (!HaveTools()) GTEST_SKIP();
    for (int32_t level : {1, 2}) {
        SCOPED_TRACE(level);
        const std::string source = folder.Native("noid.pdf");
        filetest::WriteFile(source, EncryptedWithoutId(level));
        const std::string title =
            tooltest::RunCommand("qpdf --password=owner --show-object=5 '" + source + "'");
        // Checks the fixture before the library touches it. If qpdf couldn't decipher the title
        // here, the later comparisons would say nothing about saving.
        ASSERT_NE(title.find("A secret title"), std::string::npos) << title;
        const std::string full = folder.Native("full.pdf");
        const std::string update = folder.Native("update.pdf");
        const std::string changed = folder.Native("changed.pdf");
        {
            GADoc doc(filetest::P(source), GBuffer("owner"), true);
            doc.Save(GADocSaveParams(0, filetest::P(full), 0, 0));
            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, filetest::P(update), 0, 0));
            GADocSaveParams passwords(0, filetest::P(changed), 0, 0);
            // Only the user password is replaced. The loop below still opens this copy with the
            // old owner password, so a password that isn't mentioned has to be kept.
            passwords.SetUserPassword(GBuffer("u2"));
            doc.Save(passwords);
            doc.Close();
        }
        for (const auto& [path, user] :
             {std::pair<std::string, std::string>{full, "user"}, {update, "user"}, {changed, "u2"}}) {
            SCOPED_TRACE(path);
            for (const std::string& password : {user, std::string("owner")}) {
                // qpdf warns of the missing identifier, as for the source,
                // and of nothing else.
                const std::string check =
                    tooltest::RunCommand("qpdf --check --password='" + password + "' '" + path + "' 2>&1");
                // qpdf prints this line late in its check, so its presence shows that the file was
                // read through and not given up at the password.
                EXPECT_NE(check.find("File is not linearized"), std::string::npos) << check;
                // The first and the last match being the same allows one warning at most. The next
                // line then requires it to be the one about the trailer. With no warning at all
                // both searches give npos and the checks hold as well.
                EXPECT_EQ(check.find("WARNING"), check.rfind("WARNING")) << check;
                EXPECT_EQ(check.find("WARNING"), check.find("WARNING: " + path + " (trailer")) << check;
                std::string info;
                EXPECT_TRUE(tooltest::RunTool("mutool info -p '" + password + "' '" + path + "' 2>&1", info))
                    << info;
                EXPECT_EQ(info.find("error"), std::string::npos) << info;
                const std::string shown = tooltest::RunCommand("qpdf --password='" + password +
                                                               "' --show-object=trailer '" + path + "'");
                // Writing an identifier into the copy would change the key that a reader derives
                // from the password, and the strings and streams kept under the old key would turn
                // unreadable.
                EXPECT_EQ(shown.find("/ID"), std::string::npos) << shown;
            }
            // Object 5 is the Info dictionary, so its title proves that strings still decipher
            // under the kept or changed keys. The expected warning is discarded with standard
            // error.
            const std::string shown = tooltest::RunCommand("qpdf --password='" + user +
                                                           "' --show-object=5 '" + path + "' 2>/dev/null");
            EXPECT_NE(shown.find("A secret title"), std::string::npos) << shown;
        }
    }
}

// A catalog whose D entry refers to arrays, or dictionaries under /A,
// nested depth deep.
std::string DeepFile(bool dicts, int32_t depth) {
    std::string deep;
    // Depth counts the containers around the number: depth 2 gives "[ [ 1 ] ]" for arrays and "<<
    // /A << /A 1 >> >>" for dictionaries.
    for (int32_t i = 0; i < depth; ++i) deep += dicts ? "<< /A " : "[ ";
    deep += "1";
    for (int32_t i = 0; i < depth; ++i) deep += dicts ? " >>" : " ]";
    std::string out = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /D 3 0 R >>\nendobj\n";
    out += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n3 0 obj\n" + deep + "\nendobj\n";
    return out + "trailer\n<< /Root 1 0 R /Size 4 >>\n%%EOF\n";
}

TEST_F(GADocNativeSaveTest, DeepNestingOpensComparesAndSavesOnASmallThreadStack) {
    const std::string copy = folder.Native("copy.pdf");
    const std::string merged = folder.Native("merged.pdf");
    // Opened, walked, hashed, compared with its copy and saved on 512 KB.
    auto roundTrip = [&](const std::string& source, bool& same) {
        GADoc doc(filetest::P(source), GBuffer(), true);
        // Held across both saves, so the hash at the end runs on an object that was obtained while
        // the document still stood on the source.
        const GAObject deep = doc.GetRoot().Get("D");
        doc.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
        // Merging identical objects is asked for here so that the save has to deal with the deep
        // values in that mode too. It starts from copy.pdf, on which the document stands by now.
        GADocSaveParams merging(GADocSaveParams::kMergeIdentical, filetest::P(merged), 0, 0);
        merging.SetCompression(3);
        doc.Save(merging);
        GADoc again(filetest::P(copy), GBuffer(), false);
        GADefaultEquivStrategy strategy;
        same = doc.GetRoot().Get("D").GetImp()->IsEquivalent(again.GetRoot().Get("D"), strategy);
        // The hash value itself isn't needed. What counts is that descending through the whole
        // nesting finishes on the small stack.
        GAObjectHasher hasher;
        (void)deep.Hash(hasher);
        again.Close();
        doc.Close();
    };
    for (bool dicts : {false, true}) {
        SCOPED_TRACE(dicts);
        const std::string source = folder.Native("deep.pdf");
        // Exactly the deepest nesting that the parser accepts, so this run must succeed in full.
        filetest::WriteFile(source, DeepFile(dicts, GANativeObjectBuilder::kMaxNesting));
        // Minus one is neither success nor an expected exception code, so a body that didn't run
        // to its end can't pass for a result.
        int32_t code = -1;
        bool same = false;
        // CodeOf sits inside the function that runs on the small stack, so an exception becomes a
        // number there and doesn't have to cross from one thread to another.
        testsupport::OnSmallStack([&] { code = testsupport::CodeOf([&] { roundTrip(source, same); }); });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(same);
        // One level more is a parse error of the object: it reads as
        // missing (or its load fails), and nothing of it is written.
        filetest::WriteFile(source, DeepFile(dicts, GANativeObjectBuilder::kMaxNesting + 1));
        testsupport::OnSmallStack([&] { code = testsupport::CodeOf([&] { roundTrip(source, same); }); });
        EXPECT_TRUE(code == 0 || code == GAExceptionCode::kParserError) << code;
        // Only a run without an exception has written copy.pdf anew. After a failure it may still
        // be the file of the run before, which does hold the deep value.
        if (code == 0) {
            EXPECT_EQ(filetest::ReadFile(copy).find(dicts ? "<< /A\r<< /A" : "[\r[\r["), std::string::npos);
        }
    }
    // The fuzz seeds nest close to the parser's own limit.
    for (const char* seed : {"deep-arrays.pdf", "deep-dicts.pdf"}) {
        SCOPED_TRACE(seed);
        int32_t code = -1;
        bool same = false;
        // These files come from the fuzz corpus and may be refused by the parser, so the result of
        // the comparison is not checked, only that the round trip ends in an ordinary way.
        const std::string source = std::string(testpaths::FuzzCorpus()) + "/DocOpenFuzz/" + seed;
        testsupport::OnSmallStack([&] { code = testsupport::CodeOf([&] { roundTrip(source, same); }); });
        EXPECT_TRUE(code == 0 || code == GAExceptionCode::kParserError) << code;
    }
}

TEST_F(GADocNativeSaveTest, RebuiltFilesAndNewHeadersAreSavedWhole) {
    if (!HaveTools()) GTEST_SKIP();
    // The raw file has no table: it is rebuilt, and its update would chain
    // to nothing.
    filetest::WriteFile(folder.Native("raw.pdf"), RawFile());
    const std::string target = folder.Native("whole.pdf");
    {
        GADoc doc(folder.Path("raw.pdf"));
        // Everything after this depends on the document really having been rebuilt, so the test
        // stops here if it was not.
        ASSERT_TRUE(doc.WasRebuilt());
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, filetest::P(target), 0, 0));
        // After the save the document stands on a file with a proper table, so the mark of a
        // rebuilt file is gone.
        EXPECT_FALSE(doc.WasRebuilt());
        doc.Close();
    }
    // Eight characters of header and a carriage return. This is how the library's own full save
    // begins a file, as the encrypted save in the message test also relies on.
    EXPECT_EQ(filetest::ReadFile(target).substr(0, 9), "%PDF-1.4\r");
    ExpectValid(target, "");
    // A lower version rewrites the header line: the whole file is written.
    {
        GADoc doc(filetest::P(target));
        doc.SetVersion(1, 3);
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        int32_t major = 0, minor = 0;
        doc.GetHeaderVersion(major, minor);
        // Major and minor are folded into one number, so version 1.3 reads as 13.
        EXPECT_EQ(major * 10 + minor, 13);
        doc.Close();
    }
    const std::string bytes = filetest::ReadFile(target);
    EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.3\r");
    // An appended update would bring a second end marker. The first and the last being the same
    // shows that the file was written whole although an incremental save was asked for.
    EXPECT_EQ(bytes.find("%%EOF"), bytes.rfind("%%EOF")) << "one revision";
    ExpectValid(target, "");
}

TEST_F(GADocNativeSaveTest, IdentifiersReadOnlyFilesAndLongNames) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string path = Fixture("plain.pdf");
    GBuffer first, second, before;
    {
        GADoc doc(filetest::P(path));
        // The variable second serves only as a place for the other half here. It gets its tested
        // value after the save.
        doc.GetID(before, second);
        ASSERT_EQ(before.GetLength(), 16);
        // No path is given, so the full save replaces the document's own file.
        doc.Save(GADocSaveParams(0));
        doc.GetID(first, second);
        EXPECT_EQ(first, before) << "the first identifier stays";
        EXPECT_EQ(second.GetLength(), 16);
        // The first half names the document through its whole life, while the second is renewed by
        // the save and so must differ from it.
        EXPECT_FALSE(second == first);
        doc.Close();
    }
    {
        // Read-only: no incremental save into the own file; a full one to
        // another file is fine.
        GADoc doc(filetest::P(path), GBuffer(), false);
        const std::string original = filetest::ReadFile(path);
        // Refused by code before anything is written, which the comparison of the bytes below
        // confirms.
        EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(GADocSaveParams::kIncremental)); }),
                  GAExceptionCode::kIncrementalReadOnly);
        EXPECT_EQ(filetest::ReadFile(path), original);
        // A name at the file system's limit still saves (the temporary name is short).
        const std::string longName = folder.Native(std::string(250, 'n') + ".pdf");
        doc.Save(GADocSaveParams(0, filetest::P(longName), 0, 0));
        // The document moves to the file it was saved to, even when it was opened read-only.
        EXPECT_EQ(filetest::NativeOf(doc.GetPathName()), longName);
        doc.Close();
        ExpectValid(longName, "");
        EXPECT_EQ(Leftovers({"raw.pdf", "plain.pdf", std::string(250, 'n') + ".pdf"}),
                  std::vector<std::string>{});
    }
}

TEST_F(GADocNativeSaveTest, SettingsWithoutPasswordsOnAPlainFileAreRefused) {
    const std::string path = Fixture("plain.pdf");
    const std::string original = filetest::ReadFile(path);
    GADoc doc(filetest::P(path));
    GADocSaveParams params(0);
    // Settings alone don't say who may open the file, and a plain file has no passwords to fall
    // back on, so the save must refuse instead of writing a file in the clear.
    params.SetEncryptionSettings(GASecuritySettings(3, 0, 0, 0, 0));
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(params); }), GAExceptionCode::kEncryptionChange);
    // The same settings by the pending route. The assertion after it makes sure they were really
    // stored, since otherwise the refusal would be tested on nothing.
    doc.SetPendingEncryption(GAEncryptionSettings(4, 1, 1, 1, 0));
    ASSERT_NE(doc.GetPendingEncryption(), nullptr);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(0)); }), GAExceptionCode::kEncryptionChange);
    EXPECT_EQ(filetest::ReadFile(path), original);
    EXPECT_EQ(Leftovers({"raw.pdf", "plain.pdf"}), std::vector<std::string>{});
    // A refused save must leave the document usable, so its pages are read once more.
    EXPECT_EQ(WalkPages(doc).size(), 3u);
    doc.Close();
}

TEST_F(GADocNativeSaveTest, SaveSendsItsMessagesAndUsesThePendingSecurity) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string path = Fixture("plain.pdf");
    const std::string clear = Clear(path, "");
    SaveRecorder recorder;
    // One recorder for both signals, so the order between the two messages can be tested and not
    // just their number.
    GSignal<GADocWillSaveMessage>::Instance(GADocSignal::kWillSave)->AddReceiver(&recorder);
    GSignal<GADocDidSaveMessage>::Instance(GADocSignal::kDidSave)->AddReceiver(&recorder);
    {
        GADoc doc(filetest::P(path));
        // Incremental into the own file: only a table and trailer appended.
        const std::string before = filetest::ReadFile(path);
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        const std::string after = filetest::ReadFile(path);
        // The old bytes must be the exact start of the new file, which is what makes the save
        // incremental.
        EXPECT_EQ(after.compare(0, before.size(), before), 0);
        // One pair per save, with the will-save message before the did-save one. The four saves of
        // this test add up to four such pairs at the end.
        EXPECT_EQ(recorder.ids, (std::vector<int32_t>{704, 706}));
        EXPECT_FALSE(recorder.sawUserPassword);
        ExpectValid(path, "");
        // The pending password turns the incremental request into a full,
        // encrypted save, and is used up by it.
        doc.SetPendingUserPassword(GBuffer("pending"));
        doc.SetPendingOwnerPassword(GBuffer("boss"));
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        EXPECT_TRUE(recorder.sawUserPassword);
        EXPECT_EQ(doc.GetPendingUserPassword(), nullptr);
        EXPECT_EQ(doc.GetPendingOwnerPassword(), nullptr);
        EXPECT_TRUE(doc.IsEncrypted());
        // Tests the bit worth 256 in the permissions. The document has to be reopened with the
        // stronger of the two new passwords for its rights not to shrink after its own save.
        EXPECT_NE(doc.GetPermissions() & 0x100, 0) << "reopened with the owner password";
        // qpdf ends its header line with a line feed, so the carriage return shows that the file
        // was written from the start and not extended.
        EXPECT_EQ(filetest::ReadFile(path).substr(0, 9), "%PDF-1.4\r");
        EXPECT_EQ(WalkPages(doc).size(), 3u);
        // Into another file, full and incremental.
        doc.Save(GADocSaveParams(0, filetest::P(folder.Native("copy.pdf")), 0, 0));
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental, filetest::P(folder.Native("inc.pdf")), 0, 0));
        EXPECT_EQ(filetest::NativeOf(doc.GetPathName()), folder.Native("inc.pdf"));
        doc.Close();
    }
    EXPECT_EQ(recorder.ids, (std::vector<int32_t>{704, 706, 704, 706, 704, 706, 704, 706}));
    // The recorder lives on this stack frame, so both signals have to let go of it before the test
    // returns.
    GSignal<GADocWillSaveMessage>::Instance(GADocSignal::kWillSave)->RemoveReceiver(&recorder);
    GSignal<GADocDidSaveMessage>::Instance(GADocSignal::kDidSave)->RemoveReceiver(&recorder);
    for (const std::string name : {"plain.pdf", "copy.pdf", "inc.pdf"}) {
        SCOPED_TRACE(name);
        ExpectValid(folder.Native(name), "pending");
        EXPECT_EQ(Clear(folder.Native(name), "boss"), clear);
    }
    EXPECT_EQ(Leftovers({"raw.pdf", "plain.pdf", "copy.pdf", "inc.pdf"}), std::vector<std::string>{});
}

TEST_F(GADocNativeSaveTest, FailedSavesLeaveTheTargetWholeAndNoTemporaryFile) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string path = Fixture("plain.pdf");
    const std::string original = filetest::ReadFile(path);
    const std::string other = folder.Native("other.pdf");
    filetest::WriteFile(other, "old contents");
    SaveRecorder recorder;
    GSignal<GADocDidSaveMessage>::Instance(GADocSignal::kDidSave)->AddReceiver(&recorder);
    GADoc doc(filetest::P(path));
    // Makes the full saves below encrypted ones, so that the failures also show whether a pending
    // password outlives a save that didn't succeed.
    doc.SetPendingUserPassword(GBuffer("kept"));
    struct Stage {
        const char* name;
        int32_t flags;
        std::string target;
    };
    // The incremental stage has to come last. It drops the pending password, which the two full
    // stages need and test for. An empty target means the document's own file.
    const std::vector<Stage> stages = {
        {"full save over the own file", 0, ""},
        {"full save over another file", 0, other},
        {"incremental save into the own file", GADocSaveParams::kIncremental, ""}};
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        // The disk fills up part-way through the file.
        if (stage.flags == GADocSaveParams::kIncremental) Native(doc).ClearPendingSecurity();
        {
            // The limit lets through the size of the original and 40 bytes more. An update of the
            // own file thus gets 40 bytes to append before writing fails. The limit ends with the
            // inner block, before the files are compared.
            filetest::FileSizeLimit limit(original.size() + 40);
            GADocSaveParams params(stage.flags, filetest::P(stage.target), 0, 0);
            EXPECT_ANY_THROW(doc.Save(params));
        }
        // For the incremental stage this means that the part already appended has been taken back
        // again, since the update is written into the file itself.
        EXPECT_EQ(filetest::ReadFile(path), original);
        EXPECT_EQ(filetest::ReadFile(other), "old contents");
        EXPECT_EQ(Leftovers({"raw.pdf", "plain.pdf", "other.pdf"}), std::vector<std::string>{});
        // The document must still read from its old file after the failure, not from a
        // half-written one.
        EXPECT_EQ(WalkPages(doc).size(), 3u);
        if (stage.flags == 0) {
            EXPECT_NE(doc.GetPendingUserPassword(), nullptr) << "pending security stays for the next save";
        }
    }
    // The rename over the own file fails (an immutable file).
    if (tooltest::RunCommand("chattr +i '" + path + "' 2>/dev/null && echo yes") == "yes") {
        EXPECT_ANY_THROW(doc.Save(GADocSaveParams(0)));
        // The flag has to be taken off again, or the file could be neither replaced nor deleted
        // with the test folder.
        tooltest::RunCommand("chattr -i '" + path + "'");
        EXPECT_EQ(filetest::ReadFile(path), original);
        EXPECT_EQ(Leftovers({"raw.pdf", "plain.pdf", "other.pdf"}), std::vector<std::string>{});
        EXPECT_EQ(WalkPages(doc).size(), 3u);
    }
    // Each failure is told as a save that did not complete, never as a
    // written file.
    EXPECT_FALSE(recorder.results.empty());
    // The recorder listens to the did-save signal alone here, and no save of this test has
    // succeeded so far, so one expected value fits all entries.
    for (int32_t result : recorder.results) EXPECT_EQ(result, GADocDidSaveMessage::kSaveFailed);
    // Remembered so that the refused save below can be shown to add no message at all.
    const size_t failures = recorder.results.size();
    // A folder as the target is refused before anything is written.
    filetest::MakeFolder(folder.Native("dir.pdf"));
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Save(GADocSaveParams(0, folder.Path("dir.pdf"), 0, 0)); }),
              GAExceptionCode::kSaveReadOnly);
    EXPECT_EQ(recorder.results.size(), failures) << "a refused save never began";
    doc.Close();
    GSignal<GADocDidSaveMessage>::Instance(GADocSignal::kDidSave)->RemoveReceiver(&recorder);
}

}  // namespace

// Edits made through the document (a changed Info string, new content
// data, a new indirect object) reach qpdf through a full save and through an
// incremental one; the update rewrites only what changed.
TEST_F(GADocNativeSaveTest, EditsReachTheSavedFileFullAndIncremental) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string source = Fixture("plain.pdf");
    const std::string content = "BT /F1 12 Tf (edited) Tj ET";
    for (const bool incremental : {false, true}) {
        SCOPED_TRACE(incremental ? "incremental" : "full");
        const std::string target = folder.Native(incremental ? "update.pdf" : "full.pdf");
        // Each round edits its own copy, because the saves write into the file that is opened and
        // the source is needed unchanged for the comparison.
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
        const size_t before = filetest::ReadFile(target).size();
        {
            GADoc doc(filetest::P(target), GBuffer(), true);
            GADict info(doc.GetInfo());
            // A direct string becomes part of the Info dictionary, so it is the dictionary that
            // counts as changed. The indirect dictionary below gets an object number of its own
            // and the catalog only refers to it.
            info.Put("Title", GAString(doc, GBuffer("Edited"), kGADirect));
            GADict extra(doc, kGAIndirect);
            extra.Put("Answer", GANumber(doc, kGADirect, 42));
            doc.GetRoot().Put("Extra", extra);
            GADict page(GAArray(GADict(doc.GetRoot().Get("Pages")).Get("Kids")).Get(0));
            // The empty filter list means the bytes are handed over as plain, unfiltered content.
            GAStream(page.Get("Contents")).SetData(GBuffer(content.c_str()), GArray<GAFilter>(), false);
            doc.Save(incremental ? GADocSaveParams(GADocSaveParams::kIncremental) : GADocSaveParams(0));
            doc.Close();
        }
        const std::string bytes = filetest::ReadFile(target);
        if (incremental) {
            // The copy started out equal to the source, so comparing with the source shows that
            // the earlier revision was left alone.
            EXPECT_EQ(bytes.substr(0, before), filetest::ReadFile(source));
            // The page tree and the other pages are not written again.
            EXPECT_EQ(bytes.find("/Type /Pages", before), std::string::npos);
            EXPECT_EQ(bytes.find("/Type/Pages", before), std::string::npos);
        }
        ExpectValid(target, "");
        std::string out;
        ASSERT_TRUE(tooltest::RunTool("qpdf --json --json-key=qpdf '" + target + "'", out)) << out;
        // In this JSON form qpdf marks text strings with a leading "u:".
        EXPECT_NE(out.find("\"/Title\": \"u:Edited\""), std::string::npos) << out;
        EXPECT_NE(out.find("\"/Answer\": 42"), std::string::npos) << out;
        std::string pages;
        ASSERT_TRUE(tooltest::RunTool("qpdf --show-pages '" + target + "'", pages)) << pages;
        // The first match belongs to the first page, which is the one whose content was edited.
        const size_t at = pages.find("content:");
        ASSERT_NE(at, std::string::npos) << pages;
        // "content:" and, on the next line, "N 0 R".
        const size_t digits = pages.find_first_of("0123456789", at);
        ASSERT_NE(digits, std::string::npos) << pages;
        std::string data;
        // stoi stops after the object number, so "4 0 R" gives 4. The number has to be looked up
        // because a save may renumber the objects.
        const std::string number = std::to_string(std::stoi(pages.substr(digits)));
        // qpdf undoes the filters before printing, so the comparison holds whether or not the save
        // compressed the stream.
        ASSERT_TRUE(tooltest::RunTool(
            "qpdf --show-object=" + number + " --filtered-stream-data '" + target + "'", data))
            << data;
        EXPECT_EQ(data, content);
    }
}

// Full saves to new paths one after the other: each copy holds every edit
// made before it, the second one too.
TEST_F(GADocNativeSaveTest, FullSavesToNewPathsEachHoldEveryEditBeforeThem) {
    if (!HaveTools()) GTEST_SKIP();
    const std::string source = Fixture("plain.pdf");
    const std::string first = folder.Native("first.pdf");
    const std::string second = folder.Native("second.pdf");
    {
        GADoc doc(filetest::P(source), GBuffer(), true);
        GADict(doc.GetInfo()).Put("Title", GAString(doc, GBuffer("One"), kGADirect));
        // After this save the document stands on first.pdf. The title must then reach the second
        // copy too, either from that file or from the edits still in memory.
        doc.Save(GADocSaveParams(0, filetest::P(first), 0, 0));
        GADict(doc.GetInfo()).Put("Subject", GAString(doc, GBuffer("Two"), kGADirect));
        GADict extra(doc, kGAIndirect);
        extra.Put("Answer", GANumber(doc, kGADirect, 42));
        doc.GetRoot().Put("Extra", extra);
        // The second save goes to yet another path and must leave the first copy as it is. The
        // missing Subject there is tested below.
        doc.Save(GADocSaveParams(0, filetest::P(second), 0, 0));
        doc.Close();
    }
    ExpectValid(first, "");
    ExpectValid(second, "");
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("qpdf --json --json-key=qpdf '" + first + "'", out)) << out;
    EXPECT_NE(out.find("\"/Title\": \"u:One\""), std::string::npos) << out;
    EXPECT_EQ(out.find("\"/Subject\""), std::string::npos) << out;
    ASSERT_TRUE(tooltest::RunTool("qpdf --json --json-key=qpdf '" + second + "'", out)) << out;
    EXPECT_NE(out.find("\"/Title\": \"u:One\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"/Subject\": \"u:Two\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"/Answer\": 42"), std::string::npos) << out;
}

// An unchanged stream is copied from the file as it lies there: with bytes
// before the header, an indirect Length, "endstream" inside the data and data
// larger than the pieces it is copied in; a changed one is written anew.
TEST_F(GADocNativeSaveTest, UnchangedStreamsAreCopiedAsStoredAndChangedOnesWrittenAnew) {
    if (!HaveTools()) GTEST_SKIP();
    // 1000 by 600 pixels of one byte each, as the image dictionary states. The bytes follow no
    // simple pattern, so a piece that was lost, doubled or moved in copying would show.
    std::string image(600000, '\0');
    // Takes bits 24 to 31 of the product as the byte: index 0 gives 0x00 and index 1 gives 0x9E.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 2654435761u) >> 24);
    // Both keywords stand behind a percent sign, so they are comments within valid page content. A
    // reader that looks for endstream instead of trusting Length would cut the data short.
    const std::string inner = "% endstream\n0 0 m % endobj 1 0 R\n";
    const std::vector<std::string> expected = {"0 0 m 5 5 l S", inner, "BT (edited) Tj ET"};
    auto stream = [](const std::string& dict, const std::string& data, const std::string& length) {
        return "<< " + dict + " /Length " + length + " >>\nstream\n" + data + "\nendstream";
    };
    // Numbered from 1 in this order. The first content stream is object 4 and takes its Length
    // from object 5, whose body is the number 13. Objects 6 and 7 are the other content streams
    // and 8 is the image.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents [4 0 R 6 0 R 7 0 R] "
        "/Resources << /XObject << /Im 8 0 R >> >> >>",
        stream("", expected[0], "5 0 R"),
        std::to_string(expected[0].size()),
        stream("", inner, std::to_string(inner.size())),
        stream("", "BT (old) Tj ET", "14"),
        stream("/Type /XObject /Subtype /Image /Width 1000 /Height 600 /ColorSpace /DeviceGray "
               "/BitsPerComponent 8",
               image, std::to_string(image.size())),
    };
    // Built from pointer and length because the image holds zero bytes.
    auto text = [](const GBuffer& data) {
        return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
    };
    for (const std::string prefix : {"", "garbage before the header\n"}) {
        SCOPED_TRACE(prefix.empty() ? "header first" : "bytes before the header");
        const std::string source = folder.Native("copied-source.pdf");
        const std::string target = folder.Native("copied.pdf");
        // The prefix is put in front after the file has been built, so offsets in its table count
        // from the header. In the second round each of them is 26 bytes short of the real place.
        filetest::WriteFile(source, prefix + ClassicPdf(objects));
        {
            GADoc doc(filetest::P(source), GBuffer(), true);
            GADict page(GAArray(GADict(doc.GetRoot().Get("Pages")).Get("Kids")).Get(0));
            // The third content stream, object 7, is the only one changed. The other two and the
            // image must be copied from the source as they are.
            GAStream(GAArray(page.Get("Contents")).Get(2))
                .SetData(GBuffer(expected[2].c_str()), GArray<GAFilter>(), false);
            doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
            doc.Close();
        }
        ExpectValid(target, "");
        // Read back through the library itself, after qpdf and mutool have accepted the file
        // above.
        GADoc saved{filetest::P(target)};
        GADict page(GAArray(GADict(saved.GetRoot().Get("Pages")).Get("Kids")).Get(0));
        GAArray contents(page.Get("Contents"));
        ASSERT_EQ(contents.GetCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            GBuffer data;
            GAStream(contents.Get(i)).GetData(data);
            EXPECT_EQ(text(data), expected[static_cast<size_t>(i)]) << i;
        }
        GBuffer data;
        GAStream(GADict(GADict(page.Get("Resources")).Get("XObject")).Get("Im")).GetData(data);
        // A plain truth test, so that a failure doesn't print 600000 bytes of image data.
        EXPECT_TRUE(text(data) == image);
        saved.Close();
    }
}

namespace {

// Where the key name stands in text as a whole name (not the start of a
// longer one); npos when it is not there.
size_t FindName(const std::string& text, const std::string& name, size_t from = 0) {
    // Goes on one character after a rejected match. Looking for "/Stamp" in "/StampChanges
    // /Stamp", the first match is followed by C and rejected, and the second ends the text and
    // counts.
    for (size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if (end >= text.size() || !std::isalnum(static_cast<unsigned char>(text[end]))) return at;
    }
    return std::string::npos;
}

}  // namespace

// A dictionary read from a file keeps the file's key order when written; a
// key removed and put again is written last, in an update and in a full
// save.
TEST_F(GADocNativeSaveTest, DictionariesAreWrittenInTheOrderTheirKeysCameIn) {
    // The keys are in neither sorted nor reverse order: sorted they would be Other, Stamp,
    // StampChanges. A writer that sorts its keys therefore can't pass by chance.
    const std::string source = Write(
        "order.pdf",
        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R /WF 3 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                    "<< /StampChanges 4 0 R /Other true /Stamp [1 2 3] >>",
                    "[<< /Type /Version /OldMinor 4 >>]"}));
    const std::string copy = folder.Native("copy.pdf");
    {
        GADoc doc(filetest::P(source));
        doc.Save(GADocSaveParams(0, filetest::P(copy), 0, 0));
        doc.Close();
    }
    std::string bytes = filetest::ReadFile(copy);
    // npos is the largest possible position, so a missing name on the right of a less-than check
    // would pass it. The name is therefore required first.
    ASSERT_NE(FindName(bytes, "/Stamp"), std::string::npos);
    EXPECT_LT(FindName(bytes, "/StampChanges"), FindName(bytes, "/Other"));
    EXPECT_LT(FindName(bytes, "/Other"), FindName(bytes, "/Stamp"));
    // The length before the update, used below to look at the appended part by itself.
    const size_t before = bytes.size();
    {
        GADoc doc(filetest::P(copy));
        GADict wf = doc.GetRoot().GetDict("WF");
        // The value is taken out before the key is removed, so that the very same reference can be
        // put back. Only the position of the key changes.
        const GAObject changes = wf.Get("StampChanges");
        wf.Remove("StampChanges");
        wf.Put("StampChanges", changes);
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        doc.Close();
    }
    bytes = filetest::ReadFile(copy);
    const std::string update = bytes.substr(before);
    ASSERT_NE(FindName(update, "/StampChanges"), std::string::npos) << update;
    EXPECT_LT(FindName(update, "/Other"), FindName(update, "/Stamp"));
    // The key that came first in the file now comes last, while Other and Stamp keep their order.
    EXPECT_LT(FindName(update, "/Stamp"), FindName(update, "/StampChanges"));
    const std::string whole = folder.Native("whole.pdf");
    {
        GADoc doc(filetest::P(copy));
        // A full save of a file with two revisions: the order must come from the newer dictionary,
        // not from the one that it replaced.
        doc.Save(GADocSaveParams(0, filetest::P(whole), 0, 0));
        doc.Close();
    }
    bytes = filetest::ReadFile(whole);
    EXPECT_LT(FindName(bytes, "/Stamp"), FindName(bytes, "/StampChanges"));
    // The order was tested on the bytes without any tool. Only this last confirmation needs qpdf,
    // so its absence ends the test early and doesn't skip it.
    if (!tooltest::RequireTool("qpdf")) return;
    for (const std::string& path : {copy, whole}) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out)) << out;
        // qpdf lists keys sorted: it confirms the entries, the bytes above
        // their order.
        const std::string json = tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "'");
        // StampChanges refers to another object and is listed as a quoted reference, while Stamp
        // is a direct array, hence the different endings of the two search texts.
        EXPECT_NE(json.find("\"/StampChanges\": \""), std::string::npos) << json;
        EXPECT_NE(json.find("\"/Stamp\": ["), std::string::npos) << json;
    }
}
