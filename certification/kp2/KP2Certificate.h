#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "certification/kp2/KP2AltText.h"
#include "certification/kp2/KP2DataValue.h"

namespace KP2 {

class Root;
class Session;

// The states of a certificate, with their XMP names.
enum CertificateState : int32_t {
    kStateErrors = 0,
    kStateWarnings = 1,
    kStateInfo = 2,
    kStateSuccess = 3,
    kStateUnknown = 4,
};

// A statement a tool made about the document in one session: its type,
// implementation, state and the zones (edit-category paths) it covers.
// A certificate states what was checked; it is not a signature and proves
// nothing about who made it.
class Certificate {
public:
    virtual ~Certificate();

    // A new certificate of the same class: no session, not touched, index
    // -1, the current time.
    virtual std::unique_ptr<Certificate> Clone() const = 0;
    virtual const std::string& GetClassId() const = 0;
    virtual const std::string& GetClassVersion() const = 0;
    virtual void SetClassVersion(const std::string& value) = 0;
    virtual const std::string& GetTypeId() const = 0;
    virtual void SetTypeId(const std::string& value) = 0;
    virtual const std::string& GetTypeVersion() const = 0;
    virtual void SetTypeVersion(const std::string& value) = 0;
    virtual const AltText& GetTypeDesc() const = 0;
    virtual AltText& GetTypeDesc() = 0;
    virtual const std::string& GetImplId() const = 0;
    virtual void SetImplId(const std::string& value) = 0;
    virtual const std::string& GetImplVersion() const = 0;
    virtual void SetImplVersion(const std::string& value) = 0;
    virtual const AltText& GetImplDesc() const = 0;
    virtual AltText& GetImplDesc() = 0;
    virtual Session* GetSession() const = 0;
    virtual const AltText& GetStatementDesc() const = 0;
    virtual AltText& GetStatementDesc() = 0;
    virtual int32_t GetState() const = 0;
    // Also clears the touched flag.
    virtual void SetState(int32_t state) = 0;
    virtual const AltText& GetStateDesc() const = 0;
    virtual AltText& GetStateDesc() = 0;
    virtual const std::set<std::string>& GetZones() const = 0;
    virtual std::set<std::string>& GetZones() = 0;
    // Becomes touched when its zones overlap the given ones; false when it
    // was touched already or does not become so.
    virtual bool Touch(const std::set<std::string>& zones) = 0;
    virtual bool IsTouched() const = 0;
    virtual const std::map<std::string, DataValue>& GetData() const = 0;
    virtual std::map<std::string, DataValue>& GetData() = 0;
    virtual const AltText& GetDataDesc() const = 0;
    virtual AltText& GetDataDesc() = 0;
    virtual const std::string& GetFingerprint() const = 0;
    virtual void SetFingerprint(const std::string& value) = 0;
    virtual const std::tm& GetTime() const = 0;
    virtual void SetTime(const std::tm& value) = 0;
    virtual void SetSession(Session* session) = 0;

    // The 1-based item of the certificates array it was read from or
    // written to; -1 before.
    int64_t GetArrayIndex() const { return arrayIndex; }
    void SetArrayIndex(int64_t value) { arrayIndex = value; }

private:
    int64_t arrayIndex = -1;
};

// The certificate of the generic class, whose fields every class has.
class GenericCertificate : public Certificate {
public:
    // Class version "1", state Unknown, zones {"/All"}, the current time.
    GenericCertificate();
    GenericCertificate(const GenericCertificate& other);
    GenericCertificate& operator=(const GenericCertificate&) = delete;

