#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwSessionRecord.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"
#include "support/PdfDocTestSupport.h"

namespace {

using workflowtest::HeardErrors;
using workflowtest::Utf8;

GpwOperatorRecord Operator() {
    GpwOperatorRecord o;
    o.userName = GString("Jane Doe");
    o.department = GString("Prepress");
    o.street = GString("1 Mill Lane");
    o.city = GString("Leeds");
    o.state = GString("West Yorkshire");
    o.country = GString("UK");
    o.phone = GString("+44 113");
    o.fax = GString("+44 114");
    o.email = GString("jane@example.org");
    o.message = GString("Checked");
    o.postalCode = GString("LS1");
    return o;
}

class GpwSessionRecordTest : public PdfDocTest {
protected:
    GpwSessionRecordTest() : PdfDocTest("vandrel-sessionrecord") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        document = std::make_unique<GODocument>();
    }
    void TearDown() override {
        document.reset();
        PdfDocTest::TearDown();
    }
    const GADoc& Doc() const { return document->GetGADoc(); }
    std::string Entry(const GADict& dict, const char* key) const {
        const GAObject value = dict.Get(GName(key));
        if (!value.IsValid() || value.GetType() != kGAStringType) return "<absent>";
        const GBuffer bytes = GAString(value).GetBytes();
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }

    std::unique_ptr<GODocument> document;
};

// An injected identity and operator reach all fifteen keys byte for byte.
TEST_F(GpwSessionRecordTest, InjectedIdentityIsWrittenExactlyInEveryKey) {
    const GpwHostIdentity::Source source = {workflowtest::Login, workflowtest::Host, workflowtest::Macs};
    GpwHostIdentity::Release();
    GpwHostIdentity::SetSource(&source);
    workflowtest::RegisterProductTexts();
    GpwCoreLayer::Start();
    GpwCoreLayer::GetInstance()->SetOperatorRecord(Operator());
    const GpwSessionRecord record = GpwSessionRecord::FromCoreLayer();
    GpwCoreLayer::Stop();
    GpwHostIdentity::SetSource(nullptr);
    GpwHostIdentity::Release();

    const GADict dict(record.WriteDict(Doc(), true));
    const std::pair<const char*, const char*> expected[] = {
        {"SystemLogonName", "jdoe"},
        {"SystemNetworkName", "prepress-7"},
        {"SystemMacAddress", "0a:1b:2c:3d:4e:5f"},
        {"OperatorUserName", "Jane Doe"},
        {"OperatorDepartment", "Prepress"},
        {"OperatorMessage", "Checked"},
        {"OperatorStreet", "1 Mill Lane"},
        {"OperatorCity", "Leeds"},
        {"OperatorState", "West Yorkshire"},
        {"OperatorCountry", "UK"},
        {"OperatorPhone", "+44 113"},
        {"OperatorFax", "+44 114"},
        {"OperatorEmail", "jane@example.org"},
        {"OperatorPostalCode", "LS1"},
        {"OperatorContact", "+44 113;jane@example.org"},
    };
    for (const auto& [key, text] : expected) EXPECT_EQ(Entry(dict, key), text) << key;
    EXPECT_EQ(dict.GetCount(), 15);

    GpwSessionRecord back;
    back.ReadDict(dict);
    EXPECT_TRUE(back.operatorBlock == record.operatorBlock);
    EXPECT_EQ(Utf8(back.systemBlock.logonName), "jdoe");
    EXPECT_EQ(Utf8(back.systemBlock.networkName), "prepress-7");
    EXPECT_EQ(Utf8(back.systemBlock.hardwareAddress), "0a:1b:2c:3d:4e:5f");
}

// Contact texts, write-all, the OperatorContact fallback and non-text
// values, as one table.
TEST_F(GpwSessionRecordTest, WritingAndReadingEdgeCases) {
    struct Case {
        const char* what;
        const char* phone;
        const char* email;
        bool writeAll;
        const char* contact;  // "<absent>" when not written
        int32_t count;        // -1: a null object
    };
    const Case cases[] = {
        {"phone only", "1", "", false, "1", 2},
        {"e-mail only", "", "a@b", false, "a@b", 2},
        {"both", "1", "a@b", false, "1;a@b", 3},
        {"nothing, write-all off", "", "", false, "<absent>", -1},
        {"nothing, write-all on", "", "", true, "", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GpwSessionRecord record;
        record.operatorBlock.phone = GString(c.phone);
        record.operatorBlock.email = GString(c.email);
        const GAObject written = record.WriteDict(Doc(), c.writeAll);
        if (c.count < 0) {
            EXPECT_FALSE(written.IsValid());
            continue;
        }
        ASSERT_TRUE(written.IsValid());
        EXPECT_EQ(GADict(written).GetCount(), c.count);
        EXPECT_EQ(Entry(GADict(written), "OperatorContact"), c.contact);
    }

    GADict old(Doc(), kGADirect);
    old.Put(GName("OperatorContact"), GAString(Doc(), GString("call me"), kGADirect));
    old.Put(GName("SystemLogonName"), GAName(Doc(), GBuffer("notatext"), kGADirect));
    GpwSessionRecord read;
    read.systemBlock.logonName = GString("kept?");
    read.ReadDict(old);
    EXPECT_EQ(Utf8(read.operatorBlock.message), "call me");
    EXPECT_TRUE(read.systemBlock.logonName.IsEmpty()) << "a non-string entry reads as empty";

    GpwSessionRecord untouched;
    untouched.operatorBlock.city = GString("Leeds");
    untouched.ReadDict(GAName(Doc(), GBuffer("Name"), kGADirect));
    EXPECT_EQ(Utf8(untouched.operatorBlock.city), "Leeds") << "a non-dictionary changes nothing";
}

}  // namespace
