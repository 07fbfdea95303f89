#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "CFFTestSupport.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

using cfftest::Hex;

GBuffer Bytes(std::initializer_list<int> values) {
    GBuffer b;
    for (int v : values) b += static_cast<char>(v);
    return b;
}

TEST(GFCFFNumbersTest, BigEndianValues) {
    const uint8_t three[] = {1, 2, 3};
    EXPECT_EQ(GFCFFReadOffset(three, 3), 66051u);
    EXPECT_EQ(GFCFFReadOffset(three, 0), 0u);
    EXPECT_EQ(GFCFFReadOffset(three, 5), 0u);
    struct Case {
        uint64_t value;
        uint8_t size;
        bool fits;
        const char* hex;
    } cases[] = {
        {0, 0, true, ""},
        {1, 0, false, ""},
        {255, 1, true, "ff"},
        {256, 1, false, ""},
        {0xABCD, 2, true, "ab cd"},
        {0x10000, 2, false, ""},
        {0xABCDEF, 3, true, "ab cd ef"},
        {1, 4, true, "00 00 00 01"},
        {0x0102030405, 5, true, "01 02 03 04 05"},
        {0x010203040506, 6, true, "01 02 03 04 05 06"},
        {0x01020304050607, 7, true, "01 02 03 04 05 06 07"},
        {0x0100000000000000, 7, false, ""},
        {0xFFFFFFFFFFFFFFFF, 8, true, "ff ff ff ff ff ff ff ff"},
        {0x0102030405060708, 10, true, "00 00 01 02 03 04 05 06 07 08"},
    };
    for (const Case& c : cases) {
        GBuffer out("x");
        EXPECT_EQ(GFCFFAppendBigEndian(out, c.value, c.size), c.fits) << c.value;
        EXPECT_EQ(Hex(out.Mid(1, -1)), c.fits ? c.hex : "") << c.value;
        EXPECT_EQ(out.GetData()[0], 'x');
        uint8_t at[10] = {};
        EXPECT_EQ(GFCFFWriteBigEndian(at, c.value, c.size), c.fits);
    }
}

TEST(GFCFFNumbersTest, DictIntegersAtTheirBoundaries) {
    struct Case {
        int32_t value;
        int32_t size;
        const char* hex;
    } cases[] = {
        {0, 1, "8b"},
        {-107, 1, "20"},
        {107, 1, "f6"},
        {108, 2, "f7 00"},
        {-108, 2, "fb 00"},
        {1131, 2, "fa ff"},
        {-1131, 2, "fe ff"},
        {1132, 3, "1c 04 6c"},
        {-1132, 3, "1c fb 94"},
        {32767, 3, "1c 7f ff"},
        {-32768, 3, "1c 80 00"},
        {32768, 5, "1d 00 00 80 00"},
        {-32769, 5, "1d ff ff 7f ff"},
        {2147483647, 5, "1d 7f ff ff ff"},
        {-2147483647 - 1, 5, "1d 80 00 00 00"},
    };
    for (const Case& c : cases) {
        GBuffer out;
        EXPECT_EQ(GFCFFGetIntegerSize(c.value), c.size) << c.value;
        EXPECT_TRUE(GFCFFAppendInteger(out, c.value));
        EXPECT_EQ(Hex(out), c.hex) << c.value;
        int32_t back = 0;
        EXPECT_TRUE(GFCFFGetInteger(out, back));
        EXPECT_EQ(back, c.value);
        // Every wider form holds the value too; narrower ones refuse it.
        for (uint8_t size : {1, 2, 3, 5}) {
            uint8_t bytes[5];
            const bool fits = GFCFFEncodeInteger(bytes, c.value, size);
            if (size == 2) {
                EXPECT_EQ(fits, c.size == 2) << c.value;
            } else {
                EXPECT_EQ(fits, size >= c.size) << c.value << " " << int(size);
            }
        }
    }
    uint8_t bytes[5];
    EXPECT_FALSE(GFCFFEncodeInteger(bytes, 100, 2));
    EXPECT_FALSE(GFCFFEncodeInteger(bytes, 1, 4));
    EXPECT_FALSE(GFCFFEncodeInteger(bytes, 1, 0));
}

TEST(GFCFFNumbersTest, RealsWrittenWithSixDecimals) {
    struct Case {
        double value;
        const char* hex;
    } cases[] = {
        {0.5, "1e 0a 5f"},
        {-0.5, "1e e0 a5 ff"},
        {0.039625, "1e 0a 03 96 25 ff"},
        {3.0, "8e"},
        {-2.25, "1e e2 a2 5f"},
        {0.0000004, "1e 0f"},
        {1e10, "1e 10 00 00 00 00 0f"},
        {0.001, "1e 0a 00 1f"},
        {123.4567891, "1e 12 3a 45 67 89 ff"},
    };
    for (const Case& c : cases) {
        GBuffer out;
        EXPECT_TRUE(GFCFFAppendReal(out, c.value));
        EXPECT_EQ(Hex(out), c.hex) << c.value;
    }
    GBuffer out;
    EXPECT_FALSE(GFCFFAppendReal(out, NAN));
    EXPECT_FALSE(GFCFFAppendReal(out, INFINITY));
    EXPECT_EQ(out.GetLength(), 0);
}

