#pragma once

// The fixture of tests that work in one new document: made after the engine
// starts, dropped before it stops.

#include <memory>

#include "pdf/document/GODocument.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

class PdfDocumentTest : public PdfDocTest {
protected:
    explicit PdfDocumentTest(const char* prefix) : PdfDocTest(prefix) {}

    void SetUp() override {
        PdfDocTest::SetUp();
        document = std::make_unique<GODocument>();
    }
    void TearDown() override {
        document.reset();
        PdfDocTest::TearDown();
    }

    GOObjectFactory& Factory() { return *GOObjectFactory::GetInstance(); }
    GADoc& Doc() { return document->GetGADoc(); }

    std::unique_ptr<GODocument> document;
};
