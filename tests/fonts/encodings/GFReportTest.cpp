#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/encodings/GFReportCFF.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"
#include "support/FontTestSupport.h"

namespace {

std::vector<std::string> Texts(const GArray<GLocalizedString>& list) {
    std::vector<std::string> texts;
    for (const GLocalizedString& m : list) texts.push_back(fonttest::Text(m));
    return texts;
}

TEST(GFReportTest, CollectsAdaptsAndThrows) {
    GFReport plain;
    plain.AddErrorCode(GFMessage::kCorruptIndex);
    plain.AddWarningCode(GFMessage::kNotEnoughData);
    plain.AddErrorCode(GFMessage::kCorruptDict);
    // Without a report nothing is kept; with one everything goes there.
    GFReportAdapter adapter;
    adapter.AddError(GLocalizedString(GFMessage::kCorruptData));
    adapter.AddReport(plain);
    EXPECT_FALSE(adapter.HasErrors());
    GFReport target;
    adapter.SetReport(&target);
    adapter.AddReport(plain);
    EXPECT_FALSE(adapter.HasErrors());
    EXPECT_EQ(Texts(target.GetErrors()), (std::vector<std::string>{"corrupt INDEX", "corrupt DICT"}));
    EXPECT_EQ(Texts(target.GetWarnings()), std::vector<std::string>{"not enough data"});
    adapter.Clear();
    EXPECT_FALSE(target.HasErrors() || target.HasWarnings());
    EXPECT_EQ(plain.GetErrors().GetCount(), 2);
    plain.AddReport(plain);
    EXPECT_EQ(plain.GetErrors().GetCount(), 4);

    // Warnings pass; the first error is kept, then thrown under code 2450.
    GFReportException throwing;
    throwing.AddWarningCode(GFMessage::kNotEnoughData);
    try {
        throwing.AddErrorCode(GFMessage::kCorruptIndex);
        FAIL() << "no throw";
    } catch (const GFException& e) {
        EXPECT_EQ(e.GetCode(), 2450);
        EXPECT_EQ(e.GetReportedCode(), 700306);
        EXPECT_EQ(fonttest::Text(e.GetMessage()), "corrupt INDEX");
    }
    EXPECT_TRUE(throwing.HasErrors());
    EXPECT_TRUE(throwing.HasWarnings());
}

TEST(GFReportTest, ExceptionReportTellsTheCodeOfWhatItThrew) {
    GLocalizedString labelled(GFMessage::kLabel);
    labelled.AddStringArgument(GString("TopDictIndex/0/Private"));
    labelled.AddMessageArgument(GLocalizedString(GFMessage::kCorruptIndex));
    struct Case {
        const char* what;
        std::vector<GLocalizedString> errors;
        int32_t reported;
    };
    const std::vector<Case> cases = {
        {"no error", {}, 0},
        {"a code", {GLocalizedString(GFMessage::kCorruptDict)}, 700303},
        {"a labelled code", {labelled}, 700306},
        {"a literal text", {GLocalizedString(GString("no code"))}, 0},
        // A caller that goes on after the throw still learns what ended it.
        {"a second error after the first was caught",
         {GLocalizedString(GFMessage::kCorruptDict), labelled},
         700303},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GFReportException report;
        report.AddWarningCode(GFMessage::kNotEnoughData);
        for (const GLocalizedString& error : c.errors) {
            int32_t thrown = -1;
            try {
                report.AddError(error);
            } catch (const GFException& e) {
                thrown = e.GetReportedCode();
            }
            if (&error == &c.errors.front()) {
                EXPECT_EQ(thrown, c.reported);
            }
        }
        EXPECT_EQ(report.GetReportedCode(), c.reported);
        report.Clear();
        EXPECT_EQ(report.GetReportedCode(), 0);
    }
}

// A font with a top DICT that reaches a Private DICT and CharStrings.
struct Font {
    GFCFFFontData data;
    GRef<GFCFFDict> top{new GFCFFDict()};
    GRef<GFCFFDict> priv{new GFCFFDict()};
    GRef<GFCFFIndex> charStrings{new GFCFFIndex()};
    GRef<GFCFFDictIndex> fdArray{new GFCFFDictIndex()};
    GRef<GFCFFDict> fd{new GFCFFDict()};

