#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "support/ExceptionTestSupport.h"

namespace {

using testsupport::CodeOf;

GADict Parse(const std::string& text) {
    GBuffer bytes(text.c_str());
    GMemoryInStream stream(bytes);
    GAInlineObjectBuilder builder;
    return GADict(GAParseInlineObject(&stream, builder));
}

struct FilterCase {
    const char* dict;
    int32_t stream;
    int32_t string;
    int32_t code;  // 0 when read
};

TEST(GAStdSecurityHandlerTest, CryptFilters) {
    const FilterCase cases[] = {
        {"<< >>", kGACryptIdentity, kGACryptIdentity, 0},
        {"<< /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF >>", kGACryptAESV2, kGACryptAESV2,
         0},
        {"<< /CF << /StdCF << /CFM /V2 >> >> /StmF /StdCF >>", kGACryptV2, kGACryptIdentity, 0},
        {"<< /CF << /StdCF << /CFM /AESV3 >> >> /StmF /Identity /StrF /StdCF >>", kGACryptIdentity,
         kGACryptAESV3, 0},
        {"<< /CF << /StdCF << >> >> /StmF /StdCF /StrF /StdCF >>", kGACryptNone, kGACryptNone, 0},
        {"<< /CF << /StdCF << /CFM /None >> >> /StmF /StdCF >>", kGACryptNone, kGACryptIdentity, 0},
        {"<< /CF << /StdCF << /CFM /Other >> >> /StmF /StdCF >>", 0, 0, 1000124},
        {"<< /CF << /Mine << /CFM /V2 >> >> /StmF /StdCF >>", 0, 0, 1000124},
        {"<< /StrF /StdCF >>", 0, 0, 1000124},
        {"<< /CF << /StdCF << /CFM /V2 >> >> /StmF /Mine >>", 0, 0, 1000124},
        {"<< /CF (x) /StmF /StdCF >>", 0, 0, 1000000},
        // A filter under a name of its writer's choosing reads as StdCF does.
        {"<< /CF << /Mine << /CFM /AESV3 >> >> /StmF /Mine /StrF /Mine >>", kGACryptAESV3, kGACryptAESV3, 0},
        {"<< /CF << /A << /CFM /V2 >> /B << /CFM /AESV2 >> >> /StmF /A /StrF /B >>", kGACryptV2,
         kGACryptAESV2, 0},
        {"<< /CF << /Mine << >> >> /StmF /Mine >>", kGACryptNone, kGACryptIdentity, 0},
        {"<< /CF << /Mine << /CFM /Other >> >> /StmF /Mine >>", 0, 0, 1000124},
        {"<< /CF << /Mine 5 >> /StmF /Mine >>", 0, 0, 1000000},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.dict);
        int32_t stream = -1, string = -1;
        const int32_t code =
            CodeOf([&] { GAStdSecurityHandler::ReadCryptFilters(Parse(c.dict), stream, string); });
        EXPECT_EQ(code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(stream, c.stream);
            EXPECT_EQ(string, c.string);
        }
    }
}

