#pragma once

// The fixture of the processing tests that build contents in code: the
// engine started, a graphics document, and the text tests' fonts in it.

#include <memory>

#include "../../../fuzz/TextParserFuzzEntries.h"
#include "pdf/document/GODocument.h"
#include "support/PdfDocTestSupport.h"

class ContentFontsTest : public PdfDocTest {
protected:
    explicit ContentFontsTest(const char* prefix) : PdfDocTest(prefix) {}
    void SetUp() override {
        PdfDocTest::SetUp();
        document = std::make_unique<GODocument>();
        fonts = std::make_unique<vandrelfuzz::TextFonts>(document->GetGADoc());
    }
    void TearDown() override {
        fonts.reset();
        document.reset();
        PdfDocTest::TearDown();
    }

    std::unique_ptr<GODocument> document;
    std::unique_ptr<vandrelfuzz::TextFonts> fonts;
};