    Font() {
        data.GetTopDictIndex().Append(top);
        top->Append(17, charStrings, kGFCFFOffset);
        top->Append(18, priv, kGFCFFSizeAndOffset);
        top->Append(3108, fdArray, kGFCFFOffset);
        fdArray->Append(fd);
        fd->Append(18, priv, kGFCFFSizeAndOffset);
    }
};

TEST(GFReportCFFTest, LabelsWithTheObjectsPath) {
    Font font;
    GFReport report;
    GFReportCFF cff(&report, &font.data);
    cff.ReportError(font.priv.Get(), 6, GLocalizedString(GFMessage::kWrongOperandCount));
    cff.ReportError(font.charStrings.Get(), 57, GLocalizedString(GFMessage::kCorruptCharString));
    cff.ReportError(font.priv.Get(), 3087, GLocalizedString(GFMessage::kWrongOperandCount));
    cff.ReportObjectError(font.fd.Get(), GFMessage::kNoLocalSubrs);
    cff.ReportObjectError(&font.data.GetStringIndex(), GFMessage::kCorruptIndex);
    cff.ReportItemWarning(font.fdArray.Get(), 0, GLocalizedString(GFMessage::kNotEnoughData));
    cff.ReportEntryWarning(font.top.Get(), 3102, GLocalizedString(GFMessage::kKeyWithoutData));
    {
        GFReportCFF::PositionScope scope(cff, font.charStrings.Get(), 3);
        cff.ReportObjectError(nullptr, GFMessage::kCorruptCharString);
        {
            GFReportCFF::PositionScope inner(cff, font.top.Get(), -1);
            cff.ReportObjectWarning(nullptr, GFMessage::kMissingOperator);
        }
        cff.ReportWarningText(nullptr, GLocalizedString(GFMessage::kMissingOperator));
    }
    const GFCFFObject* current = font.top.Get();
    int32_t index = 0;
    cff.GetCurrentObject(current, index);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(index, -1);
    // Objects the font does not reach, and reports without a font, leave the
    // message as it is.
    GFCFFDict stray;
    cff.ReportObjectError(&stray, GFMessage::kCorruptDict);
    GFReportCFF bare(&report);
    bare.ReportObjectError(font.priv.Get(), GFMessage::kCorruptDict);

    EXPECT_EQ(Texts(report.GetErrors()),
              (std::vector<std::string>{
                  "TopDictIndex/0/Private/BlueValues: wrong operand count",
                  "TopDictIndex/0/CharStrings/57: corrupt char string",
                  "TopDictIndex/0/Private/Op3087: wrong operand count",
                  "TopDictIndex/0/FDArray/0: could not find local subroutines for %1",
                  "StringIndex: corrupt INDEX",
                  "TopDictIndex/0/CharStrings/3: corrupt char string",
                  "corrupt DICT",
                  "corrupt DICT",
              }));
    EXPECT_EQ(Texts(report.GetWarnings()),
              (std::vector<std::string>{
                  "TopDictIndex/0/FDArray/0: not enough data",
                  "TopDictIndex/0/ROS: key is present but data is missing",
                  "TopDictIndex/0: missing operator at end of dict",
                  "TopDictIndex/0/CharStrings/3: missing operator at end of dict",
              }));
    EXPECT_EQ(report.GetErrors()[0].GetStringID(), 700300);
    EXPECT_EQ(GFException::UnlabelledCode(report.GetErrors()[0]), 700330);
    GBuffer name;
    GFReportCFF::GetOperatorName(12, name);
    EXPECT_EQ(name, GBuffer("Op12"));
    GFReportCFF::GetOperatorName(3110, name);
    EXPECT_EQ(name, GBuffer("FontName"));
}

// A subclass sees the labelled messages through its own AddError.
class Recording : public GFReportCFF {
public:
    using GFReportCFF::GFReportCFF;
    void AddError(const GLocalizedString& message) override { seen.push_back(fonttest::Text(message)); }
    std::vector<std::string> seen;
};

TEST(GFReportCFFTest, OverridesSeeEveryError) {
    Font font;
    Recording report(nullptr, &font.data);
    report.ReportObjectError(font.priv.Get(), GFMessage::kCorruptDict);
    EXPECT_EQ(report.seen, std::vector<std::string>{"TopDictIndex/0/Private: corrupt DICT"});
}

}  // namespace
