// Operator names and codes of both charstring formats.

#include <gtest/gtest.h>

#include <string>

#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFCharStringOperators.h"

namespace {

std::string Name(uint16_t code) {
    GBuffer name;
    GFCFFGetOperatorName(code, name);
    return std::string(name.GetData(), name.GetLength());
}

TEST(GFCFFCharStringOperatorsTest, NamesOfCodes) {
    const std::pair<uint16_t, const char*> cases[] = {
        {3084, "div"},        {12, "operator12"},       {3080, "operator3080"},
        {0, "operator0"},     {65535, "operator65535"}, {19, "hintmask"},
        {3072, "dotsection"}, {3109, "flex1"},          {3102, "roll"},
        {13, "hsbw"},         {28, "operator28"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(Name(code), name);
    int named = 0;
    for (uint32_t code = 0; code <= 65535; ++code) {
        const std::string name = Name(static_cast<uint16_t>(code));
        if (name.rfind("operator", 0) != 0) ++named;
        uint16_t back = 0;
        ASSERT_TRUE(GFCFFGetOperatorCode(GBuffer(name.c_str()), back)) << name;
        ASSERT_EQ(back, code) << name;
    }
    EXPECT_EQ(named, 57);
}

TEST(GFCFFCharStringOperatorsTest, CodesOfNames) {
    struct Case {
        const char* name;
        bool found;
        uint16_t code;
    } cases[] = {
        {"hintmask", true, 19},   {"HINTMASK", false, 7},         {"operator13", true, 13},
        {"operator", false, 0},   {"operator03080", false, 3080}, {"operator+5", false, 5},
        {"operator 5", false, 5}, {"operator70000", false, 4464}, {"xoperator5", false, 7},
        {"escape", false, 7},
    };
    for (const Case& c : cases) {
        uint16_t code = 7;
        EXPECT_EQ(GFCFFGetOperatorCode(GBuffer(c.name), code), c.found) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

}  // namespace
