#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileType.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GLocalizedString.h"

namespace {

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

std::string CodeOf(const GBuffer& code) { return std::string(code.GetData(), code.GetLength()); }

GBuffer Code(const char* four) { return GBuffer(four, 4); }

int KindOf(const GFileType* record) { return record ? record->GetKindID() : -1; }

// Every test starts from the built-in registry and leaves one behind.
class GFileTypeRegistryTest : public testing::Test {
protected:
    void SetUp() override { GFileTypeRegistry::Init(); }
    void TearDown() override {
        GFileTypeRegistry::SetDelegate(nullptr);
        GFileTypeRegistry::Init();
    }
};

TEST_F(GFileTypeRegistryTest, BuiltInKinds) {
    EXPECT_EQ(GFileTypeRegistry::GetCount(), 44);
    // Kind ids 1 to 45, 11 left out, each once.
    std::set<int> kinds;
    for (int i = 0; i < GFileTypeRegistry::GetCount(); ++i)
        kinds.insert(GFileTypeRegistry::GetAt(i)->GetKindID());
    EXPECT_EQ(kinds.size(), 44u);
    EXPECT_EQ(kinds.count(11), 0u);
    EXPECT_EQ(*kinds.begin(), 1);
    EXPECT_EQ(*kinds.rbegin(), 45);

    EXPECT_EQ(GFileTypeRegistry::FindByID(11), nullptr);
    EXPECT_EQ(GFileTypeRegistry::FindByID(0), nullptr);
    EXPECT_EQ(UTF8Of(GFileTypeRegistry::FindByID(10)->GetExtension()), "exe");
    EXPECT_EQ(GFileTypeRegistry::GetDefault(), GFileTypeRegistry::GetAt(0));
    EXPECT_EQ(UTF8Of(GFileTypeRegistry::GetDefault()->GetExtension()), "pdf");

    const GFileType* pdf = GFileTypeRegistry::FindByID(1);
    EXPECT_EQ(CodeOf(pdf->GetCreatorCode()), "CARO");
    EXPECT_EQ(CodeOf(pdf->GetTypeCode()), "PDF ");
    EXPECT_EQ(pdf->GetCreator(), 0x4341524Fu);
    EXPECT_EQ(pdf->GetType(), 0x50444620u);
    EXPECT_EQ(UTF8Of(pdf->GetName()), "PDF Files");
    EXPECT_EQ(pdf->GetLocalizedName().GetStringID(), 7000);
    // Rows 39 and 41 share their name.
    EXPECT_EQ(GFileTypeRegistry::FindByID(40)->GetNameID(), GFileTypeRegistry::FindByID(43)->GetNameID());
    EXPECT_EQ(UTF8Of(GFileTypeRegistry::FindByID(5)->GetName()), "Action Lists");
    EXPECT_EQ(KindOf(GFileTypeRegistry::FindByName(GString("Text Document"))), 14);
    EXPECT_EQ(GFileTypeRegistry::FindByName(GString("text document")), nullptr);
    EXPECT_EQ(KindOf(GFileTypeRegistry::FindByCreator(Code("8BIM"))), 37);
    EXPECT_EQ(KindOf(GFileTypeRegistry::FindByType(Code("prof"))), 6);
    EXPECT_EQ(GFileTypeRegistry::FindByType(Code("none")), nullptr);
}

TEST_F(GFileTypeRegistryTest, FindByExtension) {
    const struct {
        const char* extension;
        int kind;
    } cases[] = {{"pdf", 1},         {"PDF", 1}, {"XML", 26},   {"xml", 26},
                 {"JobOptions", 12}, {"icm", 7}, {"wyjbin", 43}};
    for (const auto& c : cases)
        EXPECT_EQ(KindOf(GFileTypeRegistry::FindByExtension(GString(c.extension))), c.kind) << c.extension;

    // An unknown extension adds one record, found again in any case.
    GFileType* added = GFileTypeRegistry::FindByExtension(GString("Zqx"));
    EXPECT_EQ(GFileTypeRegistry::GetCount(), 45);
    EXPECT_EQ(added->GetKindID(), 0);
    EXPECT_EQ(added->GetNameID(), -1);
    EXPECT_TRUE(added->GetName().IsEmpty());
    EXPECT_EQ(UTF8Of(added->GetExtension()), "Zqx");
    EXPECT_EQ(CodeOf(added->GetCreatorCode()), "????");
    EXPECT_EQ(CodeOf(added->GetTypeCode()), "????");
    EXPECT_EQ(GFileTypeRegistry::FindByExtension(GString("zQX")), added);
    EXPECT_EQ(GFileTypeRegistry::GetCount(), 45);
    // Records added on the fly are still no kind.
    EXPECT_EQ(GFileTypeRegistry::FindByID(0), added);
}

TEST_F(GFileTypeRegistryTest, FindByCreatorAndType) {
    const struct {
        const char* creator;
        const char* type;
        const char* extension;
        int kind;
    } cases[] = {
        {"CARO", "PDF ", "", 1},      {"????", "TEXT", "txt", 14}, {"XPR3", "XML ", "xml", 27},
        {"????", "????", "", 1},      {"sync", "prof", "icm", 7},  {"sync", "????", "", 4},
        {"LMAN", "TEXT", "prst", 19}, {"????", "APPL", "", 10},    {"8BIM", "8BCO", "", 38},
    };
    // "????" stands for any code on either side: sync/???? meets row 4
    // (????/TEXT) before the ICC rows.
    for (const auto& c : cases) {
        GFileType* found =
            GFileTypeRegistry::FindByCreatorAndType(Code(c.creator), Code(c.type), GString(c.extension));
        EXPECT_EQ(KindOf(found), c.kind) << c.creator << "/" << c.type << "/" << c.extension;
    }
    EXPECT_EQ(GFileTypeRegistry::GetCount(), 44);
    EXPECT_EQ(KindOf(GFileTypeRegistry::FindByCreatorAndType(0x4341524Fu, 0x50444620u, GString())), 1);

    // Unknown codes make a record of their own, which its extension finds.
    GFileType* added = GFileTypeRegistry::FindByCreatorAndType(Code("abcd"), Code("efgh"), GString("qq"));
    EXPECT_EQ(added->GetKindID(), 0);
    EXPECT_EQ(CodeOf(added->GetCreatorCode()), "abcd");
    EXPECT_EQ(CodeOf(added->GetTypeCode()), "efgh");
    EXPECT_EQ(GFileTypeRegistry::FindByCreatorAndType(Code("abcd"), Code("efgh"), GString("qq")), added);
    EXPECT_EQ(GFileTypeRegistry::FindByExtension(GString("QQ")), added);
    // An extension narrows the exact pass: the same codes with another one
    // add another record.
    EXPECT_NE(GFileTypeRegistry::FindByCreatorAndType(Code("abcd"), Code("efgh"), GString("rr")), added);
    EXPECT_EQ(GFileTypeRegistry::GetCount(), 46);

    EXPECT_EQ(GExceptionCode::kInvalidParameter, [] {
        try {
            GFileTypeRegistry::FindByCreatorAndType(GBuffer("abc"), Code("efgh"), GString());
        } catch (const GException& e) {
            return e.GetCode();
        }
        return 0;
    }());
}

class NamingDelegate : public GFileTypeDelegate {
public:
    explicit NamingDelegate(int* deleted) : deleted(deleted) {}
    ~NamingDelegate() override { ++*deleted; }
    void NameForExtension(const GString& extension, GString& name) override {
        name = GString("ext ") + extension;
    }
    void NameForCodes(uint32_t creator, uint32_t type, GString& name) override {
        name = GString(static_cast<unsigned>(creator ^ type));
    }

private:
    int* deleted;
};

TEST_F(GFileTypeRegistryTest, DelegateNamesNewRecords) {
    int deleted = 0;
    GFileTypeRegistry::SetDelegate(new NamingDelegate(&deleted));
    EXPECT_EQ(UTF8Of(GFileTypeRegistry::FindByExtension(GString("abc"))->GetName()), "ext abc");
    const GFileType* byCodes = GFileTypeRegistry::FindByCreatorAndType(0x01020304u, 0x01020300u, GString());
    EXPECT_EQ(UTF8Of(byCodes->GetName()), "4");
    // Known kinds do not ask it.
    EXPECT_EQ(UTF8Of(GFileTypeRegistry::FindByExtension(GString("pdf"))->GetName()), "PDF Files");
    GFileTypeRegistry::SetDelegate(new NamingDelegate(&deleted));
    EXPECT_EQ(deleted, 1);
    GFileTypeRegistry::SetDelegate(nullptr);
    EXPECT_EQ(deleted, 2);
}

TEST_F(GFileTypeRegistryTest, DefaultAndShutDown) {
    GFileType* text = GFileTypeRegistry::FindByID(14);
    GFileTypeRegistry::SetDefault(text);
    EXPECT_EQ(GFileTypeRegistry::GetDefault(), text);
    GFileTypeRegistry::Term();
    EXPECT_EQ(GFileTypeRegistry::GetCount(), 0);
    EXPECT_EQ(GFileTypeRegistry::GetDefault(), nullptr);
    EXPECT_EQ(GFileTypeRegistry::FindByID(1), nullptr);
    // A new start has no duplicates and no stale default.
    GFileTypeRegistry::Init();
    GFileTypeRegistry::Init();
    EXPECT_EQ(GFileTypeRegistry::GetCount(), 44);
    EXPECT_EQ(KindOf(GFileTypeRegistry::GetDefault()), 1);
}

TEST_F(GFileTypeRegistryTest, RecordEquality) {
    GFileType a(-1, GString("n"), GString("PDF"), Code("CARO"), Code("PDF "), 1);
    GFileType b(-1, GString("n"), GString("pdf"), Code("CARO"), Code("PDF "), 1);
    GFileType c(-1, GString("n"), GString("pdf"), Code("CARO"), Code("PDFX"), 1);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    EXPECT_EQ(CodeOf(GFileType::CodeFromValue(0x3F3F3F3Fu)), "????");
}

TEST_F(GFileTypeRegistryTest, SniffedKindNames) {
    const struct {
        int kind;
        int id;
        const char* name;
    } cases[] = {
        {0, 7201, "Not Implemented"},
        {1, 7202, "Empty"},
        {2, 7203, "Portable Document Format (PDF)"},
        {9, 7210, "CMap"},
        {18, 7219, "TrueType Mac"},
        {19, 7221, "ICC Profile"},
        {20, 7222, "FontMetrics"},
        {21, 7223, "XML"},
        {22, 7100, ""},
        {-1, 7100, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GFileTypeRegistry::GetSniffedKindNameID(c.kind), c.id) << c.kind;
        EXPECT_EQ(UTF8Of(GFileTypeRegistry::GetSniffedKindName(c.kind)), c.name) << c.kind;
    }
}

}  // namespace
