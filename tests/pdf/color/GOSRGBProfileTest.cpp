#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "pdf/color/GOSRGBProfile.h"
#include "support/ToolTestSupport.h"

namespace {

uint32_t Big(const GBuffer& bytes, int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.GetData()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::string Four(const GBuffer& bytes, int at) { return std::string(bytes.GetData() + at, 4); }

TEST(GOSRGBProfileTest, HeaderAndText) {
    const std::string hex = GOSRGBProfile::GetHexText();
    ASSERT_EQ(hex.size() % 2, 0u);
    for (char c : hex) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
    const GBuffer bytes = GOSRGBProfile::GetBytes();
    ASSERT_EQ(size_t(bytes.GetLength()) * 2, hex.size());
    ASSERT_GT(bytes.GetLength(), 132);
    EXPECT_EQ(Big(bytes, 0), uint32_t(bytes.GetLength()));
    EXPECT_EQ(Big(bytes, 8), 0x02100000u);
    EXPECT_EQ(Four(bytes, 12), "mntr");
    EXPECT_EQ(Four(bytes, 16), "RGB ");
    EXPECT_EQ(Four(bytes, 20), "XYZ ");
    EXPECT_EQ(Four(bytes, 36), "acsp");
    // Every tag lies inside the profile.
    const uint32_t count = Big(bytes, 128);
    ASSERT_LE(132 + 12 * count, uint32_t(bytes.GetLength()));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Big(bytes, int(132 + 12 * i + 4));
        const uint32_t size = Big(bytes, int(132 + 12 * i + 8));
        EXPECT_LE(uint64_t(offset) + size, uint64_t(bytes.GetLength())) << Four(bytes, int(132 + 12 * i));
    }
}

// lcms2, opened at run time, takes the profile as an RGB display profile.
TEST(GOSRGBProfileTest, LittleCmsOpensIt) {
    void* library = ::dlopen("liblcms2.so.2", RTLD_NOW);
    if (library == nullptr) TOOLTEST_ORACLE_UNAVAILABLE("lcms2 missing");
    auto open = reinterpret_cast<void* (*)(const void*, uint32_t)>(::dlsym(library, "cmsOpenProfileFromMem"));
    auto space = reinterpret_cast<uint32_t (*)(void*)>(::dlsym(library, "cmsGetColorSpace"));
    auto deviceClass = reinterpret_cast<uint32_t (*)(void*)>(::dlsym(library, "cmsGetDeviceClass"));
    auto close = reinterpret_cast<int (*)(void*)>(::dlsym(library, "cmsCloseProfile"));
    ASSERT_TRUE(open && space && deviceClass && close);
    const GBuffer bytes = GOSRGBProfile::GetBytes();
    void* handle = open(bytes.GetData(), uint32_t(bytes.GetLength()));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(space(handle), 0x52474220u);        // 'RGB '
    EXPECT_EQ(deviceClass(handle), 0x6D6E7472u);  // 'mntr'
    close(handle);
    ::dlclose(library);
}

}  // namespace
