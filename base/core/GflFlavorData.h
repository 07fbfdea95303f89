#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"

class GDateValue;

// The process-wide record of the product's identity: five product texts, the
// version numbers, build type and number, and the build date. It derives the
// version texts the system shows and publishes its texts in the "Neutral"
// string table (ids 2000000 to 2000006 and 2000010) when it is made. One
// record is installed at a time (GetInstance/SetInstance); it has no lock and
// is installed at start-up, read-only afterwards.
class GflFlavorData {
public:
    enum BuildType : int32_t { kAlpha = 1, kBeta = 2, kReleaseCandidate = 3, kPreRelease = 5 };

    static constexpr int32_t kApplicationNameId = 2000000;
    static constexpr int32_t kProductText3Id = 2000001;
    static constexpr int32_t kProductText4Id = 2000002;
    static constexpr int32_t kProductCodeId = 2000003;
    static constexpr int32_t kMajorVersionId = 2000004;
    static constexpr int32_t kMinorVersionId = 2000005;
    static constexpr int32_t kVersionStringId = 2000006;
    static constexpr int32_t kExtraTextId = 2000010;

    // Texts are bytes: 1, 2, 3 and 5 read as ASCII, 4 as UTF-8. minor is
    // packed: minor × 100 + update × 10 + patch.
    GflFlavorData(GBuffer applicationName, GBuffer productName, GBuffer productText3, GBuffer productText4,
                  GBuffer productCode, int32_t major, int32_t minor, int32_t buildType,
                  int32_t preReleaseNumber, int32_t buildNumber, int32_t flavorFlag, GString extraText);
    virtual ~GflFlavorData();
    GflFlavorData(const GflFlavorData&) = delete;
    GflFlavorData& operator=(const GflFlavorData&) = delete;

    virtual int32_t GetMajorVersion() const { return majorVersion; }
    virtual int32_t GetMinorVersion() const { return minorVersion; }
    virtual int32_t GetBuildType() const { return buildType; }
    virtual int32_t GetBuildNumber() const { return buildNumber; }
    virtual int32_t GetPreReleaseNumber() const { return preReleaseNumber; }
    // When the library was compiled: "Nov  7 2025 12:11:19".
    virtual void GetBuildDate(GString& out) const;
    // The later of the modification and creation dates of the library's file.
    virtual void GetApplicationDate(GDateValue& date) const;
    virtual int32_t GetFlavorFlag() const { return flavorFlag; }
    // "05.01", "12.12.0.3 Beta 4", "05 Pre-release".
    virtual void GetVersionString(GString& out) const;
    // The version text, " Build " and the build number.
    virtual void GetVersionBuildString(GString& out) const;
    virtual void GetApplicationName(GString& out) const;
    virtual void GetProductName(GString& out) const;
    virtual void GetProductText3(GString& out) const;
    virtual void GetProductText3Buffer(GBuffer& out) const;
    virtual void GetProductCode(GString& out) const;
    // Exchanges the product code with code (which receives the old one) and
    // publishes the texts again.
    virtual void SetProductCode(GBuffer& code);

    int32_t GetMinorVersionNumber() const { return minorVersion / 100; }
    const GBuffer& GetProductText4Buffer() const { return productText4; }

    // Stores the texts in the "Neutral" table, replacing earlier ones.
    void PublishStrings();

    static GflFlavorData* GetInstance();
    // Deletes the installed record, then installs record (or nothing).
    static void SetInstance(GflFlavorData* record);

private:
    // The version text of this class alone, for publishing from the constructor.
    void BaseVersionString(GString& out) const;
    void Publish(bool virtualVersion);

    GBuffer applicationName;
    GBuffer productName;
    GBuffer productText3;
    GBuffer productText4;
    GBuffer productCode;
    int32_t majorVersion;
    int32_t minorVersion;
    int32_t buildType;
    int32_t preReleaseNumber;
    int32_t buildNumber;
    GString extraText;
    int32_t flavorFlag;
};
