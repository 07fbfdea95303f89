#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GUserMessage.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwSignatureTracker.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "support/PdfDocTestSupport.h"

namespace {

using workflowtest::HeardErrors;
using workflowtest::Utf8;

const GName kV("V");
const GName kContents("Contents");

class GpwSignatureTrackerTest : public PdfDocTest {
protected:
    GpwSignatureTrackerTest() : PdfDocTest("vandrel-sigtracker") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        first = std::make_unique<GODocument>();
        second = std::make_unique<GODocument>();
        doc = first->GetGADoc();
        other = second->GetGADoc();
    }
    void TearDown() override {
        doc = GADoc();
        other = GADoc();
        first.reset();
        second.reset();
        PdfDocTest::TearDown();
    }

    // A field dictionary merged with its widget (rectangle of four equal
    // corners, flags) whose V holds the Contents bytes.
    GADict Field(const std::string& contents, int32_t corner = -10, int32_t flags = 4) {
        GADict field(doc, kGAIndirect);
        GAArray rect(doc, kGADirect);
        for (int i = 0; i < 4; ++i) rect.Append(GANumber(doc, kGADirect, corner));
        field.Put(GName("Rect"), rect);
        field.Put(GName("F"), GANumber(doc, kGADirect, flags));
        GADict value(doc, kGADirect);
        value.Put(kContents,
                  GAString(doc, GBuffer(contents.data(), static_cast<int>(contents.size())), kGADirect));
        field.Put(kV, value);
        return field;
    }
    void Send(int32_t id, const GADoc& to, const GAObject& object) {
        GADocDigSignatureMessage message{to, GADict(), GAObject()};
        if (object.IsValid() && object.GetType() == kGADictType) message.field = GADict(object);
        GASendDocMessage(id, message);
    }

    std::unique_ptr<GODocument> first;
    std::unique_ptr<GODocument> second;
    GADoc doc;
    GADoc other;
};

// Each sequence of messages, and what the tracker makes of it.
TEST_F(GpwSignatureTrackerTest, FollowsTheSigningMessages) {
    const GADict placeholder = Field(std::string("0000") + std::string(3, '\0'));
    const GADict other2 = Field("000");
    const GADict signedField = Field("3082");
    const GADict zeroRect = Field("00", 0);
    const GADict visible = Field("00", 20);
    const GADict hidden = Field("00", -10, 2);
    struct Step {
        int32_t id;
        // 0 placeholder, 1 second, 2 signed, 3 none, 4 placeholder of
        // another document, 5 zero rectangle, 6 visible, 7 hidden flag
        int which;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool seen;
        int unsignedField;  // as which, -1 none
    };
    const Case cases[] = {
        {"744 opens a signing", {{744, 0}}, true, 0},
        {"744 then 745 closes it", {{744, 0}, {745, 0}}, false, -1},
        {"744 then 746 closes it", {{744, 0}, {746, 0}}, false, -1},
        {"747 before any 744 is ignored", {{747, 0}}, false, -1},
        {"747 after a 744 without a field", {{744, 3}, {747, 1}}, true, 1},
        {"747 does not replace the tracked field", {{744, 0}, {747, 1}}, true, 0},
        {"748 of the tracked field drops it", {{744, 0}, {748, 0}}, true, -1},
        {"748 of another field keeps it", {{744, 0}, {748, 1}}, true, 0},
        {"a signed Contents is no placeholder", {{744, 2}}, true, -1},
        {"a zero rectangle is invisible too", {{744, 5}}, true, 5},
        {"a visible widget is no placeholder", {{744, 6}}, true, -1},
        {"other widget flags are no placeholder", {{744, 7}}, true, -1},
        {"another document changes nothing", {{744, 4}}, false, -1},
        {"another document cannot close", {{744, 0}, {746, 4}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GpwSignatureTracker tracker(doc);
        tracker.SetAuditSigningRequested(true);
        for (const Step& s : c.steps) {
            const GADict fields[] = {placeholder, other2,   signedField, GADict(),
                                     placeholder, zeroRect, visible,     hidden};
            Send(s.id, s.which == 4 ? other : doc, s.which == 3 ? GAObject() : GAObject(fields[s.which]));
        }
        EXPECT_EQ(tracker.IsSignatureSeen(), c.seen);
        EXPECT_EQ(tracker.IsAuditSigningPending(), c.seen);
        const GADict got = tracker.GetUnsignedSignatureField();
        const GADict expected[] = {placeholder, other2, GADict(), GADict(), GADict(), zeroRect};
        if (c.unsignedField < 0)
            EXPECT_FALSE(got.IsValid());
        else
            EXPECT_TRUE(got.IsValid() && got.IsSame(expected[c.unsignedField]));
    }
}

TEST_F(GpwSignatureTrackerTest, TheLoggerReportsSigningFailures) {
    workflowtest::RegisterProductTexts();
    GpwHostIdentity::Release();
    GpwCoreLayer::Start();
    std::vector<std::string> heard;
    GUserMessage::SetInstance(new HeardErrors(heard));
    const auto logger = GpwMakeSignatureErrorLogger();
    logger->ReportError(GString());
    logger->ReportError(GString("bad key"));
    GUserMessage::SetInstance(nullptr);
    GpwCoreLayer::Stop();
    GpwHostIdentity::Release();
    EXPECT_EQ(heard,
              (std::vector<std::string>{
                  "Provenate PDF 2 signing failed|Signing the digital signature failed for unknown reasons",
                  "Provenate PDF 2 signing failed|Signing the digital signature failed: bad key"}));
}

}  // namespace
