#pragma once

// A fixture over a test document with short makers for in-memory objects.

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "support/GATestDoc.h"

namespace gatest {

class ObjectBuilderTest : public testing::Test {
protected:
    GANumber Number(double v) { return GANumber(*doc, kGAInline, v); }
    GAName Name(const char* s) { return GAName(*doc, GBuffer(s), kGAInline); }
    GAString String(const char* s) { return GAString(*doc, GBuffer(s), kGAInline); }
    GAArray Array(std::initializer_list<GAObject> items) {
        GAArray a(*doc, kGAInline);
        for (const GAObject& o : items) a.Append(o);
        return a;
    }
    GADict Dict(std::initializer_list<std::pair<const char*, GAObject>> entries) {
        GADict d(*doc, kGAInline);
        for (const auto& [k, v] : entries) d.Put(GName(k), v);
        return d;
    }
    ScopedDoc doc;
};

}  // namespace gatest
