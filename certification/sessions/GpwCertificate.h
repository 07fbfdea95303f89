#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/objects/GADoc.h"

class GInStream;
class GpwSession;

// The state of a certificate as the workflow sees it, whichever version
// stores it.
enum class GpwCertificateState : int32_t {
    kUnknown = 0,
    kErrors = 1,
    kWarnings = 2,
    kSuccess = 3,
    kInfo = 4,
};

// The kind of a data entry; kAutomatic only when setting.
enum class GpwCertificateDataType : int32_t {
    kAutomatic = 0,
    kText = 1,
    kBinary = 2,
    kReference = 3,
};

// The class of certificate a type makes.
enum class GpwCertificateKind : int32_t {
    kOther = 0,
    kGeneric = 1,
    kPreflight = 2,
};

// The type record of a certificate type.
class GpwCertificateID {
public:
    GpwCertificateID() = default;
    GpwCertificateID(const GBuffer& typeId, const GBuffer& version, const GString& description,
                     GpwCertificateKind kind);

    const GBuffer& GetTypeId() const { return typeId; }
    const GBuffer& GetVersion() const { return version; }
    void SetVersion(const GBuffer& value) { version = value; }
    const GString& GetDescription() const { return description; }
    void SetDescription(const GString& value) { description = value; }
    GpwCertificateKind GetKind() const { return kind; }
    // The parts of the version before and after its first "."; 0 when
    // missing or not a number.
    int32_t GetMajorVersion() const;
    int32_t GetMinorVersion() const;

private:
    GBuffer typeId;
    GBuffer version;
    GString description;
    GpwCertificateKind kind = GpwCertificateKind::kOther;
};

// A statement made about a document: its type, state, zones (a mask of edit
// categories), fingerprint, time and named data. Changing operations
// compare first and change, and mark the document, only when the value
// differs. Used on the document's thread.
class GpwCertificate {
public:
    GpwCertificate() = default;
    virtual ~GpwCertificate();
    GpwCertificate(const GpwCertificate&) = delete;
    GpwCertificate& operator=(const GpwCertificate&) = delete;

    virtual GBuffer GetInstanceID() const = 0;
    virtual GADoc GetDocument() const = 0;
    virtual const GpwCertificateID& GetCertificateID() const = 0;
    virtual void SetTypeVersion(const GBuffer& version) = 0;
    virtual void SetTypeDescription(const GString& description) = 0;
    virtual void GetImplementationDescription(GString& text) const = 0;
    // The session that holds the certificate, or null.
    virtual GpwSession* GetSession() const = 0;
    virtual void SetState(GpwCertificateState state) = 0;
    virtual GpwCertificateState GetState() const = 0;
    virtual void GetStateDescription(GString& text) const = 0;
    virtual void SetStateDescription(const GString& text) = 0;
    virtual bool IsTouched() const = 0;
    virtual bool HasData(const GName& key) const = 0;
    virtual void SetData(const GName& key, const GBuffer& value, GpwCertificateDataType type) = 0;
    // A null stream removes the entry.
    virtual void SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream) = 0;
    // An absent key empties value and leaves type as it was.
    virtual void GetData(const GName& key, GBuffer& value, GpwCertificateDataType& type) const = 0;
    virtual void RemoveData(const GName& key) = 0;
    virtual void RemoveAllData() = 0;
    virtual void SetDataDescription(const GString& text) = 0;
    virtual void GetDataDescription(GString& text) const = 0;
    virtual void SetFingerprint(const GBuffer& fingerprint) = 0;
    virtual void GetFingerprint(GBuffer& fingerprint) const = 0;
    virtual void CopyDataTo(GpwCertificate& other) const = 0;
    virtual void SetZones(uint32_t categories) = 0;
    virtual void GetZones(uint32_t& categories) const = 0;
    virtual void GetStatementDescription(GString& text) const = 0;
    virtual void SetStatementDescription(const GString& text) = 0;
    // False when the certificate has no time.
    virtual bool GetTime(GDateValue& time) const = 0;
};

// Copies state, descriptions, data, fingerprint and zones of source into
// destination through the interface; replace empties its data first.
void GpwCopyCertificate(const GpwCertificate& source, GpwCertificate& destination, bool replace);

// The certificate states of the version-2 data and of this interface map
// onto each other only through these two.
int32_t GpwCertificateStateToKP2(GpwCertificateState state);
GpwCertificateState GpwCertificateStateFromKP2(int32_t kp2State);
