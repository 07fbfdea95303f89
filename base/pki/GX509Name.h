#pragma once

#include "base/core/GBuffer.h"
#include "base/core/GString.h"

// The parts of a certificate's name that the layer reads and writes: common
// name, organization, organizational unit, and the country as raw bytes
// (two letters). A new record has all four empty.
class GX509Name {
public:
    GX509Name() = default;
    GX509Name(const GString& commonName, const GString& organization, const GString& organizationalUnit,
              const GBuffer& country)
        : commonName(commonName),
          organization(organization),
          organizationalUnit(organizationalUnit),
          country(country) {}

    const GString& GetCommonName() const { return commonName; }
    const GString& GetOrganization() const { return organization; }
    const GString& GetOrganizationalUnit() const { return organizationalUnit; }
    const GBuffer& GetCountry() const { return country; }

    void SetCommonName(const GString& value) { commonName = value; }
    void SetOrganization(const GString& value) { organization = value; }
    void SetOrganizationalUnit(const GString& value) { organizationalUnit = value; }
    void SetCountry(const GBuffer& value) { country = value; }
    void Set(const GString& cn, const GString& o, const GString& ou, const GBuffer& c) {
        commonName = cn;
        organization = o;
        organizationalUnit = ou;
        country = c;
    }

private:
    GString commonName;
    GString organization;
    GString organizationalUnit;
    GBuffer country;
};