    std::unique_ptr<Certificate> Clone() const override;
    const std::string& GetClassId() const override { return classId; }
    void SetClassId(const std::string& value) { classId = value; }
    const std::string& GetClassVersion() const override { return classVersion; }
    void SetClassVersion(const std::string& value) override { classVersion = value; }
    const std::string& GetTypeId() const override { return typeId; }
    void SetTypeId(const std::string& value) override { typeId = value; }
    const std::string& GetTypeVersion() const override { return typeVersion; }
    void SetTypeVersion(const std::string& value) override { typeVersion = value; }
    const AltText& GetTypeDesc() const override { return typeDesc; }
    AltText& GetTypeDesc() override { return typeDesc; }
    const std::string& GetImplId() const override { return implId; }
    void SetImplId(const std::string& value) override { implId = value; }
    const std::string& GetImplVersion() const override { return implVersion; }
    void SetImplVersion(const std::string& value) override { implVersion = value; }
    const AltText& GetImplDesc() const override { return implDesc; }
    AltText& GetImplDesc() override { return implDesc; }
    Session* GetSession() const override { return session; }
    const AltText& GetStatementDesc() const override { return statementDesc; }
    AltText& GetStatementDesc() override { return statementDesc; }
    int32_t GetState() const override { return state; }
    void SetState(int32_t value) override;
    const AltText& GetStateDesc() const override { return stateDesc; }
    AltText& GetStateDesc() override { return stateDesc; }
    const std::set<std::string>& GetZones() const override { return zones; }
    std::set<std::string>& GetZones() override { return zones; }
    bool Touch(const std::set<std::string>& given) override;
    bool IsTouched() const override { return touched; }
    const std::map<std::string, DataValue>& GetData() const override { return data; }
    std::map<std::string, DataValue>& GetData() override { return data; }
    const AltText& GetDataDesc() const override { return dataDesc; }
    AltText& GetDataDesc() override { return dataDesc; }
    const std::string& GetFingerprint() const override { return fingerprint; }
    void SetFingerprint(const std::string& value) override { fingerprint = value; }
    const std::tm& GetTime() const override { return time; }
    void SetTime(const std::tm& value) override { time = value; }
    void SetSession(Session* value) override { session = value; }

private:
    std::string classId;
    Session* session = nullptr;
    bool touched = false;
    std::string classVersion = "1";
    std::string typeId;
    std::string typeVersion;
    AltText typeDesc;
    std::string implId;
    std::string implVersion;
    AltText implDesc;
    AltText statementDesc;
    int32_t state = kStateUnknown;
    AltText stateDesc;
    std::set<std::string> zones;
    std::map<std::string, DataValue> data;
    AltText dataDesc;
    std::string fingerprint;
    std::tm time{};
};

// Two zone paths overlap when either is empty or one begins with the other,
// character by character ("/All/Pages" overlaps "/All/PagesX"); two sets
// when some pair does, and never when either is empty.
bool ZonesOverlap(const std::string& a, const std::string& b);
bool ZonesOverlap(const std::set<std::string>& a, const std::set<std::string>& b);

// The kind of a certificate: makes, checks, reads and writes it.
class CertificateClass {
public:
    virtual ~CertificateClass();
    virtual const std::string& GetClassId() const = 0;
    virtual std::unique_ptr<Certificate> NewCertificate() const = 0;
    // PropertyException 9 naming the first required field that is empty.
    virtual void Validate(const Certificate& certificate) const = 0;
    // Fills the certificate from the struct item at itemPath of the
    // container's XMP object.
    virtual void ReadXMP(Root& container, const std::string& itemPath, Certificate& certificate) const = 0;
    // Writes the certificate into the (existing, empty) struct item.
    virtual void WriteXMP(const Certificate& certificate, Root& container,
                          const std::string& itemPath) const = 0;
};

// The class of the empty id.
class GenericCertificateClass : public CertificateClass {
public:
    const std::string& GetClassId() const override;
    std::unique_ptr<Certificate> NewCertificate() const override;
    void Validate(const Certificate& certificate) const override;
    void ReadXMP(Root& container, const std::string& itemPath, Certificate& certificate) const override;
    void WriteXMP(const Certificate& certificate, Root& container,
                  const std::string& itemPath) const override;
};

// The classes by id, bytewise order. A new registry holds the generic class
// and the "Preflight" class.
class CertificateClassRegistry {
public:
    CertificateClassRegistry();
    // Replaces a class of the same id.
    void Register(std::unique_ptr<CertificateClass> certificateClass);
    bool Contains(const std::string& classId) const;
    // The class of the id, else the generic one (of the empty id).
    const CertificateClass& Find(const std::string& classId) const;
    void Clear();

private:
    std::map<std::string, std::unique_ptr<CertificateClass>> classes;
    GenericCertificateClass fallback;
};

}  // namespace KP2