TEST(GFCFFNumbersTest, OperandsDecode) {
    struct Case {
        GBuffer bytes;
        int32_t length;
        double value;
    } cases[] = {
        {Bytes({0x1c, 0xff, 0x38}), 3, -200},
        {Bytes({0x1c, 0xff}), -1, 0},
        {Bytes({0x1d, 0x00, 0x01, 0x00}), -1, 0},
        {Bytes({0xf7}), -1, 0},
        {Bytes({0x1e, 0x1b, 0xff}), 3, 1},
        {Bytes({0x1e, 0xa5, 0xff}), 3, 0.5},
        {Bytes({0x1e, 0xe2, 0xa5, 0xff}), 4, -2.5},
        {Bytes({0x1e, 0xff}), 2, 0},
        {Bytes({0x1e, 0x0f}), 2, 0},
        {Bytes({0x1e, 0x1d, 0xff}), -1, 0},
        {Bytes({0x1e, 0x1e, 0xff}), -1, 0},
        {Bytes({0x1e, 0x12}), -1, 0},
        // Exponents: 1E3, 1E-3 and 3.9625E-2.
        {Bytes({0x1e, 0x1b, 0x3f}), 3, 1000},
        {Bytes({0x1e, 0x1c, 0x3f}), 3, 0.001},
        {Bytes({0x1e, 0x3a, 0x96, 0x25, 0xc2, 0xff}), 6, 0.039625},
        {Bytes({0x1e, 0x5b, 0x99, 0x9f}), 4, INFINITY},
        // Digits beyond the mantissa bound 429496729 only scale.
        {Bytes({0x1e, 0x42, 0x94, 0x96, 0x72, 0x95, 0xff}), 7, 4294967290.0},
        {Bytes({0x1e, 0x0a, 0x42, 0x94, 0x96, 0x72, 0x95, 0x11, 0xff}), 9, 0.429496729},
        {Bytes({0x0c}), -1, 0},
        {Bytes({0xff}), -1, 0},
        {Bytes({0x1f}), -1, 0},
    };
    for (const Case& c : cases) {
        double value = -12345;
        const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.GetData());
        EXPECT_EQ(GFCFFDecodeOperand(p, p + c.bytes.GetLength(), value), c.length) << Hex(c.bytes);
        if (c.length > 0) {
            EXPECT_EQ(value, c.value) << Hex(c.bytes);
        }
    }
    int32_t v = 7;
    EXPECT_FALSE(GFCFFGetInteger(Bytes({0x8b, 0x8b}), v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(GFCFFGetInteger(Bytes({0x1e, 0x2a, 0x5f}), v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(GFCFFGetInteger(Bytes({0x1e, 0xe2, 0xa9, 0xff}), v));
    EXPECT_EQ(v, -2);
    // A value beyond 32 bits is no integer: it is never wrapped.
    EXPECT_FALSE(GFCFFGetInteger(Bytes({0x1e, 0x10, 0x00, 0x00, 0x00, 0x00, 0x0f}), v));
    int32_t a = 0, b = 0;
    EXPECT_TRUE(GFCFFGetIntegerPair(Bytes({0xbd, 0x1c, 0x01, 0xf4}), a, b));
    EXPECT_EQ(a, 50);
    EXPECT_EQ(b, 500);
    EXPECT_FALSE(GFCFFGetIntegerPair(Bytes({0xbd}), a, b));
    EXPECT_FALSE(GFCFFGetIntegerPair(Bytes({0xbd, 0x8b, 0x8b}), a, b));
    GArray<int32_t> values;
    EXPECT_EQ(GFCFFGetIntegerArray(Bytes({0x8b, 0x8c, 0x0c}), values), 1);
    ASSERT_EQ(values.GetCount(), 2);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 1);
    int32_t kind = -1;
    EXPECT_EQ(GFCFFGetOperandLength(Bytes({0x8b, 0x1e, 0xa5, 0xf0, 0x3f}), 1, &kind), 4);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(GFCFFGetOperandLength(Bytes({0x1e, 0xa5}), 0, &kind), -1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(GFCFFGetOperandKind(Bytes({0xf8, 0x00})), 1);
    EXPECT_EQ(GFCFFGetOperandKind(GBuffer()), 0);
}

// fontTools' DICT operand readers decode every written number to the value
// its text says.
TEST(GFCFFNumbersTest, FontToolsReadsWhatIsWritten) {
    std::vector<double> values{
        0,     1,      -1,        107,   -107,   108,          -108,          1131,      -1131,      1132,
        -1132, 32767,  -32768,    32768, -32769, 2147483647.0, -2147483648.0, 0.5,       -0.5,       0.039625,
        0.001, -0.001, 0.0000004, 1e10,  -1e10,  123.456789,   0.3333333,     2.0000001, 4294967.25, 1e15};
    GBuffer all;
    std::string expected;
    for (double value : values) {
        ASSERT_TRUE(GFCFFAppendReal(all, value));
        char text[64];
        std::snprintf(text, sizeof text, "%.17g\n", std::stod(GBuffer(value).GetCString()));
        expected += text;
    }
    filetest::TempFolder folder("/tmp", "cffnumbers");
    std::string out;
    const std::string script =
        "import sys\n"
        "from fontTools.misc.psCharStrings import cffDictOperandEncoding\n"
        "data = bytes.fromhex(sys.argv[1])\n"
        "i = 0\n"
        "while i < len(data):\n"
        "    v, i = cffDictOperandEncoding[data[i]](None, data[i], data, i + 1)\n"
        "    print('%.17g' % v)\n";
    std::string hex = Hex(all);
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    if (fonttest::RunFontTools(folder.Native(), script, hex, out)) {
        EXPECT_EQ(out, expected);
    }
    // Our reader agrees.
    const auto* p = reinterpret_cast<const uint8_t*>(all.GetData());
    const uint8_t* end = p + all.GetLength();
    std::istringstream lines(expected);
    for (double value; p < end && lines >> value;) {
        double read;
        const int32_t n = GFCFFDecodeOperand(p, end, read);
        ASSERT_GT(n, 0);
        EXPECT_EQ(read, value);
        p += n;
    }
}

}  // namespace