TEST(GAStdSecurityHandlerTest, KeyLengths) {
    struct Case {
        const char* dict;
        int32_t v;
        int32_t length;  // or the error code
    };
    const Case cases[] = {
        {"<< >>", 1, 5},
        {"<< /Length 128 >>", 1, 5},
        {"<< >>", 2, 5},
        {"<< /Length 128 >>", 2, 16},
        {"<< /Length 40 >>", 3, 5},
        {"<< /Length 256 >>", 2, 1000124},
        {"<< /Length 32 >>", 2, 1000124},
        {"<< >>", 4, 16},
        // Bits, as most producers write it; bytes as the standard says.
        {"<< /CF << /StdCF << /Length 128 >> >> >>", 4, 16},
        {"<< /CF << /StdCF << /Length 16 >> >> >>", 4, 16},
        {"<< /CF << /StdCF << /Length 5 >> >> >>", 4, 5},
        {"<< /CF << /StdCF << /Length 0 >> >> >>", 4, 1000124},
        {"<< /CF << /StdCF << /Length 4 >> >> >>", 4, 1000124},
        {"<< /CF << /StdCF << /Length 1024 >> >> >>", 4, 1000124},
        // The filter the stream or string method names gives the length.
        {"<< /CF << /Mine << /Length 5 >> /StdCF << /Length 16 >> >> /StmF /Mine >>", 4, 5},
        {"<< /CF << /Mine << /Length 5 >> >> /StmF /Identity /StrF /Mine >>", 4, 5},
        {"<< /CF << /StdCF << /Length 5 >> >> /StmF /Identity >>", 4, 5},
        {"<< >>", 5, 32},
        {"<< >>", 0, 1000121},
        {"<< >>", 6, 1000121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dict) + " V " + std::to_string(c.v));
        int32_t length = 0;
        const int32_t code = CodeOf([&] { length = GAStdSecurityHandler::GetKeyLength(Parse(c.dict), c.v); });
        EXPECT_EQ(code ? code : length, c.length);
    }
}

// An Encrypt dictionary of revision 3 whose values are well formed but
// belong to no password.
const char* kR3 =
    "<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O <0ba3835f88f90388e74e54584125ce142be0de24c6b0d3774"
    "6e075b891756671> /U <763f954d16622015ee88b60b3eb8f7590122456a91bae5134273a6db134c87c4> >>";

int32_t OpenCode(const std::string& dict) {
    return CodeOf([&] {
        GAEncryptValues values;
        GAStdSecurityHandler::ReadEncryptDict(Parse(dict), values);
        GAStdSecurityHandler handler(values, GBuffer("id"), GBuffer("pw"));
    });
}

TEST(GAStdSecurityHandlerTest, WrappedKeysPastTheirLengthAreCut) {
    // O and U keep 48 bytes, OE and UE 32; shorter ones stay as they are.
    const std::string dict = "<< /Filter /Standard /V 5 /R 6 /O <" + std::string(100, 'a') + "> /U <" +
                             std::string(98, 'b') + "> /OE <" + std::string(66, 'c') + "> /UE <" +
                             std::string(62, 'd') + "> /Perms <" + std::string(40, 'e') + "> >>";
    GAEncryptValues values;
    GAStdSecurityHandler::ReadEncryptDict(Parse(dict), values);
    EXPECT_EQ(values.o.GetLength(), 48);
    EXPECT_EQ(values.u.GetLength(), 48);
    EXPECT_EQ(values.oe.GetLength(), 32);
    EXPECT_EQ(values.ue.GetLength(), 31);
    EXPECT_EQ(values.perms.GetLength(), 20);
}

TEST(GAStdSecurityHandlerTest, VersionsRevisionsAndValues) {
    auto with = [](const std::string& from, const std::string& to) {
        std::string d = kR3;
        d.replace(d.find(from), from.size(), to);
        return d;
    };
    EXPECT_EQ(OpenCode(kR3), 1000123);
    EXPECT_EQ(OpenCode(with("/Filter /Standard", "/Filter /Mine")), 1000119);
    EXPECT_EQ(OpenCode(with("/Filter /Standard", "/Filter (Standard)")), 1000000);
    EXPECT_EQ(OpenCode(with("/Filter /Standard", "")), 1000000);
    EXPECT_EQ(OpenCode(with("/V 2", "/V 3")), 1000121);
    EXPECT_EQ(OpenCode(with("/V 2", "")), 1000121);
    EXPECT_EQ(OpenCode(with("/R 3", "/R 5")), 1000122);
    EXPECT_EQ(OpenCode(with("/R 3", "/R 7")), 1000122);
    EXPECT_EQ(OpenCode(with("/P -4", "/P (x)")), 1000000);
    // O and U must be 32 bytes.
    EXPECT_EQ(OpenCode(with("<0ba3835f", "<")), 1000124);
    EXPECT_EQ(OpenCode(with("/V 2 /R 3", "/V 5 /R 6 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF")),
              1000123);
}

