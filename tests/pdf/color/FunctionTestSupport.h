#pragma once

// The fixture of the function tests: the engine started and a document
// whose objects the factory keeps until the test ends. Function objects are
// written as PDF text (a stream's data follows "stream").

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../fuzz/FunctionFuzzEntries.h"
#include "pdf/color/GOFunction.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

class FunctionTest : public PdfDocTest {
protected:
    FunctionTest() : PdfDocTest("vandrel-function") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
    }
    void TearDown() override {
        GOObjectFactory::GetInstance()->ReleaseDocument(doc);
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    GAObject Object(const std::string& text) {
        return vandrelfuzz::FunctionObject(doc, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // The factory's function of the text.
    GRef<GOFunction> Function(const std::string& text) {
        return GOObjectFactory::GetInstance()->GetFunction(Object(text));
    }
    static std::vector<double> Eval(GOFunction& f, std::vector<double> in) {
        std::vector<double> out;
        f.Evaluate(in, out);
        return out;
    }

    GADoc doc;
};

#define EXPECT_VALUES_NEAR(actual, expected, tolerance)                                         \
    do {                                                                                        \
        const std::vector<double> a_ = (actual);                                                \
        const std::vector<double> e_ = (expected);                                              \
        ASSERT_EQ(a_.size(), e_.size());                                                        \
        for (size_t i_ = 0; i_ < a_.size(); ++i_) EXPECT_NEAR(a_[i_], e_[i_], tolerance) << i_; \
    } while (0)
