#pragma once

// The document-test fixture with the certification toolkit started after the
// PDF engine and stopped before it.

#include "certification/kp2/KP2Toolkit.h"
#include "support/PdfDocTestSupport.h"

class KP2DocTest : public PdfDocTest {
protected:
    using PdfDocTest::PdfDocTest;

    void SetUp() override {
        PdfDocTest::SetUp();
        KP2::Toolkit::Initialize();
    }
    void TearDown() override {
        KP2::Toolkit::Terminate();
        PdfDocTest::TearDown();
    }
};
