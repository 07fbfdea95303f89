#pragma once

// A fixture for the optional-content tests: arrays made in the test's
// document and a count of a group's places in nested arrays.

#include <initializer_list>

#include "pdf/document/GOPageTree.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "support/PdfDocumentTestSupport.h"

class OCTest : public PdfDocumentTest {
protected:
    explicit OCTest(const char* prefix) : PdfDocumentTest(prefix) {}

    GAArray Array(std::initializer_list<GAObject> items, GAObjectStorage storage = kGADirect) {
        GAArray array(Doc(), storage);
        for (const GAObject& item : items) array.Append(item);
        return array;
    }
    // How often group stands in value and its nested arrays.
    static int Count(const GAObject& value, const GADict& group) {
        if (!value.IsValid() || value.GetType() != kGAArrayType) return 0;
        const GAArray array(value);
        int n = 0;
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            if (GOPageTree::IsSameObject(array.Get(i), group)) ++n;
            n += Count(array.Get(i), group);
        }
        return n;
    }
};