TEST(GAStdSecurityHandlerTest, ExemptStrings) {
    struct Case {
        std::vector<const char*> path;
        bool hex;
        bool exempt;
    };
    const Case cases[] = {
        {{}, true, false},
        {{"Contents"}, true, true},
        {{"Annot", "Contents"}, true, true},
        {{"Contents"}, false, false},
        {{"UR3", "Contents"}, false, true},
        {{"Perms", "UR3", "Contents"}, false, true},
        {{"Other", "UR3", "Contents"}, false, false},
        {{"UR3", "Other"}, false, false},
        {{"Contents", "Other"}, true, false},
    };
    for (const Case& c : cases) {
        GArray<GName> path;
        for (const char* key : c.path) path.Append(GName(key));
        EXPECT_EQ(GAIsExemptString(path, c.hex), c.exempt) << c.path.size() << " " << c.hex;
    }
}

TEST(GAStdSecurityHandlerTest, IdentityCryptFilter) {
    const std::pair<const char*, bool> cases[] = {
        {"<< >>", false},
        {"<< /Filter /Crypt >>", true},
        {"<< /Filter /Crypt /DecodeParms << /Name /Identity >> >>", true},
        {"<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>", false},
        {"<< /Filter /Crypt /DecodeParms << /Name (Identity) >> >>", false},
        {"<< /Filter /Crypt /DecodeParms 5 >>", false},
        {"<< /Filter [/Crypt /FlateDecode] >>", true},
        {"<< /Filter [/FlateDecode /Crypt] /DecodeParms << /Name /StdCF >> >>", true},
        {"<< /Filter [/FlateDecode /Crypt] /DecodeParms [null << /Name /Identity >>] >>", true},
        {"<< /Filter [/FlateDecode /Crypt] /DecodeParms [null << /Name /StdCF >>] >>", false},
        {"<< /Filter /FlateDecode >>", false},
    };
    for (const auto& [dict, identity] : cases)
        EXPECT_EQ(GAHasIdentityCryptFilter(Parse(dict)), identity) << dict;
}

TEST(GAStdSecurityHandlerTest, PreparedPasswords) {
    GBuffer out;
    EXPECT_TRUE(GAPreparePassword(GBuffer("plain"), out, true));
    EXPECT_EQ(out, GBuffer("plain"));
    // A soft hyphen is mapped to nothing; NBSP to a space.
    EXPECT_TRUE(GAPreparePassword(GBuffer("a\xC2\xAD"
                                          "b\xC2\xA0"
                                          "c"),
                                  out, true));
    EXPECT_EQ(out, GBuffer("ab c"));
    // Not UTF-8; a control character is prohibited.
    EXPECT_FALSE(GAPreparePassword(GBuffer("\xFF\xFE"), out, true));
    EXPECT_FALSE(GAPreparePassword(GBuffer("a\x07"), out, true));
}

// New encryption and new passwords: the handler the values open again with
// each password, and the rules of the permission levels.
GAStdSecurityHandler NewHandler(const char* user, const char* owner, const GASecuritySettings* settings) {
    return GAStdSecurityHandler(GBuffer(user), GBuffer(owner), GBuffer("Standard"),
                                GBuffer("0123456789abcdef"), settings);
}

bool Opens(const GAStdSecurityHandler& made, const char* password, bool owner) {
    try {
        GAStdSecurityHandler opened(made.GetValues(), made.GetFileId(), GBuffer(password));
        return owner ? opened.HasOwnerAccess() : opened.HasUserAccess();
    } catch (const GAException&) {
        return false;
    }
}

