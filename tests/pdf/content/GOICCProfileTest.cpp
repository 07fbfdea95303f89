#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/content/GOICCProfile.h"
#include "support/ToolTestSupport.h"

namespace {

void Put32(std::string& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

struct Entry {
    const char* signature;
    uint32_t offset;
    uint32_t size;
};

// A profile of the data space with the tag table and XYZ tags at the given
// offsets.
std::string Profile(const char* space, const std::vector<Entry>& entries, uint32_t count,
                    const std::vector<std::pair<uint32_t, std::vector<double>>>& points) {
    std::string bytes(128, '\0');
    bytes.replace(16, 4, space);
    Put32(bytes, 128, count);
    for (size_t i = 0; i < entries.size(); ++i) {
        Put32(bytes, 132 + 12 * i,
              GOICCProfile::Signature(*reinterpret_cast<const char(*)[5]>(entries[i].signature)));
        Put32(bytes, 136 + 12 * i, entries[i].offset);
        Put32(bytes, 140 + 12 * i, entries[i].size);
    }
    for (const auto& [at, xyz] : points) {
        if (bytes.size() < at + 20) bytes.resize(at + 20, '\0');
        bytes.replace(at, 4, "XYZ ");
        for (size_t k = 0; k < 3; ++k)
            Put32(bytes, at + 8 + 4 * k,
                  static_cast<uint32_t>(static_cast<int32_t>(std::lround(xyz[k] * 65536))));
    }
    Put32(bytes, 0, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

struct Read {
    int32_t type;
    uint32_t signature;
    std::vector<double> white;
    std::vector<double> black;
};

Read ReadProfile(const std::string& bytes) {
    GBuffer buffer(bytes.data(), static_cast<int>(bytes.size()));
    GMemoryInStream stream(buffer);
    GOICCProfile profile(stream);
    Read r;
    r.type = profile.GetColorSpaceType();
    r.signature = profile.GetColorSpaceSignature();
    profile.GetMediaWhitePoint(r.white);
    profile.GetMediaBlackPoint(r.black);
    return r;
}

void ExpectPoint(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

TEST(GOICCProfileTest, MadeProfilesRead) {
    const std::vector<double> white = {0.9505, 1.0, 1.089};
    const std::vector<double> black = {0, 0, 0};
    struct Case {
        const char* name;
        std::string bytes;
        int32_t type;
        std::vector<double> white;
        std::vector<double> black;
    };
    const std::vector<Case> cases = {
        {"Lab with a wtpt",
         Profile("Lab ", {{"wtpt", 144, 20}}, 1, {{144, {0.9642, 1.0, 0.8249}}}),
         3,
         {0.9642, 1.0, 0.8249},
         black},
        {"two wtpt: the later counts",
         Profile("RGB ", {{"wtpt", 168, 20}, {"wtpt", 188, 20}, {"bkpt", 208, 20}}, 3,
                 {{168, {0.1, 0.2, 0.3}}, {188, {0.4, 0.5, 0.6}}, {208, {0.01, 0.02, 0.03}}}),
         1,
         {0.4, 0.5, 0.6},
         {0.01, 0.02, 0.03}},
        {"no wtpt", Profile("GRAY", {}, 0, {}), 0, white, black},
        {"CMYK", Profile("CMYK", {}, 0, {}), 2, white, black},
        {"XYZ data space", Profile("XYZ ", {}, 0, {}), 4, white, black},
        {"a tag count of 2^32 - 1 over one entry",
         Profile("RGB ", {{"wtpt", 144, 20}}, 0xFFFFFFFFu, {{144, {0.4, 0.5, 0.6}}}),
         1,
         {0.4, 0.5, 0.6},
         black},
        {"a 4 GiB tag is skipped for the one before",
         Profile("RGB ", {{"wtpt", 156, 20}, {"wtpt", 176, 0xFFFFFFFFu}}, 2, {{156, {0.4, 0.5, 0.6}}}),
         1,
         {0.4, 0.5, 0.6},
         black},
        {"a tag past the end is skipped", Profile("RGB ", {{"wtpt", 0xFFFFFF00u, 20}}, 1, {}), 1, white,
         black},
        {"a short XYZ tag is skipped", Profile("RGB ", {{"wtpt", 144, 12}}, 1, {{144, {0.4, 0.5, 0.6}}}), 1,
         white, black},
        {"negative fixed values",
         Profile("RGB ", {{"bkpt", 144, 20}}, 1, {{144, {-0.5, 0, 2.25}}}),
         1,
         white,
         {-0.5, 0, 2.25}},
        {"a header of 10 bytes", std::string(10, 'x'), 4, white, black},
        {"nothing", std::string(), 4, white, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = ReadProfile(c.bytes);
        EXPECT_EQ(r.type, c.type);
        ExpectPoint(r.white, c.white, 1e-4);
        ExpectPoint(r.black, c.black, 1e-4);
    }
    EXPECT_EQ(ReadProfile(Profile("RGB ", {}, 0, {})).signature, 0x52474220u);
    EXPECT_EQ(ReadProfile(std::string(10, 'x')).signature, 0u);
}

TEST(GOICCProfileTest, TagsAndTheirData) {
    std::string bytes =
        Profile("RGB ", {{"desc", 168, 4}, {"wtpt", 172, 20}, {"desc", 192, 3}}, 3, {{172, {1, 1, 1}}}) +
        "abc";
    Put32(bytes, 168, 0x41424344u);
    GBuffer buffer(bytes.data(), static_cast<int>(bytes.size()));
    GOICCProfile profile(std::make_unique<GMemoryInStream>(buffer));
    EXPECT_EQ(profile.GetTags().size(), 3u);
    EXPECT_EQ(profile.FindTag(GOICCProfile::Signature("desc")), 2);
    EXPECT_TRUE(profile.HasTag(GOICCProfile::Signature("wtpt")));
    EXPECT_FALSE(profile.HasTag(GOICCProfile::Signature("bkpt")));
    GBuffer data;
    EXPECT_TRUE(profile.ReadTag(0, data));
    EXPECT_EQ(std::string(data.GetData(), static_cast<size_t>(data.GetLength())), "ABCD");
    EXPECT_TRUE(profile.ReadTag(2, data));
    EXPECT_EQ(std::string(data.GetData(), static_cast<size_t>(data.GetLength())), "abc");
    EXPECT_FALSE(profile.ReadTag(3, data));
    EXPECT_FALSE(profile.ReadTag(-1, data));
}

// lcms2 opened at run time: no development files are needed.
class LittleCms {
public:
    LittleCms() : library(::dlopen("liblcms2.so.2", RTLD_NOW)) {
        if (!library) return;
        open = reinterpret_cast<void* (*)(const void*, uint32_t)>(::dlsym(library, "cmsOpenProfileFromMem"));
        space = reinterpret_cast<uint32_t (*)(void*)>(::dlsym(library, "cmsGetColorSpace"));
        tag = reinterpret_cast<void* (*)(void*, uint32_t)>(::dlsym(library, "cmsReadTag"));
        close = reinterpret_cast<int (*)(void*)>(::dlsym(library, "cmsCloseProfile"));
    }
    ~LittleCms() {
        if (library) ::dlclose(library);
    }
    bool Usable() const { return open && space && tag && close; }

    void* library;
    void* (*open)(const void*, uint32_t) = nullptr;
    uint32_t (*space)(void*) = nullptr;
    void* (*tag)(void*, uint32_t) = nullptr;
    int (*close)(void*) = nullptr;
};

TEST(GOICCProfileTest, InstalledProfilesAgreeWithLittleCms) {
    const std::filesystem::path folder = "/usr/share/color/icc/ghostscript";
    LittleCms cms;
    if (!cms.Usable() || !std::filesystem::is_directory(folder))
        TOOLTEST_ORACLE_UNAVAILABLE("lcms2 or the ghostscript profiles (libgs-common) missing");
    int checked = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().extension() != ".icc") continue;
        SCOPED_TRACE(item.path().string());
        std::ifstream in(item.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        void* handle = cms.open(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_NE(handle, nullptr);
        const Read r = ReadProfile(bytes);
        EXPECT_EQ(r.signature, cms.space(handle));
        const double* white = static_cast<const double*>(cms.tag(handle, GOICCProfile::Signature("wtpt")));
        const double* black = static_cast<const double*>(cms.tag(handle, GOICCProfile::Signature("bkpt")));
        ExpectPoint(r.white,
                    white ? std::vector<double>{white[0], white[1], white[2]}
                          : std::vector<double>{0.9505, 1.0, 1.089},
                    1e-4);
        ExpectPoint(r.black,
                    black ? std::vector<double>{black[0], black[1], black[2]} : std::vector<double>{0, 0, 0},
                    1e-4);
        cms.close(handle);
        ++checked;
    }
    EXPECT_GT(checked, 5);
    // lab.icc: Lab with the D50 white point and no bkpt.
    std::ifstream in(folder / "lab.icc", std::ios::binary);
    const std::string lab((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Read r = ReadProfile(lab);
    EXPECT_EQ(r.type, GOICCProfile::kLab);
    ExpectPoint(r.white, {0.9642, 1.0, 0.8249}, 1e-4);
    ExpectPoint(r.black, {0, 0, 0}, 0);
}

}  // namespace
