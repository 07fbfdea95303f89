/*
 * Checks how a font resource reads its name from BaseFont, with or without the subset tag, and how
 * that name gets into exception messages. While a GOFontContextScope stands, an exception made on
 * the thread asks the font for its name and puts it, without the tag, before its own text. Reading
 * the name may itself ask for the context or fail, and both cases end in a fixed placeholder. The
 * fixture opens a new document for each test, and the fonts are made directly over small
 * dictionaries in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GExceptionContext.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "support/PdfDocTestSupport.h"

// Texts in the failure messages as UTF-8.
void PrintTo(const GString& text, std::ostream* out) {
    // GoogleTest finds this function by argument-dependent lookup, so it has to stand in the
    // namespace of GString and not in the unnamed one below.
    GBuffer bytes;
    text.ConvertTo(bytes, GEncoding::GetUTF8());
    *out << '"' << std::string(bytes.GetData(), size_t(bytes.GetLength())) << '"';
}

namespace {

const GName kBaseFont("BaseFont");

class GOFontResourceTest : public PdfDocTest {
protected:
    GOFontResourceTest() : PdfDocTest("vandrel-font") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
    }
    // Undoes SetUp in reverse: the document is closed and its handle let go before the base class
    // cleans up.
    void TearDown() override {
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    // An invalid object leaves BaseFont out, which gives a font without a name.
    GRef<GOFontResource> Font(const GAObject& baseFont) {
        GADict dict(doc, kGADirect);
        if (baseFont.IsValid()) dict.Put(kBaseFont, baseFont);
        return GMakeRef<GOFontResource>(dict);
    }
    GAName Name(const char* text) { return GAName(doc, GBuffer(text), kGADirect); }

    GADoc doc;
};

TEST_F(GOFontResourceTest, AFontNamesItselfWithOrWithoutItsSubsetTag) {
    struct Case {
        const char* stored;
        const char* whole;
        const char* untagged;
    };
    // A tag is six characters and a plus sign, with at least one character after it. In
    // ABCDEFGHelvetica the seventh character is G, so nothing is removed.
    const Case cases[] = {
        {"ABCDEF+Helvetica", "ABCDEF+Helvetica", "Helvetica"},
        // Seven characters and no more: the tag stays.
        {"ABCDEF+", "ABCDEF+", "ABCDEF+"},
        {"ABCDEFGHelvetica", "ABCDEFGHelvetica", "ABCDEFGHelvetica"},
        {"Times-Roman", "Times-Roman", "Times-Roman"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GRef<GOFontResource> font = Font(Name(c.stored));
        GString name;
        EXPECT_FALSE(font->GetFontName(name, false));
        EXPECT_EQ(name, GString(c.whole));
        // The result tells whether a tag was removed, so it is true just where the two expected
        // names differ.
        EXPECT_EQ(font->GetFontName(name, true), std::string(c.whole) != c.untagged);
        EXPECT_EQ(name, GString(c.untagged));
    }
    // Without BaseFont there is no name to read.
    GString name("x");
    try {
        Font(GAObject())->GetFontName(name, true);
        // Reached only if no exception came; one of an unrelated type is not caught here and fails
        // the test as well.
        ADD_FAILURE() << "no failure";
    } catch (const GOSimpleException& e) {
        EXPECT_EQ(e.GetCode(), GOExceptionCode::kFontHasNoName);
    }
}

TEST_F(GOFontResourceTest, ExceptionsMadeMeanwhileNameTheFont) {
    GRef<GOFontResource> font = Font(Name("QRSTUV+Garamond"));
    GString full;
    {
        GOFontContextScope context(font.Get());
        // The text is taken while the scope still stands and compared after it has ended.
        full = GOSimpleException(GOExceptionCode::kInvalidFunction).GetFullMessageText();
    }
    EXPECT_EQ(full, GString("Garamond: Invalid function object"));
    // Popped: no context afterwards.
    EXPECT_FALSE(GOSimpleException(GOExceptionCode::kInvalidFunction).HasContext());
}

// A font whose name reading asks for the thread's context itself (as a
// step that describes a failure does), and may then fail.
class ReenteringFont : public GOFontResource {
public:
    using GOFontResource::GetFontName;
    using GOFontResource::GOFontResource;
    // Making an exception calls this function, which asks for the context and so for the name of
    // the same font again. That inner request must be answered without coming back here, or the
    // calls would never end. The text is recorded before the possible throw, so a failing call
    // leaves an entry too.
    bool GetFontName(GString& name, bool strip) const override {
        GLocalizedString context;
        if (GExceptionContext::CaptureMessage(context)) inner.push_back(context.GetText());
        // The counter drops on each call and may go below zero, which means no failure. Setting it
        // to 1 makes exactly the next call fail.
        if (failures-- > 0) throw GOException(1114016);
        return GOFontResource::GetFontName(name, strip);
    }
    // Mutable, like the list below, because GetFontName is const.
    mutable int failures = 0;
    mutable std::vector<GString> inner;
};

TEST_F(GOFontResourceTest, AContextAskedAgainWhileNamingSaysTheNameIsMissing) {
    GADict dict(doc, kGADirect);
    dict.Put(kBaseFont, Name("Optima"));
    auto font = GMakeRef<ReenteringFont>(dict);
    {
        GOFontContextScope context(font.Get());
        EXPECT_EQ(GOSimpleException(GOExceptionCode::kInvalidFunction).GetFullMessageText(),
                  GString("Optima: Invalid function object"));
        ASSERT_EQ(font->inner.size(), 1u);
        EXPECT_EQ(font->inner[0], GString("<Missing font name>"));
        // The counter is back: the next exception names the font again,
        // unless reading the name fails.
        font->failures = 1;
        EXPECT_EQ(GOSimpleException(GOExceptionCode::kInvalidFunction).GetFullMessageText(),
                  GString("<Missing font name>: Invalid function object"));
        EXPECT_EQ(GOSimpleException(GOExceptionCode::kInvalidFunction).GetFullMessageText(),
                  GString("Optima: Invalid function object"));
        // One entry from the first exception and one from each of the two after it, the failed
        // reading included.
        EXPECT_EQ(font->inner.size(), 3u);
        EXPECT_EQ(font->inner.back(), GString("<Missing font name>"));
    }
    // A BaseFont that is no name reads as the missing name.
    GRef<GOFontResource> number = Font(GANumber(doc, kGADirect, 3.0));
    // The font is declared before the scope, so it is still alive when the scope ends.
    GOFontContextScope context(number.Get());
    EXPECT_EQ(GOSimpleException(GOExceptionCode::kInvalidFunction).GetFullMessageText(),
              GString("<Missing font name>: Invalid function object"));
}

}  // namespace