TEST(GAStdSecurityHandlerNew, EveryMethodOpensAgainWithItsPasswords) {
    for (int32_t method = 0; method <= 4; ++method) {
        SCOPED_TRACE(method);
        const GASecuritySettings settings(method, 0, 0, 0, 0);
        GAStdSecurityHandler made = NewHandler("user", "owner", &settings);
        static const int32_t kRevisions[] = {6, 2, 3, 4, 6};
        EXPECT_EQ(made.GetRevision(), kRevisions[method]);
        EXPECT_TRUE(Opens(made, "user", false));
        EXPECT_FALSE(Opens(made, "user", true));
        EXPECT_TRUE(Opens(made, "owner", true));
        EXPECT_FALSE(Opens(made, "other", false));
        // A string enciphered by the new handler reads back through the reopened one.
        GAStdSecurityHandler opened(made.GetValues(), made.GetFileId(), GBuffer("owner"));
        GBuffer text("some text");
        made.EncryptString(text, 7, 0);
        EXPECT_FALSE(text == GBuffer("some text"));
        opened.DecryptString(text, 7, 0);
        EXPECT_EQ(text, GBuffer("some text"));
    }
}

TEST(GAStdSecurityHandlerNew, PasswordRulesAndPermissionBits) {
    // Without an owner password the permissions are fixed.
    const GASecuritySettings aes128(3, 1, 1, 1, 0);
    EXPECT_EQ(NewHandler("user", "", &aes128).GetPermissions(), 2876);
    // Changes level 4 only counts for the 40-bit method; levels 2 and 3 not there.
    const GASecuritySettings rc40(1, 4, 0, 0, 0), rc40two(1, 2, 0, 0, 0), rc128(2, 4, 0, 0, 0);
    EXPECT_EQ(NewHandler("u", "o", &rc40).GetPermissions(), 8);
    EXPECT_EQ(NewHandler("u", "o", &rc40two).GetPermissions(), 0);
    EXPECT_EQ(NewHandler("u", "o", &rc128).GetPermissions(), 0);
    // An AES-256 handler given the owner's password as the user's loses its
    // owner password, and P becomes all but bits 1, 2 and 11.
    GAStdSecurityHandler same = NewHandler("u", "o", nullptr);
    const GBuffer o("o");
    same.SetPasswords(&o, nullptr, nullptr);
    GBuffer owner;
    EXPECT_TRUE(same.GetOwnerPassword(owner));
    EXPECT_EQ(owner.GetLength(), 0);
    EXPECT_EQ(same.GetPermissions(), -1028);
    EXPECT_TRUE(Opens(same, "o", true));
    // All-zero settings change nothing; the metadata field alone changes
    // whether metadata is encrypted, with method 2 also V and R.
    GAStdSecurityHandler rc4 = NewHandler("u", "o", &rc128);
    const GAEncryptValues before = rc4.GetValues();
    rc4.ApplySettings(GASecuritySettings());
    EXPECT_TRUE(rc4.IsSame(before, rc4.GetFileId()));
    rc4.ApplySettings(GASecuritySettings(0, 0, 0, 0, 2));
    EXPECT_FALSE(rc4.GetEncryptMetadata());
    EXPECT_EQ(rc4.GetVersion(), 2);
    rc4.ApplySettings(GASecuritySettings(2, 0, 0, 0, 2));
    EXPECT_EQ(rc4.GetVersion(), 4);
    EXPECT_EQ(rc4.GetRevision(), 4);
    EXPECT_EQ(rc4.GetStreamMethod(), kGACryptV2);
}

constexpr int32_t Bit(int n) { return 1 << (n - 1); }

// The handler maps the levels through the settings' own mapping, keyed on the
// revision it writes: new permissions for a file kept at its encryption
// (level 0) follow that file's revision, not the level asked for.
TEST(GAStdSecurityHandlerNew, PermissionLevelsFollowTheRevisionWritten) {
    struct Case {
        int32_t method;                      // the handler's first encryption level
        int32_t level;                       // the level of the second settings (0 keeps it)
        int32_t changes, printing, copying;  // of the second settings
        int32_t p;                           // P afterwards
    } cases[] = {
        {1, 0, 4, 0, 0, Bit(4)},  // 40-bit kept: "modifying" is bit 4
        {1, 0, 2, 0, 0, 0},       // assembling has no bit at revision 2
        {1, 0, 0, 0, 3, 0},       // nor accessibility extraction
        {1, 0, 0, 3, 0, Bit(3)},  // nor high-quality printing
        {2, 0, 4, 0, 0, 0},
        {2, 0, 2, 0, 0, Bit(11)},
        {2, 0, 0, 0, 3, Bit(10)},
        {2, 0, 0, 3, 0, Bit(3) | Bit(12)},
        {2, 1, 4, 0, 0, Bit(4)},  // down to 40-bit
        {1, 3, 5, 2, 2, Bit(6) | Bit(9) | Bit(3) | Bit(5) | Bit(10)},
        {4, 0, 6, 3, 1, Bit(4) | Bit(6) | Bit(9) | Bit(3) | Bit(12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.level << " " << c.changes << " " << c.printing
                                        << " " << c.copying);
        const GASecuritySettings first(c.method, 0, 0, 0, 0);
        GAStdSecurityHandler handler = NewHandler("u", "o", &first);
        const uint32_t before = static_cast<uint32_t>(handler.GetPermissions());
        const GASecuritySettings second(c.level, c.changes, c.printing, c.copying, 0);
        handler.ApplySettings(second);
        EXPECT_EQ(handler.GetPermissions(), c.p);
        EXPECT_EQ(static_cast<uint32_t>(handler.GetPermissions()),
                  second.ApplyPermissions(before, handler.GetRevision()));
        if (handler.GetRevision() == 6) {
            EXPECT_TRUE(Opens(handler, "o", true));
        }
    }
}

TEST(GAStdSecurityHandlerNew, ChangingPasswordsNeedsTheRightAccess) {
    GAStdSecurityHandler made = NewHandler("user", "owner", nullptr);
    const GBuffer newUser("u2");
    // The user password alone: no change.
    GAStdSecurityHandler user(made.GetValues(), made.GetFileId(), GBuffer("user"));
    EXPECT_EQ(CodeOf([&] { user.SetPasswords(&newUser, nullptr, nullptr); }),
              GAExceptionCode::kNoPasswordRights);
    // Opened by the owner password alone, revision 6 does not know the user
    // password: keeping it is refused, a new one is fine.
    GAStdSecurityHandler owner(made.GetValues(), made.GetFileId(), GBuffer("owner"));
    ASSERT_FALSE(owner.HasUserAccess());
    const GBuffer newOwner("o2");
    GAStdSecurityHandler keeping(owner);
    EXPECT_EQ(CodeOf([&] { keeping.SetPasswords(nullptr, &newOwner, nullptr); }),
              GAExceptionCode::kOwnerWithoutUser);
    GAStdSecurityHandler changing(owner);
    changing.SetPasswords(&newUser, &newOwner, nullptr);
    EXPECT_TRUE(Opens(changing, "u2", false));
    EXPECT_TRUE(Opens(changing, "o2", true));
    // Down from AES-256 to 128-bit RC4 with metadata: V 2, R 3, and no
    // crypt method says AES any more.
    const GASecuritySettings down(2, 0, 0, 0, 1);
    GAStdSecurityHandler older(changing);
    older.SetPasswords(nullptr, nullptr, &down);
    EXPECT_EQ(older.GetVersion(), 2);
    EXPECT_EQ(older.GetRevision(), 3);
    EXPECT_FALSE(older.UsesAES256(nullptr));
    EXPECT_TRUE(Opens(older, "u2", false));
    EXPECT_TRUE(Opens(older, "o2", true));
    // A password SASLprep refuses.
    const GBuffer bad("a\x07");
    GAStdSecurityHandler refused(changing);
    EXPECT_EQ(CodeOf([&] { refused.SetPasswords(&bad, nullptr, nullptr); }),
              GAExceptionCode::kPasswordSASLPrep);
}

}  // namespace
